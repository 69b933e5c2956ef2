#include "studio/widgets/SidePanel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

#include "studio/widgets/CameraPanel.h"
#include "studio/widgets/FigurePanel.h"
#include "studio/widgets/LookPanel.h"

namespace quillon::studio {

SidePanel::SidePanel(StudioController* controller, QWidget* parent) : QScrollArea(parent)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(figure_ = new FigurePanel(controller));
    layout->addWidget(camera_ = new CameraPanel(controller));
    layout->addWidget(look_ = new LookPanel(controller));
    layout->addStretch();
    // Little margin around the panels: the width goes to their fields.
    layout->setContentsMargins(2, 2, 2, 2);
    for (QGroupBox* box : {static_cast<QGroupBox*>(figure_), static_cast<QGroupBox*>(camera_),
                           static_cast<QGroupBox*>(look_)})
        box->layout()->setContentsMargins(4, 4, 4, 4);
    setWidget(panel);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Narrow enough for a small screen: the fields give way before the preview does.
    panel->ensurePolished();
    setMinimumWidth(panel->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width() + 4);
    for (QWidget* field : panel->findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(field) || qobject_cast<QAbstractSpinBox*>(field) ||
            qobject_cast<QSlider*>(field)) {
            field->setFocusPolicy(Qt::StrongFocus);
            field->installEventFilter(this);
            narrow(field);
        }
    figure_->setWheelGuard(this);
}

void SidePanel::narrow(QWidget* field)
{
    // Fields size themselves for their longest value (a parameter's range is
    // ±1e9); a few characters is enough to read and edit one.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field); spin && spin->minimumWidth() == 0)
        spin->setMinimumWidth(kFieldWidth);
    if (auto* combo = qobject_cast<QComboBox*>(field)) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(6);
    }
}

bool SidePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        if (auto* field = qobject_cast<QWidget*>(watched); field && !field->hasFocus()) {
            // The panel is scrolled by hand: a wheel event sent on to the
            // scroll bar comes back to the field the wheel turns over, and
            // through this filter again, without end.
            const QPoint turned = static_cast<QWheelEvent*>(event)->angleDelta();
            QScrollBar* bar = verticalScrollBar();
            bar->setValue(bar->value() - turned.y() * QApplication::wheelScrollLines() * bar->singleStep() / 120);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace quillon::studio
