// Null platform: menus are recorded instead of shown and answered with a queued choice;
// pictures are 15 x 15 fills of a colour that numbers them, with a key-green top-left pixel.
#include "menus/menu_ui.h"
#include "platform/null/menus_null.h"
#include <cstring>

menu_tree menus_null_last;
int menus_null_shown_total = 0;
int menus_null_x = 0, menus_null_y = 0;
int menus_null_choice = -1;
int menus_null_shift = 0;
int menus_null_pictures_missing = 0;

void menus_null_reset()
{
    memset(&menus_null_last, 0, sizeof menus_null_last);
    menus_null_shown_total = 0;
    menus_null_x = menus_null_y = 0;
    menus_null_choice = -1;
    menus_null_shift = 0;
    menus_null_pictures_missing = 0;
}

uint32_t menus_null_picture_colour(int number)
{
    return 0xFF000000u | (uint32_t)number;
}

int menu_ui_load_picture(int number, menu_picture *out)
{
    if (menus_null_pictures_missing)
        return 1;
    out->bitmap.width = 15;
    out->bitmap.height = 15;
    out->bitmap.pixels = out->pixels;
    for (int i = 0; i < 15 * 15; i++)
        out->pixels[i] = menus_null_picture_colour(number);
    out->pixels[0] = 0xFF000000u | MENU_BITMAP_KEY_COLOUR;
    return 0;
}

int menu_ui_track(const menu_tree *tree, int x, int y)
{
    memcpy(&menus_null_last, tree, sizeof menus_null_last);
    menus_null_shown_total++;
    menus_null_x = x;
    menus_null_y = y;
    return menus_null_choice;
}

int menu_ui_choice_shift()
{
    return menus_null_shift;
}
