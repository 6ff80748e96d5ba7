// The items of every popup menu, by kind, from the node and the page state.
#include "menus/menu_build.h"
#include <cstdio>

// Fills a menu_tree with the items of one kind of menu, which menu_build picks and the node and
// page state shape. The helpers append in call order, so the order of the calls is the order of
// the items, and popup 0 is the menu itself. Pictures and greying are applied to an item by its
// id, so they must follow the call that adds it. The node and the state are only read.
static_assert(MENU_POPUP_MAX >= MAX_ACTIONS + 1, "every action may be a submenu");
static_assert(MENU_ITEM_MAX >= MAX_ACTIONS + 1, "a title and every action fit");

// A picture that did not load comes back as null and changes nothing, so the item then stands with
// its text alone.
static void menu_add_pictured(menu_tree *t, int popup, int id, const char *text, int picture)
{
    menu_item_add_item(t, popup, id, text);
    menu_item_add_bitmap(t, popup, id, menu_picture_bitmap(&menu_icon[picture]));
}

// ---- action menus -----------------------------------------------------------------------

static void menu_add_command(menu_tree *t, int popup, int j, const action_record *a, const menu_page_state *s)
{
    char text[sizeof a->name + 16];
    if (a->name[0])
        snprintf(text, sizeof text, "%s", a->name);
    else
        snprintf(text, sizeof text, "Action %d", j + 1);
    // Numbered by position in the whole list, separators, submenus and empty slots included, so
    // the id minus MENU_ID_ACTION_FIRST gives the action's index. An unnamed action at j = 2 reads
    // "Action 3".
    const int id = MENU_ID_ACTION_FIRST + j;
    menu_item_add_item(t, popup, id, text);
    if (s->action_menu_icons == 1)
        menu_item_add_icon(t, popup, id, menu_icon_cache_get_command_icon(a->icon.empty() ? a->command.c_str() : a->icon.c_str()));
}

// Works in two passes: the popups are all created before any action is added, so an action listed
// ahead of its submenu still finds the popup it belongs to.
static void menu_build_object_actions(menu_tree *t, const node_record *n, const menu_page_state *s)
{
    if (n->action_total <= 0) {
        menu_item_add_item(t, 0, MENU_ID_ACTION_FIRST, "No actions defined");
        menu_item_disable_item(t, 0, MENU_ID_ACTION_FIRST);
        return;
    }
    // One popup per submenu action, in list order; an action's owner k names the k-th.
    int popups[MAX_ACTIONS];
    int submenu_total = 0;
    for (int j = 0; j < n->action_total && j < MAX_ACTIONS; j++)
        if (n->actions[j] && n->actions[j]->type == ACTION_SUBMENU)
            popups[submenu_total++] = menu_popup_create(t);
    // Steps through the popups in the order the pass above made them; both loops must keep the
    // same bound and tests, or entries would open the wrong popups.
    int next_submenu = 0;
    for (int j = 0; j < n->action_total && j < MAX_ACTIONS; j++) {
        const action_record *a = n->actions[j];
        if (!a)
            continue;
        const int owner = a->owner;
        // Owners count from 1: with three submenus, owner 2 goes to popups[1], while 0, a negative
        // number or 4 falls back to the top level.
        const int target = owner >= 1 && owner <= submenu_total ? popups[owner - 1] : 0;
        if (a->type == ACTION_SEPARATOR) {
            menu_item_add_seperator(t, target);
        } else if (a->type == ACTION_SUBMENU) {
            // Submenu entries go to the top level whatever their owner, so these menus nest one
            // level deep. Their ids come from the run's counter, not from j, which is why the
            // picture needs the returned one.
            const int entry = menu_item_add_submenu(t, 0, popups[next_submenu++], a->name);
            if (s->action_menu_icons == 1 && entry >= 0)
                menu_item_add_bitmap(t, 0, entry, menu_picture_bitmap(&menu_icon[MENU_PIC_SUBMENU]));
        } else {
            menu_add_command(t, target, j, a, s);
        }
    }
}

