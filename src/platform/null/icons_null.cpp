// Null platform icons: requests are recorded and answered with numbered plain icons.
#include "platform/icons.h"
#include "platform/null/icons_null.h"
#include <cstdio>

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
