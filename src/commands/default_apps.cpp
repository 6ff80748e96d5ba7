// Default applications: mimeapps.list and mimeinfo.cache read through the key-file lookup,
// entries checked through the desktop-entry reader, programs found along PATH; and the
// default browser's program from what the platform names.
//
// Sections: default browser, startable entries, MIME defaults, the home page's kinds.
#include "commands/default_apps.h"
#include "commands/desktop_entry.h"
#include "commands/run_program.h"
#include "platform/process.h"
#include "support/key_file.h"
#include "support/read_file.h"
#include "support/spawn.h"
#include "support/utf8.h"
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

// ---- default browser ------------------------------------------------------------------

int get_default_browser_exe(char *out)
{
    char browser[RUN_WORDS_TEXT];
    if (platform_default_browser(browser, sizeof browser) != 0)
        return 1;
    if (desktop_entry_is_entry(browser))
        return desktop_entry_program(browser, out, RUN_TEXT_MAX + 1);
    // A quoted program path is taken whole; an unquoted one is split from its arguments.
    if (browser[0] == '"') {
        char *quote = strchr(browser + 1, '"');
        if (quote)
            *quote = 0;
        utf8_copy(out, browser + 1, RUN_TEXT_MAX + 1);
        return out[0] ? 0 : 1;
    }
    char arguments[RUN_TEXT_MAX + 1];
    command_line_seperate(browser, out, arguments);
    return out[0] ? 0 : 1;
}

// ---- startable entries ----------------------------------------------------------------

// 1 when the entry at path is an application that command starting would start: not
// hidden, its TryExec= and its Exec= program installed.
static int default_apps_startable(const char *path)
{
    desktop_entry entry;
    if (desktop_entry_read(path, &entry) != 0)
        return 0;
    char type[32], try_exec[PATH_MAX], found[PATH_MAX];
    int startable = desktop_entry_get(&entry, DESKTOP_ENTRY_GROUP, "Type", type, sizeof type) == 0 &&
                    strcmp(type, "Application") == 0 &&
                    !desktop_entry_flag(&entry, DESKTOP_ENTRY_GROUP, "Hidden") &&
                    !desktop_entry_flag(&entry, DESKTOP_ENTRY_GROUP, "NoDisplay");
    if (startable && desktop_entry_get(&entry, DESKTOP_ENTRY_GROUP, "TryExec", try_exec, sizeof try_exec) == 0)
        startable = spawn_find_program(try_exec, found, sizeof found) == 0;
    desktop_entry_free(&entry);
    char program[PATH_MAX];
    return startable && desktop_entry_program(path, program, sizeof program) == 0 &&
           spawn_find_program(program, found, sizeof found) == 0;
}

// The installed, startable entry of id into out. 0 found, 1 not.
static int default_apps_locate(const char *id, char *out, int cap)
{
    return desktop_entry_locate(id, out, cap) == 0 && default_apps_startable(out) ? 0 : 1;
}

// ---- MIME defaults --------------------------------------------------------------------

// The lists in the order they are consulted: each config folder, then each applications
// folder; in each, the current desktops' "<desktop>-mimeapps.list" before "mimeapps.list".
static std::vector<std::string> default_apps_list_files()
{
    std::vector<std::string> desktops;
    const char *current = getenv("XDG_CURRENT_DESKTOP");
    std::string names = current ? current : "";
    for (size_t pos = 0; pos < names.size();) {
        size_t end = names.find(':', pos);
        if (end == std::string::npos)
            end = names.size();
        std::string name = names.substr(pos, end - pos);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return (char)tolower(c); });
        if (!name.empty())
            desktops.push_back(name);
        pos = end + 1;
    }
    std::vector<std::string> folders;
    char folder[PATH_MAX];
    for (int i = 0; desktop_entry_base_folder(DESKTOP_BASE_CONFIG, i, folder, sizeof folder) == 0; i++)
        folders.push_back(folder);
    for (int i = 0; desktop_entry_folder(i, folder, sizeof folder) == 0; i++)
        folders.push_back(folder);
    std::vector<std::string> files;
    for (const std::string &f : folders) {
        for (const std::string &desktop : desktops)
            files.push_back(f + "/" + desktop + "-mimeapps.list");
        files.push_back(f + "/mimeapps.list");
    }
    return files;
}

// The ids that group of the key file at path lists for mime, in order.
static std::vector<std::string> default_apps_listed(const std::string &path, const char *group, const char *mime)
{
    std::vector<std::string> ids;
    char *text = nullptr;
    int64_t length = 0;
    if (read_file_whole(path.c_str(), KEY_FILE_CAP, &text, &length) != 0)
        return ids;
    std::string value(RUN_WORDS_TEXT, '\0');
    if (key_file_get(text, length, group, mime, value.data(), (int)value.size()) == 0) {
        value.resize(strlen(value.c_str()));
        for (size_t pos = 0; pos < value.size();) {
            size_t end = value.find(';', pos);
            if (end == std::string::npos)
                end = value.size();
            if (end > pos)
                ids.push_back(value.substr(pos, end - pos));
            pos = end + 1;
        }
    }
    free(text);
    return ids;
}

// The first of ids that is installed, startable and not removed. 0 with its path in out.
static int default_apps_first(const std::vector<std::string> &ids, const std::vector<std::string> &removed,
                              char *out, int cap)
{
    for (const std::string &id : ids)
        if (std::find(removed.begin(), removed.end(), id) == removed.end() &&
            default_apps_locate(id.c_str(), out, cap) == 0)
            return 0;
    return 1;
}

