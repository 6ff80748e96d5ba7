// Desktop-entry reading: whole-file reads through the bounded reader, values through the
// key-file lookup, Exec= splitting into a word table, and the XDG applications folders.
#include "commands/desktop_entry.h"
#include "support/key_file.h"
#include "support/read_file.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

// ---- reading and values ---------------------------------------------------------------

int desktop_entry_is_entry(const char *path)
{
    // The suffix is 8 characters long. Asking for more than 8 keeps the pointer inside path and
    // refuses a bare ".desktop".
    size_t n = strlen(path);
    return n > 8 && strcmp(path + n - 8, ".desktop") == 0;
}

int desktop_entry_read(const char *path, desktop_entry *entry)
{
    // Both fields get a defined value before the reader runs, so the entry is never left with
    // stray contents.
    entry->text = nullptr;
    entry->length = 0;
    return read_file_whole(path, KEY_FILE_CAP, &entry->text, &entry->length) == 0 ? 0 : 1;
}

void desktop_entry_free(desktop_entry *entry)
{
    free(entry->text);
    // With the pointer cleared, a second call frees null, which does nothing.
    entry->text = nullptr;
    entry->length = 0;
}

int desktop_entry_get(const desktop_entry *entry, const char *group, const char *key, char *out, int cap)
{
    return key_file_get(entry->text, entry->length, group, key, out, cap);
}

int desktop_entry_flag(const desktop_entry *entry, const char *group, const char *key)
{
    char value[16];
    // A missing value and one too long for the 16 bytes both count as not set.
    return desktop_entry_get(entry, group, key, value, sizeof value) == 0 && key_file_is_true(value);
}

// ---- localised keys -------------------------------------------------------------------

int desktop_entry_get_localised(const desktop_entry *entry, const char *group, const char *key, const char *locale,
                                char *out, int cap)
{
    std::string text = locale ? locale : "";
    std::string modifier;
    // The modifier comes last in a locale name, so it is cut off before the encoding; cutting at
    // the dot first would lose it. "de_AT.UTF-8@euro" gives modifier "euro", then "de_AT", then
    // lang "de" and country "AT".
    size_t at = text.find('@');
    if (at != std::string::npos) {
        modifier = text.substr(at + 1);
        text.resize(at);
    }
    size_t dot = text.find('.');
    if (dot != std::string::npos)
        text.resize(dot);
    std::string lang = text, country;
    size_t underscore = text.find('_');
    if (underscore != std::string::npos) {
        lang = text.substr(0, underscore);
        country = text.substr(underscore + 1);
    }
    std::string tries[4];
    int try_total = 0;
    // Without a language nothing is tried, and only the plain key is read. Otherwise the tries run
    // from most to least specific, at most four of them.
    if (!lang.empty()) {
        if (!country.empty() && !modifier.empty())
            tries[try_total++] = lang + "_" + country + "@" + modifier;
        if (!country.empty())
            tries[try_total++] = lang + "_" + country;
        if (!modifier.empty())
            tries[try_total++] = lang + "@" + modifier;
        tries[try_total++] = lang;
    }
    for (int i = 0; i < try_total; i++) {
        std::string localised = std::string(key) + "[" + tries[i] + "]";
        int result = desktop_entry_get(entry, group, localised.c_str(), out, cap);
        // Only "missing" moves on to the next form. A translation that is present but does not fit
        // ends the search with 2 instead of falling back to another language.
        if (result != 1)
            return result;
    }
    return desktop_entry_get(entry, group, key, out, cap);
}

void desktop_entry_locale(char *out, int cap)
{
    if (cap <= 0)
        return;
    out[0] = 0;
    static const char *const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char *name : names) {
        const char *value = getenv(name);
        if (!value || !value[0])
            continue;
        // The first variable with a value decides, even when it yields nothing: LC_ALL=C with
        // LANG=de_DE.UTF-8 gives "". A name too long for out also gives "", not a cut one.
        if (strcmp(value, "C") == 0 || strcmp(value, "POSIX") == 0 || (int)strlen(value) >= cap)
            return;
        memcpy(out, value, strlen(value) + 1);
        return;
    }
}

