// The desktop-entry reader: ".desktop" files read by the freedesktop Desktop Entry rules.
// Values of the [Desktop Entry] and [Desktop Action ID] groups, localised keys, the
// boolean flags, the Exec= line split into words with its field codes, and where
// installed entries live. Reads only: starting an entry belongs to command starting.
#pragma once
#include "commands/run_words.h"
#include <cstdint>

// The group every desktop entry has.
inline constexpr char DESKTOP_ENTRY_GROUP[] = "Desktop Entry";

// An entry's text, read whole (at most KEY_FILE_CAP bytes, see support/key_file.h).
struct desktop_entry {
    char *text;
    int64_t length;
};

// 1 when path ends in ".desktop" (with something before it).
int desktop_entry_is_entry(const char *path);

// Reads the entry at path. 0 read (free it with desktop_entry_free); 1 it is not a
// readable regular file or is larger than the cap. Never blocks on a FIFO or device.
int desktop_entry_read(const char *path, desktop_entry *entry);
void desktop_entry_free(desktop_entry *entry);

// The value of key in group, escapes decoded, into out (cap bytes). Keys compare exactly.
// 0 found, 1 missing, 2 the value does not fit.
int desktop_entry_get(const desktop_entry *entry, const char *group, const char *key, char *out, int cap);

// The value of a localised key for locale ("de_AT.UTF-8@euro"; null or "" for none): the
// first present of key[de_AT@euro], key[de_AT], key[de@euro], key[de] and key, the
// encoding never counting. Results as desktop_entry_get.
int desktop_entry_get_localised(const desktop_entry *entry, const char *group, const char *key, const char *locale,
                                char *out, int cap);

// The locale that messages are shown in: the first non-empty of LC_ALL, LC_MESSAGES and
// LANG, into out (cap bytes); "" for none and for "C" and "POSIX".
void desktop_entry_locale(char *out, int cap);

// 1 when key in group is "true", else 0.
int desktop_entry_flag(const desktop_entry *entry, const char *group, const char *key);

// The id of the index-th action (from 0) that the entry's Actions= lists and that has a
// group of its own, into out (cap bytes). 0 found, 1 no such action.
int desktop_entry_action_id(const desktop_entry *entry, int index, char *out, int cap);

// The group name of the action id ("Desktop Action " + id) into out. 0 fits, 1 not.
int desktop_entry_action_group(const char *id, char *out, int cap);

// What the field codes of an Exec= line stand for. Null or empty parts drop their code.
struct desktop_exec_fields {
    const char *const *files;   // replace the first %f, %F, %u or %U standing alone
    int file_total;
    const char *icon;       // %i standing alone: the two words "--icon" and this
    const char *name;       // %c: the entry's (localised) name, inside its word
    const char *location;   // %k: the entry's path, inside its word
};

// Splits an Exec= value by the desktop entry rules: spaces separate words, double quotes
// group, and inside quotes a backslash makes the next '"', '`', '$' or '\' literal. Field
// codes outside quotes are put as fields says (fields may be null) or removed, "%%" is a
// literal "%"; a word that was nothing but removed codes disappears. 0 split,
// 1 unterminated quote or more than the table holds.
int desktop_entry_split_exec(const char *exec, const desktop_exec_fields *fields, run_words *out);

// The first word of the Exec= line of the entry at path into out (cap bytes). 0 found, 1 none.
int desktop_entry_program(const char *path, char *out, int cap);

// The Icon= value of the entry at path into out (cap bytes). 0 found, 1 none.
int desktop_entry_icon(const char *path, char *out, int cap);

// The XDG base folders, each a home folder and then a list of folders.
enum {
    DESKTOP_BASE_DATA,     // XDG_DATA_HOME (~/.local/share), XDG_DATA_DIRS (/usr/local/share:/usr/share)
    DESKTOP_BASE_CONFIG,   // XDG_CONFIG_HOME (~/.config), XDG_CONFIG_DIRS (/etc/xdg)
};

// The index-th folder (from 0) of base in the order they are consulted: the home one,
// then each non-empty entry of the list; a variable unset or empty takes its default.
// 0 with it in out (cap bytes), 1 past the last.
int desktop_entry_base_folder(int base, int index, char *out, int cap);

// The index-th applications folder (from 0) in the order entries are looked up: the
// "applications" folder of each data folder (DESKTOP_BASE_DATA). 0 with it in out,
// 1 past the last.
int desktop_entry_folder(int index, char *out, int cap);

// Finds the installed entry id (such as "firefox.desktop", or "kde4-foo.desktop" for
// kde4/foo.desktop in a sub-folder) in the applications folders, the first folder holding
// it winning. 0 with its path in out, 1 not found.
int desktop_entry_locate(const char *id, char *out, int cap);
