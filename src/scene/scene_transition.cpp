// Transitions: the short animations an operation plays to its end before it returns (the
// page turns, object fades, cut, delete and new, the two alignments, the floor glide and the
// page colour blend). Each has an option gate; closed, or with scene_unattended, the end
// state is set at once. Every pause goes through scene_wait, which the application replaces
// with one that keeps the window painted and holds input back for later.
#include "scene/scene_draw.h"
#include "scene/scene_text.h"
#include "gl/vorn_gl.h"
#include "page/node_motion.h"
#include "platform/window.h"
#include "storage/options.h"
#include "support/timer.h"
#include <GL/gl.h>
#include <cmath>
#include <ctime>

// ---- the easing table ----------------------------------------------------------------------

// Symmetric: entry 31 - i equals entry i. The first half adds up to 14.05, all 32 to 28.1.
const float cool_move[SCENE_COOL_MOVE_STEPS] = {
    0.2f, 0.214329f, 0.256730f, 0.325466f, 0.417723f, 0.529725f, 0.656886f, 0.794001f,
    0.935454f, 1.075457f, 1.208276f, 1.328474f, 1.431131f, 1.512043f, 1.567897f, 1.596408f,
    1.596408f, 1.567897f, 1.512043f, 1.431131f, 1.328474f, 1.208276f, 1.075457f, 0.935454f,
    0.794001f, 0.656886f, 0.529725f, 0.417723f, 0.325466f, 0.256730f, 0.214329f, 0.2f,
};
constexpr float SCENE_HALF_CURVE_TOTAL = 14.05f;
constexpr float SCENE_FULL_CURVE_TOTAL = 28.1f;
constexpr int SCENE_HALF_CURVE_STEPS = SCENE_COOL_MOVE_STEPS / 2;

// The page turns: objects and links travel 100 units, the scene turns 90 degrees.
constexpr float SCENE_TURN_RISE = 100.0f / SCENE_HALF_CURVE_TOTAL;
constexpr float SCENE_TURN_ANGLE = 90.0f / SCENE_HALF_CURVE_TOTAL;
constexpr float SCENE_NODE_REST_HEIGHT = 10.0f, SCENE_NODE_RAISED_HEIGHT = 110.0f;
constexpr float SCENE_LINK_REST_DEPTH = 99.0f, SCENE_LINK_RAISED_DEPTH = -1.0f;

constexpr uint32_t SCENE_TURN_STEP_MS = 25;
constexpr uint32_t SCENE_GLIDE_STEP_MS = 17;
constexpr uint32_t SCENE_OBJECT_STEP_MS = 12;
constexpr uint32_t SCENE_NEW_STEP_MS = 25;
constexpr uint32_t SCENE_COLOUR_STEP_MS = 15;
constexpr int SCENE_COLOUR_STEPS = 32;

// ---- waiting ---------------------------------------------------------------------------------

uint32_t scene_clock_ms()
{
    return timer_get_time_ms(&frame_timer);
}

// Sleeps a millisecond at a time until the frame timer has reached deadline.
static void scene_sleep_until(uint32_t deadline)
{
    while ((int32_t)(deadline - scene_clock_ms()) > 0) {
        timespec ms = {0, 1000000L};
        nanosleep(&ms, nullptr);
    }
}

void (*scene_wait)(uint32_t deadline) = scene_sleep_until;

// Pacing by a fixed step from the previous deadline (page turns, glides, alignment).
struct scene_pace { uint32_t deadline; uint32_t step; };

static scene_pace scene_pace_start(uint32_t step)
{
    return {scene_clock_ms() + step, step};
}

static void scene_pace_wait(scene_pace *p)
{
    scene_wait(p->deadline);
    p->deadline += p->step;
}

// Pacing that sets the next deadline a fixed time after each wait; the first step does not
// wait (object effects).
struct scene_tick { uint32_t deadline; uint32_t gap; int started; };

static void scene_tick_wait(scene_tick *t)
{
    if (t->started)
        scene_wait(t->deadline);
    t->started = 1;
    t->deadline = scene_clock_ms() + t->gap;
}

// ---- gates ----------------------------------------------------------------------------------

static int scene_capable()
{
    return !scene_unattended && pelmora_options.good_graphics_card == 1;
}

int scene_page_gate_open()
{
    return scene_capable() && pelmora_options.zoom_transition == 1;
}

int scene_object_gate_open()
{
    return scene_capable() && pelmora_options.object_transitions == 1;
}

int scene_glide_gate_open()
{
    return scene_capable() && pelmora_options.floor_inertia == 1;
}

