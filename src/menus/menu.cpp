// The popup menus as plain data: building item records into a tree of popups, the item
// pictures, and the size and colour rules the painted popup follows.
#include "menus/menu.h"
#include "menus/menu_ui.h"
#include "support/utf8.h"
#include <cstring>

// Builds popup menus as flat records and works out how their items are measured, coloured and
// illustrated. A tree is one array of items, each naming the popup it belongs to and, for a
// submenu, the popup it opens. Callers begin a tree, create popups, add items, and then attach
// pictures or disable items by looking them up by id. Submenu ids come from this one counter,
// shared by all trees. The measuring and look functions depend on their arguments alone.
int menu_submenu_id_next = MENU_SUBMENU_ID_FIRST;

// ---- building ---------------------------------------------------------------------------

void menu_tree_begin(menu_tree *tree)
{
    // Popup 0 exists from the start. Old records need no clearing, since each insertion zeroes its
    // own.
    tree->item_total = 0;
    tree->popup_total = 1;
}

int menu_popup_create(menu_tree *tree)
{
    if (tree->popup_total >= MENU_POPUP_MAX)
        return -1;
    return tree->popup_total++;
}

// Also catches the -1 of a failed menu_popup_create, so adding to such a popup does nothing.
static int menu_popup_valid(const menu_tree *tree, int popup)
{
    return popup >= 0 && popup < tree->popup_total;
}

// A new record at index at (shifting the ones behind), or null when the table is full.
static menu_item *menu_item_insert(menu_tree *tree, int at, int popup, int kind, int id, const char *text)
{
    if (tree->item_total >= MENU_ITEM_MAX || !menu_popup_valid(tree, popup))
        return nullptr;
    // Shifting moves records, so a menu_item pointer obtained earlier may afterwards point at a
    // different item.
    memmove(&tree->item[at + 1], &tree->item[at], (size_t)(tree->item_total - at) * sizeof(menu_item));
    tree->item_total++;
    menu_item *item = &tree->item[at];
    memset(item, 0, sizeof *item);
    item->kind = kind;
    utf8_copy_field(item->text, sizeof item->text, text ? text : "", MENU_TEXT_MAX);
    item->image_kind = MENU_IMAGE_NONE;
    item->id = id;
    item->popup = popup;
    // 0 is a valid popup number, so the zeroed record needs -1 to say it opens nothing.
    item->submenu = -1;
    return item;
}

// Goes in front of the popup's first record: with records of popups 0, 0, 1, 1, a header for popup
// 1 lands at index 2. For a popup without items it is appended.
void menu_item_add_header(menu_tree *tree, int popup, const char *text)
{
    int at = 0;
    while (at < tree->item_total && tree->item[at].popup != popup)
        at++;
    if (menu_item *item = menu_item_insert(tree, at, popup, MENU_ITEM_TITLE, 0, text))
        item->disabled = 1;
}

void menu_item_add_item(menu_tree *tree, int popup, int id, const char *text)
{
    menu_item_insert(tree, tree->item_total, popup, MENU_ITEM_TEXT, id, text);
}

void menu_item_add_seperator(menu_tree *tree, int popup)
{
    menu_item_insert(tree, tree->item_total, popup, MENU_ITEM_SEPARATOR, 0, "");
}

int menu_item_add_submenu(menu_tree *tree, int popup, int submenu, const char *text)
{
    if (!menu_popup_valid(tree, submenu) || submenu == popup)
        return -1;
    // The counter moves on only after the insertion succeeds, so a failed call uses up no id.
    // After the last id it starts again at the first.
    const int id = menu_submenu_id_next;
    menu_item *item = menu_item_insert(tree, tree->item_total, popup, MENU_ITEM_TEXT, id, text);
    if (!item)
        return -1;
    item->submenu = submenu;
    menu_submenu_id_next = id >= MENU_SUBMENU_ID_LAST ? MENU_SUBMENU_ID_FIRST : id + 1;
    return id;
}

// A popup of -1 searches the whole tree, and the first match in record order wins. Separators
// carry id 0 too and are skipped, so they cannot hide an item with that id; headers are not
// skipped.
const menu_item *menu_tree_find(const menu_tree *tree, int popup, int id)
{
    for (int i = 0; i < tree->item_total; i++) {
        const menu_item *item = &tree->item[i];
        if ((popup == -1 || item->popup == popup) && item->kind != MENU_ITEM_SEPARATOR && item->id == id)
            return item;
    }
    return nullptr;
}

static menu_item *menu_tree_find_mutable(menu_tree *tree, int popup, int id)
{
    return const_cast<menu_item *>(menu_tree_find(tree, popup, id));
}

// Keeps the pointer, not a copy, so the bitmap must outlive the item's use. An unknown id or null
// bitmap leaves the item unchanged.
void menu_item_add_bitmap(menu_tree *tree, int popup, int id, const menu_bitmap *bitmap)
{
    menu_item *item = menu_tree_find_mutable(tree, popup, id);
    if (!item || !bitmap)
        return;
    item->image_kind = MENU_IMAGE_BITMAP;
    item->bitmap = bitmap;
}

void menu_item_add_icon(menu_tree *tree, int popup, int id, const menu_bitmap *icon)
{
    menu_item *item = menu_tree_find_mutable(tree, popup, id);
    if (!item || !icon)
        return;
    item->image_kind = MENU_IMAGE_ICON;
    item->icon = icon;
}

void menu_item_disable_item(menu_tree *tree, int popup, int id)
{
    if (menu_item *item = menu_tree_find_mutable(tree, popup, id))
        item->disabled = 1;
}

