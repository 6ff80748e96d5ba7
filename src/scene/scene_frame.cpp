// The scene step: every running animation advanced by one 25 ms step (hover effects and
// their spin, thrown objects, objects pushed back onto the floor, the thrown floor and the
// spring at its edges), and the two loops that run steps of their own: settling effects
// before a menu opens, and clearing room around a node. Nothing here allocates.
#include "scene/scene.h"
#include "page/node_motion.h"
#include "storage/options.h"
#include "support/mouse.h"
#include "support/timer.h"

// Hover effects play their tables (and spinning objects turn) only on a capable card with
// object transitions on; otherwise objects jump between their sizes.
static int scene_object_transitions()
{
    return pelmora_options.good_graphics_card == 1 && pelmora_options.object_transitions == 1;
}

static int scene_object_rotation()
{
    return pelmora_options.good_graphics_card == 1 && pelmora_options.object_rotation == 1;
}

// ---- hover effect -----------------------------------------------------------------------

constexpr int SCENE_LAST_EFFECT_FRAME = NODE_EFFECT_FRAMES - 1;
constexpr float SCENE_SPIN_X = 1.0f, SCENE_SPIN_Y = 0.7f;   // degrees per step

// The speed that turns rotation r back to 0 the short way within the settle's steps.
static float scene_return_spin(float r)
{
    return r < 180.0f ? -r / (float)NODE_EFFECT_FRAMES : (360.0f - r) / (float)NODE_EFFECT_FRAMES;
}

static void scene_effect_turn_back(node_record *n)
{
    if (n->rotation_x == 0 && n->rotation_y == 0)
        return;
    n->spin_x = scene_return_spin(n->rotation_x);
    n->spin_y = scene_return_spin(n->rotation_y);
}

static void scene_effect_stop_turning(node_record *n)
{
    n->spin_x = n->spin_y = 0;
    n->rotation_x = n->rotation_y = 0;
}

static int scene_effect_engaged(const node_record *n)
{
    return n->effect_state >= SCENE_EFFECT_RISING && n->effect_state <= SCENE_EFFECT_SPINNING;
}

static void scene_effect_rise(node_record *n, int transitions)
{
    if (n->effect_frame <= SCENE_LAST_EFFECT_FRAME) {
        if (transitions) {
            n->scale = node_effect_bounce1[n->effect_frame];
            n->effect_frame++;
        } else {
            n->scale = node_effect_bounce1[SCENE_LAST_EFFECT_FRAME];
            n->effect_frame = NODE_EFFECT_FRAMES;
        }
        scene_request_redraw();
    }
    if (n->effect_frame >= NODE_EFFECT_FRAMES) {
        n->effect_state = SCENE_EFFECT_HOVERING;
        n->effect_frame = 0;
    }
}

static void scene_effect_hover(int i, int align_mode)
{
    node_record *n = &node[i];
    if (n->effect_frame < SCENE_HOVER_WAIT_STEPS) {
        n->effect_frame++;
        return;
    }
    n->effect_state = SCENE_EFFECT_SPINNING;
    if (!align_mode && scene_object_rotation() && scene_check_for_rotation_space(i) == 0) {
        n->spin_x = SCENE_SPIN_X;
        n->spin_y = SCENE_SPIN_Y;
    }
}

static void scene_effect_settle(node_record *n, int transitions)
{
    if (n->effect_frame > SCENE_LAST_EFFECT_FRAME) {
        n->effect_state = SCENE_EFFECT_IDLE;
        scene_effect_stop_turning(n);
    } else if (transitions) {
        n->scale = node_effect_bounce2[n->effect_frame];
        n->effect_frame++;
    } else {
        n->scale = node_effect_bounce2[SCENE_LAST_EFFECT_FRAME];
        // The turn back still takes its steps when objects may turn at all.
        if (pelmora_options.object_rotation == 1)
            n->effect_frame++;
        else
            n->effect_frame = NODE_EFFECT_FRAMES;
    }
    scene_request_redraw();
}

// Grabbed: the turn goes back, the size stays; then round to rising with its frames spent,
// so a node held down cycles rising, hovering, releasing and never spins.
static void scene_effect_release(node_record *n)
{
    if (n->effect_frame > SCENE_LAST_EFFECT_FRAME) {
        n->effect_state = SCENE_EFFECT_RISING;
        scene_effect_stop_turning(n);
    } else {
        n->effect_frame++;
    }
    scene_request_redraw();
}

