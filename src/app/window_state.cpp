// The main window's size, place and maximised state between runs: one line in
// "$XDG_STATE_HOME/pelmora/window", read within a small cap without blocking, written
// through the crash-safe writer.
#include "app/window_state.h"
#include "platform/folders.h"
#include "support/paths.h"
#include "support/read_file.h"
#include "support/safe_file.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The line is some forty bytes; anything far larger is no file of ours.
constexpr int64_t APP_WINDOW_STATE_CAP = 4096;
// Sizes beyond any screen a window could be placed on.
constexpr int APP_WINDOW_STATE_LIMIT = 1 << 20;

int app_window_state_parse(const char *text, app_window_state *out)
{
    long v[5];
    const char *p = text;
    // strtol skips white space before each number, so any run of blanks separates them. A number
    // too large for long comes back as the largest or smallest long, which the limit then turns
    // away.
    for (int i = 0; i < 5; i++) {
        char *end;
        v[i] = strtol(p, &end, 10);
        if (end == p || v[i] < -APP_WINDOW_STATE_LIMIT || v[i] > APP_WINDOW_STATE_LIMIT)
            return 1;
        p = end;
    }
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        p++;
    if (*p != 0 || v[2] < 1 || v[3] < 1 || (v[4] != 0 && v[4] != 1))
        return 1;
    // Filled in only after every check has passed, so a refused text leaves out untouched.
    out->place = {(int)v[0], (int)v[1], (int)v[2], (int)v[3]};
    out->maximised = (int)v[4];
    return 0;
}

int app_window_state_fits(const gl_window_rect *place, const gl_window_rect *screens, int screen_total)
{
    for (int i = 0; i < screen_total; i++) {
        const gl_window_rect &s = screens[i];
        // The whole window must lie on a single screen: on one 1920 wide at x 0, a window at x
        // 1200 and 800 wide ends at 2000 and does not fit. One that straddles two screens fits
        // neither.
        if (place->x >= s.x && place->y >= s.y && place->x + place->width <= s.x + s.width &&
            place->y + place->height <= s.y + s.height)
            return 1;
    }
    return 0;
}

int app_window_state_path(char *out, int cap)
{
    char folder[4096];
    if (platform_state_folder(folder, sizeof folder) != 0)
        return 1;
    int n = snprintf(out, (size_t)cap, "%s/pelmora/window", folder);
    return n < 0 || n >= cap ? 1 : 0;
}

int app_window_state_load(app_window_state *out)
{
    char path[4096];
    char *text = nullptr;
    int64_t length = 0;
    if (app_window_state_path(path, sizeof path) != 0 ||
        read_file_whole(path, APP_WINDOW_STATE_CAP, &text, &length) != 0)
        return 1;
    // A zero byte inside the file makes strlen shorter than the length read, and such a file is
    // refused instead of being parsed up to that byte.
    int result = strlen(text) == (size_t)length ? app_window_state_parse(text, out) : 1;
    free(text);
    if (result != 0)
        return 1;
    gl_window_rect screens[16];
    int total = gl_window_screens(screens, 16);
    // By now out is already filled, even when the answer is 1, so callers must go by the result
    // and not by its contents.
    return app_window_state_fits(&out->place, screens, total) ? 0 : 1;
}

int app_window_state_save()
{
    app_window_state state;
    char path[4096], text[128];
    if (gl_window_normal_place(&state.place) != 0 || app_window_state_path(path, sizeof path) != 0)
        return 1;
    state.maximised = gl_window_is_maximised();
    char *slash = strrchr(path, '/');
    *slash = 0;
    int made = paths_make_folder(path);
    *slash = '/';
    if (made != 0)
        return 1;
    // Five ints of at most 11 characters, each followed by one separator, need 60 bytes at most,
    // so the text always fits.
    int n = snprintf(text, sizeof text, "%d %d %d %d %d\n", state.place.x, state.place.y, state.place.width,
                     state.place.height, state.maximised);
    return safe_file_write(path, text, (size_t)n);
}
