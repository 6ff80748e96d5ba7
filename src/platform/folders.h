// Folders the operating system knows for the user and the program. Each returns 0 and
// writes the path (without a trailing "/" unless said) or 1 when there is none.
#pragma once

int platform_exe_folder(char *out, int cap);        // ends with "/"
int platform_documents_folder(char *out, int cap);  // created when missing
int platform_local_data_folder(char *out, int cap); // XDG data home
int platform_state_folder(char *out, int cap);      // XDG state home
