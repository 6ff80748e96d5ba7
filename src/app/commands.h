// The window commands: what a menu entry or a keyboard shortcut asks of the main window,
// by the id the menus' items carry (MENU_ID_* of menus/menu_build.h, the one command list).
#pragma once
#include "menus/menu_build.h"

// Carries out a window command: a menu entry's id or a shortcut's.
void app_command(int id);
