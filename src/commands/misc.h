// File-name services of the page folder: copying a set of files between folders, renaming
// every file with one extension to another, and deriving a page title from a file name.
#pragma once
#include "page/node.h"

// source_folder ends in "/", destination_folder does not. pattern is a shell wildcard
// such as "*.pelm". 0 when at least one entry matched, 1 when none did.
int copy_files(const char *source_folder, const char *destination_folder, const char *pattern);
// folder ends in "/". 0 when at least one entry matched, 1 when none did.
int change_file_extensions(const char *folder, const char *old_extension, const char *new_extension);
// Writes a title of at most PAGE_TITLE_MAX characters into out (PAGE_TITLE_SIZE bytes).
void generate_page_name_from_file_name(const char *file_name, char *out);
