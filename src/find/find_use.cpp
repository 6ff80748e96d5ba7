// The use counts: a fixed table of frecency scores with a hash index, read from and written
// to one small text file. Every score decays continuously, so an old burst of runs fades
// behind what is used this week.
#include "find/find_use.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "support/read_file.h"
#include "support/safe_file.h"

// Remembers how often and how recently each page and command pair was run, and ranks the pairs by
// it. Entries 0 to find_use_total - 1 are in use without gaps, and the hash index maps each pair's
// key to its slot, so whatever adds, moves or drops an entry must change both. A score is stored
// as it stood at its own time and decayed only when read, so passing time needs no updates.
// Loading replaces the whole table; saving writes the stored values undecayed.
find_use_entry find_use_table[FIND_USE_MAX];
int find_use_total = 0;

// page and command joined by a NUL, to the table's index.
static std::unordered_map<std::string, int> find_use_index;

static const char FIND_USE_HEADER[] = "pelmora-use 1\n";

// The NUL cannot occur inside either C string, so "ab" with "c" and "a" with "bc" get different
// keys.
static std::string find_use_key(const char *page, const char *command)
{
    std::string key(page);
    key.push_back('\0');
    key.append(command);
    return key;
}

// A score of 4 stored two half-lives ago reads as 1. An entry dated after now counts as age 0, so
// a clock set back never inflates a score.
static double find_use_decayed(const find_use_entry &e, int64_t now)
{
    double age = (double)(now > e.at ? now - e.at : 0);
    return e.score * std::exp2(-age / (double)FIND_USE_HALF_LIFE_S);
}

void find_use_clear()
{
    for (int i = 0; i < find_use_total; i++)
        find_use_table[i] = find_use_entry{};
    find_use_total = 0;
    find_use_index.clear();
}

// Tabs, line ends and backslashes in a page path or command are escaped.
static void find_use_escape(const std::string &text, std::string *out)
{
    for (char c : text) {
        if (c == '\\')
            out->append("\\\\");
        else if (c == '\t')
            out->append("\\t");
        else if (c == '\n')
            out->append("\\n");
        else
            out->push_back(c);
    }
}

static bool find_use_unescape(const char *s, const char *end, std::string *out)
{
    out->clear();
    for (; s < end; s++) {
        if (*s != '\\') {
            out->push_back(*s);
            continue;
        }
        if (++s == end)
            return false;
        if (*s == '\\')
            out->push_back('\\');
        else if (*s == 't')
            out->push_back('\t');
        else if (*s == 'n')
            out->push_back('\n');
        else
            return false;
    }
    // Keys are built from c_str(), which would cut a text at an embedded NUL.
    return out->size() <= FIND_USE_TEXT_MAX && !memchr(out->data(), 0, out->size());
}

// One line "score TAB at TAB page TAB command"; false when it is malformed.
static bool find_use_parse_line(const char *s, const char *end, find_use_entry *e)
{
    const char *fields[4];
    const char *ends[4];
    // The first three fields end at a tab; the fourth takes the rest of the line.
    for (int f = 0; f < 4; f++) {
        fields[f] = s;
        const char *tab = f < 3 ? (const char *)memchr(s, '\t', (size_t)(end - s)) : end;
        if (!tab)
            return false;
        ends[f] = tab;
        s = tab + 1;
    }
    std::string number(fields[0], ends[0]);
    char *stop = nullptr;
    errno = 0;
    e->score = strtod(number.c_str(), &stop);
    // An empty field needs its own test: strtod then stops at the terminator, just as after a
    // complete number.
    if (number.empty() || *stop || errno || !std::isfinite(e->score) || e->score < 0)
        return false;
    number.assign(fields[1], ends[1]);
    e->at = strtoll(number.c_str(), &stop, 10);
    if (number.empty() || *stop || errno)
        return false;
    return find_use_unescape(fields[2], ends[2], &e->page) &&
           find_use_unescape(fields[3], ends[3], &e->command) && !e->page.empty() &&
           !e->command.empty();
}

