// Mouse and keyboard of the main window: dragging and throwing the floor (with its rubber
// band at the edges), dragging and throwing objects, drawing links and aligning in edit mode,
// Back and Home, double-clicks, the context menu choice, zoom and the keyboard shortcuts.
// The toolkit holds the mouse for the window while a button is down (positions beyond the
// window then arrive negative or past its size), so there is no capture to take or release.
#include "app/input.h"
#include "app/commands.h"
#include "app/editing.h"
#include "app/find.h"
#include "app/menus.h"
#include "app/pelmora.h"
#include "gl/vorn_gl.h"
#include "page/node_motion.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/console.h"
#include "support/mouse.h"
#include <cmath>

// The handlers reach picking, unprojection, the box test, the window bounds and the menu only
// through this table, so another set of functions can take their place. The initialisers are
// positional: their order must match the fields of app_input_services.
app_input_services app_input_gl = {selection, GetOGLPos, scene_mouse_within_node_box2, scene_get_window_bounds,
                                   menu_show_menu};
// Where the mouse stood at the last right click, or at the last paste by Ctrl+V that succeeded;
// kept apart from mouse.x and mouse.y, which go on changing with later moves.
int pre_dialog_mouse_x, pre_dialog_mouse_y;

// ---- arithmetic ------------------------------------------------------------------------------

void app_throw_speed_limit(float *vx, float *vy)
{
    // Both parts are scaled by the same factor, so the throw keeps its direction. With a limit of
    // L, (2L, L) becomes (L, L/2).
    if (fabsf(*vx) > APP_THROW_SPEED_LIMIT) {
        const float s = APP_THROW_SPEED_LIMIT / fabsf(*vx);
        *vx *= s;
        *vy *= s;
    }
    // Tests the y already scaled above, so both parts end within the limit: (2L, 4L) first becomes
    // (L, 2L), then (L/2, L).
    if (fabsf(*vy) > APP_THROW_SPEED_LIMIT) {
        const float s = APP_THROW_SPEED_LIMIT / fabsf(*vy);
        *vx *= s;
        *vy *= s;
    }
}

// Returns how much of the drag d along one axis is let through; the caller subtracts the result
// from the floor's position. Within the edges d passes unchanged. Past an edge, a drag that would
// widen the gap is scaled down as the gap grows, while a drag back is not damped by that edge.
float app_floor_rubber_band(float d, float pos, float view_low, float view_high)
{
    // How far the floor's low edge has come inside the view. With view_low -5 and pos 3 above
    // -SCENE_FLOOR_HALF_SIZE the gap is -3 + 5 = 2, and a d of 1 gives (APP_RUBBER_MARGIN - 2) *
    // APP_RUBBER_FACTOR. At a gap of APP_RUBBER_MARGIN the result reaches 0, and fmaxf keeps it
    // from turning negative and pushing the floor the other way.
    const float low_gap = (-SCENE_FLOOR_HALF_SIZE - pos) - view_low;
    if (low_gap > 0 && d > 0)
        return fmaxf(0.0f, d * (APP_RUBBER_MARGIN - low_gap) * APP_RUBBER_FACTOR);
    // The mirror case for the high edge: here a negative d widens the gap, so fminf holds the
    // result at or below 0.
    const float high_gap = view_high - (SCENE_FLOOR_HALF_SIZE - pos);
    if (high_gap > 0 && d < 0)
        return fminf(0.0f, d * (APP_RUBBER_MARGIN - high_gap) * APP_RUBBER_FACTOR);
    return d;
}

// ---- shared pieces ---------------------------------------------------------------------------

static float app_floor_depth()
{
    // The offset lets zoom levels from -3 up index the table; labels read one entry further on.
    return depth_lookup[scene_floor.zoom_level + 3];
}

static float app_label_depth()
{
    return depth_lookup[scene_floor.zoom_level + 4];
}

// Labels are grabbed on the plane their text lies on; objects where the mouse meets them.
static float app_grab_depth_for(const node_record *n)
{
    // The 0 for objects is only a starting value: the drag code overwrites grab_depth with the
    // depth that unproject returns.
    return n->type == NODE_LABEL ? app_label_depth() : 0.0f;
}

// Turns a pick name into an index into node, or -1 when nothing was hit or the name belongs to no
// node. Callers must test for -1 before they index.
int app_node_by_pick(int pick)
{
    if (pick < 0)
        return -1;
    for (int i = 0; i < node_total; i++)
        if (node[i].pick_name == pick)
            return i;
    return -1;
}

