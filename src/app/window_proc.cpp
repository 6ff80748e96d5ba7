// The window procedure: the one entry point for window input, and the receiver of pages
// handed over by a second start.
#include "app/drop.h"
#include "app/input.h"
#include "app/editing.h"
#include "app/find.h"
#include "app/pelmora.h"
#include "app/startup.h"
#include "platform/event_queue.h"
#include "platform/instance.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include "support/mouse.h"
#include "support/paths.h"
#include <cstring>
#include <string>

static void app_draw_now()
{
    scene_request_redraw();
    scene_draw();
}

// Buttons other than the left and the right only keep the mouse record's bits.
static void app_other_button(const sys_event *e)
{
    if (e->type == SYS_EV_BUTTON_UP && e->button == SYS_BUTTON_RIGHT)
        mouse.flags &= ~(uint32_t)MOUSE_RIGHT;
    else if (e->type == SYS_EV_BUTTON_DOWN && e->button == SYS_BUTTON_MIDDLE)
        mouse.flags |= MOUSE_MIDDLE;
    else if (e->type == SYS_EV_BUTTON_UP && e->button == SYS_BUTTON_MIDDLE)
        mouse.flags &= ~(uint32_t)MOUSE_MIDDLE;
}

static void app_button_event(const sys_event *e)
{
    if (e->button == SYS_BUTTON_LEFT) {
        if (e->type == SYS_EV_BUTTON_DOWN)
            app_left_button_down(e->x, e->y);
        else if (e->type == SYS_EV_BUTTON_UP)
            app_left_button_up();
        else if (e->type == SYS_EV_DOUBLE_CLICK)
            app_left_double_click();
    } else if (e->button == SYS_BUTTON_RIGHT && e->type == SYS_EV_BUTTON_DOWN) {
        app_right_button_down(e->x, e->y);
    } else {
        app_other_button(e);
    }
}

void app_window_proc(const sys_event *e)
{
    switch (e->type) {
    case SYS_EV_RESIZE:
        scene_resize(e->width, e->height);
        scene_floor.depth = 0;
        scene_invalidate_floor();
        break;
    case SYS_EV_EXPOSE:
        app_draw_now();
        break;
    case SYS_EV_CLOSE:
        app_close_request();
        break;
    case SYS_EV_KEY_DOWN:
        app_key_down(e->key, e->text);
        break;
    case SYS_EV_KEY_UP:
        app_key_up(e->key);
        break;
    case SYS_EV_MOUSE_MOVE:
        app_mouse_move(e->x, e->y, e->button);
        break;
    case SYS_EV_BUTTON_DOWN:
    case SYS_EV_BUTTON_UP:
    case SYS_EV_DOUBLE_CLICK:
        app_button_event(e);
        break;
    case SYS_EV_WHEEL:
        app_wheel(e->wheel_delta);
        break;
    case SYS_EV_FOCUS_OUT:
        app_focus_lost();
        break;
    case SYS_EV_MOUSE_LEAVE:
        app_mouse_left();
        break;
    case SYS_EV_DROP: {
        std::string items;
        if (evq_take_drop(&items))
            app_drop(e->x, e->y, items.c_str());
        break;
    }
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
    app_find_end();
    if (app_interaction.mode == 1) {
        if (scene_changed == 1) {
            int answer = sys_message_box("Save changes?", "Pelmora", SYS_MB_YESNOCANCEL | SYS_MB_ICONQUESTION);
            reset_frame_timer();
            // A signal cancelled the question: the program is ending and saves the edits
            // on its way out, so they must not be dropped here.
            if (sys_signalled())
                return PAGE_READ_UNREADABLE;
            if (answer == SYS_IDYES) {
                if (page_edit_end() != 0)
                    return PAGE_READ_UNREADABLE;   // the unsaved page stays on screen
            } else
                page_edit_cancel();
        } else {
            page_edit_cancel();
        }
    }
    if (strstr(path, "home.pelm")) {
        instance_hand_over_result(1);
        app_page_back_home();
        app_draw_now();
        return 0;
    }
    scene_page_out_transition(0);
    scene_stack_push();
    scene_stack_jump(1);
    int result = open_page_from_command_line(path);
    // The second start need not wait for the page to turn in.
    instance_hand_over_result(result == 0);
    if (result != 0) {
        sys_message_box("Failed to load page file.", "Pelmora", SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        reset_frame_timer();
        scene_stack_pop();
    }
    scene_floor_init();
    scene_page_in_transition(0);
    scene_invalidate_floor();
    app_interaction.open_mode = 1;
    // One frame, culled against extents taken from the projection, so the second start
    // hears that the page is open as soon as it is on screen.
    scene_refresh_view_extents();
    app_draw_now();
    return result;
}
