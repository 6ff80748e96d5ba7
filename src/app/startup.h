// Start-up's rules: the window size for a screen, the page named on the command line, and
// where the page folder and the program's own data folders are.
#pragma once
#include <cstddef>

// Start-up window size for a screen: width = screen - 200 (the cap on screens wider than
// the cap), height = screen - 100 on wide screens (ratio >= 1.55) else - 200, at most the
// cap. The caps are 1280 x 1024 up to a screen height of 1200 and grow in proportion to
// the height above it.
void app_window_size(int screen_width, int screen_height, int *width, int *height);
// True when a command line names a page file (".pelm" or ".xml").
int app_names_page(const char *command_line);
// The command line text for a page argument: the page quoted, as an absolute path when
// it exists from the current folder (a running instance that opens it has another
// current folder); empty when the argument names no page file.
void app_command_line_text(const char *page, char *out, int cap);
// Fills page_dir_location as start-up does: the option, or "<documents>/Pelmora Pages/"
// created and filled from the templates on first use. 1 (after a message) when the folder
// is too long for the field: start-up must end.
int app_resolve_page_folder();
// The program's data folder (paths_program_data_folder of exe_location) + name into out;
// left empty (nothing found there) when the path would not fit, since a cut path would
// name another folder.
void app_program_subfolder(char *out, size_t cap, const char *name);