// ---- frames -----------------------------------------------------------------------------------

static void scene_show_now()
{
    scene_request_redraw();
    scene_draw();
}

// A page-turn frame, drawn and shown directly: the lights, then (unless only the empty floor
// is wanted) reflections, floor, links and objects. The floor list is made again first when
// its colour changes from frame to frame.
static void scene_turn_frame(int with_page, int floor_colour_changes)
{
    if (gl_window_is_minimised())
        return;
    gl_window_make_current();
    scene_frames_composed++;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_draw_lights();
    if (floor_colour_changes)
        scene_invalidate_floor();
    if (with_page)
        scene_draw_reflections();
    scene_draw_floor();
    if (with_page) {
        scene_draw_lines();
        scene_draw_nodes();
        // The title stays on screen while the page turns under it.
        glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
        scene_draw_page_title();
        glPopAttrib();
    }
    gl_window_swap();
    scene_frames_drawn++;
}

static void scene_raise_page(float by)
{
    for (int i = 0; i < node_total; i++)
        node[i].height += by;
    for (int i = 0; i < line_total; i++)
        line[i].depth -= by;
}

// ---- page turns -----------------------------------------------------------------------------

void scene_page_out_transition(int backwards)
{
    if (!scene_page_gate_open() || node_total == 0)
        return;
    scene_pace pace = scene_pace_start(SCENE_TURN_STEP_MS);
    float angle = 0;
    for (int i = 0; i < SCENE_HALF_CURVE_STEPS; i++) {
        const float c = cool_move[i];
        scene_raise_page(c * SCENE_TURN_RISE);
        angle += backwards ? c * SCENE_TURN_ANGLE : -c * SCENE_TURN_ANGLE;
        global_angle = angle;
        scene_turn_frame(1, 0);
        scene_pace_wait(&pace);
    }
    scene_turn_frame(0, 0);
}

void scene_page_in_transition(int backwards)
{
    if (!scene_page_gate_open())
        return;
    float target[3], step[3];
    for (int c = 0; c < 3; c++) {
        target[c] = scene_floor.colour[c];
        // With no page shown before there is nothing to blend from.
        if (scene_floor.previous_colour[0] >= 0)
            scene_floor.colour[c] = scene_floor.previous_colour[c];
        step[c] = (target[c] - scene_floor.colour[c]) / (float)SCENE_HALF_CURVE_STEPS;
    }
    for (int i = 0; i < node_total; i++)
        node[i].height = SCENE_NODE_RAISED_HEIGHT;
    for (int i = 0; i < line_total; i++)
        line[i].depth = SCENE_LINK_RAISED_DEPTH;
    scene_pace pace = scene_pace_start(SCENE_TURN_STEP_MS);
    float angle = backwards ? -90.0f : 90.0f;
    for (int i = SCENE_HALF_CURVE_STEPS - 1; i >= 0; i--) {
        const float c = cool_move[i];
        scene_raise_page(-c * SCENE_TURN_RISE);
        angle += backwards ? c * SCENE_TURN_ANGLE : -c * SCENE_TURN_ANGLE;
        global_angle = angle;
        scene_turn_frame(1, 1);
        scene_pace_wait(&pace);
        for (int k = 0; k < 3; k++)
            scene_floor.colour[k] += step[k];
    }
    for (int i = 0; i < node_total; i++)
        node[i].height = SCENE_NODE_REST_HEIGHT;
    for (int i = 0; i < line_total; i++)
        line[i].depth = SCENE_LINK_REST_DEPTH;
    // The sums of the steps land within rounding of the ends; the ends themselves are set.
    for (int k = 0; k < 3; k++)
        scene_floor.colour[k] = target[k];
    global_angle = 0;
    scene_invalidate_floor();
}

// ---- object effects --------------------------------------------------------------------------

// One fade pass over the nodes in fade_state state, alpha moving by delta towards its end.
// 1 when some node was still fading.
static int scene_fade_pass(int state, float delta)
{
    int fading = 0;
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->fade_state != state)
            continue;
        fading = 1;
        n->alpha += delta;
        if (delta > 0 && n->alpha >= 1.0f) {
            n->alpha = 1.0f;
            n->fade_state = 0;
        } else if (delta < 0 && n->alpha <= 0.0f) {
            n->alpha = 0.0f;
            n->fade_state = 0;
        }
    }
    return fading;
}

static void scene_fade(int state, float delta)
{
    if (scene_object_gate_open()) {
        scene_tick tick = {0, SCENE_OBJECT_STEP_MS, 0};
        for (;;) {
            scene_tick_wait(&tick);
            const int fading = scene_fade_pass(state, delta);
            scene_show_now();
            if (!fading)
                break;
        }
    }
    scene_request_redraw();
}

