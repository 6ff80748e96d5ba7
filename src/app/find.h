// Type to find in normal mode: what is typed is matched against the names and
// descriptions of the page's objects and page objects; the matches stay lit and the rest
// dim, the best match is hovered with the floor gliding to it, Up and Down (Tab and
// Shift+Tab) step through the matches and Return runs or opens the one hovered.
#pragma once

constexpr int APP_FIND_TEXT_MAX = 60;   // characters typed; more are not taken

extern int app_find_on;   // 1 while a find is on

// A key of the window in normal mode, with the text it types (UTF-8, may be empty or null).
// 1 when the find took it: a printable text starts a find (where the option allows) or
// extends it; while a find is on, Backspace, Return, Escape, Up, Down and Tab are its own.
int app_find_key(int key, const char *text);
// Ends the find: the text goes, every object lights up again, the hover returns to the mouse.
void app_find_end();
// The hover poll's question: while a find is on the match it holds is hovered and the mouse
// hovers nothing; 1 then, else 0.
int app_find_hold_hover();
// The matches, best first, as node indices; the one hovered (-1 none).
int app_find_match_total();
int app_find_match(int k);
int app_find_current();
// The typed text (empty when no find is on).
const char *app_find_text();
// The hover poll's turn: takes over the page folder once its thread has read it, and offers
// its matches when the page on screen has none.
void app_find_poll();
// Waits for the page folder's thread to end (shutdown, tests).
void app_find_folder_settle();
// The list of matches on other pages: how many, and the page file of each.
int app_find_list_total_now();
const char *app_find_list_page(int k);
