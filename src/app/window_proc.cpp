// The window procedure: the one entry point for window input, and the receiver of pages
// handed over by a second start.
#include "app/pelmora.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include "support/mouse.h"
#include "support/paths.h"
#include <cstring>

static void app_draw_now()
{
    scene_request_redraw();
    scene_draw();
}

static void app_mouse_event(const sys_event *e)
{
    mouse_record_position(e->x, e->y);
    if (e->type == SYS_EV_MOUSE_MOVE) {
        mouse.flags |= MOUSE_MOVED;
        return;
    }
    uint32_t bit = e->button == SYS_BUTTON_LEFT ? MOUSE_LEFT
                 : e->button == SYS_BUTTON_RIGHT ? MOUSE_RIGHT
                 : e->button == SYS_BUTTON_MIDDLE ? MOUSE_MIDDLE : 0;
    if (e->type == SYS_EV_BUTTON_DOWN)
        mouse.flags |= bit;
    else if (e->type == SYS_EV_BUTTON_UP)
        mouse.flags &= ~bit;
    else if (e->type == SYS_EV_DOUBLE_CLICK)
        mouse.flags |= MOUSE_DOUBLE;
}

void app_window_proc(const sys_event *e)
{
    switch (e->type) {
    case SYS_EV_RESIZE:
        scene_resize(e->width, e->height);
        scene_invalidate_floor();
        break;
    case SYS_EV_EXPOSE:
        app_draw_now();
        break;
    case SYS_EV_CLOSE:
        sys_post_quit();
        break;
    case SYS_EV_KEY_DOWN:
        if (e->key >= 0 && e->key < 256)
            keys[e->key] = 1;
        if (e->key == VK_ESCAPE && app_mode == 0)
            sys_post_quit();
        break;
    case SYS_EV_KEY_UP:
        if (e->key >= 0 && e->key < 256)
            keys[e->key] = 0;
        break;
    case SYS_EV_MOUSE_MOVE:
    case SYS_EV_BUTTON_DOWN:
    case SYS_EV_BUTTON_UP:
    case SYS_EV_DOUBLE_CLICK:
        app_mouse_event(e);
        break;
    default:
        break;
    }
}

int app_receive_hand_over(const char *buffer)
{
    char path[261];
    str_copy(path, buffer, sizeof path);
    gl_window_raise();
    if (!app_names_page(path))
        return 0;
    if (app_mode == 1) {
        if (scene_changed == 1) {
            int answer = sys_message_box("Save changes?", "Pelmora", SYS_MB_YESNOCANCEL | SYS_MB_ICONQUESTION);
            reset_frame_timer();
            // A signal cancelled the question: the program is ending and saves the edits
            // on its way out, so they must not be dropped here.
            if (sys_signalled())
                return PAGE_READ_UNREADABLE;
            if (answer == SYS_IDYES)
                page_edit_end();
            else
                page_edit_cancel();
        } else {
            page_edit_cancel();
        }
    }
    if (strstr(path, "home.pelm")) {
        app_page_back_home();
        app_draw_now();
        return 0;
    }
    scene_page_out_transition(0);
    scene_stack_push();
    scene_stack_jump(1);
    int result = open_page_from_command_line(path);
    if (result != 0) {
        sys_message_box("Failed to load page file.", "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        reset_frame_timer();
        scene_stack_pop();
    }
    scene_floor_init();
    scene_page_in_transition(0);
    scene_invalidate_floor();
    open_mode = 1;
    // One frame, culled against extents taken from the projection, so the second start
    // hears that the page is open as soon as it is on screen.
    scene_refresh_view_extents();
    app_draw_now();
    return result;
}