void scene_node_fade_in_transition()
{
    scene_fade(SCENE_FADE_IN, SCENE_FADE_STEP);
}

void scene_node_fade_out_transition()
{
    scene_fade(SCENE_FADE_OUT, -SCENE_FADE_STEP);
}

static int scene_animated_node(int i)
{
    return i >= 0 && i < node_total && node[i].type != NODE_LABEL;
}

static void scene_play_scale(int i, const float *table, uint32_t gap)
{
    scene_tick tick = {0, gap, 0};
    for (int f = 0; f < NODE_EFFECT_FRAMES; f++) {
        scene_tick_wait(&tick);
        node[i].scale = table[f];
        scene_show_now();
    }
}

void scene_cut_node_transition(int i)
{
    if (!scene_animated_node(i))
        return;
    node[i].scale = 1.0f;
    if (scene_object_gate_open())
        scene_play_scale(i, node_effect_bounce4, SCENE_OBJECT_STEP_MS);
    node[i].scale = 0;
    scene_request_redraw();
}

void scene_delete_node_transition(int i)
{
    if (!scene_animated_node(i))
        return;
    if (scene_object_gate_open()) {
        scene_tick tick = {0, SCENE_OBJECT_STEP_MS, 0};
        float step = 0.5f, total = 0;
        while (total < 100.0f) {
            scene_tick_wait(&tick);
            node[i].height += step;
            total += step;
            step += 0.5f;
            scene_show_now();
        }
    }
    node[i].height = 100.0f;
    scene_request_redraw();
}

void scene_new_node_transition(int i)
{
    if (!scene_animated_node(i))
        return;
    if (scene_object_gate_open()) {
        node[i].scale = 0;
        scene_play_scale(i, node_effect_bounce3, SCENE_NEW_STEP_MS);
    }
    node[i].scale = 1.0f;
    scene_request_redraw();
}

// ---- alignment ------------------------------------------------------------------------------

// The grid point is reached in 16 equal moves (each pushing neighbours aside); they run and
// take their time whatever the gate says, which only decides whether they are drawn.
void scene_align_with_grid(int i)
{
    if (i < 0 || i >= node_total)
        return;
    node_record *n = &node[i];
    const float g = pelmora_options.good_graphics_card == 1 ? 2.5f : 20.0f;
    const float dx = (unit_round(n->x, g) - n->x) / 16.0f;
    const float dy = (unit_round(n->y, g) - n->y) / 16.0f;
    const int drawn = scene_object_gate_open();
    scene_tick tick = {0, SCENE_OBJECT_STEP_MS, 0};
    for (int s = 0; s < 16; s++) {
        if (!scene_unattended)
            scene_tick_wait(&tick);
        n->move_steps = NODE_MOVE_STEPS;
        n->move_dx = dx;
        n->move_dy = dy;
        node_move_nodes();
        if (drawn)
            scene_show_now();
    }
    scene_request_redraw();
}

// Moves *value towards target by amount (the direction decided afresh each step).
static void scene_step_towards(float *value, float target, float amount)
{
    if (*value > target)
        *value -= amount;
    else
        *value += amount;
}

void scene_align_node_transition(int a, int b, int mode)
{
    if (a < 0 || a >= node_total || b < 0 || b >= node_total)
        return;
    node_record *na = &node[a];
    const node_record *nb = &node[b];
    if (scene_object_gate_open() && (mode == 1 || mode == 2)) {
        const float step = mode == 1 ? fabsf(na->x - nb->x) / SCENE_FULL_CURVE_TOTAL
                                     : fabsf(na->y - nb->y) / SCENE_FULL_CURVE_TOTAL;
        scene_pace pace = scene_pace_start(SCENE_GLIDE_STEP_MS);
        for (int f = 0; f < SCENE_COOL_MOVE_STEPS; f++) {
            if (mode == 1)
                scene_step_towards(&na->x, nb->x, cool_move[f] * step);
            else
                scene_step_towards(&na->y, nb->y, cool_move[f] * step);
            scene_show_now();
            scene_pace_wait(&pace);
        }
    }
    if (mode == 1)
        na->x = nb->x;
    else if (mode == 2)
        na->y = nb->y;
    scene_show_now();
}

// ---- the floor ---------------------------------------------------------------------------

