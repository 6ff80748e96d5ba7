// The scene: the floor record (camera, window and page colour), the scene globals, the
// stack of visited pages with Back and Home, and the page's template object.
// All of it belongs to the thread that owns the main window and its GL context.
#pragma once
#include <cstdint>
#include "page/node.h"
#include "storage/xml.h"

constexpr int SCENE_STACK_MAX = 20;

// ---- geometry ---------------------------------------------------------------------------
// The eye looks down the z axis; the floor plane lies SCENE_EYE_OFFSET below the camera's
// zero, between the projection's near and far planes.
constexpr float SCENE_EYE_OFFSET = 100.0f;
constexpr double SCENE_NEAR_PLANE = 5.0;
constexpr double SCENE_FAR_PLANE = 200.0;
constexpr float SCENE_FLOOR_HALF_SIZE = 120.0f;   // the grid runs from -120 to 120
constexpr float SCENE_FLOOR_EDGE = 121.0f;        // the floor quad reaches one unit further
// Pick names of the navigation buttons, beyond every node's pick name.
constexpr int SCENE_PICK_BACK_BUTTON = 1001;
constexpr int SCENE_PICK_HOME_BUTTON = 1002;

// The page colour before the options are read: the "Blue" of the page colour table.
constexpr float SCENE_START_COLOUR[3] = {0.07f, 0.13f, 0.19f};

// What the scene draws of the application's interaction state; -1 for a node means none.
struct scene_overlay {
    int edit_mode;         // the grid's large lines take the edit colour
    int line_from_node;    // a link being drawn from this node to the mouse
    int align_from_node;   // alignment guides of this node ...
    int align_to_node;     // ... towards this one
    int line_drawing;      // a link is being drawn (labels keep their colour)
    int open_mode;         // 1: the page came from outside, so only Home leads back
    int align_mode;        // the user is choosing a node to align with: nothing starts to spin
    int node_grabbed;      // a node is being dragged: no node is pushed back onto the floor
};
// Filled in by the application at start-up; without it the scene draws no overlay.
extern void (*scene_overlay_source)(scene_overlay *out);
// Called when a page was read whole (scene_load_page, also through the page stack) and when
// the scene is set up: the page shown then has no unsaved edits. Filled in by the
// application at start-up; null calls nothing.
extern void (*scene_page_settled)();
scene_overlay scene_overlay_now();
// 1: no transitions and no animation (used by --render).
extern int scene_unattended;

struct scene_button {
    int hover;
    int previous_hover;
    int texture;
    int command;
    float x, y;
    int shown;   // drawn by the last frame: only a shown button answers the mouse
};

struct scene_floor_record {
    int grabbed;
    float depth;
    unsigned int display_list;
    int display_list_valid;
    float x, y;
    float z;
    float home_x, home_y;
    int zoom_level;
    float last_x, last_y;
    float inertia_x, inertia_y;
    int window_width, window_height;
    float view_left, view_right, view_top, view_bottom;
    float spring_x, spring_y;
    scene_button button[2];
    int inertia_frames;
    int colour_default;
    float colour[4];
    int previous_colour_default;
    float previous_colour[4];
};

struct template_record {
    int absent;
    node_record node;
};

struct scene_stack_entry {
    char title[PAGE_TITLE_SIZE];
    char file_name[260];
    float x, y, z;
    int zoom_level;
    template_record templ;
};

extern scene_floor_record scene_floor;
extern char scene_page_title[PAGE_TITLE_SIZE];
extern char scene_page_file_name[260];
extern int scene_redraw_flag;
extern float scene_fov;
extern float global_angle;
extern scene_stack_entry scene_stack[SCENE_STACK_MAX];
extern int scene_stack_depth;
extern template_record template_object;
extern unsigned int navigation_button_texture[2];
extern float depth_lookup[16];
extern int screen_size_x;   // screen size at start-up: centres the window
extern int screen_size_y;   // and sets the projection
// What is typed to find, drawn below the page title in the title's style; empty: nothing.
// The lines below it list matches on other pages (the find's own list, chosen with Up and
// Down): scene_find_list_current is the chosen line, -1 none.
constexpr int SCENE_FIND_TEXT_SIZE = 256;
constexpr int SCENE_FIND_LIST_MAX = 8;
extern char scene_find_text[SCENE_FIND_TEXT_SIZE];
extern char scene_find_list[SCENE_FIND_LIST_MAX][SCENE_FIND_TEXT_SIZE];
extern int scene_find_list_total;
extern int scene_find_list_current;

