// The main window and its OpenGL context, input events, the event pump and the screen.
// Input arrives as plain sys_event records handed to app_window_proc; the application
// never sees a toolkit type. Implemented in src/platform/qt.
#pragma once
#include <cstdint>

// ---- input events -----------------------------------------------------------------------
enum sys_event_type {
    SYS_EV_MOUSE_MOVE, SYS_EV_BUTTON_DOWN, SYS_EV_BUTTON_UP, SYS_EV_DOUBLE_CLICK,
    SYS_EV_WHEEL, SYS_EV_KEY_DOWN, SYS_EV_KEY_UP, SYS_EV_RESIZE, SYS_EV_CLOSE,
    SYS_EV_EXPOSE, SYS_EV_FOCUS_OUT,
};
enum { SYS_BUTTON_LEFT = 1, SYS_BUTTON_RIGHT = 2, SYS_BUTTON_MIDDLE = 3 };

struct sys_event {
    int type;
    int x, y;          // device pixels from the window's top-left corner
    int button;        // SYS_BUTTON_*
    int wheel_delta;   // 120 per notch, positive away from the user
    int key;           // Windows-style virtual-key code (VK_*), 0 when unknown
    int width, height; // SYS_EV_RESIZE: new size in device pixels
};

// Provided by the application: the one entry point for window input.
void app_window_proc(const sys_event *e);

// ---- start and pump -----------------------------------------------------------------------
// Creates the toolkit application object. Call once, first.
void platform_init(int *argc, char **argv);
// Handles every pending event; when none is pending, waits at most wait_ms for one.
void platform_process_events(uint32_t wait_ms);
// 1 once sys_post_quit was called or the toolkit asked to quit.
int platform_quit_posted();
void platform_sleep_ms(int ms);
// Message boxes answer with their default button and print to standard error instead
// of showing (used by --render and by tests).
void platform_set_unattended(int unattended);
int platform_unattended();

// ---- screen and window ----------------------------------------------------------------------
void platform_screen_size(int *width, int *height);
// Creates the main window at (x, y) with a compatibility-profile context: double-buffered
// RGBA, 16-bit depth, no stencil, samples 0, 2 or 4. The position is a request (Wayland
// compositors place windows themselves); nothing may depend on where the window lands.
// The context is made current on a surface of its own, so GL state, display lists and
// queries can be set up before the window is shown; nothing drawn then is seen.
// 0 success; 1 the window or context could not be made.
int gl_window_create(const char *title, int x, int y, int width, int height, int samples);
void gl_window_destroy();
// Samples the context was made with. Where Qt draws the title bar itself (Wayland without
// server-side decorations, Qt 6.4), frames go through a framebuffer without samples, so
// anti-aliasing has no visible effect there even when this says 2 or 4.
int gl_window_samples();
// Every frame of the main window begins with gl_window_make_current and ends with
// gl_window_swap. On Wayland, where Qt draws the decorations, makeCurrent binds the
// framebuffer the frame is drawn into (made once the window is shown with its decorations,
// and again after each resize) and the swap copies it in below the title bar. Made
// current only once, the first swap crashes in Qt. Any other GL surface (the
// model preview of the dialogs) keeps the same rule with its own context: current before
// each of its frames, drawn only then (for a QOpenGLWidget: inside paintGL, which makes it
// current; never swapped by hand), and it calls gl_window_make_current when it is done,
// since the main loop picks under the mouse between frames without making it current.
void gl_window_make_current();
void gl_window_swap();            // also sets alpha to 1, so the compositor shows it opaque
void gl_window_show();
void gl_window_hide();
void gl_window_raise();           // restore when minimised, bring forward, take the focus
int gl_window_is_foreground();
int gl_window_is_maximised();
void gl_window_set_maximised(int maximised);
void gl_window_request_update(); // an expose will follow
// Reads the back buffer of the current frame and writes it as a PNG. 0 written.
int gl_window_save_png(const char *path);
int gl_window_is_minimised();
int gl_window_is_exposed();
