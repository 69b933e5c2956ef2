#include "studio/widgets/SidePanel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include "studio/widgets/FigurePanel.h"
#include "studio/widgets/LookPanel.h"

namespace quillon::studio {

SidePanel::SidePanel(StudioController* controller, QWidget* parent) : QScrollArea(parent)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(figure_ = new FigurePanel(controller));
    layout->addWidget(look_ = new LookPanel(controller));
    layout->addStretch();
    setWidget(panel);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As wide as the panels before a figure's parameters come in.
    setMinimumWidth(panel->sizeHint().width() + 24);
    for (QWidget* field : panel->findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(field) || qobject_cast<QAbstractSpinBox*>(field) ||
            qobject_cast<QSlider*>(field)) {
            field->setFocusPolicy(Qt::StrongFocus);
            field->installEventFilter(this);
        }
    figure_->setWheelGuard(this);
}

bool SidePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        if (auto* field = qobject_cast<QWidget*>(watched); field && !field->hasFocus()) {
            QApplication::sendEvent(verticalScrollBar(), event);
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace quillon::studio