static void menu_build_actions(menu_tree *t, const node_record *n, const menu_page_state *s)
{
    if (s->action_menu_title == 1)
        menu_item_add_header(t, 0, n->name);
    if (n->type == NODE_PAGE) {
        // Shares its id with an object's first action, so the id alone does not tell the two
        // apart; the node's type does.
        menu_item_add_item(t, 0, MENU_ID_ACTION_FIRST, "Open this page");
        if (s->action_menu_icons == 1)
            menu_item_add_bitmap(t, 0, MENU_ID_ACTION_FIRST, menu_picture_bitmap(&menu_icon[MENU_PIC_OPEN_PAGE]));
        return;
    }
    menu_build_object_actions(t, n, s);
}

// ---- page menus -------------------------------------------------------------------------

static const char *const menu_colour_names[MENU_SWATCH_TOTAL] = {"Blue", "Gray", "Turquoise",
                                                                 "Purple", "Orange", "Black"};

static void menu_add_page_colour(menu_tree *t, const menu_page_state *s)
{
    const int colours = menu_popup_create(t);
    if (colours < 0)
        return;
    menu_item_add_item(t, colours, MENU_ID_COLOUR_DEFAULT, "Default");
    if (s->colour_default == 1)
        menu_item_add_bitmap(t, colours, MENU_ID_COLOUR_DEFAULT,
                             menu_picture_bitmap(&menu_icon[MENU_PIC_DEFAULT_COLOUR]));
    menu_item_add_seperator(t, colours);
    // Name, id and swatch share the index: i = 2 is "Turquoise", MENU_ID_COLOUR_FIRST + 2 and
    // col_bmp[2], so their orders must change together.
    for (int i = 0; i < MENU_SWATCH_TOTAL; i++) {
        menu_item_add_item(t, colours, MENU_ID_COLOUR_FIRST + i, menu_colour_names[i]);
        menu_item_add_bitmap(t, colours, MENU_ID_COLOUR_FIRST + i, menu_picture_bitmap(&col_bmp[i]));
    }
    menu_item_add_seperator(t, colours);
    menu_item_add_item(t, colours, MENU_ID_COLOUR_CUSTOM, "Custom...");
    menu_item_add_submenu(t, 0, colours, "Page Color");
}

// Commands that cannot run now are greyed rather than left out, so the items keep their places
// whatever the state.
static void menu_build_edit_floor(menu_tree *t, const menu_page_state *s)
{
    menu_add_pictured(t, 0, MENU_ID_FINISH_EDITING, "Finish Editing", MENU_PIC_FINISH_EDITING);
    menu_item_add_item(t, 0, MENU_ID_CENTER_PAGE, "Center Page");
    menu_item_add_seperator(t, 0);
    menu_item_add_item(t, 0, MENU_ID_NEW_OBJECT, "New Object");
    menu_item_add_item(t, 0, MENU_ID_NEW_LABEL, "New Label");
    menu_item_add_item(t, 0, MENU_ID_NEW_PAGE, "New Page");
    menu_item_add_seperator(t, 0);
    menu_add_pictured(t, 0, MENU_ID_PASTE, "Paste", MENU_PIC_PASTE);
    if (!s->clipboard_filled)
        menu_item_disable_item(t, 0, MENU_ID_PASTE);
    menu_item_add_seperator(t, 0);
    menu_add_pictured(t, 0, MENU_ID_UNDO, "Undo", MENU_PIC_UNDO);
    if (!s->undo_possible)
        menu_item_disable_item(t, 0, MENU_ID_UNDO);
    menu_add_pictured(t, 0, MENU_ID_REDO, "Redo", MENU_PIC_REDO);
    if (!s->redo_possible)
        menu_item_disable_item(t, 0, MENU_ID_REDO);
    menu_item_add_item(t, 0, MENU_ID_REVERT, "Revert to saved");
    if (!s->page_changed)
        menu_item_disable_item(t, 0, MENU_ID_REVERT);
    menu_item_add_seperator(t, 0);
    menu_item_add_item(t, 0, MENU_ID_SET_PAGE_CENTER, "Set Page Center");
    menu_add_page_colour(t, s);
}