// A turn past a whole circle starts again at 0; one below 0 comes in at 359.
static void scene_turn(float *rotation, float spin)
{
    if (spin == 0)
        return;
    *rotation += spin;
    if (*rotation >= 360.0f)
        *rotation = 0;
    else if (*rotation < 0)
        *rotation = 359.0f;
    scene_request_redraw();
}

static void scene_effect_step(int i, int transitions, int align_mode)
{
    node_record *n = &node[i];
    if (n->mouse_state == 1 && n->effect_state == SCENE_EFFECT_IDLE) {
        n->effect_state = SCENE_EFFECT_RISING;
        n->effect_frame = 0;
    }
    if (n->effect_state == SCENE_EFFECT_RISING)
        scene_effect_rise(n, transitions);
    if (n->effect_state == SCENE_EFFECT_HOVERING)
        scene_effect_hover(i, align_mode);
    if (n->mouse_state == 0 && scene_effect_engaged(n)) {
        n->effect_state = SCENE_EFFECT_SETTLING;
        n->effect_frame = 0;
        scene_effect_turn_back(n);
    }
    if (n->effect_state == SCENE_EFFECT_SETTLING)
        scene_effect_settle(n, transitions);
    if (n->mouse_state == 2 && scene_effect_engaged(n)) {
        n->effect_state = SCENE_EFFECT_RELEASING;
        if (n->rotation_x == 0 && n->rotation_y == 0) {
            n->effect_frame = NODE_EFFECT_FRAMES;
        } else {
            n->effect_frame = 0;
            scene_effect_turn_back(n);
        }
    }
    if (n->effect_state == SCENE_EFFECT_RELEASING)
        scene_effect_release(n);
    scene_turn(&n->rotation_x, n->spin_x);
    scene_turn(&n->rotation_y, n->spin_y);
}

// ---- thrown objects and the floor's edge ---------------------------------------------------

constexpr float SCENE_NODE_INERTIA_DECAY = 1.15f;
constexpr float SCENE_FLOOR_INERTIA_DECAY = 1.09f;
constexpr float SCENE_FLOOR_MARGIN = 4.0f;     // objects are kept this far inside the edge
constexpr float SCENE_FLOOR_PUSH = 0.5f;       // a step's push back inside

static void scene_node_glide(node_record *n)
{
    if (n->inertia_frames <= 0)
        return;
    n->move_dx = n->inertia_dx;
    n->move_dy = n->inertia_dy;
    n->inertia_dx /= SCENE_NODE_INERTIA_DECAY;
    n->inertia_dy /= SCENE_NODE_INERTIA_DECAY;
    n->last_x = n->x;
    n->last_y = n->y;
    n->move_steps = NODE_MOVE_STEPS;
    node_move_nodes();
    n->inertia_frames--;
    scene_request_redraw();
}

static void scene_node_push(node_record *n)
{
    n->move_steps = NODE_MOVE_STEPS;
    node_move_nodes();
    scene_request_redraw();
}

// A node whose box comes within the margin of the floor's edge is pushed back inside,
// across then along.
static void scene_node_keep_on_floor(node_record *n)
{
    const float edge = SCENE_FLOOR_HALF_SIZE, margin = SCENE_FLOOR_MARGIN;
    if (n->x + n->min_x - margin < -edge) {
        n->move_dx = SCENE_FLOOR_PUSH;
        scene_node_push(n);
    } else if (n->x + n->max_x + margin > edge) {
        n->move_dx = -SCENE_FLOOR_PUSH;
        scene_node_push(n);
    }
    if (n->y - n->max_y - margin < -edge) {
        n->move_dy = SCENE_FLOOR_PUSH;
        scene_node_push(n);
    } else if (n->y - n->min_y + margin > edge) {
        n->move_dy = -SCENE_FLOOR_PUSH;
        scene_node_push(n);
    }
}

// ---- the floor: glide and spring --------------------------------------------------------
// With the floor shifted by pos, its low edge stands at -120 - pos and its high edge at
// 120 - pos in eye space; a gap is a strip of the view beyond an edge.

static int scene_gap_low(float pos, float view_low)
{
    return -SCENE_FLOOR_HALF_SIZE - pos > view_low;
}

