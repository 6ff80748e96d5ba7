// Null platform: no window. Creating one fails unless a test lets it pretend to succeed
// (GL calls then go nowhere); every query reports "no window", so code that links the
// drawing modules runs in tests and tools without a display. Input reaches the
// application only through records a test pushes into the ring (event_queue.h).
#include "platform/window.h"
#include "platform/null/sys_null.h"

int sys_null_window_creatable = 0;
int sys_null_window_foreground = 0;
int sys_null_window_maximised = 0;
gl_window_rect sys_null_window_place = {0, 0, 1280, 980};
gl_window_rect sys_null_screens[4] = {{0, 0, 1920, 1080}};
int sys_null_screen_total = 1;

void sys_init(int *, char **) {}
void sys_process_events(uint32_t) {}
int sys_quit_posted() { return sys_null_quit_posted || sys_null_signalled; }
int sys_signalled() { return sys_null_signalled; }
void sys_set_unattended(int) {}
void sys_set_display_lost_hook(int (*)()) {}   // a display that cannot be lost
void gl_window_screen_size(int *width, int *height) { *width = 1920; *height = 1080; }
double gl_window_device_pixel_ratio() { return 1.0; }

int gl_window_screens(gl_window_rect *out, int cap)
{
    int n = 0;
    for (; n < sys_null_screen_total && n < cap && n < 4; n++)
        out[n] = sys_null_screens[n];
    return n;
}

int gl_window_normal_place(gl_window_rect *out)
{
    if (!sys_null_window_creatable)
        return 1;
    *out = sys_null_window_place;
    return 0;
}

void gl_window_set_place(const gl_window_rect *place) { sys_null_window_place = *place; }

int gl_window_create(const char *, int x, int y, int width, int height, int)
{
    sys_null_window_place = {x, y, width, height};
    return sys_null_window_creatable ? 0 : 1;
}
void gl_window_destroy() {}
int gl_window_samples() { return 0; }
void gl_window_make_current() {}
void gl_window_swap() {}
void gl_window_show() {}
void gl_window_hide() {}
void gl_window_raise() {}
int gl_window_is_foreground() { return sys_null_window_foreground; }
int gl_window_is_maximised() { return sys_null_window_maximised; }
void gl_window_set_maximised(int maximised) { sys_null_window_maximised = maximised; }
int gl_window_save_png(const char *) { return 1; }
int gl_window_is_minimised() { return 0; }
int gl_window_is_exposed() { return sys_null_window_creatable; }
