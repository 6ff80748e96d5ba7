// The installed applications: the desktop entries of the XDG applications folders read by
// the freedesktop rules (desktop-file ids from sub-folders, an earlier folder shadowing a
// later one, NoDisplay, Hidden, Type, OnlyShowIn and NotShowIn, TryExec), with their
// localised names and comments, icons, main menu category and [Desktop Action]s.
#pragma once
#include <string>

constexpr int APP_ENTRIES_MAX = 2048; // entries kept; more are left out
constexpr int APP_ACTIONS_MAX = 16;   // [Desktop Action]s kept per entry
constexpr int APP_FOLDER_DEPTH = 6;   // sub-folder levels read below an applications folder

// The main categories of the freedesktop menu, in this order; APP_CATEGORY_OTHER holds
// every entry that names none of them.
enum {
    APP_CATEGORY_AUDIO_VIDEO,
    APP_CATEGORY_DEVELOPMENT,
    APP_CATEGORY_EDUCATION,
    APP_CATEGORY_GAME,
    APP_CATEGORY_GRAPHICS,
    APP_CATEGORY_NETWORK,
    APP_CATEGORY_OFFICE,
    APP_CATEGORY_SCIENCE,
    APP_CATEGORY_SETTINGS,
    APP_CATEGORY_SYSTEM,
    APP_CATEGORY_UTILITY,
    APP_CATEGORY_OTHER,
    APP_CATEGORY_TOTAL
};
// The category's name in Categories= ("AudioVideo"), and "Other".
const char *app_category_key(int category);
// The main category of a Categories= list: the first main category it names, else
// APP_CATEGORY_OTHER.
int app_main_category(const std::string &categories);

struct app_action {
    std::string id;   // the group "Desktop Action <id>"
    std::string name; // localised
    std::string icon;
};

struct app_entry {
    std::string id;           // desktop-file id: "kde4-foo.desktop" for kde4/foo.desktop
    std::string path;         // the file that defines it
    std::string name;         // localised Name
    std::string generic_name; // localised GenericName
    std::string comment;      // localised Comment
    std::string keywords;     // localised Keywords, as listed ("a;b;")
    std::string icon;         // Icon=: a theme name or an absolute path; may be empty
    std::string program;      // the file name of the Exec= program ("gimp-2.10")
    int category;             // APP_CATEGORY_*
    app_action actions[APP_ACTIONS_MAX];
    int action_total;
};

extern app_entry app_entries[APP_ENTRIES_MAX];
extern int app_entry_total;

// Reads every applications folder (desktop_entry_folder's order) into the table, sorted by
// name (then id). desktop: XDG_CURRENT_DESKTOP's value (a ":" list; null or "" for none);
// locale as desktop_entry_get_localised takes it. Entries that are malformed (no
// [Desktop Entry] first, no Name, invalid UTF-8, a bad escape, larger than the reader's
// cap), hidden, not for this desktop, not applications, or whose TryExec or Exec= program
// finds nothing on PATH (or, as a path, is no executable) are
// left out; a left-out entry still shadows the same id in later folders. Returns the
// number of entries read.
int app_entries_read(const char *desktop, const char *locale);

// Reads one entry file as app_entries_read does, for id. 0 kept; 1 left out.
int app_entry_parse(const char *path, const char *id, const char *desktop, const char *locale,
                    app_entry *out);

// The installed entry of id, or null.
const app_entry *app_entries_find(const char *id);
