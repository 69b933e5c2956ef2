#include "studio/widgets/FocusRing.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

namespace quillon::studio {

FocusRing::FocusRing(QWidget* watched) : QWidget(watched), watched_(watched)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(watched->rect());
    setVisible(watched->hasFocus());
    watched->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_) {
        switch (event->type()) {
        case QEvent::Resize: setGeometry(watched_->rect()); break;
        case QEvent::FocusIn:
            setGeometry(watched_->rect());
            show();
            raise();
            break;
        case QEvent::FocusOut: hide(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), 2);
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

}  // namespace quillon::studio