int scene_request_redraw();
// The redraw the main loop forces after a run of quiet steps: scene_draw then draws and
// shows a frame only when the picture changed since the last shown frame without a
// request (a quiet scene draws nothing); a requested redraw is drawn and shown anyway.
void scene_request_forced_redraw();
extern int scene_frame_changed;   // a redraw was requested since the last shown frame
void scene_floor_init();
void scene_zoom_in();
void scene_zoom_out();
int scene_stack_push();
int scene_stack_pop();
void scene_stack_jump(int level);

// Loads page name as the page on screen: its nodes, view position, colour and template
// object; title becomes the page title. Returns a page_read_result (the node tables are
// left as xml_read_page leaves them).
int scene_load_page(const char *name, const char *title);
// Saves the page on screen as name. 0 written; 1 failed (the old file is untouched).
int scene_save_page(const char *name);
// The page properties of the page on screen, as the page writer stores them.
page_properties scene_page_properties();

void template_object_init();
void template_object_load();
void template_object_copy(template_record *dst, const template_record *src);
int template_object_check();
void template_object_delete();

// ---- view and drawing (scene_view.cpp, scene_floor.cpp, scene_draw.cpp) -----------------
void scene_init();
void scene_stop();
void scene_resize(int width, int height);
void scene_invalidate_floor();
// Advances every running animation by one 25 ms step; never draws.
void scene_process_frame();
// Draws a frame when scene_redraw_flag is set. Returns 0 when it drew, 1 when it did not.
int scene_draw();
// Frames drawn and shown so far; anything that moved on screen made a new one.
extern uint32_t scene_frames_drawn;
// 0 when floor-plane point (px, py) lies strictly inside node i's box, else 1.
int scene_mouse_within_node_box(int i, float px, float py);
// The first node whose box strictly contains the mouse point, or -1.
int scene_mouse_within_node_box2(int mouse_x, int mouse_y);
int scene_get_window_bounds();
// The floor depth of the zoom level and the visible floor area under the current
// projection; needs no frame drawn, so a single frame can cull against them. Requests a
// redraw.
void scene_refresh_view_extents();
// The point on the floor plane, in view coordinates, under window position (x, y) at the
// depth of the labels' plane for the current zoom level.
void scene_mouse_floor_point(int x, int y, float *px, float *py);

// ---- Back and Home (scene_nav.cpp) ---------------------------------------------------------
void scene_page_back();
void scene_page_back_home();

// ---- transitions (scene_transition.cpp) ------------------------------------------------------
// Each plays to its end before it returns, drawing every step itself; the main loop's steps
// do not run meanwhile. Each has a gate: closed (or with scene_unattended) the end state is
// set at once, or nothing happens where the caller makes the change itself.
//   page gate:   good_graphics_card and zoom_transition
//   object gate: good_graphics_card and object_transitions
//   glide gate:  good_graphics_card and floor_inertia
int scene_page_gate_open();
int scene_object_gate_open();
int scene_glide_gate_open();
// The easing curve: the first half speeds up, the whole curve speeds up and slows down.
constexpr int SCENE_COOL_MOVE_STEPS = 32;
extern const float cool_move[SCENE_COOL_MOVE_STEPS];
// The frame timer in milliseconds, the clock every transition is paced by.
uint32_t scene_clock_ms();
// Every pause of a transition and of the scene's own step loops: returns once the frame timer
// has reached deadline. By default it sleeps; the application puts in a wait that keeps the
// window painted while input waits in the ring, and tests one that moves a fake clock.
extern void (*scene_wait)(uint32_t deadline);
// fade_state of a node that the fades move: towards alpha 1, towards alpha 0 (both by the
// transitions of undo and redo); towards SCENE_DIM_ALPHA and back to 1 (by the scene step,
// at the transitions' pace, so the find dims what it does not match while typing goes on).
enum { SCENE_FADE_IN = 1, SCENE_FADE_OUT = 2, SCENE_FADE_DIM = 3, SCENE_FADE_LIGHT = 4 };
constexpr float SCENE_FADE_STEP = 0.07f;      // alpha a fade pass moves, 12 ms apart
constexpr float SCENE_STEP_FADE = 0.14f;      // alpha a 25 ms scene step moves: the same pace
constexpr float SCENE_DIM_ALPHA = 0.2f;
// Sets node i fading towards dim (1) or lit (0) in the scene step; at once when object
// transitions are off.
void scene_node_set_dim(int i, int dim);

