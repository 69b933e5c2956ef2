// The panel beside the preview: the figure panel over the look panel, in a
// scroll area. The wheel scrolls the panel; it turns a field only once the
// field is chosen.
#pragma once

#include <QScrollArea>

namespace quillon::studio {

class FigurePanel;
class LookPanel;
class StudioController;

class SidePanel : public QScrollArea {
    Q_OBJECT
public:
    explicit SidePanel(StudioController* controller, QWidget* parent = nullptr);

    FigurePanel* figurePanel() const { return figure_; }
    LookPanel* lookPanel() const { return look_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FigurePanel* figure_ = nullptr;
    LookPanel* look_ = nullptr;
};

}  // namespace quillon::studio
