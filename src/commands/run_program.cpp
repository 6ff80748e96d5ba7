// Command execution: the order of attempts that turns an action's command into a running
// program or an opened document, the folder search for bare program names, desktop
// entries, the "$NAME" substitution and the default browser. Every start goes through the
// platform from an argument vector; no shell ever sees a command.
//
// Sections: words, addresses and splitting, folder search, desktop entries, starting a
// command, substitution, default browser.
#include "commands/run_program.h"
#include "platform/process.h"
#include "support/key_file.h"
#include "support/read_file.h"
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

// ---- words ----------------------------------------------------------------------------

// Appends one character to the word being built; 1 when the text table is full.
static int run_words_put(run_words *out, int *length, char c)
{
    if (*length + 1 >= RUN_WORDS_TEXT)
        return 1;
    out->text[(*length)++] = c;
    return 0;
}

// Ends the word that began at start: NUL-terminates it and enters it in the table.
static int run_words_end(run_words *out, int *length, int start)
{
    if (out->total >= RUN_MAX_WORDS || run_words_put(out, length, 0) != 0)
        return 1;
    out->word[out->total++] = out->text + start;
    out->word[out->total] = nullptr;
    return 0;
}

static void run_words_clear(run_words *out)
{
    out->total = 0;
    out->word[0] = nullptr;
}

int run_split_command(const char *command, run_words *out)
{
    run_words_clear(out);
    int length = 0, start = 0, quotes = 0, in_quote = 0;
    for (const char *p = command; *p; p++) {
        if (*p == '"') {
            if (++quotes == 3) {   // """ is a literal quote
                quotes = 0;
                if (run_words_put(out, &length, '"') != 0)
                    return 1;
            }
            continue;
        }
        if (quotes == 1)
            in_quote = !in_quote;
        quotes = 0;
        if (!in_quote && (*p == ' ' || *p == '\t')) {
            if (length > start) {
                if (run_words_end(out, &length, start) != 0)
                    return 1;
                start = length;
            }
        } else if (run_words_put(out, &length, *p) != 0) {
            return 1;
        }
    }
    if (length > start && run_words_end(out, &length, start) != 0)
        return 1;
    return 0;
}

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

static const char RUN_ENTRY_GROUP[] = "Desktop Entry";

int desktop_entry_is_entry(const char *path)
{
    size_t n = strlen(path);
    return n > 8 && strcmp(path + n - 8, ".desktop") == 0;
}

struct run_entry {
    char *text;
    int64_t length;
};

static int run_entry_read(const char *path, run_entry *entry)
{
    return read_file_whole(path, KEY_FILE_CAP, &entry->text, &entry->length);
}

static int run_entry_get(const run_entry *entry, const char *key, char *out, int cap)
{
    return key_file_get(entry->text, entry->length, RUN_ENTRY_GROUP, key, out, cap);
}

static int run_entry_flag(const run_entry *entry, const char *key)
{
    char value[16];
    return run_entry_get(entry, key, value, sizeof value) == 0 && key_file_is_true(value);
}

static int run_is_file_code(char c) { return c == 'f' || c == 'F' || c == 'u' || c == 'U'; }

// Adds the extra words in place of a file code; 1 when the table is full.
static int run_exec_put_extra(run_words *out, int *length, const char *const *extra, int extra_total)
{
    for (int i = 0; i < extra_total; i++) {
        int start = *length;
        for (const char *p = extra[i]; *p; p++)
            if (run_words_put(out, length, *p) != 0)
                return 1;
        if (run_words_end(out, length, start) != 0)
            return 1;
    }
    return 0;
}

// Splits an Exec= value by the desktop entry rules: spaces separate words, double quotes
// group, and inside quotes a backslash makes the next '"', '`', '$' or '\' literal. Field
// codes ("%f", "%U", "%i", ...) outside quotes are removed, "%%" is a literal "%"; a word
// that was nothing but field codes disappears. 0 split, 1 unterminated quote or too long.
static int run_split_exec(const char *exec, const char *const *extra, int extra_total, run_words *out)
{
    run_words_clear(out);
    int length = 0, start = 0, in_quote = 0, started = 0, extra_placed = 0;
    for (const char *p = exec;; p++) {
        char c = *p;
        if (in_quote) {
            if (!c)
                return 1;
            if (c == '\\' && p[1] && strchr("\"`$\\", p[1]))
                c = *++p;
            else if (c == '"') {
                in_quote = 0;
                continue;
            }
            if (run_words_put(out, &length, c) != 0)
                return 1;
            continue;
        }
        if (!c || c == ' ' || c == '\t' || c == '\n') {
            if (started && run_words_end(out, &length, start) != 0)
                return 1;
            start = length;
            started = 0;
            if (!c)
                return 0;
        } else if (c == '"') {
            in_quote = started = 1;
        } else if (c == '%' && p[1]) {
            char code = *++p;
            if (code == '%') {
                started = 1;
                if (run_words_put(out, &length, '%') != 0)
                    return 1;
            } else if (run_is_file_code(code) && !started && !extra_placed &&
                       (p[1] == 0 || p[1] == ' ' || p[1] == '\t')) {
                extra_placed = 1;
                if (run_exec_put_extra(out, &length, extra, extra_total) != 0)
                    return 1;
                start = length;
            }
        } else {
            started = 1;
            if (run_words_put(out, &length, c) != 0)
                return 1;
        }
    }
}

