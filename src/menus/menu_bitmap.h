// Menu pictures: the icon cache that turns an action's command into the small icon of the
// program that will open it, and the two colour operations that fit the menus' item
// bitmaps to the menu: grey for disabled items, the green key colour replaced.
#pragma once
#include <cstdint>
#include "platform/icons.h"

// A plain bitmap: width x height pixels 0xAARRGGBB, rows top to bottom. Colour
// comparisons and replacements look at red, green and blue; alpha is kept.
struct menu_bitmap {
    int width;
    int height;
    uint32_t *pixels;
};

constexpr uint32_t MENU_BITMAP_KEY_COLOUR = 0x00FF00;   // the item bitmaps' transparent green

// The grey version of bitmap: every pixel but the key colour becomes (g, g, g) with
// g = (red + green + blue) / 3 + 64, at most 190; key pixels stay, so the replacement
// still finds them. A new bitmap (menu_bitmap_delete it), or null when bitmap is null or
// empty or memory ran out.
menu_bitmap *menu_bitmap_fade_color(const menu_bitmap *bitmap);

// A copy of bitmap in which every pixel of exactly the colour from (0xRRGGBB) has become
// to. A new bitmap, or null as for the fade.
menu_bitmap *menu_bitmap_replace_color(const menu_bitmap *bitmap, uint32_t from, uint32_t to);

void menu_bitmap_delete(menu_bitmap *bitmap);

// ---- icon cache -------------------------------------------------------------------------
// Entries are appended as menus ask and never replaced during the run; keys compare
// exactly. When all 100 are taken, further icons are held in a ring of as many entries
// as one menu has actions: a new one replaces the oldest of the ring, so an icon handed
// out stays valid while its menu is open (a menu asks for at most that many), and the
// 100 entries of the table are never displaced. The cache never grows beyond these.
constexpr int MENU_ICON_CACHE_MAX = 100;
constexpr int MENU_ICON_OVERFLOW_MAX = 50;   // the most actions one menu shows
constexpr int MENU_ICON_KEY_MAX = 260;

struct menu_icon_cache_entry {
    char key[MENU_ICON_KEY_MAX + 4];
    menu_bitmap icon;   // PLATFORM_ICON_SIZE square over pixels; pixels null once freed
    uint32_t pixels[PLATFORM_ICON_SIZE * PLATFORM_ICON_SIZE];
};

extern menu_icon_cache_entry menu_icon_cache[MENU_ICON_CACHE_MAX];
extern int menu_icon_cache_total;
extern menu_icon_cache_entry menu_icon_overflow[MENU_ICON_OVERFLOW_MAX];
extern int menu_icon_overflow_total;   // entries of the ring in use
extern int menu_icon_overflow_next;    // the ring entry a new icon takes

// The cache key of a command into key (MENU_ICON_KEY_MAX + 1 bytes): "_HTTP_" for every
// web address (they share the default browser's icon); for a command that begins with a
// double quote the text up to the next one; otherwise the program part of the command
// (command_line_seperate). 0 made, 1 the command (or its program part) is empty.
int menu_icon_cache_key(const char *command, char *key);

// The icon for a command, owned by the cache; null when the text is empty or no icon can
// be found (nothing is cached then, so the next menu asks again). A miss looks the icon
// up: for "_HTTP_" the default browser's; for a program, document or folder the key
// itself when it exists, else the program of that name along PATH. The icon name is the
// Icon= of the desktop entry (the key itself when it is one, else "<name>.desktop" of
// the program's file name in the applications folders), else the program's file name;
// the platform falls back to the file's MIME icon and the generic file icon.
const menu_bitmap *menu_icon_cache_get_command_icon(const char *command);

// Releases every cached icon: their handles become null (a later request for a cached key
// gives no icon); the count is kept.
void menu_icon_cache_free();

// Empties the cache as at the start of a run.
void menu_icon_cache_reset();
