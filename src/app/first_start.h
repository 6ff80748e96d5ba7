// The first start's home page: once the page folder has been filled from the templates,
// the copied home page's objects that name a program of the desktop start the user's own
// applications instead, where the desktop names one.
#pragma once

// Reads home_page (a page name as the page reader takes it) and gives each object whose
// first action is one of the template's desktop programs (the web browser, files, the
// text editor, the terminal, the calculator) the command of the user's own application
// of that kind (default_apps_command); an object whose kind is found nowhere keeps its
// command. The page is written back only when a command changed. Leaves the node tables
// empty. 0 done (changed or not), 1 the page could not be read or written.
int first_start_adopt_defaults(const char *home_page);
