// The page of the most used objects: a page object whose page file is "most-used.pelm"
// shows the 15 objects the use file scores highest, written anew from it each time it opens.
#pragma once

constexpr int APP_MOST_USED_TOTAL = 15;
extern const char app_most_used_page[];   // "most-used.pelm"

// 1 when the page name (bare or a path) names the page of the most used objects.
int app_most_used_is(const char *page);
// The path a page name stands for: bare names lie in the page folder.
void app_most_used_page_path(const char *page, char *out, int cap);
// Writes the page of the most used objects from the use table: each object as its page
// has it (name, description, model, its command as the first action), five to a row, the
// most used first. Objects whose page or command is gone are left out. 0 written, 1 not.
int app_most_used_write();
// The page a run counts for: a start from the page of the most used objects counts for
// the object it shows, on the page that object comes from.
const char *app_most_used_owner(const char *page, const char *command);
