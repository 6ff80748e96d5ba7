// The user's page folder: made on first start from the template pages through a temporary
// folder beside it, renamed into place only when complete, so an interrupted start never
// leaves a half-filled folder; and the removal of what killed writes left in it.
#pragma once

// 1 when path names a folder (a link to one counts).
int page_folder_exists(const char *path);

// Appends "/" unless folder already ends in one or has no room for it.
void page_folder_append_slash(char *folder, int cap);

// Copies every "*.pelm" and "*.xml" plain file of source_folder (hidden ones left out)
// into destination_folder in one walk, each through the crash-safe writer, replacing
// files of the same name. Both folders may end in "/" or not.
// 0 every page copied, 1 source_folder cannot be read, 2 a page could not be copied (the
// walk stops there; every destination file holds either its old or its new contents).
int page_folder_copy_pages(const char *source_folder, const char *destination_folder);

// Makes folder (without a trailing "/") filled from template_folder unless it exists.
// First removes the temporary folders an interrupted earlier start left beside it: those
// holding nothing but copies of the template pages (and the writer's temporary files);
// any other is left as it is, with a line on standard error. The pages
// are copied into a fresh temporary folder beside the target, which is renamed into place
// once every page is in it. 0 the folder exists, 1 it could not be made (nothing is left
// behind, so the next start tries again).
int page_folder_create(const char *folder, const char *template_folder);

// Removes temporary files that killed writes left in the page folder, and folders named
// like them that hold nothing but copies of the pages of template_folder (an interrupted
// first start's, when the page folder is their parent). Anything else named so is left as
// it is, with a line on standard error. Returns how many were removed.
int page_folder_remove_leftovers(const char *folder, const char *template_folder);
