// The context menus of the main window: which menu the right button opens is decided by the
// input handlers; building, showing and tracking it is the menus module's.
#pragma once

// Menu kinds: the floor (normal and edit mode), an object's actions, a node and a label
// in edit mode.
enum {
    MENU_FLOOR = 0, MENU_ACTIONS = 1, MENU_EDIT_FLOOR = 2, MENU_EDIT_NODE = 3, MENU_EDIT_LABEL = 4,
};

// Shows menu kind for node (-1 for the floor) at the mouse and returns the command chosen,
// or -1 when none was; a chosen command is carried out through app_command.
int menu_show_menu(int kind, int node);
