// The main window and its OpenGL context, input events and the screen (the toolkit start
// and the event pump are in sys.h). Input arrives as plain sys_event records handed to
// app_window_proc; the application never sees a toolkit type. Implemented in
// src/platform/qt, stubbed in src/platform/null.
//
// Pixels: sizes and positions here are logical pixels, as the desktop reports them (the
// screen, the window, mouse positions). Only the GL viewport, the framebuffer, read-back and
// picking use device pixels = logical x gl_window_device_pixel_ratio().
//
// The input rule. Toolkit handlers never call the application: each event becomes a record
// in the input ring (platform/event_queue.h). The application takes records only in its own
// loops, through evq_pump in event_queue.h (toolkit events, then evq_drain into
// app_window_proc): the main loop, and every loop the application runs itself (a transition
// that animates to its end). app_window_proc is therefore never re-entered: a drain started inside it is
// refused and the records wait, in order, for the drain that is running. While a message
// box, menu or dialog runs its own event loop (bracketed by evq_modal_enter/leave):
//   - input for the main window is queued, or dropped where the application ignores input
//     meanwhile (EVQ_MODAL_DROP_INPUT);
//   - an expose is answered by the redraw hook, which draws the current scene again and
//     changes no state (evq_set_redraw_hook); a resize waits in the ring;
//   - a close of the main window that the toolkit lets through waits in the ring, and a quit
//     request (sys_post_quit, a signal) stays posted: both are honoured as soon as the modal
//     loop returns to the application's own loop;
//   - menus, dialogs and boxes call evq_modal_enter before their loop and evq_modal_leave
//     after it;
//   - SIGTERM and SIGINT leave every modal loop as if cancelled (and later boxes answer
//     "cancel" without showing), so the program reaches its normal shutdown.
#pragma once
#include <cstdint>

// ---- input events -----------------------------------------------------------------------
enum sys_event_type {
    SYS_EV_MOUSE_MOVE, SYS_EV_BUTTON_DOWN, SYS_EV_BUTTON_UP, SYS_EV_DOUBLE_CLICK,
    SYS_EV_WHEEL, SYS_EV_KEY_DOWN, SYS_EV_KEY_UP, SYS_EV_RESIZE, SYS_EV_CLOSE,
    SYS_EV_EXPOSE, SYS_EV_FOCUS_OUT, SYS_EV_MOUSE_LEAVE,
    // Files, folders or addresses dropped at (x, y); the items are taken with evq_take_drop
    // (platform/event_queue.h), one record one drop.
    SYS_EV_DROP,
};
enum { SYS_BUTTON_LEFT = 1, SYS_BUTTON_RIGHT = 2, SYS_BUTTON_MIDDLE = 3 };

// Virtual-key codes of sys_event.key and the application's keys array. Letters and digits
// are their upper-case ASCII codes ('C', 'V', 'X', 'Y', 'Z'); F1 to F12 are VK_F1 + n.
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22;
constexpr int VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D;
constexpr int VK_F1 = 0x70, VK_OEM_PLUS = 0xBB, VK_OEM_MINUS = 0xBD;

constexpr int SYS_EVENT_TEXT_SIZE = 16;

struct sys_event {
    int type;
    int x, y;          // logical pixels from the window's top-left corner
    int button;        // SYS_BUTTON_*; for a move the button held (left, else middle, else right), or 0
    int wheel_delta;   // 120 per notch, positive away from the user
    int key;           // Windows-style virtual-key code (VK_*), 0 when unknown
    int width, height; // SYS_EV_RESIZE: new size in logical pixels
    // SYS_EV_KEY_DOWN: the text the key types (UTF-8, any script, as the keyboard layout and
    // its dead keys compose it), empty for keys that type nothing or more than fits.
    char text[SYS_EVENT_TEXT_SIZE];
};

// Provided by the application: the one entry point for window input.
void app_window_proc(const sys_event *e);

// ---- screen and window ----------------------------------------------------------------------
struct gl_window_rect { int x, y, width, height; };   // logical pixels

// The primary screen in logical pixels.
void gl_window_screen_size(int *width, int *height);
// The geometries of the connected screens on the desktop, up to cap of them; how many.
int gl_window_screens(gl_window_rect *out, int cap);
// The window's place (inside its frame) as it was when last neither maximised nor
// minimised: what it returns to when a maximised window is restored. 0 known, 1 no window.
int gl_window_normal_place(gl_window_rect *out);
// Moves and sizes the window; like the position given to gl_window_create, a request.
void gl_window_set_place(const gl_window_rect *place);
// Device pixels per logical pixel of the main window (1 without a window).
double gl_window_device_pixel_ratio();
// Creates the main window at (x, y) with the given size, all in logical pixels, and a
// compatibility-profile context: double-buffered RGBA, 16-bit depth, no stencil, samples
// 0, 2 or 4. The position is a request (Wayland compositors place windows themselves);
// nothing may depend on where the window lands. The context is made current on a surface
// of its own, so GL state, display lists and queries can be set up before the window is
// shown; nothing drawn then is seen.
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
// Reads the back buffer of the current frame and writes it as a PNG. 0 written.
int gl_window_save_png(const char *path);
int gl_window_is_minimised();
int gl_window_is_exposed();

