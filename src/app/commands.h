// The window commands: what a menu entry or a keyboard shortcut asks of the main window,
// by the id the menus' items carry (MENU_ID_* of menus/menu_build.h, the one command list).
#pragma once
#include "menus/menu_build.h"

// Carries out a window command: a menu entry's id or a shortcut's.
void app_command(int id);
// The clipboard commands, shared by the menus and the keys (Ctrl+C, Ctrl+V). app_copy puts
// node i on the clipboard. app_paste pastes it at the floor under window point (x, y) as one
// undo step: 1 when the page is full (after the message; nothing changed), else 0.
void app_copy(int i);
int app_paste(int x, int y);
// 1 (after the message "The maximum number of items has been reached on this page.") when
// the page holds as many nodes as it can, else 0.
int app_page_full();
