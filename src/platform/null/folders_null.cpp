// Null platform folders: none is known unless a test names it, so tools and tests never
// touch the user's own folders.
#include "platform/folders.h"
#include "platform/null/sys_null.h"
#include <cstdio>

char sys_null_exe_folder[261];
char sys_null_documents_folder[261];
char sys_null_local_data_folder[261];
char sys_null_state_folder[261];

static int sys_null_folder(const char *folder, char *out, int cap)
{
    if (!folder[0])
        return 1;
    snprintf(out, (size_t)cap, "%s", folder);
    return 0;
}

int platform_exe_folder(char *out, int cap) { return sys_null_folder(sys_null_exe_folder, out, cap); }
int platform_documents_folder(char *out, int cap) { return sys_null_folder(sys_null_documents_folder, out, cap); }
int platform_local_data_folder(char *out, int cap) { return sys_null_folder(sys_null_local_data_folder, out, cap); }
int platform_state_folder(char *out, int cap) { return sys_null_folder(sys_null_state_folder, out, cap); }
