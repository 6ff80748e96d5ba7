// The popup menus as plain data: item records grouped into a top-level menu and its
// submenus, the functions that add items, the item pictures loaded at start, the size rules
// for measuring an item and the colours and positions for drawing one. No toolkit here: the
// painted popup (src/menus/qt) shows a menu_tree through menu_ui.h.
#pragma once
#include <cstdint>
#include "menus/menu_bitmap.h"
#include "support/utf8.h"

enum { MENU_ITEM_TEXT = 0, MENU_ITEM_SEPARATOR = 1, MENU_ITEM_TITLE = 2 };
enum { MENU_IMAGE_NONE = 0, MENU_IMAGE_BITMAP = 1, MENU_IMAGE_ICON = 2 };

constexpr int MENU_TEXT_MAX = 63;     // characters of an item's text, cut on a whole character
constexpr int MENU_ITEM_MAX = 128;    // items of one menu and all its submenus
constexpr int MENU_POPUP_MAX = 52;    // the top-level menu, 50 action submenus, "Page Color"
// Submenu entries are numbered from this counter, which grows through the run; it wraps
// back below the command ids (which start at 1000) so an entry never shares a command's id.
constexpr int MENU_SUBMENU_ID_FIRST = 99;
constexpr int MENU_SUBMENU_ID_LAST = 999;

struct menu_item {
    int kind;                       // MENU_ITEM_*
    char text[utf8_field_size(MENU_TEXT_MAX)];
    int image_kind;                 // MENU_IMAGE_*
    const menu_bitmap *bitmap;      // owned by whoever loaded it (the menu pictures)
    const menu_bitmap *icon;        // owned by the icon cache
    int id;                         // command id; a submenu entry's own identifier
    int popup;                      // the popup the item is in (0: the top-level menu)
    int submenu;                    // the popup a submenu entry opens, else -1
    int disabled;                   // disabled and greyed (titles always are)
};

// One menu being shown: items in order, each naming its popup; popup 0 is the top level.
struct menu_tree {
    menu_item item[MENU_ITEM_MAX];
    int item_total;
    int popup_total;
};

// ---- building ---------------------------------------------------------------------------
// Empties tree and makes its top-level popup (0).
void menu_tree_begin(menu_tree *tree);
// A new empty popup for a submenu; its index, or -1 when the table is full.
int menu_popup_create(menu_tree *tree);
// A title at the top of popup: disabled, command id 0.
void menu_item_add_header(menu_tree *tree, int popup, const char *text);
// An enabled text item with command id at the end of popup.
void menu_item_add_item(menu_tree *tree, int popup, int id, const char *text);
void menu_item_add_seperator(menu_tree *tree, int popup);
// An entry of popup that opens submenu; returns the entry's identifier (for the image
// functions), or -1 when the item was not added.
int menu_item_add_submenu(menu_tree *tree, int popup, int submenu, const char *text);
// Give the item with identifier id in popup an image. A null image changes nothing.
void menu_item_add_bitmap(menu_tree *tree, int popup, int id, const menu_bitmap *bitmap);
void menu_item_add_icon(menu_tree *tree, int popup, int id, const menu_bitmap *icon);
void menu_item_disable_item(menu_tree *tree, int popup, int id);
// Releases the records of every item and popup (the tree is empty afterwards).
void menu_free_memory(menu_tree *tree);
// The item with command id in popup (any popup for -1), or null.
const menu_item *menu_tree_find(const menu_tree *tree, int popup, int id);
// The next submenu entry identifier the run will hand out.
extern int menu_submenu_id_next;

// ---- pictures ---------------------------------------------------------------------------
enum {
    MENU_PIC_PASTE, MENU_PIC_CUT, MENU_PIC_COPY, MENU_PIC_DELETE, MENU_PIC_PROPERTIES,
    MENU_PIC_ABOUT, MENU_PIC_FINISH_EDITING, MENU_PIC_ALIGN_OBJECT, MENU_PIC_ALIGN_GRID,
    MENU_PIC_UNDO, MENU_PIC_REDO, MENU_PIC_DEFAULT_COLOUR, MENU_PIC_OPEN_PAGE, MENU_PIC_OPTIONS,
    MENU_PIC_SUBMENU, MENU_PIC_TOTAL
};
constexpr int MENU_SWATCH_TOTAL = 6;
constexpr int MENU_PICTURE_MAX_SIDE = 16;

struct menu_picture {
    menu_bitmap bitmap;   // pixels null when the picture failed to load: drawn as nothing
    uint32_t pixels[MENU_PICTURE_MAX_SIDE * MENU_PICTURE_MAX_SIDE];
};

// The resource numbers of the item pictures (by MENU_PIC_*) and of the colour swatches of
// "Blue", "Gray", "Turquoise", "Purple", "Orange", "Black".
extern const int menu_icon_resource[MENU_PIC_TOTAL];
extern const int menu_swatch_resource[MENU_SWATCH_TOTAL];
extern menu_picture menu_icon[MENU_PIC_TOTAL];
extern menu_picture col_bmp[MENU_SWATCH_TOTAL];
extern int menu_pictures_loaded;

// Loads the pictures through the menu UI. Called before the first menu; again after
// menu_stop.
void menu_init();
void menu_stop();
// The picture, or null when it did not load (an item then shows no image).
const menu_bitmap *menu_picture_bitmap(const menu_picture *picture);

// ---- measuring --------------------------------------------------------------------------
constexpr int MENU_ITEM_MIN_WIDTH = 120;
constexpr int MENU_ITEM_MIN_HEIGHT = 21;
constexpr int MENU_SEPARATOR_WIDTH = 28;
constexpr int MENU_SEPARATOR_HEIGHT = 5;
constexpr int MENU_TEXT_INDENT = 28;   // the icon column and the gap before the text
constexpr int MENU_COLUMN_WIDTH = 25;

// The size of an item whose text measures text_width x text_height (in the menu font for
// text items, in the title font for titles; ignored for separators).
void menu_item_measure(int kind, int text_width, int text_height, int *width, int *height);

// ---- drawing ----------------------------------------------------------------------------
// Colours are 0xRRGGBB.
struct menu_item_look {
    uint32_t column;          // the icon column (the whole item for a title)
    uint32_t text_area;
    int framed;               // 1: a one-pixel frame of frame around the whole item
    uint32_t frame;
    int system_text;          // 1: the toolkit's menu text colour, else text
    uint32_t text;
    uint32_t text_background;
};

constexpr uint32_t MENU_TITLE_FILL = 0x767676, MENU_TITLE_TEXT = 0xC8C8C8;
constexpr uint32_t MENU_SEPARATOR_LINE = 0xC8C8C8;

void menu_item_look_for(int kind, int selected, int disabled, menu_item_look *out);
// The picture an item with a bitmap shows: grey when disabled, its key colour replaced by
// the column colour under it. A new bitmap (menu_bitmap_delete it) or null.
menu_bitmap *menu_item_picture(const menu_item *item, int selected, int disabled);
// Where a bitmap of that size goes in an item whose top-left corner is (left, top): its
// centre on (left + 12, top + 10).
void menu_item_bitmap_origin(int left, int top, int width, int height, int *x, int *y);
// Where an icon goes: (left + 4, top + 2), in its own size.
void menu_item_icon_origin(int left, int top, int *x, int *y);
