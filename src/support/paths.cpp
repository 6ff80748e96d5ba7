// The program's folders, filled in by start-up (or by a test) before any file is opened.
#include "support/paths.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

// Keeps the program's folder paths in fixed global buffers and offers the helpers that work with
// such paths: a bounded copy, the creation of a folder with its parents, and the choice of the
// data folder. The helpers work only on their arguments and the file system, and do not touch the
// globals themselves.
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

int paths_make_folder(const char *path)
{
    struct stat st;
    if (stat(path, &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : 1;
    char partial[4096];
    if (strlen(path) >= sizeof partial)
        return 1;
    str_copy(partial, path, sizeof partial);
    // Starts behind the first character so that a leading "/" is not cut to an empty path. For
    // "/a/b/c" the loop makes "/a" and "/a/b"; the last part is left to the mkdir below.
    for (char *p = partial + 1; *p; p++) {
        if (*p != '/')
            continue;
        *p = 0;
        // EEXIST is accepted because another process may create the folder between the two calls.
        if (stat(partial, &st) != 0 && mkdir(partial, 0700) != 0 && errno != EEXIST)
            return 1;
        *p = '/';
    }
    if (mkdir(path, 0700) != 0 && errno != EEXIST)
        return 1;
    // EEXIST is also reported for a file of that name, so only a fresh stat decides.
    return (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) ? 0 : 1;
}

static const char PATHS_BIN_FOLDER[] = "bin/";
static const char PATHS_SHARED_DATA[] = "share/pelmora/";

int paths_program_data_folder(const char *exe_folder, char *out, int cap)
{
    size_t length = strlen(exe_folder);
    size_t bin = sizeof PATHS_BIN_FOLDER - 1;
    // Only a folder named exactly "bin" counts: "/opt/mybin/" is no prefix's bin folder.
    if (length > bin && strcmp(exe_folder + length - bin, PATHS_BIN_FOLDER) == 0 && exe_folder[length - bin - 1] == '/') {
        char shared[4096];
        // "/usr/bin/" has length 9, so its first 5 characters are kept and the result is
        // "/usr/share/pelmora/".
        int n = snprintf(shared, sizeof shared, "%.*s%s", (int)(length - bin), exe_folder, PATHS_SHARED_DATA);
        struct stat st;
        if (n > 0 && n < (int)sizeof shared && stat(shared, &st) == 0 && S_ISDIR(st.st_mode)) {
            // An existing shared folder that does not fit is an error, not a reason to fall back
            // to exe_folder.
            if (n >= cap) {
                out[0] = 0;
                return 1;
            }
            memcpy(out, shared, (size_t)n + 1);
            return 0;
        }
    }
    if ((int)length >= cap) {
        out[0] = 0;
        return 1;
    }
    memcpy(out, exe_folder, length + 1);
    return 0;
}
