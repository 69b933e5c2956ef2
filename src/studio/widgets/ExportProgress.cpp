#include "studio/widgets/ExportProgress.h"

#include <algorithm>

#include "render/jobs/Job.h"
#include "studio/controller/StudioController.h"

namespace quillon::studio {

using Job = StudioController::Job;

ExportProgress::ExportProgress(StudioController* controller, QWidget* window)
    : QProgressDialog("Exporting " + controller->exportPath() + "…", "Cancel", 0, 1000, window),
      controller_(controller)
{
    setWindowTitle(controller->exportWhat());
    setWindowModality(Qt::NonModal);
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumWidth(420);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QProgressDialog::canceled, controller, &StudioController::cancelExport);
    connect(controller, &StudioController::jobProgress, this, [this](Job job, quint64 done, quint64 total) {
        if (job == Job::Export)
            showProgress(done, total);
    });
    connect(controller, &StudioController::jobEnded, this, [this](Job job) {
        if (job == Job::Export)
            close();
    });
}

QString ExportProgress::progressText(uint64_t done, uint64_t total, bool frames, double seconds)
{
    done = std::min(done, total);
    QString text = frames ? QString("%1 of %2 frames").arg(done).arg(total)
                          : QString("%1 % of the points")
                                .arg(100.0 * static_cast<double>(done) / static_cast<double>(total), 0, 'f', 0);
    // The rate so far tells the rest, once there is a rate.
    if (done > 0 && done < total)
        text += QString(", about %1 left")
                    .arg(QString::fromStdString(render::timeText(
                        seconds * static_cast<double>(total - done) / static_cast<double>(done))));
    return text;
}

void ExportProgress::showProgress(uint64_t done, uint64_t total)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    setValue(static_cast<int>(1000.0 * static_cast<double>(done) / static_cast<double>(total)));
    setLabelText("Exporting " + controller_->exportPath() + "…\n" +
                 progressText(done, total, controller_->exportIsVideo(), seconds));
}

}  // namespace quillon::studio
