// The find beyond the page on screen: every page file of the page folder read into plain
// records (never into the node table, so a thread can do it while the page on screen goes
// on), with their texts prepared for matching, and the matches over all of them in order.
#pragma once
#include "find/find_match.h"
#include <string>
#include <vector>

struct find_folder_object {
    std::string page;          // the page file's name in the folder
    std::string name, description;
    std::string model;         // the model file as the page names it
    std::string command;       // the first action's command (an object) or the page file (a page object)
    int type;                  // NODE_OBJECT or NODE_PAGE
    float x, y;
    float distance;            // from the page's centre
    find_text texts[2];        // name, description
};

struct find_folder_snapshot {
    std::vector<find_folder_object> objects;
    int pages = 0;             // page files read
};

// The objects and page objects of one page's text, as the page reader takes them (names and
// descriptions cut to their fields), appended to out with their texts prepared. 0 read; 1
// not a page file or from a newer version (nothing appended).
int find_folder_parse_page(const char *text, size_t length, const char *page, std::vector<find_folder_object> *out);
// Every ".pelm" file of folder except the one named skip (a bare name; may be null), each
// read as the readers read (no waiting, regular files, the page cap), into out.
void find_folder_read(const char *folder, const char *skip, find_folder_snapshot *out);
// The matches of query over the snapshot, best first (rank, then use[i] when use is given,
// then nearness to their page's centre), as indices into its objects; at most cap. How many.
int find_folder_match(const find_folder_snapshot &snapshot, const find_query &query, const double *use,
                      int *out, int cap);
