// The window's work off the interface thread, and back on it.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>

#include "studio/model/JobRunner.h"

namespace quillon::studio {

// Runs on the interface thread later, unless the window has gone.
template <typename F>
void later(QObject* window, const std::shared_ptr<bool>& alive, F f)
{
    std::weak_ptr<bool> token = alive;
    QMetaObject::invokeMethod(
        window,
        [token, f = std::move(f)]() mutable {
            if (token.lock())
                f();
        },
        Qt::QueuedConnection);
}

}  // namespace quillon::studio
