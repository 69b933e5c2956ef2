// The figure panel: the figures by menu with a filter, an editor for each of
// the figure's parameters (a number and a slider across its random range),
// the seed, and Defaults, Random and Interesting. It edits the model through
// the controller and follows it when it changes elsewhere.
#pragma once

#include <QGroupBox>

#include <vector>

#include "render/engine/Render.h"

class QFormLayout;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillon::studio {

class StudioController;

class FigurePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit FigurePanel(StudioController* controller, QWidget* parent = nullptr);

    // The object that takes the wheel from fields that are not chosen, given
    // to the parameters' editors as they are made.
    void setWheelGuard(QObject* guard) { wheelGuard_ = guard; }
    // The widgets follow the model.
    void sync();

private:
    void fillFigureTree();
    void filter(const QString& text);
    QTreeWidgetItem* firstShown() const;
    void rebuildParameterEditors();

    StudioController* controller_;
    QObject* wheelGuard_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTreeWidget* figures_ = nullptr;
    QFormLayout* parameterForm_ = nullptr;
    struct ParameterEditor {
        QDoubleSpinBox* number = nullptr;
        QSlider* slider = nullptr;
        double low = 0, high = 1;
    };
    std::vector<ParameterEditor> editors_;
    const render::RenderFigure* editorsFigure_ = nullptr;  // whose parameters the editors edit
    QSpinBox* seed_ = nullptr;
    QPushButton* random_ = nullptr;
    QPushButton* interesting_ = nullptr;
    bool syncing_ = false;
};

}  // namespace quillon::studio
