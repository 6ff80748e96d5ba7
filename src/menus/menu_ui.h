// The popup menus' window side: loading the numbered item pictures and showing a built menu
// at a point of the main window until the user chooses or leaves it. Plain types only.
// src/menus/qt paints it for the program; src/platform/null/menus_null.cpp records it.
#pragma once
#include "menus/menu.h"

// Loads picture resource number into out (at most MENU_PICTURE_MAX_SIDE square; pixels
// 0xAARRGGBB with the key green kept). 0 loaded, 1 missing or too large.
int menu_ui_load_picture(int number, menu_picture *out);

// Shows tree's top-level popup with its top-left corner at the window point (x, y) in
// logical pixels, kept on screen, and runs the menu's own loop until it closes; the main
// window's input meanwhile is dropped (a click that closes the menu does nothing else)
// and never reaches the window procedure. Only the left button chooses. Returns the
// command id chosen, or -1 when the menu was left without a choice.
int menu_ui_track(const menu_tree *tree, int x, int y);
// 1 when Shift was held as the last menu choice was made (the menu's loop had the keys).
int menu_ui_choice_shift();
