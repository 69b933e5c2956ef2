// Turning a figure on the preview: a right-drag or a Shift + left-drag turns a
// figure that can be seen in depth, and the camera's fields follow; on a flat
// figure a Shift-drag pans as a plain drag does and a right-drag does nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <optional>
#include <utility>

#include "studio/widgets/MainWindow.h"
#include "studio/widgets/PreviewCanvas.h"
#include "support/InTempDirectory.h"

namespace quillon::studio {
namespace {

using namespace render;

constexpr int kWaitMs = 30000;  // only ever reached when something is broken

void drag(QWidget* canvas, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF by)
{
    const QPointF from(120, 90), to = from + by;
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas->mapToGlobal(from), button, button, modifiers);
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, button, modifiers);
    QMouseEvent release(QEvent::MouseButtonRelease, to, canvas->mapToGlobal(to), button, Qt::NoButton, modifiers);
    for (QMouseEvent* event : {&press, &move, &release})
        QApplication::sendEvent(canvas, event);
}

struct DragCase {
    const char* name;
    const char* figure;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    // The degrees of yaw and pitch after, each way (which way the near side
    // goes is the view moves' test); none: flat.
    std::optional<std::pair<double, double>> angles;
    bool panned;
};

TEST(StudioWindow, ARightOrShiftDragTurnsAFigureSeenInDepthAndNeverAFlatOne)
{
    testing::InTempDirectory here;
    QSettings().clear();
    MainWindow window;
    window.resize(900, 600);
    auto* canvas = window.findChild<PreviewCanvas*>();
    auto* yaw = window.findChild<QDoubleSpinBox*>("yaw");
    auto* pitch = window.findChild<QDoubleSpinBox*>("pitch");
    auto* flat = window.findChild<QPushButton*>("flat");
    ASSERT_TRUE(canvas && yaw && pitch && flat);
    const QPointF by(40, -20);
    const DragCase cases[] = {
        {"Shift-drag on a flat figure pans", "Henon", Qt::LeftButton, Qt::ShiftModifier, std::nullopt, true},
        {"right-drag on a flat figure does nothing", "Henon", Qt::RightButton, Qt::NoModifier, std::nullopt, false},
        {"right-drag turns", "Rossler", Qt::RightButton, Qt::NoModifier, std::pair{20.0, 10.0}, false},
        {"Shift-drag turns", "Lorenz Orbits (XZ)", Qt::LeftButton, Qt::ShiftModifier, std::pair{20.0, 10.0}, false},
        {"a plain drag pans a figure that can be turned", "Rossler", Qt::LeftButton, Qt::NoModifier, std::nullopt,
         true},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        StudioController& controller = window.controller();
        controller.setFigure(findFigure(c.figure));
        controller.setCamera(std::nullopt);
        controller.setView(View({0, 0, 1}));
        drag(canvas, c.button, c.modifiers, by);
        const RenderSettings& s = window.model().settings();
        EXPECT_EQ(s.request.view != View({0, 0, 1}), c.panned);
        ASSERT_EQ(s.request.camera.has_value(), c.angles.has_value());
        EXPECT_EQ(flat->isEnabled(), c.angles.has_value());
        if (!c.angles)
            continue;
        EXPECT_DOUBLE_EQ(std::fabs(s.request.camera->yaw), c.angles->first);
        EXPECT_DOUBLE_EQ(std::fabs(s.request.camera->pitch), c.angles->second);
        // The figure's middle is found by the first count, and kept for the
        // next drag's pictures.
        QTRY_VERIFY_WITH_TIMEOUT(window.model().settings().request.camera->pivot.has_value(), kWaitMs);
        EXPECT_DOUBLE_EQ(yaw->value(), s.request.camera->yaw);
        EXPECT_DOUBLE_EQ(pitch->value(), s.request.camera->pitch);
    }
}

}  // namespace
}  // namespace quillon::studio