int app_node_under_mouse()
{
    // The exact pick comes first; the box test is asked only when that hits nothing, so a click
    // beside a node's shape but within its box still counts. The result is a pick name, to be
    // passed through app_node_by_pick.
    const int pick = app_input_gl.pick(mouse.x, mouse.y);
    return pick != -1 ? pick : app_input_gl.node_in_box(mouse.x, mouse.y);
}

static void app_leave_link_and_align()
{
    app_interaction.align_mode = 0;
    app_interaction.line_draw_mode = 0;
}

// A right click or double click while a link or an alignment is chosen only cancels it.
static int app_cancel_pending_choice()
{
    // At most one of the two modes is cancelled per call; the 1 returned tells the caller to drop
    // the click.
    if (app_interaction.line_draw_mode == 1) {
        app_interaction.line_draw_mode = 0;
        scene_request_redraw();
        return 1;
    }
    if (app_interaction.align_mode == 1) {
        app_interaction.align_mode = 0;
        scene_request_redraw();
        return 1;
    }
    return 0;
}

static int app_effects_allowed(int option)
{
    // The option alone is not enough: without good_graphics_card nothing is thrown.
    return option == 1 && pelmora_options.good_graphics_card == 1;
}

// Moves nodes between mouse states in bulk. As used here, 1 is a node under the mouse, 2 one that
// is held or being dragged along, and 0 neither.
static void app_set_mouse_states(int from, int to)
{
    for (int i = 0; i < node_total; i++)
        if (node[i].mouse_state == from)
            node[i].mouse_state = to;
}

// ---- left button ---------------------------------------------------------------------------

static void app_finish_link(int pick)
{
    const int to = pick >= 0 && pick < node_total ? pick : -1;
    // Labels cannot be linked, nor a node to itself. Such a click adds no line but still ends the
    // link mode below.
    const int linkable = to >= 0 && (node[to].type == NODE_OBJECT || node[to].type == NODE_PAGE);
    if (linkable && to != app_interaction.line_from_node) {
        app_interaction.line_to_node = to;
        // The undo step is taken before the line exists, so undoing it brings back the page
        // without the link.
        undo_push();
        redo_reset();
        line_create_from_ids(app_interaction.line_from_node, app_interaction.line_to_node);
        scene_changed = 1;
    }
    app_interaction.line_draw_mode = 0;
    scene_request_redraw();
}

static void app_finish_alignment()
{
    const int r = node_align_node(app_interaction.align_from_node, app_interaction.align_to_node);
    // With no alignment to make, align_mode stays on and the next click can try again.
    if (r == 0)
        return;
    scene_changed = 1;
    app_interaction.align_mode = 0;
    // Pushed before the transition starts moving the node; the duplicate check after it can then
    // compare the page with this step.
    undo_push();
    redo_reset();
    scene_align_node_transition(app_interaction.align_from_node, app_interaction.align_to_node, r);
    undo_duplicate_check(app_interaction.align_from_node);
    scene_request_redraw();
}

static void app_grab_node_or_floor(int pick)
{
    const int i = app_node_by_pick(pick);
    if (i < 0) {
        // With no node hit the floor is grabbed, and app_mouse_move and app_left_button_up then go
        // to the floor's handlers.
        scene_floor.grabbed = 1;
        return;
    }
    node_record *n = &node[i];
    n->grab_depth = app_grab_depth_for(n);
    // A node caught while still gliding stops here.
    n->inertia_dx = n->inertia_dy = 0;
    // State 2 is what app_drag_nodes and app_release_nodes look for.
    n->mouse_state = 2;
    // Release takes the throw speed from x - last_x, so a press without a drag must start with the
    // two equal.
    n->last_x = n->x;
    n->last_y = n->y;
    scene_floor.grabbed = 0;
    undo_push();   // the page before the move; a move that changes nothing is dropped on release
}

