// The main loop: all pending window events first (the input ring drained into the window
// procedure), then the 100 ms hover poll and the 25 ms scene steps with their catch-up, and a
// forced redraw after 26 quiet steps. Between deadlines the loop waits for events instead of
// spinning.
#include "app/actions.h"
#include "app/find.h"
#include "app/input.h"
#include "app/keep_edits.h"
#include "app/page_watch.h"
#include "app/pelmora.h"
#include "app/update.h"
#include "dialogs/update_ui.h"
#include "gl/vorn_gl.h"
#include "page/node.h"
#include "platform/event_queue.h"
#include "platform/instance.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "scene/scene_draw.h"
#include "storage/xml.h"
#include "support/mouse.h"
#include "support/timer.h"
#include <ctime>

int run = 1;
uint32_t sys_time_ms, next_frame_timer, next_mouse_timer;
int mandatory_redraw_counter;

void reset_frame_timer()
{
    sys_time_ms = timer_get_time_ms(&frame_timer);
    next_mouse_timer = sys_time_ms + APP_HOVER_MS;
    next_frame_timer = sys_time_ms + APP_STEP_MS;
    mandatory_redraw_counter = 0;
}

// Unsigned comparison that survives the clock's wrap after 49.7 days.
static int app_due(uint32_t deadline, uint32_t now)
{
    return (int32_t)(deadline - now) < 0;
}

// The pick of the last poll, valid while neither the mouse nor anything drawn has changed
// since: an idle launcher then costs no selection pass ten times a second.
static int app_last_pick = -1;
static int app_last_pick_x = -1, app_last_pick_y = -1;
static uint32_t app_last_pick_frame = UINT32_MAX;

static int app_pick_under_mouse()
{
    if (mouse.x == app_last_pick_x && mouse.y == app_last_pick_y && scene_frames_drawn == app_last_pick_frame &&
        !scene_redraw_flag)
        return app_last_pick;
    app_last_pick = app_input_gl.pick(mouse.x, mouse.y);
    app_last_pick_x = mouse.x;
    app_last_pick_y = mouse.y;
    app_last_pick_frame = scene_frames_drawn;
    return app_last_pick;
}

void app_hover_poll()
{
    mouse.flags &= ~(uint32_t)MOUSE_MOVED;
    // With the pointer outside the window nothing lies under it.
    int pick = app_pointer_outside ? -1 : app_pick_under_mouse();
    if (app_interaction.align_mode == 1) {
        app_interaction.align_to_node = pick;
        if (app_interaction.align_to_node == -1 && !app_pointer_outside)
            app_interaction.align_to_node = app_input_gl.node_in_box(mouse.x, mouse.y);
    }
    float px = 0, py = 0;
    scene_mouse_floor_point(mouse.x, mouse.y, &px, &py);
    app_interaction.node_grabbed = 0;
    // A find holds the hover on its match; the mouse takes it back when the find ends.
    app_find_poll();
    const int found = app_find_hold_hover();
    for (int i = 0; i < node_total && !found; i++) {
        if (node[i].mouse_state == 2)
            app_interaction.node_grabbed = 1;
        else if (node[i].pick_name == pick)
            node[i].mouse_state = 1;
        else if (app_pointer_outside || scene_mouse_within_node_box(i, px, py) == 1)
            node[i].mouse_state = 0;
    }
    if (!gl_window_is_foreground())
        for (int i = 0; i < node_total; i++)
            node[i].mouse_state = 0;
}

static void app_scene_step_and_draw()
{
    next_frame_timer += APP_STEP_MS;
    scene_process_frame();
    if (scene_draw() != 0) {
        if (++mandatory_redraw_counter > APP_QUIET_STEPS) {
            mandatory_redraw_counter = 0;
            scene_request_forced_redraw();
        }
    } else {
        mandatory_redraw_counter = 0;
    }
    // Steps missed while drawing or while the process was not scheduled are caught up
    // without drawing, so the scene keeps its speed on slow machines.
    sys_time_ms = timer_get_time_ms(&frame_timer);
    while (app_due(next_frame_timer, sys_time_ms)) {
        scene_process_frame();
        next_frame_timer += APP_STEP_MS;
        sys_time_ms = timer_get_time_ms(&frame_timer);
    }
}

int app_run_due_work(uint32_t now)
{
    sys_time_ms = now;
    int worked = 0;
    if (app_due(next_mouse_timer, now)) {
        page_watch_poll();
        app_hover_poll();
        next_mouse_timer += APP_HOVER_MS;
        worked = 1;
    }
    if (app_due(next_frame_timer, now)) {
        app_scene_step_and_draw();
        worked = 1;
    }
    return worked;
}

static uint32_t app_time_to_next_deadline()
{
    uint32_t now = timer_get_time_ms(&frame_timer);
    int32_t to_frame = (int32_t)(next_frame_timer - now);
    int32_t to_mouse = (int32_t)(next_mouse_timer - now);
    int32_t wait = to_frame < to_mouse ? to_frame : to_mouse;
    // Deadlines are "strictly after", so wake one millisecond past them.
    return wait < 0 ? 0 : (uint32_t)wait + 1;
}

// The pause of a transition: toolkit events are handled meanwhile, so the window keeps being
// painted (an expose redraws the transition's current frame) while input, a close and a
// hand-over wait in order until the transition has ended; nothing reaches the window
// procedure from here.
void app_transition_wait(uint32_t deadline)
{
    evq_modal_enter(EVQ_MODAL_QUEUE_INPUT);
    for (;;) {
        const int32_t left = (int32_t)(deadline - timer_get_time_ms(&frame_timer));
        if (left <= 0)
            break;
        sys_process_events((uint32_t)left);
    }
    evq_modal_leave();
}

// Answers an expose while a message box, menu or dialog runs its own loop: the current scene
// drawn again, nothing stepped, no flag changed.
void app_redraw_current_scene()
{
    if (gl_window_is_minimised())
        return;
    gl_window_make_current();
    scene_draw_frame();
    gl_window_swap();
}

int app_update_offer(uint32_t now_s)
{
    if (!auto_update_poll(now_s))
        return 0;
    if (auto_update_offer_answered(update_ui_dialog_new_version(), now_s))
        run = 0;
    return 1;
}

// Input waiting in the ring is handled before the quit check, so a close queued while a
// modal loop ran is honoured on the first pass after it returns. When SIGTERM or SIGINT ended
// the loop, a page with unsaved edits is saved, as the close question's "Yes" would: nobody
// is there to be asked. When its file refuses the save, the edits are kept in a copy and the
// program ends with status 1.
int app_main_loop()
{
    instance_accept_hand_overs();
    while (run) {
        reset_frame_timer();
        while (run) {
            evq_pump(0);
            if (sys_quit_posted()) {
                run = 0;
                break;
            }
            if (!app_run_due_work(timer_get_time_ms(&frame_timer))) {
                // After the dialog's own loop the step clock starts afresh.
                if (app_update_offer((uint32_t)time(nullptr)) || action_watch_poll())
                    break;
                evq_pump(app_time_to_next_deadline());
            }
        }
    }
    if (sys_signalled())
        return keep_edits_on_exit();
    return 0;
}
