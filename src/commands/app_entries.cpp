// The installed applications: a walk of the applications folders that keeps the first
// file of each desktop-file id, and the filters and localised values of each entry, all
// read through the desktop-entry reader.
#include "commands/app_entries.h"
#include "commands/desktop_entry.h"
#include "support/text_fold.h"
#include "support/utf8.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Builds one global table of applications that is refilled as a whole. app_entries_read empties
// it, walks the folders in order and has app_entry_parse write each candidate straight into the
// next free slot, which counts only once the parse succeeds. The set of ids met lives for one such
// read and decides between files of the same id. When the walk is over the table is sorted by
// name, so indexes and pointers taken before a new read no longer name the same entries.
app_entry app_entries[APP_ENTRIES_MAX];
int app_entry_total = 0;

// The position in this list is the category number that app_main_category returns, so the order
// must match the numbering of the categories.
static const char *const app_category_keys[APP_CATEGORY_TOTAL] = {
    "AudioVideo", "Development", "Education", "Game",   "Graphics", "Network",
    "Office",     "Science",     "Settings",  "System", "Utility",  "Other",
};

const char *app_category_key(int category)
{
    return category >= 0 && category < APP_CATEGORY_TOTAL ? app_category_keys[category] : "Other";
}

// Values are at most this long; a longer one leaves the entry's field empty.
static const int APP_VALUE_MAX = 4096;

// A missing key, an empty value and one too long for the buffer all come back as "", so callers
// test only for emptiness.
static std::string app_get(const desktop_entry *e, const char *group, const char *key)
{
    char value[APP_VALUE_MAX];
    return desktop_entry_get(e, group, key, value, sizeof value) == 0 ? value : "";
}

static std::string app_get_localised(const desktop_entry *e, const char *group, const char *key,
                                     const char *locale)
{
    char value[APP_VALUE_MAX];
    return desktop_entry_get_localised(e, group, key, locale, value, sizeof value) == 0 ? value
                                                                                        : "";
}

// ---- checks ---------------------------------------------------------------------------

static int app_valid_utf8(const char *s, size_t n)
{
    // A zero character counts as invalid too. The later checks rely on this, since they use C
    // string functions on the text.
    for (size_t i = 0; i < n;) {
        int32_t cp;
        int taken = utf8_decode(s + i, n - i, &cp);
        if (cp == UTF8_INVALID || cp == 0)
            return 0;
        i += (size_t)taken;
    }
    return 1;
}

// The first group of an entry must be [Desktop Entry]: only comments and blank lines may
// come before it.
static int app_starts_with_entry_group(const desktop_entry *e)
{
    const char *s = e->text, *end = e->text + e->length;
    while (s < end) {
        const char *eol = (const char *)memchr(s, '\n', (size_t)(end - s));
        const char *line_end = eol ? eol : end;
        while (s < line_end && (*s == ' ' || *s == '\t' || *s == '\r'))
            s++;
        // The first line that is neither blank nor a comment decides the answer; a text without
        // such a line fails.
        if (s < line_end && *s != '#')
            return strncmp(s, "[Desktop Entry]", 15) == 0;
        s = eol ? eol + 1 : end;
    }
    return 0;
}

// A string value's escapes are \s \n \t \r \\ (and \; in lists); anything else, or a
// backslash ending the line, is malformed. Exec= has quoting rules of its own and is not
// checked here.
static int app_escapes_valid(const desktop_entry *e)
{
    const char *s = e->text, *end = e->text + e->length;
    while (s < end) {
        const char *eol = (const char *)memchr(s, '\n', (size_t)(end - s));
        const char *line_end = eol ? eol : end;
        int is_exec = strncmp(s, "Exec", 4) == 0 || strncmp(s, "TryExec", 7) == 0;
        if (!is_exec && *s != '#')
            for (const char *p = s; p < line_end; p++) {
                if (*p != '\\')
                    continue;
                // strchr would also find the zero that ends its list, but app_valid_utf8 has run
                // before and refused texts containing one.
                if (p + 1 >= line_end || !strchr("sntr\\;", p[1]))
                    return 0;
                // Steps over the escaped character, so that in "\\\\" the second backslash is not
                // taken as the start of another escape.
                p++;
            }
        s = eol ? eol + 1 : end;
    }
    return 1;
}

