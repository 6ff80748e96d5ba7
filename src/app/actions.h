// Running a node's actions: starting its commands and opening page objects' pages.
#pragma once

// Runs action index of node: a page object opens its page one level down. 0 when a page
// was opened (or its opening attempted) or a command started; 1 otherwise.
int run_action(int node, int action);
// Opens a page one level down with the page turns. 0 after the attempt (a failed page is
// reported and the previous page comes back); 1 when the page stack is full.
int load_page(const char *file_name, const char *title);

