// The desktop's default applications: the default web browser's program (for the icon of
// web addresses), the default application of a MIME type by the mimeapps.list rules, and
// the commands that start the user's own browser, file manager, text editor, terminal
// and calculator. Found through the desktop-entry reader. Plain data level: no toolkit.
#pragma once

// The default web browser's program into out (261 bytes): the first word of its desktop
// entry's Exec= line, or the program part of the path the platform gave. 0 found, 1 none.
int get_default_browser_exe(char *out);

// The default application of mime (such as "text/plain" or "x-scheme-handler/https"),
// as xdg-mime reads it: the first startable entry of a "Default Applications" list in
// the mimeapps.list files, consulted in order (config folders before applications
// folders; in each, the current desktops' lists before the common one); else the first
// of the "Added Associations", else of the applications folders' mimeinfo.cache, that no
// "Removed Associations" list takes away. Startable: an application entry that is not
// hidden and whose program (TryExec= and Exec=) is installed. 0 with the entry's path in
// out (cap bytes), 1 none.
int default_apps_for_type(const char *mime, char *out, int cap);

// What a template object of the home page starts.
enum {
    DEFAULT_APP_BROWSER,      // the default for x-scheme-handler/https
    DEFAULT_APP_FILES,        // the default for inode/directory, opening the home folder
    DEFAULT_APP_EDITOR,       // the default for text/plain
    DEFAULT_APP_TERMINAL,     // x-terminal-emulator, else the first installed of a short list
    DEFAULT_APP_CALCULATOR,   // an installed calculator's entry (category Calculator)
    DEFAULT_APP_TOTAL
};

// The command that starts the user's application of kind, into out (cap bytes): a desktop
// entry's path (quoted when it holds a space, the home folder behind it for the file
// manager) or a program's name. 0 found, 1 none is installed.
int default_apps_command(int kind, char *out, int cap);
