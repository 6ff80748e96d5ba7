// What the user runs, counted between runs: the use file in the state folder, read at
// start-up and written after each counted run. Its scores order the find's ties and fill
// the page of the most used objects.
#pragma once

// "$XDG_STATE_HOME/pelmora/use" into out. 0 done, 1 no state folder or no room.
int app_use_path(char *out, int cap);
// Reads the use file; a missing or corrupt one leaves the table empty.
void app_use_load();
// Grows by one with every counted run: what caches use scores compares.
extern int app_use_generation;
// Counts one run of command on page now and writes the use file. 0 written, 1 not.
int app_use_count(const char *page, const char *command);
// The score of command on page now (0 when never run).
double app_use_score(const char *page, const char *command);
