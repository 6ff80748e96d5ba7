// Where a dialog goes over the main window: centred on the window's client area, and
// pulled back 50 pixels inside the screen where it would leave it. Plain arithmetic in
// logical pixels; the widgets move themselves with the result.
#pragma once

// parent_x, parent_y, parent_width, parent_height: the main window's client area on the
// screen; width, height: the dialog's size; screen_width, screen_height: the screen's
// size. x = parent_x + parent_width / 2 - width / 2 (integer halves); if x + width is
// beyond the screen width, x = screen width - width - 50, else if x < 0, x = 50. The same
// for y with the heights.
void dialog_center_position(int parent_x, int parent_y, int parent_width, int parent_height, int width, int height,
                            int screen_width, int screen_height, int *x, int *y);
