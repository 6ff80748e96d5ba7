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
static int run_entry_command(const desktop_entry *entry, const char *const *extra, int extra_total, run_words *out)
{
    char exec[RUN_WORDS_TEXT];
    char try_exec[RUN_TEXT_MAX + 1], found[RUN_TEXT_MAX + 1];
    if (run_entry_get(entry, "Exec", exec, sizeof exec) != 0)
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

static int run_entry_start_parsed(const desktop_entry *entry, const char *const *extra, int extra_total)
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
        return platform_shell_open(url);
    }
    if (strcmp(type, "Application") != 0)
        return 1;
    run_words *words = (run_words *)malloc(sizeof(run_words));
    if (!words)
        return 1;
    int result = run_entry_command(entry, extra, extra_total, words);
    if (result == 0) {
        char folder[RUN_WORDS_TEXT];
        if (run_entry_get(entry, "Path", folder, sizeof folder) != 0)
            folder[0] = 0;
        result = platform_process_start(words->word, folder);
    }
    free(words);
    return result;
}

int run_desktop_entry(const char *path, const char *const *extra, int extra_total)
{
    desktop_entry entry;
    if (desktop_entry_read(path, &entry) != 0)
        return 1;
    int result = run_entry_start_parsed(&entry, extra, extra_total);
    desktop_entry_free(&entry);
    return result;
}

// ---- starting a command ---------------------------------------------------------------

// 1 when text begins with a URI scheme ("mailto:", "file:", "Http:"): a letter, then
// letters, digits, "+", "-" or "." (two characters at least), then ":".
static int run_has_scheme(const char *text)
{
    if (!isalpha((unsigned char)text[0]))
        return 0;
    int i = 1;
    while (isalnum((unsigned char)text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')
        i++;
    return i >= 2 && text[i] == ':';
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
        if (n >= RUN_TEXT_MAX)
            return 1;
        out[n++] = c;
    }
    out[n] = 0;
    return 0;
}

// The desktop's "open" for what the command names: an existing local path (made absolute,
// so the handler never takes it for an option), or an address with a scheme whose
// "file:" form must name an existing file. A local path that does not exist fails.
static int run_shell_open(const char *target)
{
    if (run_path_exists(target)) {
        char absolute[PATH_MAX];
        if (!realpath(target, absolute))
            return 1;
        return platform_shell_open(absolute);
    }
    if (!run_has_scheme(target))
        return 1;
    if (strncasecmp(target, "file:", 5) == 0) {
        char local[RUN_TEXT_MAX + 1];
        if (run_file_url_path(target, local) != 0 || !run_path_exists(local))
            return 1;
    }
    return platform_shell_open(target);
}

// A bare program name found under the search roots, started with the argument part.
static int run_start_found(const char *command)
{
    char program[RUN_TEXT_MAX + 1], arguments[RUN_TEXT_MAX + 1], found[RUN_TEXT_MAX + 1];
    command_line_seperate(command, program, arguments);
    if (run_search_roots(program, found) != 0)
        return 1;
    run_words *words = (run_words *)malloc(sizeof(run_words));
    if (!words)
        return 1;
    int result = 1;
    if (run_split_command(arguments, words) == 0 && words->total < RUN_MAX_WORDS) {
        memmove(&words->word[1], &words->word[0], sizeof(words->word[0]) * (size_t)(words->total + 1));
        words->word[0] = found;
        result = platform_process_start(words->word, nullptr);
    }
    free(words);
    return result;
}

static int run_command_words(const char *command, run_words *words)
{
    if (run_split_command(command, words) != 0 || words->total == 0)
        return 1;
    if (desktop_entry_is_entry(words->word[0]))
        return run_desktop_entry(words->word[0], words->word + 1, words->total - 1);
    if (platform_process_start(words->word, nullptr) == 0)
        return 0;
    if (!strchr(command, '/') && run_start_found(command) == 0)
        return 0;
    // A command of one word (a quoted path with spaces among them) is opened without its
    // quotes; any other is opened as it was given.
    return run_shell_open(words->total == 1 ? words->word[0] : command);
}

int run_program(const char *command)
{
    char text[RUN_TEXT_MAX + 1];
    utf8_copy(text, command, sizeof text);
    if (!text[0])
        return 0;
    if (is_url(text) == 0) {
        platform_shell_open(text);
        return 0;
    }
    if (strstr(text, ".pelm"))
        return 1;
    run_words *words = (run_words *)malloc(sizeof(run_words));
    if (!words)
        return 1;
    int result = run_command_words(text, words);
    free(words);
    return result;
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
