// Command execution: the order of attempts that turns an action's command into a running
// program or an opened document, the folder search for bare program names, starting
// desktop entries and the "$NAME" substitution. Every start goes through the platform
// from an argument vector; no shell ever sees a command.
//
// Sections: addresses and splitting, folder search, desktop entries, starting a command,
// substitution.
#include "commands/run_program.h"
#include "commands/desktop_entry.h"
#include "platform/process.h"
#include "support/spawn.h"
#include "support/timer.h"
#include "support/utf8.h"
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>

// ---- addresses and splitting ----------------------------------------------------------

static const char *const run_url_prefixes[] = {"http:", "HTTP:", "https:", "HTTPS:"};
static const int run_url_prefix_total = sizeof run_url_prefixes / sizeof run_url_prefixes[0];

int is_url(const char *text)
{
    for (int i = 0; i < run_url_prefix_total; i++)
        if (strncmp(text, run_url_prefixes[i], strlen(run_url_prefixes[i])) == 0)
            return 0;
    return 1;
}

// Where a path with "/" may be cut after its program: the Windows program endings (for
// programs run through a compatibility layer) and the common Linux ones.
static const char *const run_program_extensions[] = {
    ".exe", ".EXE", ".com", ".COM", ".bat", ".BAT", ".cmd", ".CMD", ".AppImage", ".sh"};
static const int run_program_extension_total = sizeof run_program_extensions / sizeof run_program_extensions[0];

static int run_path_exists(const char *path)
{
    struct stat st;
    return path[0] && stat(path, &st) == 0;
}

void command_line_seperate(const char *command, char *program, char *arguments)
{
    utf8_copy(program, command, RUN_TEXT_MAX + 1);
    arguments[0] = 0;
    if (run_path_exists(program))
        return;
    const char *split = program;
    if (strchr(program, '/')) {
        for (int i = 0; i < run_program_extension_total; i++) {
            const char *found = strstr(program, run_program_extensions[i]);
            if (found) {
                split = found;
                break;
            }
        }
    }
    char *space = strchr((char *)split, ' ');
    if (!space)
        return;
    *space = 0;
    utf8_copy(arguments, space + 1, RUN_TEXT_MAX + 1);
}

// ---- folder search --------------------------------------------------------------------
// Bounded on purpose: the roots hold many folders, and the search runs while the user
// waits. With depth 3 a root and two levels below it are searched, which reaches
// "/opt/<vendor>/<program>/<file>" and "~/.local/bin/<file>".

static int run_join(char *out, const char *folder, const char *name)
{
    int length = (int)strlen(folder);
    const char *slash = (length > 0 && folder[length - 1] == '/') ? "" : "/";
    int n = snprintf(out, RUN_TEXT_MAX + 1, "%s%s%s", folder, slash, name);
    return (n > 0 && n <= RUN_TEXT_MAX) ? 0 : 1;
}

