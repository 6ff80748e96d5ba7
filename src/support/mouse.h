// The mouse record shared by the main window and the model viewer: position, previous
// position and button bits. Positions come from the last input event, never a global query.
#pragma once
#include <cstdint>

enum { MOUSE_MOVED = 1, MOUSE_LEFT = 2, MOUSE_MIDDLE = 4, MOUSE_RIGHT = 8, MOUSE_DOUBLE = 16 };

struct mouse_record {
    uint32_t flags;
    int32_t x, y;
    int32_t previous_x, previous_y;
};

extern mouse_record mouse;
extern int mouse_trails;

void mouse_init();
void mouse_record_position(int32_t x, int32_t y);
// Linux desktops have no mouse-trail setting: these keep the calls in place and do nothing.
void mouse_disable_trails();
void mouse_enable_trails();
