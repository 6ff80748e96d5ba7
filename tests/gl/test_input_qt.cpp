// Input through real Qt events on the real window: a press on the floor, moves, and a
// release while moving throw the floor, which then glides to rest over the following steps;
// and the events Qt delivers for a double-click and for moves beyond the window's edge; the text
// keys type and an input method commits.
#include "gl_harness.h"
#include "app/input.h"
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/event_queue.h"
#include "platform/qt/qt_window.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/mouse.h"
#include "support/timer.h"
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<sys_event> seen;
void record(const sys_event *e) { seen.push_back(*e); }

class InputQt : public ::testing::Test {
protected:
    QWindow *window = nullptr;
    void SetUp() override
    {
        gl_test_reset_scene(0.07f, 0.13f, 0.19f);
        window = qt_main_window();
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        uint32_t start = timer_get_time_ms(&frame_timer);
        while (!gl_window_is_foreground() && timer_get_time_ms(&frame_timer) - start < 3000)
            sys_process_events(10);
        // A Wayland compositor decides itself whether a window becomes active (a headless
        // weston never activates it); on X11 the window must be.
        if (!gl_window_is_foreground() && QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "the compositor did not activate the window";
        ASSERT_EQ(gl_window_is_foreground(), 1);
        gl_test_draw();
        settle();
        evq_drain([](const sys_event *) {});
        mouse = {};
        seen.clear();
    }
    // Lets Qt deliver what was sent, then hands the ring to the window procedure.
    void settle()
    {
        sys_process_events(0);
        evq_drain(app_window_proc);
    }
};

TEST_F(InputQt, ThrownFloorGlidesToRest)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::mousePress(window, Qt::LeftButton, none, QPoint(320, 240));
    settle();
    EXPECT_EQ(scene_floor.grabbed, 1);
    for (int x = 340; x <= 400; x += 20) {
        QTest::mouseMove(window, QPoint(x, 250));
        settle();
        gl_test_draw();
    }
    const float dragged_to = scene_floor.x;
    EXPECT_LT(dragged_to, -3.0f);   // the floor followed the mouse to the right
    EXPECT_GT(scene_floor.y, 0.0f);   // and up as the mouse went down the window
    QTest::mouseRelease(window, Qt::LeftButton, none, QPoint(400, 250));
    settle();
    EXPECT_EQ(scene_floor.grabbed, 0);
    ASSERT_EQ(scene_floor.inertia_frames, 30);
    EXPECT_LT(scene_floor.inertia_x, 0.0f);
    EXPECT_GE(scene_floor.inertia_x, -2.7f);

    // The glide: every one of the 30 steps moves the floor on, by less each time, and a
    // frame is drawn for each; then it rests.
    float previous = scene_floor.x, previous_step = 1e9f;
    const uint32_t drawn = scene_frames_drawn;
    for (int step = 0; step < 30; step++) {
        scene_process_frame();
        EXPECT_EQ(scene_draw(), 0) << step;
        const float moved = previous - scene_floor.x;
        EXPECT_GT(moved, 0.0f) << step;
        EXPECT_LT(moved, previous_step) << step;
        previous_step = moved;
        previous = scene_floor.x;
    }
    EXPECT_EQ(scene_frames_drawn - drawn, 30u);
    scene_process_frame();
    EXPECT_EQ(scene_floor.x, previous);
    EXPECT_EQ(scene_draw(), 1);   // at rest nothing more is drawn
    scene_floor.x = scene_floor.y = 0;
}