// Only resets the counts. With no popups left, even popup 0 is refused until menu_tree_begin runs
// again.
void menu_free_memory(menu_tree *tree)
{
    tree->item_total = 0;
    tree->popup_total = 0;
}

// ---- pictures ---------------------------------------------------------------------------

const int menu_icon_resource[MENU_PIC_TOTAL] = {235, 232, 231, 233, 236, 257, 238, 230,
                                                234, 239, 237, 242, 244, 259, 262};
// Runs parallel to col_bmp: entry i is the picture loaded into col_bmp[i], so the order matters.
const int menu_swatch_resource[MENU_SWATCH_TOTAL] = {118, 119, 120, 121, 122, 123};
menu_picture menu_icon[MENU_PIC_TOTAL];
menu_picture col_bmp[MENU_SWATCH_TOTAL];
int menu_pictures_loaded = 0;

static void menu_picture_load(int number, menu_picture *picture)
{
    // Null pixels mark a picture as missing. menu_picture_bitmap then returns null, and
    // menu_item_add_bitmap leaves the item without a picture.
    if (menu_ui_load_picture(number, picture) != 0)
        picture->bitmap.pixels = nullptr;
}

void menu_init()
{
    for (int i = 0; i < MENU_PIC_TOTAL; i++)
        menu_picture_load(menu_icon_resource[i], &menu_icon[i]);
    for (int i = 0; i < MENU_SWATCH_TOTAL; i++)
        menu_picture_load(menu_swatch_resource[i], &col_bmp[i]);
    menu_pictures_loaded = 1;
}

// Marks the pictures missing without releasing pixels itself. Items that already point at one of
// these bitmaps see null pixels from then on.
void menu_stop()
{
    for (menu_picture &p : menu_icon)
        p.bitmap.pixels = nullptr;
    for (menu_picture &p : col_bmp)
        p.bitmap.pixels = nullptr;
    menu_pictures_loaded = 0;
}

const menu_bitmap *menu_picture_bitmap(const menu_picture *picture)
{
    return picture->bitmap.pixels ? &picture->bitmap : nullptr;
}

// ---- measuring --------------------------------------------------------------------------

void menu_item_measure(int kind, int text_width, int text_height, int *width, int *height)
{
    int w, h;
    if (kind == MENU_ITEM_SEPARATOR) {
        w = MENU_SEPARATOR_WIDTH;
        h = MENU_SEPARATOR_HEIGHT;
    } else {
        // Only titles go without the indent. The minimum width below applies to separators too,
        // the minimum height does not.
        w = kind == MENU_ITEM_TITLE ? text_width : text_width + MENU_TEXT_INDENT;
        h = text_height > MENU_ITEM_MIN_HEIGHT ? text_height : MENU_ITEM_MIN_HEIGHT;
    }
    *width = w > MENU_ITEM_MIN_WIDTH ? w : MENU_ITEM_MIN_WIDTH;
    *height = h;
}

// ---- drawing ----------------------------------------------------------------------------

void menu_item_look_for(int kind, int selected, int disabled, menu_item_look *out)
{
    *out = {};
    // Titles are settled first, so selection and the disabled mark every header carries do not
    // alter their look.
    if (kind == MENU_ITEM_TITLE) {
        out->column = out->text_area = out->text_background = MENU_TITLE_FILL;
        out->text = MENU_TITLE_TEXT;
        return;
    }
    if (kind == MENU_ITEM_SEPARATOR) {
        out->column = 0xECECEC;
        out->text_area = 0xFFFFFF;
        return;
    }
    if (!selected) {
        out->column = 0xECECEC;
        out->text_area = out->text_background = 0xFFFFFF;
    } else if (disabled) {
        out->column = 0xDFDFDF;
        out->text_area = out->text_background = 0xE9E9E9;
        out->framed = 1;
        out->frame = 0xC8C8C8;
    } else {
        out->column = 0xB7D9F6;
        out->text_area = out->text_background = 0xC0E2FF;
        out->framed = 1;
        out->frame = 0x3399FF;
    }
    // An unselected disabled item differs from an enabled one only here, in its text.
    out->system_text = !disabled;
    out->text = disabled ? 0x8C8C8C : 0;
}

// Null for icons and items without a bitmap. Otherwise the key colour becomes the column's fill
// for the same state, so the picture's background blends into it.
menu_bitmap *menu_item_picture(const menu_item *item, int selected, int disabled)
{
    if (item->image_kind != MENU_IMAGE_BITMAP || !item->bitmap)
        return nullptr;
    menu_item_look look;
    menu_item_look_for(item->kind, selected, disabled, &look);
    if (!disabled)
        return menu_bitmap_replace_color(item->bitmap, MENU_BITMAP_KEY_COLOUR, look.column);
    // Fading comes first so that the column colour put in afterwards is not faded with it.
    menu_bitmap *grey = menu_bitmap_fade_color(item->bitmap);
    menu_bitmap *shown = grey ? menu_bitmap_replace_color(grey, MENU_BITMAP_KEY_COLOUR, look.column) : nullptr;
    menu_bitmap_delete(grey);
    return shown;
}

// Centres the picture on a point 12 right and 10 down: a 16 x 16 one starts at 4, 2, the same
// offset icons get.
void menu_item_bitmap_origin(int left, int top, int width, int height, int *x, int *y)
{
    *x = left + 12 - width / 2;
    *y = top + 10 - height / 2;
}

void menu_item_icon_origin(int left, int top, int *x, int *y)
{
    *x = left + 4;
    *y = top + 2;
}
