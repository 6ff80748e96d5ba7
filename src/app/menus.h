// The context menus of the main window: which menu the right button opens is decided by the
// input handlers; building, showing and tracking it is the menus module's.
#pragma once
#include "menus/menu_build.h"

// Shows menu kind (MENU_FLOOR .. MENU_EDIT_LABEL) for node (-1 for the floor) at the mouse and returns the command chosen,
// or -1 when none was; a chosen command is carried out through app_command.
int menu_show_menu(int kind, int node);