// ---- actions --------------------------------------------------------------------------

int desktop_entry_action_group(const char *id, char *out, int cap)
{
    int n = snprintf(out, (size_t)cap, "Desktop Action %s", id);
    // snprintf reports the length it wanted to write, so n >= cap means the name in out was cut.
    return n > 0 && n < cap ? 0 : 1;
}

int desktop_entry_action_id(const desktop_entry *entry, int index, char *out, int cap)
{
    // strtok writes into the text it splits, so it works on this local copy. A list too long for
    // the copy counts as having no actions.
    char list[4096];
    if (index < 0 || desktop_entry_get(entry, DESKTOP_ENTRY_GROUP, "Actions", list, sizeof list) != 0)
        return 1;
    int seen = 0;
    for (char *id = strtok(list, ";"); id; id = strtok(nullptr, ";")) {
        // "Desktop Action " takes 15 bytes and an id at most 4095, so with the final zero the
        // longest name needs 4111 of these 4112 bytes.
        char group[4096 + 16];
        if (!id[0] || desktop_entry_action_group(id, group, sizeof group) != 0 ||
            key_file_has_group(entry->text, entry->length, group) == 0)
            continue;
        // Only ids that have a group are counted. With "new;gone;private" and no group for "gone",
        // index 0 is "new" and index 1 is "private".
        if (seen++ < index)
            continue;
        if ((int)strlen(id) >= cap)
            return 1;
        memcpy(out, id, strlen(id) + 1);
        return 0;
    }
    return 1;
}

// ---- Exec= ----------------------------------------------------------------------------

static int desktop_entry_is_file_code(char c) { return c == 'f' || c == 'F' || c == 'u' || c == 'U'; }

static int desktop_entry_has(const char *text) { return text && text[0]; }

// Puts the text of one field into the word being built; 1 when the table is full.
static int desktop_entry_put_text(run_words *out, int *length, const char *text)
{
    for (const char *p = text; *p; p++)
        if (run_words_put(out, length, *p) != 0)
            return 1;
    return 0;
}

// A field code met outside quotes (code is the letter behind "%"). alone says the code is
// a word of its own. Sets *started when it put text into the current word, *start when it
// entered whole words. 1 when the table is full.
static int desktop_entry_put_code(char code, int alone, const desktop_exec_fields *fields, int *files_placed,
                                  run_words *out, int *length, int *start, int *started)
{
    // Handled before the test for null fields, so "%%" becomes "%" even when the other codes are
    // being removed.
    if (code == '%') {
        *started = 1;
        return run_words_put(out, length, '%');
    }
    if (!fields)
        return 0;
    // Each file becomes a word of its own, whichever of the four letters is used. A second file
    // code, or one inside a word, falls through to the lookup below, finds no text and vanishes:
    // "--file=%f" leaves "--file=".
    if (desktop_entry_is_file_code(code) && alone && !*files_placed) {
        *files_placed = 1;
        for (int i = 0; i < fields->file_total; i++)
            if (run_words_add(out, length, fields->files[i]) != 0)
                return 1;
        *start = *length;
        return 0;
    }
    if (code == 'i' && alone && desktop_entry_has(fields->icon)) {
        if (run_words_add(out, length, "--icon") != 0 || run_words_add(out, length, fields->icon) != 0)
            return 1;
        *start = *length;
        return 0;
    }
    const char *text = code == 'c' ? fields->name : code == 'k' ? fields->location : nullptr;
    // Returning without setting *started is what lets a word made only of empty codes disappear.
    if (!desktop_entry_has(text))
        return 0;
    *started = 1;
    return desktop_entry_put_text(out, length, text);
}

// The terminating zero counts as a gap, so the last word is closed by the same branch as the
// others.
static int desktop_entry_is_gap(char c) { return c == 0 || c == ' ' || c == '\t' || c == '\n'; }

