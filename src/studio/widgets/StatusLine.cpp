#include "studio/widgets/StatusLine.h"

#include <QLabel>
#include <QStatusBar>

#include "studio/controller/StudioController.h"

namespace quillon::studio {

StatusLine::StatusLine(QStatusBar* bar, StudioController* controller) : QObject(bar), bar_(bar)
{
    preview_ = new QLabel;
    orbit_ = new QLabel;
    bar->addWidget(preview_, 1);
    bar->addPermanentWidget(orbit_);
    connect(controller, &StudioController::previewStatus, preview_, &QLabel::setText);
    connect(controller, &StudioController::orbitStatus, orbit_, &QLabel::setText);
    connect(controller, &StudioController::message, this, &StatusLine::tell);
}

void StatusLine::tell(const QString& text, int timeoutMs)
{
    if (text.isEmpty())
        bar_->clearMessage();
    else
        bar_->showMessage(text, timeoutMs);
}

}  // namespace quillon::studio