static int scene_gap_high(float pos, float view_high)
{
    return SCENE_FLOOR_HALF_SIZE - pos < view_high;
}

// The spring closes a gap by a tenth of it and a hundredth of a unit more each step.
static void scene_spring_speed(float pos, float view_low, float view_high, float *spring)
{
    if (scene_gap_low(pos, view_low)) {
        *spring = ((-SCENE_FLOOR_HALF_SIZE - pos) - view_low) / 10.0f + 0.01f;
        scene_request_redraw();
    } else if (scene_gap_high(pos, view_high)) {
        *spring = ((SCENE_FLOOR_HALF_SIZE - pos) - view_high) / 10.0f - 0.01f;
        scene_request_redraw();
    }
}

// A view wider than the floor on this axis leaves it where it is; otherwise the spring
// moves it and stops exactly when no gap is left.
static void scene_spring_move(float *pos, float view_low, float view_high, float *spring)
{
    if (scene_gap_low(*pos, view_low) && scene_gap_high(*pos, view_high))
        return;
    if (*spring == 0)
        return;
    *pos += *spring;
    scene_request_redraw();
    if (!scene_gap_low(*pos, view_low) && !scene_gap_high(*pos, view_high))
        *spring = 0;
}

static void scene_floor_step()
{
    scene_floor_record *f = &scene_floor;
    if (f->inertia_frames > 0 && !f->grabbed) {
        f->x += f->inertia_x;
        f->inertia_x /= SCENE_FLOOR_INERTIA_DECAY;
        f->y += f->inertia_y;
        f->inertia_y /= SCENE_FLOOR_INERTIA_DECAY;
        f->inertia_frames--;
        scene_request_redraw();
    }
    if (!f->grabbed) {
        scene_spring_speed(f->x, f->view_left, f->view_right, &f->spring_x);
        scene_spring_speed(f->y, f->view_bottom, f->view_top, &f->spring_y);
    }
    scene_spring_move(&f->x, f->view_left, f->view_right, &f->spring_x);
    scene_spring_move(&f->y, f->view_bottom, f->view_top, &f->spring_y);
}

// ---- the find's dimming ------------------------------------------------------------------

void scene_node_set_dim(int i, int dim)
{
    if (i < 0 || i >= node_total)
        return;
    node_record *n = &node[i];
    const float target = dim ? SCENE_DIM_ALPHA : 1.0f;
    if (n->alpha == target) {
        n->fade_state = 0;
        return;
    }
    n->fade_state = dim ? SCENE_FADE_DIM : SCENE_FADE_LIGHT;
    if (!scene_object_transitions() || scene_unattended) {
        n->alpha = target;
        n->fade_state = 0;
    }
    scene_request_redraw();
}

static void scene_dim_step(node_record *n)
{
    if (n->fade_state == SCENE_FADE_DIM) {
        n->alpha -= SCENE_STEP_FADE;
        if (n->alpha <= SCENE_DIM_ALPHA) {
            n->alpha = SCENE_DIM_ALPHA;
            n->fade_state = 0;
        }
        scene_request_redraw();
    } else if (n->fade_state == SCENE_FADE_LIGHT) {
        n->alpha += SCENE_STEP_FADE;
        if (n->alpha >= 1.0f) {
            n->alpha = 1.0f;
            n->fade_state = 0;
        }
        scene_request_redraw();
    }
}

// ---- the step ---------------------------------------------------------------------------

void scene_process_frame()
{
    const scene_overlay o = scene_overlay_now();
    const int transitions = scene_object_transitions();
    for (int i = 0; i < node_total; i++) {
        scene_effect_step(i, transitions, o.align_mode);
        scene_node_glide(&node[i]);
        scene_dim_step(&node[i]);
        if (!o.node_grabbed)
            scene_node_keep_on_floor(&node[i]);
    }
    scene_floor_glide_step();
    scene_floor_step();
}

int scene_check_for_rotation_space(int i)
{
    if (i < 0 || i >= node_total)
        return 0;
    const node_record *n = &node[i];
    float r = -n->min_x > n->max_x ? -n->min_x : n->max_x;
    const float ry = -n->min_y > n->max_y ? -n->min_y : n->max_y;
    const float rz = -n->min_z > n->max_z ? -n->min_z : n->max_z;
    if (ry > r)
        r = ry;
    if (rz > r)
        r = rz;
    for (int j = 0; j < node_total; j++) {
        const node_record *o = &node[j];
        if (j == i || o->type == NODE_LABEL)
            continue;
        if (n->x + r > o->x + o->min_x && o->x + o->max_x > n->x - r && n->y + r > o->y + o->min_y &&
            o->y + o->max_y > n->y - r)
            return 1;
    }
    return 0;
}

