// Running a node's actions: starting its commands, opening page objects' pages one level
// down, and the entries of an action menu with the options that end the program after one.
#pragma once

// Runs action index of node: a page object opens the page of its action 0; an object's
// command ending in ".pelm" opens that page with the action's name as title; any other
// command, with the node's name put for "$NAME", "$name", "${NAME}" and "${name}", is
// started (a failed start is reported with the command below the message; a command too
// long to run is refused, never cut). 0 when a page was opened (or its opening
// attempted) or a command started; 1 for a node or action index out of range, a label,
// or a failed start.
int run_action(int node, int action);
// Opens a page one level down with the page turns. 0 after the attempt (a failed page is
// reported and the previous page comes back); 1 when the page stack is full.
int load_page(const char *file_name, const char *title);
// Asks whether a desktop handler that an action started has failed since (never
// blocks); one that has is reported as a failed start, with its command. 1 when a
// message was shown, else 0.
int action_watch_poll();
// The action menu's entry k (window command 2000 + k) for the node under the mouse: a
// page object opens its page; an object runs action k, and when that succeeded the
// program ends if the option to leave after any action or after an action is set and
// Shift is not held.
void action_menu_command(int k);
// The two halves of opening a page one level down. app_page_level_push turns the page on
// screen out and makes room for one more level; 1 when the stack is full (full_text was
// shown and the page turned back in). app_page_level_read reads file as that level; a page
// that cannot be read is reported with failure_text(result) and its level dropped again, so
// the page before it comes back. Returns the read's result.
int app_page_level_push(const char *full_text);
int app_page_level_read(const char *file, const char *title, const char *(*failure_text)(int result));
// After a page was read one level down or as a new home page: its view reset, the page
// turning in, and the first frame drawn.
void app_show_read_page();