void app_left_button_down(int x, int y)
{
    app_find_end();   // a click anywhere ends a find
    mouse.flags |= MOUSE_LEFT;
    // Must come before the pick, which reads the position from mouse.
    mouse_record_position(x, y);
    const int pick = app_input_gl.pick(mouse.x, mouse.y);
    // The two buttons count only while there is a page to go back to. They are handled before any
    // grabbing, in both modes.
    if (scene_stack_depth > 0 && (pick == SCENE_PICK_BACK_BUTTON || pick == SCENE_PICK_HOME_BUTTON)) {
        app_leave_link_and_align();
        undo_reset();
        if (pick == SCENE_PICK_BACK_BUTTON)
            app_page_back();
        else
            app_page_back_home();
        app_interaction.open_mode = 0;
        return;
    }
    scene_floor_record *f = &scene_floor;
    // Stops the spring pulling the floor, and sets the last position to the present one so that
    // releasing without a drag gives a speed of 0.
    f->spring_x = f->spring_y = 0;
    f->last_x = f->x;
    f->last_y = f->y;
    if (app_interaction.mode == 0) {
        // In normal mode the floor is grabbed even when the press lands on a node: nodes are not
        // moved here, they only supply the depth the floor is dragged at.
        f->grabbed = 1;
        for (int i = 0; pick >= 0 && i < node_total; i++) {
            if (node[i].pick_name != pick)
                continue;
            node[i].grab_depth = app_grab_depth_for(&node[i]);
            if (node[i].mouse_state == 1)
                node[i].mouse_state = 2;
        }
        return;
    }
    if (app_interaction.line_draw_mode == 1) {
        f->grabbed = 1;
        // A press on empty floor leaves the link pending and only grabs the floor, so the page can
        // be dragged to bring the target into view.
        if (pick != -1)
            app_finish_link(pick);
        return;
    }
    if (app_interaction.align_mode == 1) {
        f->grabbed = 1;
        app_finish_alignment();
        return;
    }
    app_grab_node_or_floor(pick);
}

// A throw of what was dragged: its last move, limited, for APP_THROW_STEPS steps.
static int app_throw(float dx, float dy, float *vx, float *vy, const char *what)
{
    *vx = dx;
    *vy = dy;
    console_printf("%sinertia speed before: %f %f", what, *vx, *vy);
    app_throw_speed_limit(vx, vy);
    console_printf("%sinertia speed after: %f %f", what, *vx, *vy);
    return APP_THROW_STEPS;
}

// Ends a floor drag. If the mouse moved and the effect is allowed, the last drag step becomes the
// speed: a step from x 10 to 9.5 throws at -0.5 per step, subject to the limit. Otherwise the
// floor stops where it is.
static void app_release_floor()
{
    scene_floor_record *f = &scene_floor;
    console_printf("scene_floor released");
    f->grabbed = 0;
    if ((mouse.flags & MOUSE_MOVED) && app_effects_allowed(pelmora_options.floor_inertia)) {
        f->inertia_frames = app_throw(f->x - f->last_x, f->y - f->last_y, &f->inertia_x, &f->inertia_y, "floor ");
    } else {
        f->inertia_frames = 0;
        f->inertia_x = f->inertia_y = 0;
    }
    if (app_interaction.mode == 0) {
        // Takes back the state 2 that the press or app_drag_floor gave the nodes under the mouse.
        app_set_mouse_states(2, 1);
        f->depth = app_floor_depth();
    }
}

static void app_release_nodes()
{
    scene_floor_record *f = &scene_floor;
    // The floor must not glide along with the nodes let go.
    f->inertia_x = f->inertia_y = 0;
    f->inertia_frames = 0;
    const int thrown = (mouse.flags & MOUSE_MOVED) && app_effects_allowed(pelmora_options.object_inertia);
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->mouse_state != 2)
            continue;
        n->mouse_state = 1;
        // Settles the undo step pushed when the node was grabbed.
        undo_duplicate_check(i);
        if (thrown) {
            n->inertia_frames = app_throw(n->x - n->last_x, n->y - n->last_y, &n->inertia_dx, &n->inertia_dy, "");
        } else {
            n->inertia_dx = n->inertia_dy = 0;
            n->inertia_frames = 0;
            // Clears the rest of the last drag step too, so the node does not creep on after
            // release.
            n->move_dx = n->move_dy = 0;
        }
    }
}

void app_left_button_up()
{
    mouse.flags &= ~(uint32_t)MOUSE_LEFT;
    // The grabbed flag set on the press decides who is released; it is tested before the mode
    // because the floor can be dragged in edit mode as well.
    if (scene_floor.grabbed == 1)
        app_release_floor();
    else if (app_interaction.mode == 1)
        app_release_nodes();
}