static int run_entry_is_folder(const char *path, const dirent *entry)
{
    if (entry->d_type == DT_DIR)
        return 1;
    if (entry->d_type != DT_UNKNOWN)
        return 0;
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static int run_is_regular_file(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

static int finder_find_level(const char *folder, const char *name, int recurse, int depth_limit, int level,
                             char *out)
{
    DIR *dir = opendir(folder);
    if (!dir)
        return 1;
    int result = 1;
    char path[RUN_TEXT_MAX + 1];
    while (result != 0) {
        dirent *entry = readdir(dir);
        if (!entry)
            break;
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        if (run_join(path, folder, entry->d_name) != 0)
            continue;
        if (run_entry_is_folder(path, entry)) {
            if (entry->d_name[0] != '.' && recurse && (depth_limit == 0 || level < depth_limit))
                result = finder_find_level(path, name, recurse, depth_limit, level + 1, out);
        } else if (strcasecmp(entry->d_name, name) == 0 && run_is_regular_file(path)) {
            memcpy(out, path, strlen(path) + 1);
            result = 0;
        }
    }
    closedir(dir);
    return result;
}

int finder_find(const char *folder, const char *name, int recurse, int depth_limit, char *out)
{
    if (!name[0])
        return 1;
    return finder_find_level(folder, name, recurse, depth_limit, 1, out);
}

static const run_search_root run_default_roots[] = {
    {"/opt", 3},
    {"/usr/local", 3},
    {"~/.local", 3},
};
const run_search_root *run_program_roots = run_default_roots;
int run_program_root_total = sizeof run_default_roots / sizeof run_default_roots[0];

// The root's folder with "~/" made the home folder; 1 when there is no home or it is long.
static int run_root_folder(const char *root, char *out)
{
    if (strncmp(root, "~/", 2) != 0) {
        utf8_copy(out, root, RUN_TEXT_MAX + 1);
        return 0;
    }
    const char *home = getenv("HOME");
    if (!home || !home[0])
        return 1;
    return run_join(out, home, root + 2);
}

static int run_search_roots(const char *name, char *out)
{
    for (int i = 0; i < run_program_root_total; i++) {
        char folder[RUN_TEXT_MAX + 1];
        if (run_root_folder(run_program_roots[i].folder, folder) != 0)
            continue;
        if (finder_find(folder, name, 1, run_program_roots[i].depth_limit, out) == 0)
            return 0;
    }
    return 1;
}

// ---- watching the desktop's open -------------------------------------------------------
// The handler reports a target it cannot open (an unknown scheme, a document type without
// an application) only by its exit status, seconds later. Each open is remembered with
// the command it came from; the main loop asks run_watch_poll, which never blocks.

struct run_watch_entry {
    int watch;            // the platform's id; -1 free
    uint32_t started_ms;
    char command[RUN_SHOWN_SIZE];
};

static run_watch_entry run_watches[RUN_WATCH_MAX] = {
    {-1, 0, ""}, {-1, 0, ""}, {-1, 0, ""}, {-1, 0, ""}, {-1, 0, ""}, {-1, 0, ""}, {-1, 0, ""}, {-1, 0, ""}};
static_assert(sizeof run_watches / sizeof run_watches[0] == RUN_WATCH_MAX, "every watch starts free");

static uint32_t run_watch_clock_default() { return timer_get_time_ms(&frame_timer); }
uint32_t (*run_watch_clock)() = run_watch_clock_default;

// The oldest watch makes room when all are taken: it has had the longest to answer.
static run_watch_entry *run_watch_free_entry()
{
    run_watch_entry *oldest = &run_watches[0];
    for (run_watch_entry &w : run_watches) {
        if (w.watch < 0)
            return &w;
        if ((int32_t)(w.started_ms - oldest->started_ms) < 0)
            oldest = &w;
    }
    platform_shell_open_forget(oldest->watch);
    oldest->watch = -1;
    return oldest;
}

static int run_open(const char *target, const char *shown)
{
    int watch = -1;
    if (platform_shell_open_watched(target, &watch) != 0)
        return 1;
    if (watch >= 0) {
        run_watch_entry *w = run_watch_free_entry();
        w->watch = watch;
        w->started_ms = run_watch_clock();
        run_shown_command(shown, w->command, sizeof w->command);
    }
    return 0;
}

int run_watch_poll(char *command, int cap)
{
    const uint32_t now = run_watch_clock();
    for (run_watch_entry &w : run_watches) {
        if (w.watch < 0)
            continue;
        int status = platform_shell_open_status(w.watch);
        if (status < 0 && now - w.started_ms < RUN_WATCH_MS)
            continue;
        if (status < 0)
            platform_shell_open_forget(w.watch);
        const int failed = status > 0 && now - w.started_ms <= RUN_WATCH_MS;
        w.watch = -1;
        if (failed) {
            utf8_copy(command, w.command, (size_t)cap);
            return 1;
        }
    }
    return 0;
}

void run_watch_reset()
{
    for (run_watch_entry &w : run_watches) {
        if (w.watch >= 0)
            platform_shell_open_forget(w.watch);
        w.watch = -1;
    }
}

// ---- failure messages -----------------------------------------------------------------

#define RUN_FAILED_FIRST_LINE "Pelmora failed to execute the action."
const char RUN_FAILED_TEXT[] =
    RUN_FAILED_FIRST_LINE "\n\nMake sure that you have specified the full path to the executable.";

void run_shown_command(const char *command, char *out, int cap)
{
    const size_t length = strlen(command);
    const size_t keep = utf8_cut(command, length, RUN_SHOWN_MAX, (size_t)cap - 4);
    memcpy(out, command, keep);
    if (keep < length)
        memcpy(out + keep, "\xe2\x80\xa6", 3);   // an ellipsis
    out[keep + (keep < length ? 3 : 0)] = 0;
}

void run_failure_message(const char *command, int result, char *out, int cap)
{
    char shown[RUN_SHOWN_SIZE];
    run_shown_command(command, shown, sizeof shown);
    if (result == RUN_TOO_LONG)
        snprintf(out, (size_t)cap,
                 "%s\n\nThe command is too long: %zu characters, and at most %d can be run.\n\n%s",
                 RUN_FAILED_FIRST_LINE, utf8_count(command, strlen(command)), ACTION_COMMAND_MAX, shown);
    else
        snprintf(out, (size_t)cap, "%s\n\n%s", RUN_FAILED_TEXT, shown);
}

// ---- desktop entries ------------------------------------------------------------------

static int run_entry_get(const desktop_entry *entry, const char *key, char *out, int cap)
{
    return desktop_entry_get(entry, DESKTOP_ENTRY_GROUP, key, out, cap);
}

static int run_entry_flag(const desktop_entry *entry, const char *key)
{
    return desktop_entry_flag(entry, DESKTOP_ENTRY_GROUP, key);
}

// The words an application entry starts with: the terminal and "-e" first when it asks
// for a terminal. 0 ready, 1 the entry is broken or has no terminal to run in.
// group: the entry's own or one of its [Desktop Action]s, whose Exec= is used.
static int run_entry_command(const desktop_entry *entry, const char *group, const char *const *extra,
                             int extra_total, run_words *out)
{
    char exec[RUN_WORDS_TEXT];
    char try_exec[RUN_TEXT_MAX + 1], found[RUN_TEXT_MAX + 1];
    if (desktop_entry_get(entry, group, "Exec", exec, sizeof exec) != 0)
        return 1;
    if (run_entry_get(entry, "TryExec", try_exec, sizeof try_exec) == 0 &&
        spawn_find_program(try_exec, found, sizeof found) != 0)
        return 1;
    run_words exec_words;
    const desktop_exec_fields fields = {extra, extra_total, nullptr, nullptr, nullptr};
    if (desktop_entry_split_exec(exec, &fields, &exec_words) != 0 || exec_words.total == 0)
        return 1;
    const char *terminal_words[2] = {nullptr, "-e"};
    char terminal[RUN_TEXT_MAX + 1];
    int lead = 0;
    if (run_entry_flag(entry, "Terminal")) {
        if (platform_terminal(terminal, sizeof terminal) != 0)
            return 1;
        terminal_words[0] = terminal;
        lead = 2;
    }
    // Copy into out so that its words point into its own text.
    run_words_clear(out);
    int length = 0;
    for (int i = 0; i < lead + exec_words.total; i++)
        if (run_words_add(out, &length, i < lead ? terminal_words[i] : exec_words.word[i - lead]) != 0)
            return 1;
    return 0;
}

static int run_entry_start_parsed(const desktop_entry *entry, const char *group, const char *const *extra,
                                  int extra_total, const char *shown)
{
    char type[32];
    if (run_entry_get(entry, "Type", type, sizeof type) != 0)
        return 1;
    if (run_entry_flag(entry, "Hidden") || run_entry_flag(entry, "NoDisplay"))
        return 1;
    if (strcmp(type, "Link") == 0) {
        char url[RUN_WORDS_TEXT];
        if (run_entry_get(entry, "URL", url, sizeof url) != 0 || !url[0])
            return 1;
        return run_open(url, shown);
    }
    if (strcmp(type, "Application") != 0)
        return 1;
    run_words *words = (run_words *)malloc(sizeof(run_words));
    if (!words)
        return 1;
    int result = run_entry_command(entry, group, extra, extra_total, words);
    if (result == 0) {
        char folder[RUN_WORDS_TEXT];
        if (run_entry_get(entry, "Path", folder, sizeof folder) != 0)
            folder[0] = 0;
        result = platform_process_start(words->word, folder);
    }
    free(words);
    return result;
}

static int run_desktop_entry_group(const char *path, const char *group, const char *const *extra, int extra_total)
{
    desktop_entry entry;
    if (desktop_entry_read(path, &entry) != 0)
        return 1;
    int result = run_entry_start_parsed(&entry, group, extra, extra_total, path);
    desktop_entry_free(&entry);
    return result;
}

int run_desktop_entry(const char *path, const char *const *extra, int extra_total)
{
    return run_desktop_entry_group(path, DESKTOP_ENTRY_GROUP, extra, extra_total);
}

// "ID.desktop" or "ID.desktop#ACTION" with a bare desktop-file id, as the applications
// pages name their objects' entries: the installed entry of that id, and the group of the
// action (the entry's own without one). 1 when word is no such reference or names nothing
// installed.
static int run_entry_reference(const char *word, char *path, int path_cap, char *group, int group_cap)
{
    if (strchr(word, '/'))
        return 1;
    char id[RUN_TEXT_MAX + 1];
    const char *hash = strchr(word, '#');
    size_t id_length = hash ? (size_t)(hash - word) : strlen(word);
    if (id_length >= sizeof id)
        return 1;
    memcpy(id, word, id_length);
    id[id_length] = 0;
    if (!desktop_entry_is_entry(id) || desktop_entry_locate(id, path, path_cap) != 0)
        return 1;
    if (!hash)
        return snprintf(group, group_cap, "%s", DESKTOP_ENTRY_GROUP) < group_cap ? 0 : 1;
    return hash[1] ? desktop_entry_action_group(hash + 1, group, group_cap) : 1;
}

int run_entry_path(const char *command, char *out, int cap)
{
    run_words *words = (run_words *)malloc(sizeof(run_words));
    if (!words)
        return 1;
    char group[RUN_TEXT_MAX + 1];
    int result = 1;
    if (run_split_command(command, words) == 0 && words->total > 0) {
        if (run_entry_reference(words->word[0], out, cap, group, sizeof group) == 0)
            result = 0;
        else if (desktop_entry_is_entry(words->word[0]) && (int)strlen(words->word[0]) < cap)
            result = (memcpy(out, words->word[0], strlen(words->word[0]) + 1), 0);
    }
    free(words);
    return result;
}

int run_entry_icon(const char *command, char *out, int cap)
{
    char path[RUN_WORDS_TEXT];
    if (run_entry_path(command, path, sizeof path) != 0 || desktop_entry_icon(path, out, cap) != 0)
        return 1;
    return !out[0];
}

// ---- starting a command ---------------------------------------------------------------

// 1 when text begins with a URI scheme ("mailto:", "file:", "Http:"): a letter, then
// letters, digits, "+", "-" or "." (two characters at least), then ":".
size_t run_scheme_length(const char *text)
{
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!letter(text[0]))
        return 0;
    size_t i = 1;
    while (letter(text[i]) || (text[i] >= '0' && text[i] <= '9') || text[i] == '+' || text[i] == '-' ||
           text[i] == '.')
        i++;
    return i >= 2 && text[i] == ':' ? i : 0;
}

static int run_has_scheme(const char *text)
{
    return run_scheme_length(text) != 0;
}

static int run_hex(char c)
{
    return isdigit((unsigned char)c) ? c - '0' : isxdigit((unsigned char)c) ? (tolower(c) - 'a' + 10) : -1;
}

// The local path of a "file:" address (percent escapes decoded) into out. 1 when the
// address names another host or the path does not fit.
static int run_file_url_path(const char *url, char *out)
{
    const char *p = url + 5;   // behind "file:"
    if (strncmp(p, "//", 2) == 0) {
        p += 2;
        if (strncmp(p, "localhost", 9) == 0)
            p += 9;
        if (*p != '/')
            return 1;
    }
    int n = 0;
    for (; *p; p++) {
        char c = *p;
        if (c == '%' && run_hex(p[1]) >= 0 && run_hex(p[2]) >= 0) {
            c = (char)(run_hex(p[1]) * 16 + run_hex(p[2]));
            p += 2;
        }
        if (n + 1 >= PATH_MAX)
            return 1;
        out[n++] = c;
    }
    out[n] = 0;
    return 0;
}

// The desktop's "open" for what the command names: an existing local path (made absolute,
// so the handler never takes it for an option), or an address with a scheme whose
// "file:" form must name an existing file. A local path that does not exist fails.
// shown is the command reported when the handler fails later.
static int run_shell_open(const char *target, const char *shown)
{
    if (run_path_exists(target)) {
        char absolute[PATH_MAX];
        if (!realpath(target, absolute))
            return 1;
        return run_open(absolute, shown);
    }
    if (!run_has_scheme(target))
        return 1;
    if (strncasecmp(target, "file:", 5) == 0) {
        char local[PATH_MAX];
        if (run_file_url_path(target, local) != 0 || !run_path_exists(local))
            return 1;
    }
    return run_open(target, shown);
}

// A bare program name found under the search roots, started with the other words.
static int run_start_found(run_words *words)
{
    char found[RUN_TEXT_MAX + 1];
    if (run_search_roots(words->word[0], found) != 0)
        return 1;
    words->word[0] = found;
    return platform_process_start(words->word, nullptr);
}

static int run_command_words(const char *command, run_words *words)
{
    if (words->total == 0)
        return 1;
    char path[RUN_WORDS_TEXT], group[RUN_TEXT_MAX + 1];
    if (run_entry_reference(words->word[0], path, sizeof path, group, sizeof group) == 0)
        return run_desktop_entry_group(path, group, words->word + 1, words->total - 1);
    if (desktop_entry_is_entry(words->word[0]))
        return run_desktop_entry(words->word[0], words->word + 1, words->total - 1);
    if (platform_process_start(words->word, nullptr) == 0)
        return 0;
    if (!strchr(command, '/') && run_start_found(words) == 0)
        return 0;
    // A command of one word (a quoted path with spaces among them) is opened without its
    // quotes; any other is opened as it was given.
    return run_shell_open(words->total == 1 ? words->word[0] : command, command);
}

// The command with the name put in (text, for addresses, page names and the desktop's
// open) and split with the name as whole words.
static int run_named(const char *command, const char *name, char *text, run_words *words)
{
    if (run_put_name(command, name, text, RUN_WORDS_TEXT) != 0)
        return RUN_FAILED;
    if (is_url(text) == 0) {
        run_open(text, text);
        return RUN_STARTED;
    }
    if (strstr(text, ".pelm"))
        return RUN_FAILED;
    if (run_split_command_named(command, name, words) != 0)
        return RUN_FAILED;
    return run_command_words(text, words) == 0 ? RUN_STARTED : RUN_FAILED;
}

int run_program_named(const char *command, const char *name)
{
    if (!command[0])
        return RUN_STARTED;
    if (utf8_count(command, strlen(command)) > (size_t)ACTION_COMMAND_MAX)
        return RUN_TOO_LONG;
    char *text = (char *)malloc(RUN_WORDS_TEXT);
    run_words *words = (run_words *)malloc(sizeof(run_words));
    int result = text && words ? run_named(command, name, text, words) : RUN_FAILED;
    free(words);
    free(text);
    return result;
}

int run_program(const char *command)
{
    return run_program_named(command, nullptr);
}

// ---- substitution ---------------------------------------------------------------------

void variable_substitute(char *text, const char *name, const char *value, int size)
{
    if (size <= 0 || !name[0])
        return;
    std::string result;
    size_t name_length = strlen(name);
    const char *p = text;
    while (const char *hit = strstr(p, name)) {
        result.append(p, (size_t)(hit - p));
        result.append(value);
        p = hit + name_length;
    }
    result.append(p);
    utf8_copy(text, result.c_str(), (size_t)size);
}
