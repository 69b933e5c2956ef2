// The export under way: how far it is and about how long it has left, with a
// button that cancels it (its file is then not written). The window goes on
// meanwhile; closing it asks first.
#pragma once

#include <QProgressDialog>

#include <chrono>
#include <cstdint>

namespace quillon::studio {

class StudioController;

class ExportProgress : public QProgressDialog {
    Q_OBJECT
public:
    // Shows the controller's export; gone when it ends.
    ExportProgress(StudioController* controller, QWidget* window);

    // "12 of 60 frames, about 0:31 left": the progress told to the user.
    static QString progressText(uint64_t done, uint64_t total, bool frames, double seconds);

private:
    void showProgress(uint64_t done, uint64_t total);

    StudioController* controller_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace quillon::studio
