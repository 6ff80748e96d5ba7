// The window procedure on the null platform: keys held, Escape and closing, and the mouse
// record kept from input events.
#include <gtest/gtest.h>
#include <cstring>
#include "app/pelmora.h"
#include "platform/null/sys_null.h"
#include "platform/window.h"
#include "support/mouse.h"

namespace {

// Hand-made events go straight into app_window_proc, and the tests then read what it left in
// global state: the held keys, the mouse record and the quit posted on the null platform. That
// state outlives a test, so the fixture resets it before each one. Within a test the events build
// on one another, so their order matters.
sys_event make_event(int type, int x = 0, int y = 0, int button = 0, int key = 0)
{
    sys_event e{};
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    e.key = key;
    return e;
}

class WindowProc : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys_null_reset();
        sys_null_window_foreground = 1;   // moves count only while the window is active
        memset(app_interaction.keys, 0, sizeof app_interaction.keys);
        mouse_init();
        app_interaction.mode = 0;
    }
};

struct quit_case {
    const char *what;
    int mode;
    sys_event event;
    int quits;
};

TEST_F(WindowProc, WhatEndsTheProgram)
{
    const quit_case cases[] = {
        {"Escape in normal mode", 0, make_event(SYS_EV_KEY_DOWN, 0, 0, 0, VK_ESCAPE), 1},
        {"Escape in edit mode", 1, make_event(SYS_EV_KEY_DOWN, 0, 0, 0, VK_ESCAPE), 0},
        {"another key", 0, make_event(SYS_EV_KEY_DOWN, 0, 0, 0, 'A'), 0},
        {"Escape released", 0, make_event(SYS_EV_KEY_UP, 0, 0, 0, VK_ESCAPE), 0},
        {"closing the window", 0, make_event(SYS_EV_CLOSE), 1},
        {"a click", 0, make_event(SYS_EV_BUTTON_DOWN, 5, 5, SYS_BUTTON_LEFT), 0},
    };
    for (const quit_case &c : cases) {
        // The rows share one run of the fixture, so the state is reset by hand here; otherwise the
        // quit from the first Escape could still stand in the edit mode row, which expects 0. The
        // row's mode is set afterwards because SetUp puts it back to 0.
        SetUp();
        app_interaction.mode = c.mode;
        app_window_proc(&c.event);
        EXPECT_EQ(sys_null_quit_posted, c.quits) << c.what;
    }
    app_interaction.mode = 0;
}

TEST_F(WindowProc, KeysAreHeldBetweenDownAndUp)
{
    sys_event down = make_event(SYS_EV_KEY_DOWN, 0, 0, 0, VK_CONTROL);
    sys_event up = make_event(SYS_EV_KEY_UP, 0, 0, 0, VK_CONTROL);
    app_window_proc(&down);
    EXPECT_EQ(app_interaction.keys[VK_CONTROL], 1);
    app_window_proc(&up);
    EXPECT_EQ(app_interaction.keys[VK_CONTROL], 0);
    sys_event beyond = make_event(SYS_EV_KEY_DOWN, 0, 0, 0, 300);   // no such key: ignored
    app_window_proc(&beyond);
    sys_event unknown = make_event(SYS_EV_KEY_DOWN, 0, 0, 0, -1);
    app_window_proc(&unknown);
    // Control was released above, so the whole table must be zero. A code wrapped into range
    // instead of ignored would show up as a held key: 300 & 255 is 44, and -1 & 255 is 255.
    for (int k = 0; k < 256; k++)
        EXPECT_EQ(app_interaction.keys[k], 0) << k;
}

TEST_F(WindowProc, TheMouseRecordFollowsEvents)
{
    sys_event move = make_event(SYS_EV_MOUSE_MOVE, 10, 20);
    app_window_proc(&move);
    EXPECT_EQ(mouse.x, 10);
    EXPECT_EQ(mouse.y, 20);
    EXPECT_TRUE(mouse.flags & MOUSE_MOVED);

    sys_event press = make_event(SYS_EV_BUTTON_DOWN, 30, 40, SYS_BUTTON_RIGHT);
    app_window_proc(&press);
    EXPECT_TRUE(mouse.flags & MOUSE_RIGHT);
    // The press carries its own position, so the 10 left by the move becomes the previous x as 30
    // comes in.
    EXPECT_EQ(mouse.previous_x, 10);
    EXPECT_EQ(mouse.x, 30);

    sys_event release = make_event(SYS_EV_BUTTON_UP, 30, 40, SYS_BUTTON_RIGHT);
    app_window_proc(&release);
    EXPECT_FALSE(mouse.flags & MOUSE_RIGHT);

    sys_event twice = make_event(SYS_EV_DOUBLE_CLICK, 30, 40, SYS_BUTTON_LEFT);
    app_window_proc(&twice);
    EXPECT_TRUE(mouse.flags & MOUSE_DOUBLE);
}

}   // namespace