void app_left_double_click()
{
    app_find_end();   // a click anywhere ends a find
    mouse.flags |= MOUSE_DOUBLE;
    if (app_cancel_pending_choice())
        return;
    const int under = app_node_under_mouse();
    // A double click on empty floor switches between maximised and normal size.
    if (under == -1) {
        gl_window_set_maximised(!gl_window_is_maximised());
        scene_request_redraw();
        return;
    }
    const int i = app_node_by_pick(under);
    if (i < 0)
        return;
    scene_prepare_for_menu_activation();
    if (app_interaction.mode == 1) {
        dialog_node_id = i;
        // Pushed before the dialog can alter the node; the duplicate check after it settles the
        // step if nothing was changed.
        undo_push();
        if (dialog_node_properties(i) == 1) {
            scene_changed = 1;
            scene_nodes_avoid_node_area(i);
        }
        undo_duplicate_check(i);
        // The dialog may have stayed open for long, so frame timing starts afresh.
        reset_frame_timer();
        return;
    }
    if (node[i].type == NODE_OBJECT) {
        // The tests run left to right: the action starts only if the option allows it, and the
        // exit option counts only when it returned 0. Holding Shift keeps the program open.
        if (pelmora_options.action_double_click_run == 1 && run_action(i, 0) == 0 &&
            pelmora_options.action_exit_action_1 == 1 && app_interaction.keys[VK_SHIFT] == 0)
            run = 0;
        // Shift counts as released from here until its next key down, even if it is still held.
        app_interaction.keys[VK_SHIFT] = 0;
    } else if (node[i].type == NODE_PAGE) {
        run_action(i, 0);
    }
    reset_frame_timer();
}

// ---- right button ---------------------------------------------------------------------------

static int app_menu_kind_for(const node_record *n)
{
    // A label has no actions to offer, so in normal mode it gets the floor's menu.
    if (app_interaction.mode == 0)
        return n->type == NODE_LABEL ? MENU_FLOOR : MENU_ACTIONS;
    return n->type == NODE_LABEL ? MENU_EDIT_LABEL : MENU_EDIT_NODE;
}

void app_right_button_down(int x, int y)
{
    app_find_end();   // a click anywhere ends a find
    mouse.flags |= MOUSE_RIGHT;
    if (app_cancel_pending_choice())
        return;
    mouse_record_position(x, y);
    // Saved before the menu opens, since the mouse moves on while a choice is made.
    pre_dialog_mouse_x = mouse.x;
    pre_dialog_mouse_y = mouse.y;
    scene_prepare_for_menu_activation();
    const int under = app_node_under_mouse();
    if (under == -1) {
        app_input_gl.show_menu(app_interaction.mode == 1 ? MENU_EDIT_FLOOR : MENU_FLOOR, -1);
        scene_request_redraw();
        reset_frame_timer();
        return;
    }
    if (under == SCENE_PICK_BACK_BUTTON || under == SCENE_PICK_HOME_BUTTON)
        return;
    const int i = app_node_by_pick(under);
    if (i < 0)
        return;
    app_input_gl.show_menu(app_menu_kind_for(&node[i]), i);
    scene_request_redraw();
    reset_frame_timer();
}

// ---- moves ----------------------------------------------------------------------------------

// The depth the floor is dragged at: in normal mode the depth of the node under the mouse
// (so it stays under the pointer) when that lies near the floor, else the floor's own.
static float app_drag_depth()
{
    if (app_interaction.mode == 1)
        return scene_floor.depth;
    // The first node with a mouse state other than 0 decides. Its new depth is stored, so the next
    // move starts from it; a depth below APP_GRAB_DEPTH_MIN is not used for the drag and the
    // floor's own is returned.
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->mouse_state == 0)
            continue;
        float px, py;
        const float d = app_input_gl.unproject(mouse.previous_x, mouse.previous_y, &px, &py, n->grab_depth);
        n->grab_depth = d;
        return d >= APP_GRAB_DEPTH_MIN ? d : app_floor_depth();
    }
    return app_floor_depth();
}

static void app_drag_floor()
{
    scene_floor_record *f = &scene_floor;
    f->inertia_frames = 0;
    // Set before app_drag_depth, which returns this field in edit mode. The bounds are asked for
    // next because the rubber band below reads the view edges.
    f->depth = app_floor_depth();
    app_input_gl.window_bounds();
    const float depth = app_drag_depth();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // The old and new mouse positions are unprojected at the same depth d, so their difference is
    // movement in one plane. From x 2.0 to 2.5, dx is 0.5 and f->x falls by 0.5, unless the rubber
    // band shortens it.
    const float d = app_input_gl.unproject(mouse.previous_x, mouse.previous_y, &x0, &y0, depth);
    f->depth = d;
    app_input_gl.unproject(mouse.x, mouse.y, &x1, &y1, d);
    const float dx = app_floor_rubber_band(x1 - x0, f->x, f->view_left, f->view_right);
    const float dy = app_floor_rubber_band(y1 - y0, f->y, f->view_bottom, f->view_top);
    // Saved before the move, so on release x - last_x is just the latest step.
    f->last_x = f->x;
    f->last_y = f->y;
    f->x -= dx;
    f->y -= dy;
    if (app_interaction.mode == 0)
        app_set_mouse_states(1, 2);   // nothing swells while the floor moves under it
    scene_request_redraw();
}

