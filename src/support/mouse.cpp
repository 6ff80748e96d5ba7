// The mouse record: position, previous position and button bits, filled from the input
// events of the main window and the model viewer. Linux desktops have no global cursor
// query that works everywhere and no mouse-trail setting, so neither is asked for.
#include "support/mouse.h"

mouse_record mouse;
int mouse_trails;

// Called at start-up and when the window is re-created: the last recorded position stands
// for both the current and the previous one, and no button or move is pending.
void mouse_init()
{
    mouse.previous_x = mouse.x;
    mouse.previous_y = mouse.y;
    mouse.flags = 0;
}

// Each coordinate is read as a signed 16-bit value, so a position packed as 65535 (just
// left of or above the window while the mouse is captured) becomes -1.
void mouse_record_position(int32_t x, int32_t y)
{
    mouse.previous_x = mouse.x;
    mouse.previous_y = mouse.y;
    mouse.x = (int16_t)x;
    mouse.y = (int16_t)y;
}

void mouse_disable_trails()
{
}

void mouse_enable_trails()
{
}