// Whether one of the ";"-separated names of list is among the ":"-separated desktops.
static int app_list_meets(const std::string &list, const char *desktops)
{
    // With no desktop known nothing matches: an entry with OnlyShowIn is then left out, while
    // NotShowIn excludes nothing.
    if (!desktops || !desktops[0])
        return 0;
    std::string all = desktops;
    size_t start = 0;
    while (start <= list.size()) {
        size_t semi = list.find(';', start);
        std::string name =
            list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // Lists usually end in ";", which leaves an empty last name; it must not match.
        // "GNOME;KDE;" against "ubuntu:GNOME" gives 1 through its first name.
        if (!name.empty()) {
            size_t from = 0;
            while (from <= all.size()) {
                size_t colon = all.find(':', from);
                if (all.compare(from, colon == std::string::npos ? std::string::npos : colon - from,
                                name) == 0 &&
                    (colon == std::string::npos ? all.size() - from : colon - from) == name.size())
                    return 1;
                if (colon == std::string::npos)
                    break;
                from = colon + 1;
            }
        }
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
    return 0;
}

// TryExec: an absolute path that is executable, or a name found executable on PATH.
static int app_try_exec_found(const std::string &program)
{
    // No TryExec means no condition, so an empty name passes. That is why app_entry_parse tests
    // separately that the Exec program is not empty.
    if (program.empty())
        return 1;
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    const char *path = getenv("PATH");
    std::string folders = path && path[0] ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t colon = folders.find(':', start);
        std::string folder =
            folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        // An empty piece of PATH stands for the current folder, as it does in a shell.
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        struct stat st;
        // Folders usually carry the execute bit as well, so access alone would accept a folder
        // with the program's name.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return 1;
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return 0;
}

int app_main_category(const std::string &categories)
{
    size_t start = 0;
    while (start < categories.size()) {
        size_t semi = categories.find(';', start);
        std::string name =
            categories.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // The order of the entry's own list decides, not the order of the keys:
        // "GTK;Utility;Graphics;" gives Utility, since GTK is no key and Utility comes before
        // Graphics.
        for (int c = 0; c < APP_CATEGORY_OTHER; c++)
            if (name == app_category_keys[c])
                return c;
        if (semi == std::string::npos)
            break;
        start = semi + 1;
    }
    return APP_CATEGORY_OTHER;
}

// The Exec= line's program as written (a name or a path), "" when the line has none.
static std::string app_exec_program(const desktop_entry *e)
{
    run_words *words = (run_words *)malloc(sizeof(run_words));
    if (!words)
        return "";
    std::string exec = app_get(e, DESKTOP_ENTRY_GROUP, "Exec"), program;
    // The word is copied into program before the words are freed. When memory runs out or the line
    // cannot be split, the result is "" and the entry is left out.
    if (desktop_entry_split_exec(exec.c_str(), nullptr, words) == 0 && words->total > 0)
        program = words->word[0];
    free(words);
    return program;
}

static void app_read_actions(const desktop_entry *e, const char *locale, app_entry *out)
{
    out->action_total = 0;
    char id[256], group[300];
    // i counts the ids listed and action_total those kept. If the second of three has no name, the
    // third goes into slot 1, because a skipped action does not raise the total.
    for (int i = 0;
         out->action_total < APP_ACTIONS_MAX && desktop_entry_action_id(e, i, id, sizeof id) == 0;
         i++) {
        if (desktop_entry_action_group(id, group, sizeof group) != 0)
            continue;
        app_action &a = out->actions[out->action_total];
        a.name = app_get_localised(e, group, "Name", locale);
        if (a.name.empty() || app_get(e, group, "Exec").empty())
            continue;
        a.id = id;
        a.icon = app_get(e, group, "Icon");
        out->action_total++;
    }
}

// ---- one entry ------------------------------------------------------------------------

int app_entry_parse(const char *path, const char *id, const char *desktop, const char *locale,
                    app_entry *out)
{
    desktop_entry e;
    if (desktop_entry_read(path, &e) != 0)
        return 1;
    // The order matters: the UTF-8 check comes first because the two after it depend on a text
    // without zero bytes.
    int kept = app_valid_utf8(e.text, (size_t)e.length) && app_starts_with_entry_group(&e) &&
               app_escapes_valid(&e);
    const char *g = DESKTOP_ENTRY_GROUP;
    if (kept)
        kept = app_get(&e, g, "Type") == "Application" && !desktop_entry_flag(&e, g, "Hidden") &&
               !desktop_entry_flag(&e, g, "NoDisplay") && !app_get(&e, g, "Exec").empty();
    // An entry whose program is not installed could not start: it is left out as one whose
    // TryExec finds nothing is.
    std::string program = kept ? app_exec_program(&e) : "";
    if (kept) {
        std::string only = app_get(&e, g, "OnlyShowIn"), not_in = app_get(&e, g, "NotShowIn");
        // TryExec and the Exec program must both be found, as an entry may name a helper in one
        // and its real program in the other.
        kept = (only.empty() || app_list_meets(only, desktop)) && !app_list_meets(not_in, desktop) &&
               app_try_exec_found(app_get(&e, g, "TryExec")) && !program.empty() &&
               app_try_exec_found(program);
    }
    if (kept) {
        out->id = id;
        out->path = path;
        out->name = app_get_localised(&e, g, "Name", locale);
        out->generic_name = app_get_localised(&e, g, "GenericName", locale);
        out->comment = app_get_localised(&e, g, "Comment", locale);
        out->keywords = app_get_localised(&e, g, "Keywords", locale);
        out->icon = app_get(&e, g, "Icon");
        // Only the last part of the path is kept: "/usr/bin/foo" becomes "foo", and a bare name
        // stays as it is.
        size_t slash = program.rfind('/');
        out->program = slash == std::string::npos ? program : program.substr(slash + 1);
        out->category = app_main_category(app_get(&e, g, "Categories"));
        app_read_actions(&e, locale, out);
        // An entry without a name is refused only here, after out has been filled, so on a result
        // of 1 the contents of out mean nothing.
        kept = !out->name.empty();
    }
    // The one way out once the file has been read. The checks above clear kept instead of
    // returning, so that the text is freed in every case.
    desktop_entry_free(&e);
    return kept ? 0 : 1;
}

// ---- the folders ----------------------------------------------------------------------

struct app_walk {
    // Both texts belong to the caller of app_entries_read and are only borrowed for the walk.
    const char *desktop;
    const char *locale;
    std::set<std::string> seen; // ids met so far: an earlier folder shadows a later one
};

static void app_walk_folder(app_walk *w, const std::string &folder, const std::string &prefix,
                            int depth)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    // Leaves out hidden files and also "." and "..", which would send the walk back into the same
    // folder or its parent.
    while (struct dirent *d = readdir(dir))
        if (d->d_name[0] != '.')
            names.push_back(d->d_name);
    // Closed before going deeper, so nested folders do not each hold an open handle.
    closedir(dir);
    // readdir gives no fixed order. Sorting makes the winner among equal ids the same on every
    // run: the file "a/b.desktop" and the file "a-b.desktop" share one id, and the folder "a"
    // sorts first.
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::string path = folder + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // stat follows links, so a link back to a parent folder would recurse without end if
            // the depth were not limited.
            if (depth < APP_FOLDER_DEPTH)
                app_walk_folder(w, path, prefix + name + "-", depth + 1);
            continue;
        }
        if (!S_ISREG(st.st_mode) || !desktop_entry_is_entry(name.c_str()))
            continue;
        // Folder names become part of the id, joined by "-": "kde/foo.desktop" gets the id
        // "kde-foo.desktop".
        std::string id = prefix + name;
        // The id is noted before the file is parsed, so an earlier file shadows later ones even
        // when it is refused. A user's copy with Hidden set thus removes the system's entry.
        if (!w->seen.insert(id).second || app_entry_total >= APP_ENTRIES_MAX)
            continue;
        if (app_entry_parse(path.c_str(), id.c_str(), w->desktop, w->locale,
                            &app_entries[app_entry_total]) == 0)
            app_entry_total++;
    }
}

