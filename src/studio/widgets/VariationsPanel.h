// Neighbours of the figure as a grid of small pictures: its parameters nudged
// at random by an amount the user sets, or one parameter swept. A click takes
// the neighbour as the figure, and the grid then shows its neighbours in turn.
#pragma once

#include <QWidget>

#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QToolButton;

namespace quillon::studio {

class StudioController;

class VariationsPanel : public QWidget {
    Q_OBJECT
public:
    explicit VariationsPanel(StudioController* controller, QWidget* parent = nullptr);

    static constexpr int kCount = 9, kColumns = 3;
    static constexpr int kCellWidth = 160, kCellHeight = 120;

    // Draws the neighbours again (while the panel is shown).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fillSweepChoices();
    void showVariation(quint64 batch, int index, const QImage& image, const QString& caption,
              const std::vector<double>& values);

    StudioController* controller_;
    QDoubleSpinBox* nudge_;
    QComboBox* sweep_;
    std::vector<QToolButton*> cells_;
    std::vector<std::vector<double>> values_;
    uint32_t seed_ = 1;
    quint64 batch_ = 0;
};

}  // namespace quillon::studio
