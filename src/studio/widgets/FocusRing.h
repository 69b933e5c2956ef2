// A ring drawn over a widget while it has the keyboard's focus, for widgets
// (the preview) whose own drawing covers every pixel. It takes no mouse or keys.
#pragma once

#include <QWidget>

namespace quillon::studio {

class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget* watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* watched_;
};

}  // namespace quillon::studio
