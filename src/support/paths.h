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