// The words an application entry starts with: the terminal and "-e" first when it asks
// for a terminal. 0 ready, 1 the entry is broken or has no terminal to run in.
static int run_entry_command(const run_entry *entry, const char *const *extra, int extra_total, run_words *out)
{
    char exec[RUN_WORDS_TEXT];
    char try_exec[RUN_TEXT_MAX + 1], found[RUN_TEXT_MAX + 1];
    if (run_entry_get(entry, "Exec", exec, sizeof exec) != 0)
        return 1;
    if (run_entry_get(entry, "TryExec", try_exec, sizeof try_exec) == 0 &&
        spawn_find_program(try_exec, found, sizeof found) != 0)
        return 1;
    run_words exec_words;
    if (run_split_exec(exec, extra, extra_total, &exec_words) != 0 || exec_words.total == 0)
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
    for (int i = 0; i < lead + exec_words.total; i++) {
        const char *word = i < lead ? terminal_words[i] : exec_words.word[i - lead];
        int start = length;
        for (const char *p = word; *p; p++)
            if (run_words_put(out, &length, *p) != 0)
                return 1;
        if (run_words_end(out, &length, start) != 0)
            return 1;
    }
    return 0;
}

static int run_entry_start_parsed(const run_entry *entry, const char *const *extra, int extra_total)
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

int desktop_entry_start(const char *path, const char *const *extra, int extra_total)
{
    run_entry entry;
    if (run_entry_read(path, &entry) != 0)
        return 1;
    int result = run_entry_start_parsed(&entry, extra, extra_total);
    free(entry.text);
    return result;
}

int desktop_entry_icon(const char *path, char *out, int cap)
{
    run_entry entry;
    if (run_entry_read(path, &entry) != 0)
        return 1;
    int result = run_entry_get(&entry, "Icon", out, cap);
    free(entry.text);
    return result == 0 && out[0] ? 0 : 1;
}

// The first word of the entry's Exec= line into out (261 bytes).
static int desktop_entry_program(const char *path, char *out)
{
    run_entry entry;
    if (run_entry_read(path, &entry) != 0)
        return 1;
    char exec[RUN_WORDS_TEXT];
    int result = 1;
    run_words *words = (run_words *)malloc(sizeof(run_words));
    if (words && run_entry_get(&entry, "Exec", exec, sizeof exec) == 0 &&
        run_split_exec(exec, nullptr, 0, words) == 0 && words->total > 0 &&
        strlen(words->word[0]) <= (size_t)RUN_TEXT_MAX) {
        memcpy(out, words->word[0], strlen(words->word[0]) + 1);
        result = 0;
    }
    free(words);
    free(entry.text);
    return result;
}

static int run_locate_in(const char *data_folder, const char *id, char *out, int cap)
{
    char path[PATH_MAX];
    int n = snprintf(path, sizeof path, "%s/applications/%s", data_folder, id);
    if (n <= 0 || n >= (int)sizeof path || n >= cap || !run_is_regular_file(path))
        return 1;
    memcpy(out, path, (size_t)n + 1);
    return 0;
}

int desktop_entry_locate(const char *id, char *out, int cap)
{
    if (!id[0] || strchr(id, '/'))
        return 1;
    const char *data_home = getenv("XDG_DATA_HOME");
    const char *home = getenv("HOME");
    std::string first = data_home && data_home[0] ? data_home : (home ? std::string(home) + "/.local/share" : "");
    if (!first.empty() && run_locate_in(first.c_str(), id, out, cap) == 0)
        return 0;
    const char *dirs = getenv("XDG_DATA_DIRS");
    std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(pos, end - pos);
        if (!folder.empty() && run_locate_in(folder.c_str(), id, out, cap) == 0)
            return 0;
        pos = end + 1;
    }
    return 1;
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
        return desktop_entry_start(words->word[0], words->word + 1, words->total - 1);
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

// ---- default browser ------------------------------------------------------------------

int get_default_browser_exe(char *out)
{
    char browser[RUN_WORDS_TEXT];
    if (platform_default_browser(browser, sizeof browser) != 0)
        return 1;
    if (desktop_entry_is_entry(browser))
        return desktop_entry_program(browser, out);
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