// Begins with a separator, so it belongs after other items.
static void menu_add_options_about(menu_tree *t)
{
    menu_item_add_seperator(t, 0);
    menu_add_pictured(t, 0, MENU_ID_OPTIONS, "Options", MENU_PIC_OPTIONS);
    menu_add_pictured(t, 0, MENU_ID_ABOUT, "About", MENU_PIC_ABOUT);
}

// ---- node menus in edit mode ------------------------------------------------------------

static void menu_add_properties_clipboard(menu_tree *t)
{
    // The group ends without a separator, which lets "Paste Actions" join it in an object's menu;
    // whatever follows brings its own line.
    menu_add_pictured(t, 0, MENU_ID_PROPERTIES, "Properties", MENU_PIC_PROPERTIES);
    menu_item_add_seperator(t, 0);
    menu_add_pictured(t, 0, MENU_ID_CUT, "Cut", MENU_PIC_CUT);
    menu_add_pictured(t, 0, MENU_ID_COPY, "Copy", MENU_PIC_COPY);
    menu_add_pictured(t, 0, MENU_ID_DELETE, "Delete", MENU_PIC_DELETE);
}

static void menu_add_alignment(menu_tree *t)
{
    menu_item_add_seperator(t, 0);
    menu_add_pictured(t, 0, MENU_ID_ALIGN_OBJECT, "Align With Object", MENU_PIC_ALIGN_OBJECT);
    menu_add_pictured(t, 0, MENU_ID_ALIGN_GRID, "Align With Grid", MENU_PIC_ALIGN_GRID);
}

static void menu_build_edit_node(menu_tree *t, const node_record *n, const menu_page_state *s)
{
    menu_add_properties_clipboard(t);
    if (n->type == NODE_OBJECT) {
        // Offered for objects alone; a filled clipboard that holds no actions still leaves it
        // greyed.
        menu_add_pictured(t, 0, MENU_ID_PASTE_ACTIONS, "Paste Actions", MENU_PIC_PASTE);
        if (!s->clipboard_filled || !s->clipboard_has_actions)
            menu_item_disable_item(t, 0, MENU_ID_PASTE_ACTIONS);
    }
    menu_item_add_seperator(t, 0);
    menu_item_add_item(t, 0, MENU_ID_DRAW_LINK, "Draw Link");
    menu_item_add_item(t, 0, MENU_ID_REMOVE_LINKS, "Remove Links");
    if (!s->node_has_links)
        menu_item_disable_item(t, 0, MENU_ID_REMOVE_LINKS);
    menu_add_alignment(t);
}

// Returns 0 with the menu built, or 1 for an unknown kind or an unsuitable node. Nodes are checked
// before the first item is added, so after 1 the tree holds just its empty top-level popup. The
// two floor menus do not look at n, which may be null there; s is read without a null test.
int menu_build(menu_tree *tree, int kind, const node_record *n, const menu_page_state *s)
{
    menu_tree_begin(tree);
    switch (kind) {
    case MENU_FLOOR:
        menu_item_add_item(tree, 0, MENU_ID_EDIT_PAGE, "Edit This Page");
        menu_item_add_item(tree, 0, MENU_ID_CENTER_PAGE, "Center Page");
        if (s->applications_page)
            menu_item_add_item(tree, 0, MENU_ID_UPDATE_APPLICATIONS, "Update Applications");
        menu_add_options_about(tree);
        return 0;
    case MENU_EDIT_FLOOR:
        menu_build_edit_floor(tree, s);
        menu_add_options_about(tree);
        return 0;
    case MENU_ACTIONS:
        if (!n || (n->type != NODE_OBJECT && n->type != NODE_PAGE))
            return 1;
        menu_build_actions(tree, n, s);
        return 0;
    case MENU_EDIT_NODE:
        if (!n)
            return 1;
        if (n->type == NODE_LABEL) {   // a label's menu has no link or paste entries
            menu_add_properties_clipboard(tree);
            menu_add_alignment(tree);
            return 0;
        }
        menu_build_edit_node(tree, n, s);
        return 0;
    case MENU_EDIT_LABEL:
        if (!n)
            return 1;
        // The same items a label gets under MENU_EDIT_NODE, here without looking at the node's
        // type.
        menu_add_properties_clipboard(tree);
        menu_add_alignment(tree);
        return 0;
    default:
        return 1;
    }
}
