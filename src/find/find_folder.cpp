// Reading the page folder for the find: a small scanner over each page file's text that
// takes only what the find needs of every object and page object, with the page reader's
// limits, and the match over everything read.
#include "find/find_folder.h"
#include "page/node.h"
#include "support/read_file.h"
#include "support/utf8.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>

// Turns a folder of page files into a list of searchable records and ranks them against a query.
// Reading picks and sorts the file names, loads each file and hands its text to the page parser,
// which walks the nodes and passes each one on to become a record. The tag lookup beneath it all
// is a plain text search within a range, with no tree built. Matching works only on the finished
// snapshot and answers with positions in its object list, so these hold only while that list is
// unchanged.
constexpr int FIND_FOLDER_NEWEST_VERSION = 4;

// The text between open and its close tag inside [from, end), or false.
static bool find_folder_item(const char *from, const char *end, const char *tag, std::string *out)
{
    std::string open = std::string("<") + tag + ">", close = std::string("</") + tag + ">";
    const char *a = std::search(from, end, open.begin(), open.end());
    if (a == end)
        return false;
    a += open.size();
    const char *b = std::search(a, end, close.begin(), close.end());
    if (b == end)
        return false;
    out->assign(a, b);
    return true;
}

static std::string find_folder_cut(const std::string &text, int max_chars)
{
    return std::string(text.data(), utf8_cut(text.data(), text.size(), (size_t)max_chars, text.size()));
}

// The copy into a string gives strtof the terminating zero that the range lacks. A missing tag or
// text that is no number counts as 0.
static float find_folder_number(const char *from, const char *end, const char *tag)
{
    std::string text;
    return find_folder_item(from, end, tag, &text) ? strtof(text.c_str(), nullptr) : 0.0f;
}

static void find_folder_take_node(const char *a, const char *b, const char *page, float cx, float cy,
                                  std::vector<find_folder_object> *out)
{
    std::string type;
    if (!find_folder_item(a, b, "type", &type) || (type != "object" && type != "page"))
        return;
    find_folder_object o;
    o.page = page;
    o.type = type == "object" ? NODE_OBJECT : NODE_PAGE;
    find_folder_item(a, b, "name", &o.name);
    find_folder_item(a, b, "description", &o.description);
    // Cut before the texts are prepared below, so a query can't match words beyond the kept part.
    o.name = find_folder_cut(o.name, NODE_NAME_MAX);
    o.description = find_folder_cut(o.description, NODE_DESCRIPTION_MAX);
    find_folder_item(a, b, "model", &o.model);
    find_folder_item(a, b, o.type == NODE_OBJECT ? "command" : "page_file", &o.command);
    o.x = find_folder_number(a, b, "x_position");
    o.y = find_folder_number(a, b, "y_position");
    o.distance = hypotf(o.x - cx, o.y - cy);
    // The name must stay at index 0: find_match_best grants the name-prefix rank to that text
    // alone.
    find_text_prepare(o.name.data(), o.name.size(), &o.texts[0]);
    find_text_prepare(o.description.data(), o.description.size(), &o.texts[1]);
    out->push_back(std::move(o));
}

int find_folder_parse_page(const char *text, size_t length, const char *page, std::vector<find_folder_object> *out)
{
    const char *end = text + length;
    std::string version;
    static const char page_open[] = "<page>";
    const char *root = std::search(text, end, page_open, page_open + 6);
    // With atoi "4" passes and "5" is refused, while a version without leading digits counts as 0
    // and passes.
    if (root == end || !find_folder_item(root, end, "pffv", &version) || atoi(version.c_str()) > FIND_FOLDER_NEWEST_VERSION)
        return 1;
    float cx = 0, cy = 0;
    std::string properties;
    static const char node_open[] = "<node>", node_close[] = "</node>";
    // Ends the search for the page's own properties, so that a node's can't be taken for them.
    // Without properties the centre stays at (0, 0).
    const char *first_node = std::search(root, end, node_open, node_open + 6);
    if (find_folder_item(root, first_node, "properties", &properties)) {
        cx = find_folder_number(properties.data(), properties.data() + properties.size(), "x_position");
        cy = find_folder_number(properties.data(), properties.data() + properties.size(), "y_position");
    }
    int nodes = 0;
    // Nodes of other types count towards MAX_NODES too, though they give no record. An unclosed
    // node ends the walk and the records before it stay.
    for (const char *a = first_node; a != end && nodes < MAX_NODES; nodes++) {
        const char *b = std::search(a, end, node_close, node_close + 7);
        if (b == end)
            break;
        find_folder_take_node(a, b, page, cx, cy, out);
        a = std::search(b, end, node_open, node_open + 6);
    }
    return 0;
}

static bool find_folder_is_page(const char *name)
{
    const size_t n = strlen(name);
    // ".pelm" is 5 characters, so "a.pelm" with 6 passes and the bare extension does not.
    return n > 5 && strcmp(name + n - 5, ".pelm") == 0 && name[0] != '.';
}

void find_folder_read(const char *folder, const char *skip, find_folder_snapshot *out)
{
    out->objects.clear();
    out->pages = 0;
    DIR *d = opendir(folder);
    if (!d)
        return;
    std::vector<std::string> names;
    while (const dirent *e = readdir(d))
        if (find_folder_is_page(e->d_name) && !(skip && strcmp(e->d_name, skip) == 0))
            names.push_back(e->d_name);
    closedir(d);
    // readdir promises no order; sorting keeps the indices, the last tie-break in find_sort, the
    // same for the same files.
    std::sort(names.begin(), names.end());
    std::string base(folder);
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (const std::string &name : names) {
        char *text = nullptr;
        int64_t length = 0;
        if (read_file_whole((base + name).c_str(), READ_FILE_PAGE_CAP, &text, &length) != 0)
            continue;
        if (find_folder_parse_page(text, (size_t)length, name.c_str(), &out->objects) == 0)
            out->pages++;
        // The records hold their own copies, so the buffer can go.
        free(text);
    }
}

int find_folder_match(const find_folder_snapshot &snapshot, const find_query &query, const double *use, int *out,
                      int cap)
{
    std::vector<find_candidate> candidates;
    const int total = (int)snapshot.objects.size();
    for (int i = 0; i < total; i++) {
        const find_folder_object &o = snapshot.objects[(size_t)i];
        const int rank = find_match_best(query, o.texts, 2);
        // use runs parallel to the snapshot's objects and needs an entry for each. Without it all
        // tie at 0 and distance decides next.
        if (rank != FIND_RANK_NONE)
            candidates.push_back({rank, use ? use[i] : 0.0, o.distance, i});
    }
    find_sort(candidates.data(), (int)candidates.size());
    // Sorting comes before the limit, so with 7 matches and a cap of 5 the best 5 are written and
    // 5 is returned, not 7.
    const int n = std::min(cap, (int)candidates.size());
    for (int k = 0; k < n; k++)
        out[k] = candidates[(size_t)k].index;
    return n;
}