int app_entries_read(const char *desktop, const char *locale)
{
    // Frees the strings of the last read and clears its actions, so no slot starts with old
    // values.
    for (int i = 0; i < app_entry_total; i++)
        app_entries[i] = app_entry{};
    app_entry_total = 0;
    app_walk w{desktop, locale, {}};
    char folder[PATH_MAX];
    for (int i = 0; desktop_entry_folder(i, folder, sizeof folder) == 0; i++)
        app_walk_folder(&w, folder, "", 0);
    // By name as a reader sorts: case and accents folded away, the id breaking ties.
    std::vector<std::pair<std::u32string, int>> keys((size_t)app_entry_total);
    for (int i = 0; i < app_entry_total; i++) {
        text_fold(app_entries[i].name.data(), app_entries[i].name.size(), &keys[(size_t)i].first);
        keys[(size_t)i].second = i;
    }
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        // Ids are unique within one read, so entries of equal name still have one definite order.
        // The comparison reads the ids from app_entries, which must therefore stay in place until
        // the sort is done.
        return app_entries[a.second].id < app_entries[b.second].id;
    });
    // Moving within the table would overwrite entries still waiting for their turn, so they pass
    // through a second array.
    std::vector<app_entry> sorted((size_t)app_entry_total);
    for (int i = 0; i < app_entry_total; i++)
        sorted[(size_t)i] = std::move(app_entries[keys[(size_t)i].second]);
    for (int i = 0; i < app_entry_total; i++)
        app_entries[i] = std::move(sorted[(size_t)i]);
    return app_entry_total;
}

const app_entry *app_entries_find(const char *id)
{
    // Ids are compared exactly, including case. The pointer leads into the table and is good only
    // until the next app_entries_read.
    for (int i = 0; i < app_entry_total; i++)
        if (app_entries[i].id == id)
            return &app_entries[i];
    return nullptr;
}