int find_use_load(const char *path)
{
    find_use_clear();
    char *text = nullptr;
    int64_t length = 0;
    if (read_file_whole(path, FIND_USE_FILE_CAP, &text, &length))
        return 1;
    const char *s = text, *end = text + length;
    size_t header = sizeof FIND_USE_HEADER - 1;
    bool ok = (size_t)length >= header && memcmp(s, FIND_USE_HEADER, header) == 0;
    for (s += header; ok && s < end;) {
        const char *eol = (const char *)memchr(s, '\n', (size_t)(end - s));
        // A last line without its line end counts as cut off and rejects the file, as does one
        // entry too many.
        if (!eol || find_use_total == FIND_USE_MAX) {
            ok = false;
            break;
        }
        find_use_entry e;
        // A repeated pair makes emplace report false and rejects the file. The key is built before
        // the move below empties the entry's strings.
        ok = find_use_parse_line(s, eol, &e) &&
             find_use_index.emplace(find_use_key(e.page.c_str(), e.command.c_str()), find_use_total)
                 .second;
        if (ok)
            find_use_table[find_use_total++] = std::move(e);
        s = eol + 1;
    }
    free(text);
    if (!ok)
        find_use_clear();
    return ok ? 0 : 1;
}

int find_use_save(const char *path)
{
    std::string text(FIND_USE_HEADER);
    char number[64];
    for (int i = 0; i < find_use_total; i++) {
        const find_use_entry &e = find_use_table[i];
        // 17 significant digits bring back exactly the same double on loading.
        snprintf(number, sizeof number, "%.17g\t%lld\t", e.score, (long long)e.at);
        text.append(number);
        find_use_escape(e.page, &text);
        text.push_back('\t');
        find_use_escape(e.command, &text);
        text.push_back('\n');
    }
    return safe_file_write(path, text.data(), text.size());
}

// Takes entry i out, moving the last entry into its place.
static void find_use_remove(int i)
{
    // The key must be erased while the entry still holds its texts; the move below overwrites
    // them.
    find_use_index.erase(
        find_use_key(find_use_table[i].page.c_str(), find_use_table[i].command.c_str()));
    int last = find_use_total - 1;
    // With 5 entries, removing 1 moves entry 4 into slot 1 and points its key there.
    if (i != last) {
        find_use_table[i] = std::move(find_use_table[last]);
        find_use_index[find_use_key(find_use_table[i].page.c_str(),
                                    find_use_table[i].command.c_str())] = i;
    }
    find_use_table[last] = find_use_entry{};
    find_use_total--;
}

// Compares scores decayed to the same moment: a 3 from three weeks ago counts 0.375 and loses to a
// 1 from today. Ties go to the lower index.
static int find_use_lowest(int64_t now)
{
    int lowest = 0;
    for (int i = 1; i < find_use_total; i++)
        if (find_use_decayed(find_use_table[i], now) <
            find_use_decayed(find_use_table[lowest], now))
            lowest = i;
    return lowest;
}

void find_use_record(const char *page, const char *command, int64_t now)
{
    if (!*page || !*command || strlen(page) > FIND_USE_TEXT_MAX ||
        strlen(command) > FIND_USE_TEXT_MAX)
        return;
    std::string key = find_use_key(page, command);
    auto found = find_use_index.find(key);
    if (found != find_use_index.end()) {
        find_use_entry &e = find_use_table[found->second];
        // Decay is measured from e.at, so it has to come before the new time is set. A 2 from a
        // week ago becomes 1 + 1 = 2.
        e.score = find_use_decayed(e, now) + 1.0;
        e.at = std::max(e.at, now);
        return;
    }
    if (find_use_total == FIND_USE_MAX)
        find_use_remove(find_use_lowest(now));
    find_use_entry &e = find_use_table[find_use_total];
    e.page = page;
    e.command = command;
    e.score = 1.0;
    e.at = now;
    find_use_index.emplace(std::move(key), find_use_total++);
}

double find_use_score(const char *page, const char *command, int64_t now)
{
    auto found = find_use_index.find(find_use_key(page, command));
    return found == find_use_index.end() ? 0.0
                                         : find_use_decayed(find_use_table[found->second], now);
}

// Insertion into a sorted list of at most max places. With max 2 and scores 1, 3, 2 the list goes
// 0, then 1 0, then 1 2. Equal scores keep table order.
int find_use_most(int64_t now, int *indices, int max)
{
    if (max <= 0)
        return 0;
    int n = 0;
    for (int i = 0; i < find_use_total; i++) {
        double score = find_use_decayed(find_use_table[i], now);
        int at = n < max ? n++ : max;
        // A full list admits only a score above its last one, which then drops out.
        if (at == max && score <= find_use_decayed(find_use_table[indices[max - 1]], now))
            continue;
        if (at == max)
            at = max - 1;
        while (at > 0 && find_use_decayed(find_use_table[indices[at - 1]], now) < score) {
            indices[at] = indices[at - 1];
            at--;
        }
        indices[at] = i;
    }
    return n;
}