int default_apps_for_type(const char *mime, char *out, int cap)
{
    const std::vector<std::string> files = default_apps_list_files();
    const std::vector<std::string> none;
    for (const std::string &file : files)
        if (default_apps_first(default_apps_listed(file, "Default Applications", mime), none, out, cap) == 0)
            return 0;
    std::vector<std::string> removed;
    for (const std::string &file : files) {
        std::vector<std::string> gone = default_apps_listed(file, "Removed Associations", mime);
        removed.insert(removed.end(), gone.begin(), gone.end());
    }
    for (const std::string &file : files)
        if (default_apps_first(default_apps_listed(file, "Added Associations", mime), removed, out, cap) == 0)
            return 0;
    char folder[PATH_MAX];
    for (int i = 0; desktop_entry_folder(i, folder, sizeof folder) == 0; i++)
        if (default_apps_first(default_apps_listed(std::string(folder) + "/mimeinfo.cache", "MIME Cache", mime),
                               removed, out, cap) == 0)
            return 0;
    return 1;
}

// ---- the home page's kinds --------------------------------------------------------------

// Terminals tried in this order where the desktop names none (x-terminal-emulator).
static const char *const default_apps_terminals[] = {
    "x-terminal-emulator", "gnome-terminal", "konsole",   "xfce4-terminal", "mate-terminal", "lxterminal",
    "qterminal",           "tilix",          "terminator", "alacritty",     "kitty",         "foot",
    "xterm"};
static const int default_apps_terminal_total = sizeof default_apps_terminals / sizeof default_apps_terminals[0];

// Entries of one applications folder at most looked at for a calculator.
constexpr int DEFAULT_APPS_FOLDER_SCAN_MAX = 8192;

// 1 when the entry at path is in the Calculator category.
static int default_apps_is_calculator(const char *path)
{
    desktop_entry entry;
    if (desktop_entry_read(path, &entry) != 0)
        return 0;
    char categories[1024];
    int found = 0;
    if (desktop_entry_get(&entry, DESKTOP_ENTRY_GROUP, "Categories", categories, sizeof categories) == 0) {
        for (char *c = strtok(categories, ";"); c && !found; c = strtok(nullptr, ";"))
            found = strcmp(c, "Calculator") == 0;
    }
    desktop_entry_free(&entry);
    return found;
}

// The ".desktop" names of folder, sorted, so that the same machine always gives the same.
static std::vector<std::string> default_apps_entries_of(const char *folder)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder);
    if (!dir)
        return names;
    while (dirent *e = readdir(dir)) {
        if ((int)names.size() >= DEFAULT_APPS_FOLDER_SCAN_MAX)
            break;
        if (e->d_name[0] != '.' && desktop_entry_is_entry(e->d_name))
            names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The first startable calculator entry, an id taking the path it is located at (an
// earlier folder's entry of the same id hides a later one).
static int default_apps_calculator(char *out, int cap)
{
    char folder[PATH_MAX];
    for (int i = 0; desktop_entry_folder(i, folder, sizeof folder) == 0; i++) {
        for (const std::string &id : default_apps_entries_of(folder)) {
            std::string path = std::string(folder) + "/" + id;
            char located[PATH_MAX];
            if (desktop_entry_locate(id.c_str(), located, sizeof located) != 0 || path != located)
                continue;
            if (default_apps_is_calculator(located) && default_apps_startable(located) && (int)path.size() < cap) {
                memcpy(out, path.c_str(), path.size() + 1);
                return 0;
            }
        }
    }
    return 1;
}

static int default_apps_terminal(char *out, int cap)
{
    char found[PATH_MAX];
    for (int i = 0; i < default_apps_terminal_total; i++) {
        if (spawn_find_program(default_apps_terminals[i], found, sizeof found) != 0)
            continue;
        if ((int)strlen(default_apps_terminals[i]) >= cap)
            return 1;
        memcpy(out, default_apps_terminals[i], strlen(default_apps_terminals[i]) + 1);
        return 0;
    }
    return 1;
}

// Appends word to command as one word of the command line: quoted when it holds a
// space or tab. 1 when it cannot be written so (it holds a quote) or does not fit.
static int default_apps_append_word(std::string *command, const char *word)
{
    if (strchr(word, '"'))
        return 1;
    const int quote = strchr(word, ' ') || strchr(word, '\t');
    if (!command->empty())
        *command += " ";
    *command += quote ? std::string("\"") + word + "\"" : std::string(word);
    return 0;
}

int default_apps_command(int kind, char *out, int cap)
{
    static const char *const types[DEFAULT_APP_TOTAL] = {"x-scheme-handler/https", "inode/directory", "text/plain",
                                                          nullptr, nullptr};
    if (kind < 0 || kind >= DEFAULT_APP_TOTAL)
        return 1;
    if (kind == DEFAULT_APP_TERMINAL)
        return default_apps_terminal(out, cap);
    char entry[PATH_MAX];
    int found = kind == DEFAULT_APP_CALCULATOR ? default_apps_calculator(entry, sizeof entry)
                                               : default_apps_for_type(types[kind], entry, sizeof entry);
    std::string command;
    if (found != 0 || default_apps_append_word(&command, entry) != 0)
        return 1;
    // The file manager opens the home folder, as the template's command does.
    const char *home = getenv("HOME");
    if (kind == DEFAULT_APP_FILES && home && home[0])
        default_apps_append_word(&command, home);
    if ((int)command.size() >= cap || utf8_count(command.c_str(), command.size()) > (size_t)RUN_TEXT_MAX)
        return 1;
    memcpy(out, command.c_str(), command.size() + 1);
    return 0;
}
