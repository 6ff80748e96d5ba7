// The program's folders, filled in by start-up (or by a test) before any file is opened.
#include "support/paths.h"
#include <cstring>

char exe_location[261];
char object_dir_location[260];
char page_template_dir_location[260];
char page_dir_location[260];
char local_data_location[261];

void str_copy(char *dst, const char *src, int cap)
{
    if (cap <= 0)
        return;
    int i = 0;
    for (; i < cap - 1 && src[i]; i++)
        dst[i] = src[i];
    dst[i] = 0;
}
