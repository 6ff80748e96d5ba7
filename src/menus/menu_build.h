// The contents of every popup menu: the page menus in and out of editing, an object's or a
// page object's action menu and the menus of a node or a label in edit mode, built as a
// menu_tree from the node and a snapshot of the page state that enables the items.
#pragma once
#include "menus/menu.h"
#include "page/node.h"

// What the items' presence, images and enabled states depend on, read once per menu.
struct menu_page_state {
    int action_menu_title;       // the action menu begins with the node's name
    int action_menu_icons;       // action menus show program icons
    int clipboard_filled;        // something was copied or cut
    int clipboard_has_actions;   // the clipboard holds an object with actions
    int undo_possible;
    int redo_possible;
    int page_changed;            // unsaved edits: "Revert to saved" is offered
    int colour_default;          // the page uses the default colour
    int node_has_links;
    int applications_page;       // the page is one of the Applications pages
};

// Menu kinds: the floor (normal and edit mode), an object's actions, a node and a label
// in edit mode.
enum {
    MENU_FLOOR = 0, MENU_ACTIONS = 1, MENU_EDIT_FLOOR = 2, MENU_EDIT_NODE = 3, MENU_EDIT_LABEL = 4,
};

// The window's commands: the ids the menus' items carry, which the keyboard shortcuts send
// too and app_command carries out. An action menu's entry j is MENU_ID_ACTION_FIRST + j.
enum {
    MENU_ID_ABOUT = 1000, MENU_ID_OPTIONS = 1001, MENU_ID_EDIT_PAGE = 1002,
    MENU_ID_FINISH_EDITING = 1003, MENU_ID_NEW_OBJECT = 1004, MENU_ID_NEW_PAGE = 1005,
    MENU_ID_NEW_LABEL = 1006, MENU_ID_DELETE = 1007, MENU_ID_DRAW_LINK = 1008,
    MENU_ID_REMOVE_LINKS = 1009, MENU_ID_PROPERTIES = 1010, MENU_ID_ALIGN_OBJECT = 1011,
    MENU_ID_ALIGN_GRID = 1012, MENU_ID_REVERT = 1014, MENU_ID_CENTER_PAGE = 1015,
    MENU_ID_SET_PAGE_CENTER = 1017, MENU_ID_CUT = 1018, MENU_ID_COPY = 1019, MENU_ID_PASTE = 1020,
    MENU_ID_PASTE_ACTIONS = 1021, MENU_ID_UNDO = 1022, MENU_ID_REDO = 1023,
    MENU_ID_UPDATE_APPLICATIONS = 1024,
    MENU_ID_COLOUR_FIRST = 1200, MENU_ID_COLOUR_LAST = MENU_ID_COLOUR_FIRST + MENU_SWATCH_TOTAL - 1,
    MENU_ID_COLOUR_DEFAULT = 1298, MENU_ID_COLOUR_CUSTOM = 1299,
    MENU_ID_ACTION_FIRST = 2000,
};

// Fills tree with the menu of kind (MENU_FLOOR .. MENU_EDIT_LABEL) for node n
// (null for the floor menus). 0 built; 1 nothing to show (kinds 1, 3 and 4 without a node,
// an action menu of a label, an unknown kind).
int menu_build(menu_tree *tree, int kind, const node_record *n, const menu_page_state *state);