TEST_F(InputQt, WhatQtDeliversForDoubleClicksAndMovesBeyondTheWindow)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::mousePress(window, Qt::LeftButton, none, QPoint(100, 100));
    QTest::mouseMove(window, QPoint(-30, 100));
    QTest::mouseRelease(window, Qt::LeftButton, none, QPoint(-30, 100));
    sys_process_events(0);
    evq_drain(record);
    int outside = 0;
    for (const sys_event &e : seen)
        if (e.type == SYS_EV_MOUSE_MOVE && e.x == -30) {
            outside++;
            EXPECT_EQ(e.button, SYS_BUTTON_LEFT);   // made with the left button held
        }
    EXPECT_EQ(outside, 1);   // left of the window: negative
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().type, SYS_EV_BUTTON_UP);

    seen.clear();
    QTest::mouseDClick(window, Qt::LeftButton, none, QPoint(200, 200));
    sys_process_events(0);
    evq_drain(record);
    // As the window procedure expects them: the second press is the double-click.
    std::vector<int> buttons;
    for (const sys_event &e : seen)
        if (e.type != SYS_EV_MOUSE_MOVE) {
            buttons.push_back(e.type);
            EXPECT_EQ(e.button, SYS_BUTTON_LEFT);
        }
    const std::vector<int> want = {SYS_EV_BUTTON_DOWN, SYS_EV_BUTTON_UP, SYS_EV_DOUBLE_CLICK, SYS_EV_BUTTON_UP};
    EXPECT_EQ(buttons, want);
}

TEST_F(InputQt, WheelDeltasAndThePointerLeavingReachTheRing)
{
    struct { QPoint pixels, angle; int delta; } cases[] = {
        {QPoint(0, 0), QPoint(0, 120), 120},     // a classic wheel's notch
        {QPoint(0, 0), QPoint(0, -8), -8},       // a touchpad's small step
        {QPoint(0, 5), QPoint(0, 15), 15},       // both: the angle counts
        {QPoint(0, -12), QPoint(0, 0), -12},     // pixels only
        {QPoint(0, 0), QPoint(0, 0), 0},         // a scroll phase's empty event: nothing
        {QPoint(30, 0), QPoint(40, 0), 0},       // sideways only: nothing
    };
    for (auto &c : cases) {
        seen.clear();
        QWheelEvent wheel(QPointF(50, 60), window->mapToGlobal(QPointF(50, 60)), c.pixels, c.angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        evq_drain(record);
        int wheels = 0;
        for (const sys_event &e : seen)
            if (e.type == SYS_EV_WHEEL) {
                wheels++;
                EXPECT_EQ(e.wheel_delta, c.delta) << c.angle.y() << " " << c.pixels.y();
            }
        EXPECT_EQ(wheels, c.delta != 0 ? 1 : 0) << c.angle.y() << " " << c.pixels.y();
    }
    seen.clear();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    evq_drain(record);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].type, SYS_EV_MOUSE_LEAVE);
}

TEST_F(InputQt, TypedTextReachesTheRingWithItsKey)
{
    struct { Qt::Key key; const char *text; int vk; const char *want; } keys[] = {
        {Qt::Key_F, "f", 'F', "f"},
        {Qt::Key_E, "\xC3\xA9", 'E', "\xC3\xA9"},       // a layout's é
        {Qt::Key_unknown, "\xD0\xB6", 0, "\xD0\xB6"},  // Cyrillic zhe
        {Qt::Key_Return, "\r", VK_RETURN, "\r"},
        {Qt::Key_Left, "", VK_LEFT, ""},
    };
    for (auto &k : keys) {
        seen.clear();
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromUtf8(k.text));
        QCoreApplication::sendEvent(window, &press);
        evq_drain(record);
        ASSERT_EQ(seen.size(), 1u) << k.want;
        EXPECT_EQ(seen[0].type, SYS_EV_KEY_DOWN);
        EXPECT_EQ(seen[0].key, k.vk);
        EXPECT_STREQ(seen[0].text, k.want);
    }
    // An input method's committed text: records of whole characters, in order.
    const QString word = QString::fromUtf8("\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA8\xE3\x81\x8B\xE3\x81\xAA\xE6\x96\x87");
    seen.clear();
    QInputMethodEvent commit;
    commit.setCommitString(word);
    QCoreApplication::sendEvent(window, &commit);
    evq_drain(record);
    ASSERT_GE(seen.size(), 2u);   // 18 bytes do not fit one record
    std::string joined;
    for (const sys_event &e : seen) {
        EXPECT_EQ(e.type, SYS_EV_KEY_DOWN);
        EXPECT_EQ(e.key, 0);
        EXPECT_EQ(strlen(e.text) % 3, 0u);   // never a part of a character
        joined += e.text;
    }
    EXPECT_EQ(joined, word.toStdString());
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(window, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
}

}   // namespace
