// What every dialog shares that needs no window: where a dialog is centred on the main
// window, the About box's version line and the product's address.
#include "dialogs/dialog_ui.h"

const char dialog_about_version[] = "Pelmora\u2122 v1.4.1";
char dialog_about_address[261] = "https://pelmora.org/";

void dialog_center_position(int parent_x, int parent_y, int parent_width, int parent_height, int width,
                            int height, int screen_width, int screen_height, int *x, int *y)
{
    int px = parent_x + parent_width / 2 - width / 2;
    int py = parent_y + parent_height / 2 - height / 2;
    if (px + width > screen_width)
        px = screen_width - width - 50;
    else if (px < 0)
        px = 50;
    if (py + height > screen_height)
        py = screen_height - height - 50;
    else if (py < 0)
        py = 50;
    *x = px;
    *y = py;
}