// The target moved so that no floor edge shows in the current view.
static float scene_clamp_to_view(float target, float view_low, float view_high)
{
    if (-SCENE_FLOOR_HALF_SIZE - target > view_low)
        return -SCENE_FLOOR_HALF_SIZE - view_low;
    if (view_high > SCENE_FLOOR_HALF_SIZE - target)
        return SCENE_FLOOR_HALF_SIZE - view_high;
    return target;
}

void scene_move_floor_transition(float tx, float ty)
{
    scene_floor_record *f = &scene_floor;
    f->inertia_x = f->inertia_y = 0;
    f->grabbed = 0;
    f->inertia_frames = 0;
    tx = scene_clamp_to_view(tx, f->view_left, f->view_right);
    ty = scene_clamp_to_view(ty, f->view_bottom, f->view_top);
    if (scene_glide_gate_open() && (f->x != tx || f->y != ty)) {
        const float step_x = fabsf(f->x - tx) / SCENE_FULL_CURVE_TOTAL;
        const float step_y = fabsf(f->y - ty) / SCENE_FULL_CURVE_TOTAL;
        scene_pace pace = scene_pace_start(SCENE_GLIDE_STEP_MS);
        for (int s = 0; s < SCENE_COOL_MOVE_STEPS; s++) {
            scene_step_towards(&f->x, tx, cool_move[s] * step_x);
            scene_step_towards(&f->y, ty, cool_move[s] * step_y);
            scene_show_now();
            scene_pace_wait(&pace);
        }
    }
    f->x = tx;
    f->y = ty;
    scene_show_now();
}

// The glide the scene step runs: its target and the next pair of curve entries it takes.
static float scene_glide_x, scene_glide_y, scene_glide_step_x, scene_glide_step_y;
static int scene_glide_next = SCENE_COOL_MOVE_STEPS;

void scene_floor_glide_start(float tx, float ty)
{
    scene_floor_record *f = &scene_floor;
    f->inertia_x = f->inertia_y = 0;
    f->inertia_frames = 0;
    scene_glide_x = scene_clamp_to_view(tx, f->view_left, f->view_right);
    scene_glide_y = scene_clamp_to_view(ty, f->view_bottom, f->view_top);
    scene_glide_step_x = fabsf(f->x - scene_glide_x) / SCENE_FULL_CURVE_TOTAL;
    scene_glide_step_y = fabsf(f->y - scene_glide_y) / SCENE_FULL_CURVE_TOTAL;
    scene_glide_next = 0;
    if (!scene_glide_gate_open() || scene_unattended) {
        f->x = scene_glide_x;
        f->y = scene_glide_y;
        scene_glide_next = SCENE_COOL_MOVE_STEPS;
    }
    scene_request_redraw();
}

int scene_floor_gliding()
{
    return scene_glide_next < SCENE_COOL_MOVE_STEPS;
}

// One scene step of the glide: two entries of the curve, the last step landing on the target.
void scene_floor_glide_step()
{
    scene_floor_record *f = &scene_floor;
    if (!scene_floor_gliding())
        return;
    if (f->grabbed || f->inertia_frames > 0) {
        scene_glide_next = SCENE_COOL_MOVE_STEPS;
        return;
    }
    for (int k = 0; k < 2 && scene_glide_next < SCENE_COOL_MOVE_STEPS; k++, scene_glide_next++) {
        scene_step_towards(&f->x, scene_glide_x, cool_move[scene_glide_next] * scene_glide_step_x);
        scene_step_towards(&f->y, scene_glide_y, cool_move[scene_glide_next] * scene_glide_step_y);
    }
    if (!scene_floor_gliding()) {
        f->x = scene_glide_x;
        f->y = scene_glide_y;
    }
    scene_request_redraw();
}

void scene_return_to_center_transition()
{
    scene_move_floor_transition(scene_floor.home_x, scene_floor.home_y);
}

void scene_page_colour_transition(float r, float g, float b)
{
    const float target[3] = {r, g, b};
    if (scene_page_gate_open()) {
        float step[3];
        for (int c = 0; c < 3; c++)
            step[c] = (target[c] - scene_floor.colour[c]) / (float)SCENE_COLOUR_STEPS;
        for (int s = 0; s < SCENE_COLOUR_STEPS; s++) {
            for (int c = 0; c < 3; c++)
                scene_floor.colour[c] += step[c];
            scene_invalidate_floor();
            scene_show_now();
            scene_wait(scene_clock_ms() + SCENE_COLOUR_STEP_MS);
        }
    }
    for (int c = 0; c < 3; c++)
        scene_floor.colour[c] = target[c];
    scene_invalidate_floor();
    scene_request_redraw();
}