static void app_drag_nodes()
{
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->mouse_state != 2)
            continue;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const float d = app_input_gl.unproject(mouse.previous_x, mouse.previous_y, &x0, &y0, n->grab_depth);
        // Kept for the next move and used for the second point, so both points lie at one depth.
        n->grab_depth = d;
        app_input_gl.unproject(mouse.x, mouse.y, &x1, &y1, d);
        // Must precede node_move_nodes, or the throw speed would be measured from the wrong place.
        n->last_x = n->x;
        n->last_y = n->y;
        n->move_dx = x1 - x0;
        n->move_dy = y1 - y0;
        n->move_steps = NODE_MOVE_STEPS;
        node_move_nodes();
        scene_request_redraw();
        scene_changed = 1;
    }
    if (app_interaction.line_draw_mode == 1 || app_interaction.align_mode == 1)
        scene_request_redraw();   // the rubber line follows the mouse
}

// 1 from the pointer leaving the window until the next mouse move reported to it.
int app_pointer_outside;

void app_mouse_left()
{
    app_pointer_outside = 1;
    // Only state 1 is cleared: a node in state 2 is held, and its drag goes on beyond the window's
    // edge.
    for (int i = 0; i < node_total; i++)
        if (node[i].mouse_state == 1)
            node[i].mouse_state = 0;
    scene_request_redraw();
}

void app_mouse_move(int x, int y, int held_button)
{
    app_pointer_outside = 0;
    // A window in the background neither drags nor records the position.
    if (!gl_window_is_foreground())
        return;
    mouse.flags |= MOUSE_MOVED;
    mouse_record_position(x, y);
    // The button reported with the move sets its flag again; flags are only added here, never
    // cleared.
    if (held_button == SYS_BUTTON_LEFT)
        mouse.flags |= MOUSE_LEFT;
    else if (held_button == SYS_BUTTON_MIDDLE)
        mouse.flags |= MOUSE_MIDDLE;
    else if (held_button == SYS_BUTTON_RIGHT)
        mouse.flags |= MOUSE_RIGHT;
    if (scene_floor.grabbed == 1)
        app_drag_floor();
    else if (app_interaction.mode == 1)
        app_drag_nodes();
}

// Wheel movement not yet turned into a zoom step; between calls it stays strictly within one
// APP_WHEEL_STEP either way.
static int app_wheel_sum;

void app_wheel(int delta)
{
    // Turning the wheel back drops the remainder: after three quarters of a step up, half a step
    // down leaves minus a half, not plus a quarter.
    if ((delta > 0 && app_wheel_sum < 0) || (delta < 0 && app_wheel_sum > 0))
        app_wheel_sum = 0;
    // Bounded, so no stream of deltas can overflow it.
    if (delta > APP_WHEEL_STEP)
        delta = APP_WHEEL_STEP;
    if (delta < -APP_WHEEL_STEP)
        delta = -APP_WHEEL_STEP;
    // Both terms are bounded by one step, so the sum stays below two and a single zoom per call is
    // enough. Two deltas of three quarters give one and a half: one zoom in, with half a step
    // kept.
    app_wheel_sum += delta;
    if (app_wheel_sum >= APP_WHEEL_STEP) {
        scene_zoom_in();
        app_wheel_sum -= APP_WHEEL_STEP;
    } else if (app_wheel_sum <= -APP_WHEEL_STEP) {
        scene_zoom_out();
        app_wheel_sum += APP_WHEEL_STEP;
    }
}

// ---- keys -----------------------------------------------------------------------------------

