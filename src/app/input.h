// Mouse and keyboard of the main window: the handlers the window procedure hands buttons,
// moves, the wheel and keys to, the floor's rubber band and the throw speed limit, and the
// GL services they ask (swappable, so tests run them without a context).
#pragma once

// What the input handlers ask of the GL view and the menus. Each entry defaults to the real one; tests
// replace entries with fakes and put them back.
struct app_input_services {
    // What lies under the window point: 1001 Back, 1002 Home, a node's pick name, or -1.
    int (*pick)(int x, int y);
    // Unprojects the window point at depth (0: the depth under the point) into view
    // coordinates; returns the depth used.
    float (*unproject)(int x, int y, float *px, float *py, float depth);
    // The first node whose box holds the window point, or -1.
    int (*node_in_box)(int x, int y);
    // Refreshes the view extents from the floor depth.
    int (*window_bounds)();
    // Shows a context menu (menu_show_menu).
    int (*show_menu)(int kind, int node);
};
extern app_input_services app_input_gl;

// The mouse position at the last right-button press or Ctrl+V: new and pasted nodes go there.
extern int pre_dialog_mouse_x, pre_dialog_mouse_y;

constexpr float APP_THROW_SPEED_LIMIT = 2.7f;   // floor units per step on each axis
constexpr int APP_THROW_STEPS = 30;
constexpr float APP_RUBBER_MARGIN = 7.0f;       // an edge stops this far inside the window
constexpr float APP_RUBBER_FACTOR = 0.2f;
constexpr float APP_GRAB_DEPTH_MIN = 0.9f;      // a node's depth below this is not the floor's

// Limits a throw so neither component exceeds the speed limit, keeping its direction.
void app_throw_speed_limit(float *vx, float *vy);
// The part of a drag step d (floor units, along one axis) that the floor follows when floor
// position pos shows the edge gap of the view (view_low, view_high): motion that pulls an
// edge further in is scaled by (7 - gap) / 5 and stops 7 units inside; it never reverses.
float app_floor_rubber_band(float d, float pos, float view_low, float view_high);
// The node under the mouse: the pick, else the first node whose box holds the mouse point.
int app_node_under_mouse();
// The node drawn under pick name pick, or -1.
int app_node_by_pick(int pick);

void app_left_button_down(int x, int y);
void app_left_button_up();
void app_left_double_click();
void app_right_button_down(int x, int y);
void app_mouse_move(int x, int y, int held_button);
// The pointer left the window: nothing is hovered until it moves inside again, so the
// hover poll no longer picks at the last position inside.
void app_mouse_left();
extern int app_pointer_outside;   // 1 from the pointer leaving until its next move inside
// Zoom by the wheel: deltas add up (120 a notch, positive away from the user) and every
// full 120 of one sign takes a step, so a smooth-scrolling touchpad's many small deltas
// zoom as far as a wheel turned as far. An event takes at most one step, as a notch of a
// classic wheel always did; turning the other way starts the sum afresh.
void app_wheel(int delta);
constexpr int APP_WHEEL_STEP = 120;
// A key pressed, with the text it types (UTF-8; null or empty for none): in normal mode a
// find may take it first (app/find.h).
void app_key_down(int key, const char *text = nullptr);
void app_key_up(int key);
// The close question when the page has unsaved edits; quits unless the user cancels.
void app_close_request();
// The window lost the keyboard: keys released elsewhere are not seen, so none is held.
void app_focus_lost();
