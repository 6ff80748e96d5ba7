// Unsaved edits when the program ends without anybody to ask (a signal, the display gone):
// the page is saved to its file, and when that fails the edits are kept in a copy beside
// the page folder's pages, else in the state folder, so they are never silently lost.
#pragma once
#include <cstddef>

enum {
    KEEP_EDITS_NONE = 0,    // nothing was unsaved, or the page was saved to its own file
    KEEP_EDITS_COPY = 1,    // the page's own file refused the save; the copy holds the edits
    KEEP_EDITS_LOST = 2,    // neither the file nor a copy could be written
};

// The name of the copy for page file name (a page folder name or a path):
// "<name without .pelm or .xml> (unsaved).pelm", or "(unsaved N).pelm" for the N-th (N >= 2).
// 0 made; 1 it does not fit in cap.
int keep_edits_copy_name(const char *page_file_name, int number, char *out, size_t cap);

// Saves the current page when it has unsaved edits; when its file cannot be written, writes
// the copy into page_dir_location, else into the state folder (made when missing), under
// the first copy name not yet taken. The copy's path goes to kept (empty when none).
int keep_edits_save(char *kept, size_t cap);

// keep_edits_save, then says on standard error where the edits are when they are not in
// the page's file. Returns the exit status the program ends with: 0 saved or nothing to
// save, 1 otherwise.
int keep_edits_on_exit();