static void app_escape()
{
    // Escape quits from normal mode. In edit mode it undoes one layer per press: a pending
    // alignment, then a pending link, then edit mode itself.
    if (app_interaction.mode == 0) {
        sys_post_quit();
        return;
    }
    if (app_interaction.align_mode == 1) {
        app_interaction.align_mode = 0;
        scene_request_redraw();
    } else if (app_interaction.line_draw_mode == 1) {
        app_interaction.line_draw_mode = 0;
        scene_request_redraw();
    } else {
        if (page_edit_save_changes() != 0)
            return;   // told which file; editing goes on so the save can be tried again
        scene_invalidate_floor();
        app_interaction.mode = 0;
        // Reached only after the changes were saved.
        page_edit_remove_orphaned_copies();
    }
}

// Ctrl+V pastes at the mouse, which new nodes then go to as after a right click.
static void app_paste_at_mouse()
{
    // A paste that fails leaves the remembered position as it was.
    if (app_paste(mouse.x, mouse.y) != 0)
        return;
    pre_dialog_mouse_x = mouse.x;
    pre_dialog_mouse_y = mouse.y;
    reset_frame_timer();
}

// Ctrl with C, X, V, Z or Y: the editing shortcuts, in edit mode only.
static void app_edit_shortcut(int key)
{
    if (app_interaction.mode != 1 || app_interaction.keys[VK_CONTROL] != 1)
        return;
    switch (key) {
    case 'C': {
        // Copy takes the node under the mouse at the moment of the key press; over empty floor
        // nothing is copied.
        const int i = app_node_by_pick(app_node_under_mouse());
        if (i >= 0)
            app_copy(i);
        break;
    }
    case 'X':
        app_command(MENU_ID_CUT);
        break;
    case 'V':
        app_paste_at_mouse();
        break;
    case 'Z':
        undo_pop();
        scene_request_redraw();
        break;
    case 'Y':
        redo_pop();
        scene_request_redraw();
        break;
    default:
        break;
    }
}

void app_key_down(int key, const char *text)
{
    // keys has 256 entries, so the range must be checked before it is indexed.
    if (key < 0 || key > 255)
        return;
    // Key 0 marks no entry, yet still goes on to the find with its text.
    if (key != 0)
        app_interaction.keys[key] = 1;
    console_printf("key: %d", key);
    // The find is asked first, and a key it takes triggers no shortcut below. The key was recorded
    // before this, so modifier states stay right during a find.
    if (app_find_key(key, text))
        return;
    switch (key) {
    case VK_BACK:
        // Goes back a page as the Back button does, dropping any pending link or alignment and the
        // undo steps of the page being left.
        scene_prepare_for_menu_activation();
        app_leave_link_and_align();
        undo_reset();
        app_page_back();
        app_interaction.open_mode = 0;
        break;
    case VK_TAB:
        if (app_interaction.mode == 1)
            page_edit_end();
        else
            page_edit_begin();
        break;
    case VK_ESCAPE:
        app_escape();
        break;
    case VK_HOME:
        app_command(MENU_ID_CENTER_PAGE);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Arrow keys shift the floor by one unit directly, without the rubber band that applies to
        // drags.
        scene_floor.x += key == VK_LEFT ? -1.0f : 1.0f;
        scene_request_redraw();
        break;
    case VK_UP:
    case VK_DOWN:
        scene_floor.y += key == VK_UP ? 1.0f : -1.0f;
        scene_request_redraw();
        break;
    case VK_ADD:
    case VK_OEM_PLUS:
        scene_zoom_in();
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        scene_zoom_out();
        break;
    default:
        app_edit_shortcut(key);
        break;
    }
}

void app_key_up(int key)
{
    if (key >= 0 && key <= 255)
        app_interaction.keys[key] = 0;
}

// Key releases after the focus is gone go to another window; without this a Ctrl held at that
// moment would still count as down on return.
void app_focus_lost()
{
    for (int k = 0; k < 256; k++)
        app_interaction.keys[k] = 0;
}

// ---- closing ----------------------------------------------------------------------------------

void app_close_request()
{
    // The question is asked only when there are changes to lose.
    if (scene_changed != 1) {
        sys_post_quit();
        return;
    }
    const int answer = sys_message_box("Save changes?", "Pelmora", SYS_MB_YESNOCANCEL | SYS_MB_ICONQUESTION);
    reset_frame_timer();
    // A signal cancelled the question: the program ends anyway and saves on its way out.
    if (answer == SYS_IDCANCEL)
        return;
    // No skips the save and goes straight to quitting; Yes quits only if the save returned 0.
    if (answer == SYS_IDYES && page_edit_save_changes() != 0)
        return;   // the window stays open with the page, so the save can be tried again
    sys_post_quit();
}