int desktop_entry_split_exec(const char *exec, const desktop_exec_fields *fields, run_words *out)
{
    run_words_clear(out);
    // length is the text used so far and start is where the current word begins. started says that
    // a word exists, which its length cannot tell, since a quoted word may be empty.
    int length = 0, start = 0, in_quote = 0, started = 0, files_placed = 0;
    for (const char *p = exec;; p++) {
        char c = *p;
        if (in_quote) {
            if (!c)
                return 1;
            // p[1] is tested first because strchr also finds the terminating zero. Before other
            // characters the backslash stays as text.
            if (c == '\\' && p[1] && strchr("\"`$\\", p[1]))
                c = *++p;
            else if (c == '"') {
                // A closing quote does not end the word: "a b"c is the single word a bc. Field
                // codes between quotes are kept as plain text.
                in_quote = 0;
                continue;
            }
            if (run_words_put(out, &length, c) != 0)
                return 1;
            continue;
        }
        if (desktop_entry_is_gap(c)) {
            if (started && run_words_end(out, &length, start) != 0)
                return 1;
            start = length;
            started = 0;
            if (!c)
                return 0;
        } else if (c == '"') {
            // Setting started here makes "" an empty word instead of nothing.
            in_quote = started = 1;
        } else if (c == '%' && p[1]) {
            char code = *++p;
            // In "--file=%f" the word has already started, so the code is not alone; in "app %f"
            // it is, as the end of the line counts as a gap.
            int alone = !started && desktop_entry_is_gap(p[1]) && p[1] != '\n';
            if (desktop_entry_put_code(code, alone, fields, &files_placed, out, &length, &start, &started) != 0)
                return 1;
        } else {
            started = 1;
            if (run_words_put(out, &length, c) != 0)
                return 1;
        }
    }
}

int desktop_entry_program(const char *path, char *out, int cap)
{
    desktop_entry entry;
    if (desktop_entry_read(path, &entry) != 0)
        return 1;
    char exec[RUN_WORDS_TEXT];
    int result = 1;
    run_words *words = (run_words *)malloc(sizeof(run_words));
    // Null fields remove the codes, so "/opt/my app/run" %U gives /opt/my app/run. The tests run
    // in order: the table must exist before it is filled, and hold a word before word[0] is read.
    if (words && desktop_entry_get(&entry, DESKTOP_ENTRY_GROUP, "Exec", exec, sizeof exec) == 0 &&
        desktop_entry_split_exec(exec, nullptr, words) == 0 && words->total > 0 &&
        (int)strlen(words->word[0]) < cap) {
        // Copied before the table that holds the word is freed.
        memcpy(out, words->word[0], strlen(words->word[0]) + 1);
        result = 0;
    }
    free(words);
    desktop_entry_free(&entry);
    return result;
}

int desktop_entry_icon(const char *path, char *out, int cap)
{
    desktop_entry entry;
    if (desktop_entry_read(path, &entry) != 0)
        return 1;
    int result = desktop_entry_get(&entry, DESKTOP_ENTRY_GROUP, "Icon", out, cap);
    desktop_entry_free(&entry);
    // out is looked at only after a successful read; an empty Icon= counts as none.
    return result == 0 && out[0] ? 0 : 1;
}

// ---- installed entries ----------------------------------------------------------------

