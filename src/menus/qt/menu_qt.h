// The painted popup menu on the Qt side: a QMenu whose items are measured and painted by
// our own code after the menu_tree records, with keyboard and submenus left to QMenu.
#pragma once
#include "menus/menu.h"
class QMenu;
class QFont;

// Room kept between an entry's text and the menu's right edge, as the desktop's own menus
// keep it (a submenu's arrow sits there).
constexpr int MENU_QT_TEXT_END = 18;

// The top-level popup of tree with its submenus, not shown; tree must outlive it. The
// caller deletes it (its submenus go with it). Each action's data is its item index.
QMenu *menu_qt_create(const menu_tree *tree);
// The title font: the menu font, black weight, at the largest pixel size whose line is
// at most 16 pixels high.
QFont menu_qt_title_font();
