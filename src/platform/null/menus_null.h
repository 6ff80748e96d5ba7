// What the null platform recorded of the menus shown, and the answers it gives: a menu is
// copied as it was shown and left with the queued choice (none by default).
#pragma once
#include "menus/menu.h"

extern menu_tree menus_null_last;       // the last menu shown
extern int menus_null_shown_total;
extern int menus_null_x, menus_null_y;  // where it was shown
extern int menus_null_choice;           // what the next menus answer, -1 (default) none
extern int menus_null_shift;            // Shift held at the choice
extern int menus_null_pictures_missing; // 1: no picture loads

void menus_null_reset();
// The colour a fake picture is filled with (its key-green corner aside): numbered by the
// resource, so a test can tell which picture an item got.
uint32_t menus_null_picture_colour(int number);