struct desktop_entry_base {
    const char *home_variable, *home_default;   // the default below HOME
    const char *list_variable, *list_default;
};
// The rows stand in the order of the DESKTOP_BASE_ constants, which index this table directly.
static const desktop_entry_base desktop_entry_bases[] = {
    {"XDG_DATA_HOME", "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
    {"XDG_CONFIG_HOME", "/.config", "XDG_CONFIG_DIRS", "/etc/xdg"},
};
static const int desktop_entry_base_total = sizeof desktop_entry_bases / sizeof desktop_entry_bases[0];

// The index-th folder of base, "" past the last.
static std::string desktop_entry_base_path(const desktop_entry_base *base, int index)
{
    const char *own = getenv(base->home_variable);
    const char *home = getenv("HOME");
    std::string first = own && own[0] ? own : (home && home[0] ? std::string(home) + base->home_default : "");
    // The index counts down only on folders that exist in the list, so without a home folder index
    // 0 is the first list entry. With the data defaults, index 2 passes the home folder and
    // /usr/local/share and returns /usr/share.
    if (!first.empty() && index-- == 0)
        return first;
    const char *dirs = getenv(base->list_variable);
    std::string list = dirs && dirs[0] ? dirs : base->list_default;
    size_t pos = 0;
    // When the list ends in ":", pos equals the size and one empty piece is read and skipped.
    // After the last piece pos is size + 1, which ends the loop.
    while (pos <= list.size()) {
        size_t end = list.find(':', pos);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(pos, end - pos);
        if (!folder.empty() && index-- == 0)
            return folder;
        pos = end + 1;
    }
    return "";
}

static int desktop_entry_put(const std::string &text, char *out, int cap)
{
    // The empty text that marks the end of a folder list becomes result 1 here.
    if (text.empty() || (int)text.size() >= cap)
        return 1;
    memcpy(out, text.c_str(), text.size() + 1);
    return 0;
}

int desktop_entry_base_folder(int base, int index, char *out, int cap)
{
    if (base < 0 || base >= desktop_entry_base_total || index < 0)
        return 1;
    return desktop_entry_put(desktop_entry_base_path(&desktop_entry_bases[base], index), out, cap);
}

int desktop_entry_folder(int index, char *out, int cap)
{
    if (index < 0)
        return 1;
    std::string folder = desktop_entry_base_path(&desktop_entry_bases[DESKTOP_BASE_DATA], index);
    // The end must be noticed before the suffix is added; otherwise "/applications" would be
    // returned for every further index and the loop in desktop_entry_locate would not stop.
    return folder.empty() ? 1 : desktop_entry_put(folder + "/applications", out, cap);
}

static int desktop_entry_is_regular_file(const char *path)
{
    struct stat st;
    // stat follows links, so a link to a regular file is accepted.
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Sub-folders make ids with "-" for "/" ("kde4/foo.desktop" is "kde4-foo.desktop"), so
// an id with dashes may live at any of the paths its dashes could stand for; the first
// few dashes are tried both ways.
static const int DESKTOP_ENTRY_LOCATE_DASHES = 6;

static int desktop_entry_locate_in(const char *folder, const char *id, char *out, int cap)
{
    std::string relative = id;
    std::vector<size_t> dashes;
    for (size_t i = 0; i < relative.size() && (int)dashes.size() < DESKTOP_ENTRY_LOCATE_DASHES; i++)
        if (relative[i] == '-')
            dashes.push_back(i);
    // Each bit of mask chooses "/" for one dash, the lowest bit for the first, so six dashes mean
    // at most 64 paths. Mask 0 tries the id as written: "a-b-c" is followed by "a/b-c", "a-b/c"
    // and "a/b/c".
    for (unsigned mask = 0; mask < (1u << dashes.size()); mask++) {
        // Every pass sets all the chosen dashes again, so nothing remains from the previous mask.
        for (size_t k = 0; k < dashes.size(); k++)
            relative[dashes[k]] = (mask >> k) & 1 ? '/' : '-';
        std::string path = std::string(folder) + "/" + relative;
        if ((int)path.size() < cap && desktop_entry_is_regular_file(path.c_str())) {
            memcpy(out, path.c_str(), path.size() + 1);
            return 0;
        }
    }
    return 1;
}

int desktop_entry_locate(const char *id, char *out, int cap)
{
    if (!id[0] || strchr(id, '/'))
        return 1;
    char folder[PATH_MAX];
    // All spellings are tried in one folder before the next, so a sub-folder match in an earlier
    // folder beats a plain match in a later one.
    for (int i = 0; desktop_entry_folder(i, folder, sizeof folder) == 0; i++)
        if (desktop_entry_locate_in(folder, id, out, cap) == 0)
            return 0;
    return 1;
}
