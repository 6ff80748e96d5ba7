// What the user runs: a frecency score per object (keyed by its page file and its action's
// command) that grows by one with each run and halves every week, kept in a small file of
// the state folder. It orders the find's ties and fills the "Most used" page object.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int FIND_USE_MAX = 1000; // entries kept; the lowest score goes first
constexpr int64_t FIND_USE_HALF_LIFE_S = 7 * 86400;
constexpr int64_t FIND_USE_FILE_CAP = (int64_t)16 << 20; // far above FIND_USE_MAX full entries
constexpr size_t FIND_USE_TEXT_MAX = 4096; // a longer page path or command is not counted

struct find_use_entry {
    std::string page;    // the page file's path
    std::string command; // the command of the action that ran
    double score;        // as of the time at
    int64_t at;          // seconds (wall clock)
};
extern find_use_entry find_use_table[FIND_USE_MAX];
extern int find_use_total;

// Empties the table.
void find_use_clear();
// Reads the use file at path into the table. 0 read; 1 missing, unreadable or corrupt, and
// the table is left empty (the next save writes it anew).
int find_use_load(const char *path);
// Writes the table to path with the crash-safe writer. 0 written, 1 failed.
int find_use_save(const char *path);

// Counts one run of command on page at time now. A full table gives up its lowest entry.
void find_use_record(const char *page, const char *command, int64_t now);
// The score of command on page at time now: 0 when never run.
double find_use_score(const char *page, const char *command, int64_t now);
// The indices into find_use_table of the at most max highest scores at now, highest first.
// Returns how many were written.
int find_use_most(int64_t now, int *indices, int max);
