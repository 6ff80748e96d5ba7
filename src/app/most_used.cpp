// Writing the page of the most used objects from the use table, with each object looked
// up in its own page file (read as the find reads other pages: no node table touched).
#include "app/most_used.h"
#include "find/find_folder.h"
#include "find/find_use.h"
#include "page/node.h"
#include "support/paths.h"
#include "support/read_file.h"
#include "support/safe_file.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

// Ranks the use table, looks each entry up again in the page it came from, and writes the objects
// still found there as a generated page. app_most_used_owner goes the other way, from a command on
// that page back to a source page. Both skip entries recorded for the generated page itself, so it
// never serves as its own source.
const char app_most_used_page[] = "most-used.pelm";

static const char *app_most_used_base(const char *page)
{
    const char *slash = strrchr(page, '/');
    return slash ? slash + 1 : page;
}

int app_most_used_is(const char *page)
{
    return strcmp(app_most_used_base(page), app_most_used_page) == 0;
}

void app_most_used_page_path(const char *page, char *out, int cap)
{
    // A name with a slash is taken as a path. Otherwise the folder goes in front with no separator
    // added, so page_dir_location must already end in one.
    if (strchr(page, '/'))
        snprintf(out, (size_t)cap, "%s", page);
    else
        snprintf(out, (size_t)cap, "%s%s", page_dir_location, page);
}

// The object of a use entry as its page holds it, or false when it is gone.
static bool app_most_used_lookup(const find_use_entry &e, find_folder_object *out)
{
    char path[4096];
    app_most_used_page_path(e.page.c_str(), path, sizeof path);
    char *text = nullptr;
    int64_t length = 0;
    if (read_file_whole(path, READ_FILE_PAGE_CAP, &text, &length) != 0)
        return false;
    std::vector<find_folder_object> objects;
    find_folder_parse_page(text, (size_t)length, e.page.c_str(), &objects);
    free(text);
    // Only the type and command are compared, so a renamed object is still found and brings its
    // present name, while one whose command was changed counts as gone. The first match wins.
    for (find_folder_object &o : objects)
        if (o.type == NODE_OBJECT && o.command == e.command) {
            *out = std::move(o);
            return true;
        }
    return false;
}

static void app_most_used_object(std::string *s, const find_folder_object &o, int k)
{
    char at[160];
    // Five columns 20 units apart, centred on x 0, with rows going down from y 15. For k = 7, 7 %
    // 5 - 2 gives x 0 and 7 / 5 = 1 gives y -5.
    snprintf(at, sizeof at, "\t\t<x_position>%0.2f</x_position>\n\t\t<y_position>%0.2f</y_position>\n",
             (float)(k % 5 - 2) * 20.0f, 15.0f - (float)(k / 5) * 20.0f);
    *s += "\t<node>\n\t\t<type>object</type>\n\t\t<name>" + o.name + "</name>\n\t\t<description>" + o.description +
          "</description>\n" + at + "\t\t<model>" + o.model + "</model>\n\t\t<action>\n\t\t\t<type>command</type>\n"
          "\t\t\t<owner>0</owner>\n\t\t\t<name>Open</name>\n\t\t\t<command>" + o.command +
          "</command>\n\t\t\t<icon></icon>\n\t\t</action>\n\t</node>\n";
}

int app_most_used_write()
{
    int most[FIND_USE_MAX];
    const int total = find_use_most((int64_t)time(nullptr), most, FIND_USE_MAX);
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<page>\n\t<pffv>004</pffv>\n\t<properties>\n"
                    "\t\t<x_position>0.00</x_position>\n\t\t<y_position>0.00</y_position>\n\t</properties>\n";
    int shown = 0;
    // The limit counts objects written, not entries tried: a skipped entry leaves shown alone, so
    // the next one takes its grid place and no gap appears.
    for (int i = 0; i < total && shown < APP_MOST_USED_TOTAL; i++) {
        const find_use_entry &e = find_use_table[most[i]];
        find_folder_object o;
        if (app_most_used_is(e.page.c_str()) || !app_most_used_lookup(e, &o))
            continue;
        app_most_used_object(&s, o, shown++);
    }
    // With no object found the page is still written, with its properties and no nodes.
    s += "</page>\n";
    char path[4096];
    app_most_used_page_path(app_most_used_page, path, sizeof path);
    return safe_file_write(path, s.data(), s.size()) == 0 ? 0 : 1;
}

const char *app_most_used_owner(const char *page, const char *command)
{
    if (!app_most_used_is(page))
        return page;
    const int64_t now = (int64_t)time(nullptr);
    const find_use_entry *best = nullptr;
    double best_score = 0;
    for (int i = 0; i < find_use_total; i++) {
        const find_use_entry &e = find_use_table[i];
        if (e.command != command || app_most_used_is(e.page.c_str()))
            continue;
        const double score = find_use_score(e.page.c_str(), command, now);
        // The first match is taken whatever its score, and a later one must score strictly higher:
        // with 2, 5, 5 the second entry wins.
        if (!best || score > best_score) {
            best = &e;
            best_score = score;
        }
    }
    // The result points into the use table or is the caller's own page, so it must not be freed
    // and lasts only as long as that string stays unchanged.
    return best ? best->page.c_str() : page;
}