// ---- loops of their own -------------------------------------------------------------------

// Waits until the millisecond clock has reached deadline (through the scene's one wait).
static void scene_wait_until(uint32_t deadline)
{
    scene_wait(deadline);
}

static int scene_effects_past_rising()
{
    for (int i = 0; i < node_total; i++)
        if (node[i].effect_state > SCENE_EFFECT_RISING)
            return 1;
    return 0;
}

constexpr uint32_t SCENE_STEP_MS = 25;
constexpr uint32_t SCENE_AVOID_PASS_MS = 12;

void scene_prepare_for_menu_activation()
{
    scene_floor.grabbed = 0;
    scene_floor.inertia_frames = 0;
    int k = -1;
    for (int i = 0; i < node_total && k < 0; i++)
        if (node[i].mouse_state == 1)
            k = i;
    // The hovered node is treated as grabbed, so it settles without a bounce and keeps
    // its hovered size under the menu.
    if (k >= 0) {
        node_record *n = &node[k];
        n->move_dx = n->move_dy = 0;
        n->inertia_dx = n->inertia_dy = 0;
        n->inertia_frames = 0;
        n->mouse_state = 2;
    }
    const int paced = scene_object_transitions();
    uint32_t deadline = 0;
    for (int step = 0; step < SCENE_SETTLE_STEPS_MAX; step++) {
        scene_process_frame();
        if (paced) {
            if (step > 0)
                scene_wait_until(deadline);
            deadline = timer_get_time_ms(&frame_timer) + SCENE_STEP_MS;
            scene_request_redraw();
            scene_draw();
        }
        if (!scene_effects_past_rising())
            break;
    }
    if (k >= 0)
        node[k].mouse_state = 1;
    scene_request_redraw();
    scene_draw();
}

static int scene_boxes_overlap(const node_record *a, const node_record *j)
{
    return a->x + a->max_x > j->x + j->min_x && j->x + j->max_x > a->x + a->min_x && a->y + a->max_y > j->y + j->min_y &&
           j->y + j->max_y > a->y + a->min_y;
}

// One pass: each node in a's box that no mover has shoved yet moves away from a's centre
// by a thirteenth of the distance (straight left when the centres coincide). 1 when any
// node moved.
static int scene_avoid_pass(int a)
{
    const node_record *na = &node[a];
    int moved = 0;
    for (int j = 0; j < node_total; j++) {
        node_record *nj = &node[j];
        if (j == a || nj->pushed_by != -1 || !scene_boxes_overlap(na, nj))
            continue;
        nj->move_dx = (nj->x - na->x) / 13.0f;
        nj->move_dy = (nj->y - na->y) / 13.0f;
        if (nj->x == na->x && nj->y == na->y)
            nj->move_dx = -0.1f;
        nj->move_steps = NODE_MOVE_STEPS;
        node_move_nodes();
        moved = 1;
    }
    return moved;
}

// One pass for each of the nodes first to last. 1 when any node moved.
static int scene_avoid_passes(int first, int last)
{
    int moved = 0;
    for (int a = first; a <= last; a++)
        moved |= scene_avoid_pass(a);
    return moved;
}

void scene_nodes_avoid_node_area(int a)
{
    scene_nodes_avoid_nodes_area(a, a);
}

void scene_nodes_avoid_nodes_area(int first, int last)
{
    if (first < 0 || last >= node_total || first > last)
        return;
    uint32_t last_pass = 0;
    for (int pass = 0; scene_avoid_passes(first, last); pass++) {
        if (pass > 0)
            scene_wait_until(last_pass + SCENE_AVOID_PASS_MS);
        last_pass = timer_get_time_ms(&frame_timer);
        scene_request_redraw();
        scene_draw();
    }
}

int node_align_node(int from, int to)
{
    if (from == to || to == -1)
        return 0;
    float mx = 0, my = 0;
    scene_mouse_floor_point(mouse.x, mouse.y, &mx, &my);
    return node_align_node_at(from, to, mx + scene_floor.x, my + scene_floor.y);
}
