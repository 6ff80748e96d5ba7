// Where a dialog goes over the main window: centred on its client area, kept on the screen.
#include "dialogs/dialog_center.h"

static int dialog_center_axis(int parent_at, int parent_size, int size, int screen_size)
{
    int at = parent_at + parent_size / 2 - size / 2;
    if (at + size > screen_size)
        return screen_size - size - 50;
    if (at < 0)
        return 50;
    return at;
}

void dialog_center_position(int parent_x, int parent_y, int parent_width, int parent_height, int width, int height,
                            int screen_width, int screen_height, int *x, int *y)
{
    *x = dialog_center_axis(parent_x, parent_width, width, screen_width);
    *y = dialog_center_axis(parent_y, parent_height, height, screen_height);
}
