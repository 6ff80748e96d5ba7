// The context menus' entry point, until the menus module provides it.
#include "app/menus.h"

// No menus are built yet: nothing is shown and no command is chosen.
int menu_show_menu(int, int)
{
    return -1;
}
