// Null platform icons: requests are recorded and answered with numbered plain icons.
#include "platform/icons.h"
#include "platform/null/icons_null.h"
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

icons_null_request icons_null_requests[ICONS_NULL_MAX_REQUESTS];
int icons_null_request_total = 0;
int icons_null_result = 0;

void icons_null_reset()
{
    icons_null_request_total = 0;
    icons_null_result = 0;
}

int platform_icon_lookup(const char *theme_name, const char *file_path, platform_icon *out)
{
    int n = icons_null_request_total++;
    if (n < ICONS_NULL_MAX_REQUESTS) {
        snprintf(icons_null_requests[n].theme_name, 261, "%s", theme_name ? theme_name : "");
        snprintf(icons_null_requests[n].file_path, 261, "%s", file_path ? file_path : "");
    }
    if (icons_null_result != 0)
        return 1;
    for (uint32_t &p : out->pixels)
        p = 0xFF000000u | (uint32_t)(n + 1);
    return 0;
}

int platform_icon_exists(const char *theme_name)
{
    return icons_null_result == 0 && theme_name && theme_name[0];
}

// Every picture asked for is filled with the colour of the lookups' numbering as well.
int platform_icon_picture(const char *theme_name, int size, uint32_t *pixels)
{
    if (!platform_icon_exists(theme_name) || size <= 0)
        return 1;
    uint32_t colour = 0xFF000000u | (uint32_t)++icons_null_request_total;
    for (int i = 0; i < size * size; i++)
        pixels[i] = colour;
    return 0;
}

// The types of a few endings, as the desktop's database names them, and folders: enough
// for tests to tell a type with an icon from one without.
struct icons_null_type {
    const char *ending, *mime, *icon;
};
static const icons_null_type icons_null_types[] = {
    {".txt", "text/plain", "text-plain"},
    {".png", "image/png", "image-png"},
    {".pdf", "application/pdf", "application-pdf"},
    {".mp3", "audio/mpeg", "audio-x-generic"},
    {".desktop", "application/x-desktop", "application-x-desktop"},
};

int platform_file_type(const char *path, char *mime, int mime_cap, char *icon, int icon_cap)
{
    const char *type = "application/octet-stream", *name = "application-x-generic";
    struct stat st;
    if (path && stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
        type = "inode/directory";
        name = "folder";
    } else if (path) {
        const size_t length = strlen(path);
        for (const icons_null_type &t : icons_null_types) {
            const size_t n = strlen(t.ending);
            if (length > n && strcmp(path + length - n, t.ending) == 0) {
                type = t.mime;
                name = t.icon;
            }
        }
    }
    snprintf(mime, (size_t)mime_cap, "%s", type);
    snprintf(icon, (size_t)icon_cap, "%s", name);
    return 0;
}
