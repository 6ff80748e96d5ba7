// Menu icon cache and bitmap colour operations on plain pixel buffers.
#include "menus/menu_bitmap.h"
#include "commands/default_apps.h"
#include "commands/desktop_entry.h"
#include "commands/run_program.h"
#include "page/node.h"
#include "platform/process.h"
#include "support/spawn.h"
#include "support/utf8.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Recolours menu bitmaps, and finds and remembers the icon that goes with a command. An icon
// request reduces the command to a key, searches the table and then the ring, and asks the
// platform only when both miss; a failed lookup stores nothing. Icons handed out point into the
// static arrays and are not the caller's to delete, while the colour functions return heap copies
// that go to menu_bitmap_delete.
static_assert(MENU_ICON_OVERFLOW_MAX == MAX_ACTIONS, "the ring holds one menu's icons");
static_assert(MENU_ICON_KEY_MAX == RUN_TEXT_MAX, "keys are program parts of commands");

// ---- bitmap operations ----------------------------------------------------------------

static const int MENU_BITMAP_MAX_SIDE = 4096;

// Header and pixels share one allocation, so a single free releases both. The side limit bounds
// the pixels at 4096 x 4096 x 4 bytes, 64 MiB.
static menu_bitmap *menu_bitmap_copy(const menu_bitmap *bitmap)
{
    if (!bitmap || !bitmap->pixels || bitmap->width <= 0 || bitmap->height <= 0 ||
        bitmap->width > MENU_BITMAP_MAX_SIDE || bitmap->height > MENU_BITMAP_MAX_SIDE)
        return nullptr;
    size_t count = (size_t)bitmap->width * (size_t)bitmap->height;
    menu_bitmap *copy = (menu_bitmap *)malloc(sizeof(menu_bitmap) + count * sizeof(uint32_t));
    if (!copy)
        return nullptr;
    copy->width = bitmap->width;
    copy->height = bitmap->height;
    copy->pixels = (uint32_t *)(copy + 1);
    memcpy(copy->pixels, bitmap->pixels, count * sizeof(uint32_t));
    return copy;
}

// Brightens the average and caps it, so results run from 64 to 190: black gives 64, pure red 255 /
// 3 + 64 = 149, white 319 and so 190. With three equal channels a greyed pixel can never turn into
// the key colour.
static uint32_t menu_bitmap_grey(uint32_t pixel)
{
    uint32_t r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
    uint32_t grey = (r + g + b) / 3 + 64;
    if (grey > 190)
        grey = 190;
    return (pixel & 0xff000000u) | grey << 16 | grey << 8 | grey;
}

menu_bitmap *menu_bitmap_fade_color(const menu_bitmap *bitmap)
{
    menu_bitmap *faded = menu_bitmap_copy(bitmap);
    if (!faded)
        return nullptr;
    size_t count = (size_t)faded->width * (size_t)faded->height;
    for (size_t i = 0; i < count; i++)
        if ((faded->pixels[i] & 0xffffff) != MENU_BITMAP_KEY_COLOUR)
            faded->pixels[i] = menu_bitmap_grey(faded->pixels[i]);
    return faded;
}

// The top byte of from and to is masked off and each pixel keeps its own: with from 0x00FF00 and
// to 0x767676, 0xFF00FF00 becomes 0xFF767676.
menu_bitmap *menu_bitmap_replace_color(const menu_bitmap *bitmap, uint32_t from, uint32_t to)
{
    menu_bitmap *replaced = menu_bitmap_copy(bitmap);
    if (!replaced)
        return nullptr;
    size_t count = (size_t)replaced->width * (size_t)replaced->height;
    for (size_t i = 0; i < count; i++)
        if ((replaced->pixels[i] & 0xffffff) == (from & 0xffffff))
            replaced->pixels[i] = (replaced->pixels[i] & 0xff000000u) | (to & 0xffffff);
    return replaced;
}

void menu_bitmap_delete(menu_bitmap *bitmap)
{
    free(bitmap);
}

// ---- icon cache -----------------------------------------------------------------------

menu_icon_cache_entry menu_icon_cache[MENU_ICON_CACHE_MAX];
int menu_icon_cache_total = 0;
menu_icon_cache_entry menu_icon_overflow[MENU_ICON_OVERFLOW_MAX];
int menu_icon_overflow_total = 0;
int menu_icon_overflow_next = 0;

static const char MENU_ICON_HTTP_KEY[] = "_HTTP_";

// A null or empty command returns 1 without touching key, so a caller may read key only after 0.
int menu_icon_cache_key(const char *command, char *key)
{
    if (!command || !command[0])
        return 1;
    char text[RUN_TEXT_MAX + 1];
    utf8_copy(text, command, sizeof text);
    if (is_url(text) == 0) {
        strcpy(key, MENU_ICON_HTTP_KEY);
        return 0;
    }
    // A quoted program is the quoted text, spaces and all: quotes are how a path with
    // spaces is written in a command.
    if (text[0] == '"') {
        // Without a closing quote the rest of the text is the key. "/opt/my app/run" -x gives
        // /opt/my app/run, and a bare pair of quotes gives an empty key and so 1.
        if (char *quote = strchr(text + 1, '"'))
            *quote = 0;
        memcpy(key, text + 1, strlen(text + 1) + 1);
        return key[0] ? 0 : 1;
    }
    char arguments[RUN_TEXT_MAX + 1];
    command_line_seperate(text, key, arguments);
    return key[0] ? 0 : 1;
}

