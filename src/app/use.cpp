// The use file in the state folder: loaded once at start-up, written after each run it
// counts, through the use table of find_use.
#include "app/use.h"
#include "app/most_used.h"
#include "find/find_use.h"
#include "platform/folders.h"
#include "support/paths.h"
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// Works on the one table that find_use holds: start-up clears and reloads it, and a counted run is
// recorded there first and then saved to the file. Both raise the generation, which tells caches
// that scores they keep may be stale.
int app_use_generation;

int app_use_path(char *out, int cap)
{
    char folder[4096];
    if (platform_state_folder(folder, sizeof folder) != 0)
        return 1;
    int n = snprintf(out, (size_t)cap, "%s/pelmora/use", folder);
    return n < 0 || n >= cap ? 1 : 0;
}

void app_use_load()
{
    char path[4096];
    find_use_clear();
    app_use_generation++;
    if (app_use_path(path, sizeof path) == 0)
        find_use_load(path);
}

int app_use_count(const char *page, const char *command)
{
    const std::string owner = app_most_used_owner(page, command);
    find_use_record(owner.c_str(), command, (int64_t)time(nullptr));
    // Raised before any file work, so a failed write still leaves the new count visible for this
    // run.
    app_use_generation++;
    char path[4096];
    if (app_use_path(path, sizeof path) != 0)
        return 1;
    // The path is cut at its last slash only while the folder is made.
    char *slash = strrchr(path, '/');
    *slash = 0;
    const int made = paths_make_folder(path);
    *slash = '/';
    if (made != 0)
        return 1;
    return find_use_save(path);
}

double app_use_score(const char *page, const char *command)
{
    return find_use_score(page, command, (int64_t)time(nullptr));
}
