#include "studio/widgets/VariationsPanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "studio/controller/StudioController.h"

namespace quillon::studio {

VariationsPanel::VariationsPanel(StudioController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    nudge_ = new QDoubleSpinBox;
    nudge_->setRange(0.01, 1);
    nudge_->setSingleStep(0.01);
    nudge_->setDecimals(2);
    nudge_->setValue(0.05);
    nudge_->setToolTip("How far each parameter moves: a part of its random range");
    form->addRow("&Nudge", nudge_);
    sweep_ = new QComboBox;
    sweep_->setToolTip("Nudge every parameter at random, or run one across its nudge each way");
    form->addRow("&Vary", sweep_);
    layout->addLayout(form);
    auto* again = new QPushButton("&Others");
    again->setToolTip("Other nudges of the same size");
    layout->addWidget(again);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (int k = 0; k < kCount; ++k) {
        auto* cell = new QToolButton;
        cell->setIconSize(QSize(kCellWidth, kCellHeight));
        cell->setFixedSize(kCellWidth + 8, kCellHeight + 8);
        cell->setAutoRaise(true);
        cell->setEnabled(false);
        connect(cell, &QToolButton::clicked, this, [this, k] {
            if (static_cast<size_t>(k) < values_.size() && !values_[static_cast<size_t>(k)].empty())
                controller_->adoptVariation(values_[static_cast<size_t>(k)]);
        });
        grid->addWidget(cell, k / kColumns, k % kColumns);
        cells_.push_back(cell);
    }
    layout->addLayout(grid);
    auto* hint = new QLabel("Click a neighbour to take it.");
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch();

    connect(nudge_, &QDoubleSpinBox::valueChanged, this, &VariationsPanel::refresh);
    connect(sweep_, &QComboBox::activated, this, &VariationsPanel::refresh);
    connect(again, &QPushButton::clicked, this, [this] {
        ++seed_;
        refresh();
    });
    connect(controller_, &StudioController::variationReady, this, &VariationsPanel::showVariation);
    connect(controller_, &StudioController::modelChanged, this, [this] {
        fillSweepChoices();
        refresh();
    });
    fillSweepChoices();
}

void VariationsPanel::fillSweepChoices()
{
    const QString chosen = sweep_->currentText();
    sweep_->clear();
    sweep_->addItem("Every parameter at random");
    for (const render::RenderParameter& p : controller_->model().figure().parameters)
        if (p.choices.empty())
            sweep_->addItem(QString::fromStdString(p.label) + " swept");
    const int again = sweep_->findText(chosen);
    sweep_->setCurrentIndex(again > 0 ? again : 0);
}

void VariationsPanel::refresh()
{
    if (!isVisible())
        return;
    render::VariationRequest request{.count = kCount, .nudge = nudge_->value(), .seed = seed_};
    values_.assign(kCount, {});
    for (QToolButton* cell : cells_) {
        cell->setIcon(QIcon());
        cell->setToolTip(QString());
        cell->setEnabled(false);
    }
    const auto& figure = controller_->model().figure();
    if (sweep_->currentIndex() > 0) {
        // The n-th parameter that can be swept.
        int left = sweep_->currentIndex();
        for (size_t p = 0; p < figure.parameters.size(); ++p)
            if (figure.parameters[p].choices.empty() && --left == 0) {
                request.sweep = render::sweepOf(controller_->model().settings().request.choice, figure.parameters[p].label,
                                                nudge_->value());
                break;
            }
    }
    batch_ = 0;
    controller_->makeVariations(request, QSize(kCellWidth, kCellHeight));
}

void VariationsPanel::showVariation(quint64 batch, int index, const QImage& image, const QString& caption,
                           const std::vector<double>& values)
{
    // The first of a batch tells which batch the cells now follow.
    if (index == 0 || batch_ == 0)
        batch_ = batch;
    if (batch != batch_ || index < 0 || index >= kCount)
        return;
    QToolButton* cell = cells_[static_cast<size_t>(index)];
    cell->setIcon(QIcon(QPixmap::fromImage(image)));
    cell->setToolTip(caption.simplified());
    cell->setEnabled(true);
    values_[static_cast<size_t>(index)] = values;
}

void VariationsPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void VariationsPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    controller_->stopVariations();
}

}  // namespace quillon::studio