static const menu_icon_cache_entry *menu_icon_find(const menu_icon_cache_entry *table, int total, const char *key)
{
    for (int i = 0; i < total; i++)
        if (strcmp(table[i].key, key) == 0)
            return &table[i];
    return nullptr;
}

// Folders usually carry execute permission too, so the regular-file test is what keeps them out;
// stat follows links, so a link to a program counts as one.
static int menu_icon_is_program_file(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// The icon name for the file at path: a desktop entry's own Icon=, else the Icon= of the
// installed entry named after the program, else the program's file name (icon themes
// name most program icons so). Documents and folders get none: their MIME icon fits.
static void menu_icon_theme_name(const char *path, char *out, int cap)
{
    out[0] = 0;
    if (desktop_entry_is_entry(path)) {
        desktop_entry_icon(path, out, cap);
        return;
    }
    if (!menu_icon_is_program_file(path))
        return;
    const char *slash = strrchr(path, '/');
    const char *name = slash ? slash + 1 : path;
    char id[RUN_TEXT_MAX + 16], entry[4096];
    // For /usr/bin/editor this looks for editor.desktop. The precision cuts a long name so that
    // the suffix still fits in id.
    snprintf(id, sizeof id, "%.*s.desktop", RUN_TEXT_MAX, name);
    if (desktop_entry_locate(id, entry, sizeof entry) == 0 && desktop_entry_icon(entry, out, cap) == 0)
        return;
    utf8_copy(out, name, (size_t)cap);
}

// A program, document, folder or desktop entry: the key when it names something that
// exists, else a program of that name along PATH.
static int menu_icon_for_file(const char *key, platform_icon *out)
{
    char path[4096];
    struct stat st;
    // An existing path wins over PATH, and a relative key is resolved against the current
    // directory.
    if (stat(key, &st) == 0)
        utf8_copy(path, key, sizeof path);
    else if (spawn_find_program(key, path, sizeof path) != 0)
        return 1;
    char theme_name[RUN_TEXT_MAX + 1];
    menu_icon_theme_name(path, theme_name, sizeof theme_name);
    return platform_icon_lookup(theme_name, path, out);
}

static int menu_icon_for_browser(platform_icon *out)
{
    char browser[4096];
    if (platform_default_browser(browser, sizeof browser) != 0)
        return 1;
    if (desktop_entry_is_entry(browser))
        return menu_icon_for_file(browser, out);
    char program[RUN_TEXT_MAX + 1];
    if (get_default_browser_exe(program) != 0)
        return 1;
    return menu_icon_for_file(program, out);
}

// The entry a new icon takes: the next of the table, or the oldest of the ring.
static menu_icon_cache_entry *menu_icon_new_entry()
{
    if (menu_icon_cache_total < MENU_ICON_CACHE_MAX)
        return &menu_icon_cache[menu_icon_cache_total++];
    // The table is full. The ring index runs to 49 and then back to 0, so the 51st overflow icon
    // overwrites the first while the total stays at 50.
    menu_icon_cache_entry *entry = &menu_icon_overflow[menu_icon_overflow_next];
    menu_icon_overflow_next = (menu_icon_overflow_next + 1) % MENU_ICON_OVERFLOW_MAX;
    if (menu_icon_overflow_total < MENU_ICON_OVERFLOW_MAX)
        menu_icon_overflow_total++;
    return entry;
}

const menu_bitmap *menu_icon_cache_get_command_icon(const char *command)
{
    char key[MENU_ICON_KEY_MAX + 1];
    if (menu_icon_cache_key(command, key) != 0)
        return nullptr;
    const menu_icon_cache_entry *cached = menu_icon_find(menu_icon_cache, menu_icon_cache_total, key);
    if (!cached)
        cached = menu_icon_find(menu_icon_overflow, menu_icon_overflow_total, key);
    if (cached)
        return cached->icon.pixels ? &cached->icon : nullptr;
    platform_icon icon;
    int found = strcmp(key, MENU_ICON_HTTP_KEY) == 0 ? menu_icon_for_browser(&icon) : menu_icon_for_file(key, &icon);
    if (found != 0)
        return nullptr;
    // Claimed only after the lookup succeeded, since taking an entry may overwrite an older icon
    // in the ring.
    menu_icon_cache_entry *entry = menu_icon_new_entry();
    memcpy(entry->key, key, strlen(key) + 1);
    memcpy(entry->pixels, icon.pixels, sizeof entry->pixels);
    entry->icon.width = PLATFORM_ICON_SIZE;
    entry->icon.height = PLATFORM_ICON_SIZE;
    // Points at the entry's own array, so a plain copy of an entry would still refer to this one.
    entry->icon.pixels = entry->pixels;
    return &entry->icon;
}

// The pixels are part of the static entries, so nulling the pointers is all there is to release.
// Bitmaps already handed out lose their pixels as well.
void menu_icon_cache_free()
{
    for (int i = 0; i < menu_icon_cache_total; i++)
        menu_icon_cache[i].icon.pixels = nullptr;
    for (int i = 0; i < menu_icon_overflow_total; i++)
        menu_icon_overflow[i].icon.pixels = nullptr;
}

void menu_icon_cache_reset()
{
    // Searches stop at the totals, so old keys need no clearing; icons handed out earlier may be
    // overwritten by new ones from here on.
    menu_icon_cache_total = 0;
    menu_icon_overflow_total = 0;
    menu_icon_overflow_next = 0;
}
