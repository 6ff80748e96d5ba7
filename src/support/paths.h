// The program's folders, resolved once at start-up and read by every module that opens
// files. Each folder path ends in "/" once set; an empty text means "not known".
#pragma once

extern char exe_location[261];
extern char object_dir_location[260];
extern char page_template_dir_location[260];
extern char page_dir_location[260];
// The per-user data folder (XDG data home) that holds "Pelmora/options.xml"; no trailing "/".
extern char local_data_location[261];

// Copies src into dst of capacity cap (including the terminator), cutting longer text.
void str_copy(char *dst, const char *src, int cap);

// Creates path as a folder (mode 0700) together with any missing parent: a fresh account
// may not have the per-user data or state folder yet. 0 when it is a folder afterwards.
int paths_make_folder(const char *path);

// The folder of the program's read-only data (models/, pages/) for a program in
// exe_folder (ending in "/"): "<prefix>/share/pelmora/" when the program is installed as
// "<prefix>/bin/pelmora" and that folder exists, else exe_folder itself, where the build
// folder keeps them. 0 set (ending in "/"); 1 the path does not fit in cap, out empty.
int paths_program_data_folder(const char *exe_folder, char *out, int cap);
