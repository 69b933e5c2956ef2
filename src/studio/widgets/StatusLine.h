// The status line: the preview's count (or why it cannot draw) on the left,
// the orbit's statistics on the right, and passing words over the count.
#pragma once

#include <QObject>

class QLabel;
class QStatusBar;

namespace quillon::studio {

class StudioController;

class StatusLine : public QObject {
    Q_OBJECT
public:
    StatusLine(QStatusBar* bar, StudioController* controller);

    // For `timeoutMs` (0: until the next word); an empty text clears the last.
    void tell(const QString& text, int timeoutMs);

private:
    QStatusBar* bar_;
    QLabel* preview_ = nullptr;
    QLabel* orbit_ = nullptr;
};

}  // namespace quillon::studio