// Page out: objects and links fly up by 100 units while the scene turns 90 degrees
// (clockwise forward, counter-clockwise back), then the empty floor; 16 steps 25 ms apart.
// Nothing at all on a page without nodes.
void scene_page_out_transition(int backwards);
// Page in: the new page's objects and links drop from 110 into place while the scene turns
// the last 90 degrees and the floor colour blends from the previous page's; ends with every
// height 10, every link depth 99, the page's own colour and the scene unturned.
void scene_page_in_transition(int backwards);
// Undo and redo: alpha of the nodes in fade_state SCENE_FADE_IN (or _OUT) by 0.07 per pass,
// 12 ms apart, until every one has arrived (fade_state 0). Closed: only a redraw request.
void scene_node_fade_in_transition();
void scene_node_fade_out_transition();
// Objects only (labels are left alone): cut shrinks to scale 0, delete flies up to height
// 100, new grows from 0 with an overshoot to scale 1.
void scene_cut_node_transition(int i);
void scene_delete_node_transition(int i);
void scene_new_node_transition(int i);
// Slides node i onto the grid (2.5 units, 20 on a weak card) in 16 moves 12 ms apart that
// push neighbours aside; the gate only decides whether the moves are drawn.
void scene_align_with_grid(int i);
// Moves node a into b's column (mode 1: x becomes b's x) or row (mode 2: y), eased over
// 32 steps 17 ms apart; any other mode moves nothing.
void scene_align_node_transition(int a, int b, int mode);
// Glides the floor to (tx, ty), eased over 32 steps 17 ms apart, stopping short where a
// floor edge would come into view; stops any throw first.
void scene_move_floor_transition(float tx, float ty);
// The same glide run by the scene step instead of to its end at once: 16 steps of 25 ms
// along the whole curve, so input goes on meanwhile. A drag or a throw of the floor stops it.
void scene_floor_glide_start(float tx, float ty);
int scene_floor_gliding();
void scene_floor_glide_step();
// Glides the floor back to the page's stored centre.
void scene_return_to_center_transition();
// Blends the page colour to (r, g, b) in 32 steps 15 ms apart (page gate); the floor list is
// made again either way.
void scene_page_colour_transition(float r, float g, float b);

// ---- the scene step and the loops that run steps of their own (scene_frame.cpp) -----------
// Hover effect states of a node (effect_state); effect_frame counts steps inside a state.
enum {
    SCENE_EFFECT_IDLE = 0,
    SCENE_EFFECT_RISING = 1,       // scale follows node_effect_bounce1
    SCENE_EFFECT_HOVERING = 2,     // waits SCENE_HOVER_WAIT_STEPS steps
    SCENE_EFFECT_SPINNING = 3,     // spins, or waits when there is no room to spin
    SCENE_EFFECT_SETTLING = 4,     // scale follows node_effect_bounce2, the turn goes back
    SCENE_EFFECT_RELEASING = 5,    // grabbed: the turn goes back, the hovered size stays
};
constexpr int SCENE_HOVER_WAIT_STEPS = 80;
constexpr int SCENE_FLOOR_THROW_STEPS = 30;   // steps a thrown floor glides
// 1 when another object or page object stands too close to node i for it to spin (within
// the radius its largest half-extent sweeps); labels do not count. 0 otherwise.
int scene_check_for_rotation_space(int i);
// Before an action menu opens and before Back: stops the floor, lets the hovered node
// settle without a bounce and every other effect run out, stepping the scene (and, with
// object transitions on, drawing every 25 ms) until no node is past rising; then draws.
// At most SCENE_SETTLE_STEPS_MAX steps: a node held hovered or hidden by the caller
// cannot keep the menu from opening.
void scene_prepare_for_menu_activation();
constexpr int SCENE_SETTLE_STEPS_MAX = 40;
// Pushes every other node out of node a's box, pass after pass (drawn, at least 12 ms
// apart) until no node overlaps it. The caller usually hides node a meanwhile.
void scene_nodes_avoid_node_area(int a);
// The same for the nodes first to last together: each pass pushes for all of them, so
// objects made at once make their room in one movement.
void scene_nodes_avoid_nodes_area(int first, int last);
// Which way node from can line up with node to (0, 1 column, 2 row: node_align_node_at),
// with the mouse where the window last saw it.
int node_align_node(int from, int to);
