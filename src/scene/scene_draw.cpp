// A frame and its passes in their fixed order: lights, reflections, floor, links, the
// rubber band and alignment guides, objects with their pick names; the scene's pick pass.
// A frame is drawn only when it will be shown: when a redraw was requested, or when the
// forced redraw finds the picture changed without a request.
#include "scene/scene_draw.h"
#include "scene/scene_text.h"
#include "text/tex_font.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "page/node_motion.h"
#include "platform/window.h"
#include "support/console.h"
#include "support/mouse.h"
#include "storage/options.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstring>

float col_line_draw_mode[4] = {1.0f, 1.0f, 0.0f, 1.0f};
float col_line_align_mode[4] = {1.0f, 1.0f, 1.0f, 1.0f};

int scene_node_in_view(const node_record *n, float margin)
{
    float cx = n->x - scene_floor.x, cy = n->y - scene_floor.y;
    return scene_floor.view_left - margin < cx && cx < scene_floor.view_right + margin &&
           scene_floor.view_bottom - margin < cy && cy < scene_floor.view_top + margin;
}

int scene_draw_lean = 1;

void scene_view_cone_read(scene_view_cone *cone)
{
    GLfloat p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    // Only a centred perspective with the eye at the origin: anything else (a pick matrix,
    // an orthographic view) draws whole models and culls nothing.
    cone->valid = scene_draw_lean && p[11] == -1.0f && p[15] == 0.0f && p[8] == 0.0f && p[9] == 0.0f &&
                  p[0] > 0 && p[5] > 0;
    cone->tan_x = cone->valid ? 1.0f / p[0] : 0;
    cone->tan_y = cone->valid ? 1.0f / p[5] : 0;
}

int scene_view_cone_fits(const scene_view_cone *cone)
{
    if (!cone->valid)
        return 0;
    float corner = cone->tan_x * cone->tan_x + cone->tan_y * cone->tan_y;   // squared tangent of the corner
    return corner / (1.0f + corner) <= MODEL_DRAW_FACING_CONE_SINE * MODEL_DRAW_FACING_CONE_SINE;
}

void scene_draw_node_model(const node_record *n, int side)
{
    if (n->effect_state != 0) {
        glRotatef(n->rotation_x, 1, 0, 0);
        glRotatef(n->rotation_y, 0, 1, 0);
        side = MODEL_DRAW_WHOLE;   // turned off the view axis: every face may show
    }
    int id = n->model_id >= 0 && n->model_id < models_total ? n->model_id : 0;
    if (n->alpha == 1.0f)
        model_draw_facing(&models[id], side);
    else
        model_draw_faded(&models[id], n->alpha);
}

float scene_node_radius(const node_record *n)
{
    float ex = fmaxf(fabsf(n->min_x), fabsf(n->max_x));
    float ey = fmaxf(fabsf(n->min_y), fabsf(n->max_y));
    float ez = fmaxf(fabsf(n->min_z), fabsf(n->max_z));
    return sqrtf(ex * ex + ey * ey + ez * ez) * fabsf(n->scale);
}

int scene_sphere_outside_view(const scene_view_cone *cone, float x, float y, float z, float radius)
{
    if (!cone->valid)
        return 0;
    if (global_angle != 0) {
        float a = global_angle * 3.14159265f / 180.0f, c = cosf(a), s = sinf(a);
        float rx = c * x - s * y, ry = s * x + c * y;
        x = rx;
        y = ry;
    }
    // Side planes through the eye: x = -z tan_x and so on; a little slack for rounding.
    float tx = cone->tan_x, ty = cone->tan_y, slack = radius * 1.01f + 0.01f;
    return (fabsf(x) + z * tx) / sqrtf(1 + tx * tx) > slack || (fabsf(y) + z * ty) / sqrtf(1 + ty * ty) > slack;
}

// 1 when the node's bounding sphere misses the pick ray, so it cannot be hit: the pick
// pass leaves it out, which gives the same hits at a fraction of the cost on full pages.
static int scene_pick_misses(const node_record *n, const gl_pick_ray *ray)
{
    if (!ray || global_angle != 0)
        return 0;
    float r = scene_node_radius(n), r2 = r * r;
    float c[3] = {n->x - scene_floor.x, n->y - scene_floor.y, scene_floor.z + n->height - SCENE_EYE_OFFSET};
    const float *o = ray->origin, *d = ray->direction;
    float v[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
    float t = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - t * t;
    return d2 > r2 * 1.01f + 0.01f;
}

// The objects with their pick names. A pick passes its ray and draws whole models, with
// only those left out that the ray cannot meet; a frame leaves out what lies outside the
// view and draws through the facing lists where the view allows.
static void scene_draw_nodes_along(const gl_pick_ray *ray, int picking)
{
    scene_view_cone cone = {0, 0, 0};
    if (!picking)
        scene_view_cone_read(&cone);
    int side = scene_view_cone_fits(&cone) ? MODEL_DRAW_UPRIGHT : MODEL_DRAW_WHOLE;
    glPushAttrib(GL_POLYGON_BIT);
    glPushMatrix();
    glCullFace(GL_BACK);
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->mouse_state == 4 || n->type == NODE_LABEL || !scene_node_in_view(n, 5.0f))
            continue;
        if (scene_pick_misses(n, ray))
            continue;
        float x = n->x - scene_floor.x, y = n->y - scene_floor.y, z = scene_floor.z + n->height - SCENE_EYE_OFFSET;
        if (scene_sphere_outside_view(&cone, x, y, z, scene_node_radius(n))) {
            n->pick_name = i;
            continue;
        }
        glLoadIdentity();
        if (global_angle != 0)
            glRotatef(global_angle, 0, 0, 1);
        glTranslatef(x, y, z);
        glScalef(n->scale, n->scale, n->scale);
        glLoadName((GLuint)i);
        n->pick_name = i;
        scene_draw_node_model(n, side);
    }
    glPopMatrix();
    glPopAttrib();
}

static void scene_pick_draw(const gl_pick_ray *ray)
{
    scene_draw_nodes_along(ray, 1);
}

void scene_draw_nodes()
{
    scene_draw_nodes_along(nullptr, 0);
}

// ---- picking ------------------------------------------------------------------------------

// Buttons and labels win over any object under them: buttons first (only below the home
// page, where they are shown), then labels.
static int scene_pick_overlay(int window_x, int window_y)
{
    if (scene_stack_depth > 0) {
        int command = scene_mouse_over_button(window_x, window_y);
        if (command >= 0)
            return command;
    }
    return scene_mouse_over_label(window_x, window_y);
}

static void scene_pick_projection(int viewport_width, int viewport_height)
{
    gluPerspective(scene_fov, (double)viewport_width / (double)(viewport_height > 0 ? viewport_height : 1),
                   SCENE_NEAR_PLANE, SCENE_FAR_PLANE);
}

static const gl_pick_pass scene_pick_pass = {scene_pick_overlay, scene_pick_projection, scene_pick_draw};

void scene_pick_init()
{
    gl_pick_set_pass(&scene_pick_pass);
}

static void scene_line_material()
{
    glMaterialfv(GL_FRONT, GL_SPECULAR, scene_floor_specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    glMaterialfv(GL_FRONT, GL_EMISSION, scene_floor_emission);
    glNormal3f(0, 0, 1);
}

static void scene_end_square(float x, float y, float z)
{
    glVertex3f(x - 0.15f, y - 0.15f, z);
    glVertex3f(x + 0.15f, y - 0.15f, z);
    glVertex3f(x + 0.15f, y + 0.15f, z);
    glVertex3f(x - 0.15f, y + 0.15f, z);
}

static int scene_link_ends_valid(const line_record *l)
{
    return l->from_id >= 0 && l->from_id < node_total && l->to_id >= 0 && l->to_id < node_total;
}

void scene_draw_lines()
{
    glPushMatrix();
    glLoadIdentity();
    if (global_angle != 0)
        glRotatef(global_angle, 0, 0, 1);
    scene_line_material();
    glBegin(GL_LINES);
    for (int i = 0; i < line_total; i++) {
        const line_record *l = &line[i];
        if (!scene_link_ends_valid(l))
            continue;
        float z = scene_floor.z - l->depth;
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, l->colour);
        glVertex3f(node[l->from_id].x - scene_floor.x, node[l->from_id].y - scene_floor.y, z);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, l->colour);
        glVertex3f(node[l->to_id].x - scene_floor.x, node[l->to_id].y - scene_floor.y, z);
    }
    glEnd();
    glBegin(GL_QUADS);
    for (int i = 0; i < line_total; i++) {
        const line_record *l = &line[i];
        if (!scene_link_ends_valid(l))
            continue;
        float z = scene_floor.z - l->depth;
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, l->colour);
        scene_end_square(node[l->from_id].x - scene_floor.x, node[l->from_id].y - scene_floor.y, z);
        scene_end_square(node[l->to_id].x - scene_floor.x, node[l->to_id].y - scene_floor.y, z);
    }
    glEnd();
    glPopMatrix();
}

void scene_draw_line_select_lines(int from_node)
{
    if (from_node < 0 || from_node >= node_total)
        return;
    glPushMatrix();
    glLoadIdentity();
    scene_line_material();
    float ex = 0, ey = 0;
    GetOGLPos(mouse.x, mouse.y, &ex, &ey, scene_floor.depth);
    for (int i = 0; i < node_total; i++) {
        if (node[i].mouse_state == 1 && (node[i].type == NODE_OBJECT || node[i].type == NODE_PAGE)) {
            ex = node[i].x - scene_floor.x;
            ey = node[i].y - scene_floor.y;
            break;
        }
    }
    const node_record *from = &node[from_node];
    float sx = from->x - scene_floor.x, sy = from->y - scene_floor.y, z = scene_floor.z - 99;
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, col_line_draw_mode);
    glBegin(GL_LINES);
    glVertex3f(sx, sy, z);
    glVertex3f(ex, ey, z);
    glEnd();
    glBegin(GL_QUADS);
    scene_end_square(sx, sy, z);
    scene_end_square(ex, ey, z);
    glEnd();
    glPopMatrix();
}

static void scene_align_vertical_ticks(const node_record *n, float z)
{
    float x = n->x - scene_floor.x, y = n->y - scene_floor.y;
    glVertex3f(x, y - n->min_y, z);
    glVertex3f(x, y - n->min_y + 5, z);
    glVertex3f(x, y - n->max_y, z);
    glVertex3f(x, y - n->max_y - 5, z);
}

static void scene_align_horizontal_ticks(const node_record *n, float z)
{
    float x = n->x - scene_floor.x, y = n->y - scene_floor.y;
    glVertex3f(x - n->max_x, y, z);
    glVertex3f(x - n->max_x - 5, y, z);
    glVertex3f(x - n->min_x, y, z);
    glVertex3f(x - n->min_x + 5, y, z);
}

// Which way node from can line up with node to, the mouse deciding between row and column.
static int scene_alignment_under_mouse(int from, int to)
{
    if (to < 0 || to >= node_total)
        return 0;
    float px = 0, py = 0;
    scene_mouse_floor_point(mouse.x, mouse.y, &px, &py);
    return node_align_node_at(from, to, px + scene_floor.x, py + scene_floor.y);
}

int scene_draw_alignment_line(int from, int to)
{
    if (from < 0 || from >= node_total)
        return scene_request_redraw();
    int a = scene_alignment_under_mouse(from, to);
    glPushMatrix();
    glLoadIdentity();
    scene_line_material();
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, col_line_align_mode);
    glNormal3f(0, 0, 1);
    glBegin(GL_LINES);
    const node_record *m = &node[from];
    float mz = scene_floor.z + m->height - SCENE_EYE_OFFSET;
    if (a == 2) {
        const node_record *t = &node[to];
        float tz = scene_floor.z + t->height - SCENE_EYE_OFFSET;
        float tx = t->x - scene_floor.x, ty = t->y - scene_floor.y;
        glVertex3f(tx - t->max_x, ty, tz);
        glVertex3f(-100, ty, tz);
        glVertex3f(tx - t->min_x, ty, tz);
        glVertex3f(100, ty, tz);
        scene_align_horizontal_ticks(m, mz);
    } else if (a == 1) {
        const node_record *t = &node[to];
        float tz = scene_floor.z + t->height - SCENE_EYE_OFFSET;
        float tx = t->x - scene_floor.x, ty = t->y - scene_floor.y;
        glVertex3f(tx, ty - t->min_y, tz);
        glVertex3f(tx, 100, tz);
        glVertex3f(tx, ty - t->max_y, tz);
        glVertex3f(tx, -100, tz);
        scene_align_vertical_ticks(m, mz);
    } else {
        scene_align_vertical_ticks(m, mz);
        scene_align_horizontal_ticks(m, mz);
    }
    glEnd();
    glPopMatrix();
    return scene_request_redraw();
}

static int scene_floor_refreshed;
uint32_t scene_frames_drawn;
uint32_t scene_frames_composed;

void scene_draw_frame()
{
    scene_frames_composed++;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_draw_lights();
    scene_draw_reflections();
    scene_floor_refreshed = scene_draw_floor();
    scene_draw_lines();
    scene_overlay overlay = scene_overlay_now();
    if (overlay.line_from_node >= 0)
        scene_draw_line_select_lines(overlay.line_from_node);
    if (overlay.align_from_node >= 0)
        scene_draw_alignment_line(overlay.align_from_node, overlay.align_to_node);
    scene_draw_nodes();
    scene_draw_text_and_buttons();
    console_draw();
}

// ---- what the shown frame showed ------------------------------------------------------------

// A digest of everything a frame's picture depends on: view, page colour, modes, the
// visible fields of every node and link. Costs a few microseconds on a full page; only
// the forced redraw of a quiet scene needs it besides the frame that was shown.
struct scene_digest { uint64_t h; };

static void scene_digest_add(scene_digest *d, const void *data, size_t size)
{
    const unsigned char *p = (const unsigned char *)data;
    uint64_t h = d->h;
    while (size >= 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        h = (h ^ w) * 0x100000001b3ull;
        h ^= h >> 29;
        p += 8;
        size -= 8;
    }
    while (size--)
        h = (h ^ *p++) * 0x100000001b3ull;
    d->h = h;
}

template <typename T> static void scene_digest_value(scene_digest *d, const T &value)
{
    scene_digest_add(d, &value, sizeof value);
}

static void scene_digest_view(scene_digest *d)
{
    const scene_floor_record *f = &scene_floor;
    const float view[] = {f->x, f->y, f->z, f->depth, f->view_left, f->view_right, f->view_top, f->view_bottom,
                          f->colour[0], f->colour[1], f->colour[2], f->colour[3], global_angle, scene_fov};
    const scene_overlay o = scene_overlay_now();
    const int state[] = {f->zoom_level, f->window_width, f->window_height, f->display_list_valid,
                         f->button[0].hover, f->button[1].hover, scene_stack_depth, o.edit_mode,
                         o.line_from_node, o.align_from_node, o.align_to_node,
                         pelmora_options.good_graphics_card, pelmora_options.reflections,
                         pelmora_options.text_shadows, pelmora_options.show_home_page_title, text_fonts_loaded,
                         node_total, line_total, models_total};
    scene_digest_value(d, view);
    scene_digest_value(d, state);
    // The rubber band and the guides follow the mouse.
    if (o.line_from_node >= 0 || o.align_from_node >= 0) {
        const int at[2] = {mouse.x, mouse.y};
        scene_digest_value(d, at);
    }
    scene_digest_add(d, scene_page_title, strnlen(scene_page_title, sizeof scene_page_title));
    scene_digest_add(d, scene_find_text, strnlen(scene_find_text, sizeof scene_find_text));
    for (int k = 0; k < scene_find_list_total && k < SCENE_FIND_LIST_MAX; k++)
        scene_digest_add(d, scene_find_list[k], strnlen(scene_find_list[k], sizeof scene_find_list[k]));
    scene_digest_value(d, scene_find_list_current);
}

static void scene_digest_nodes(scene_digest *d)
{
    for (int i = 0; i < node_total && i < MAX_NODES; i++) {
        const node_record *n = &node[i];
        const int state[] = {n->type, n->model_id, n->mouse_state, n->effect_state};
        const float place[] = {n->x, n->y, n->height, n->scale, n->min_x, n->max_x, n->min_y, n->max_y,
                               n->min_z, n->max_z, n->rotation_x, n->rotation_y, n->alpha};
        scene_digest_value(d, state);
        scene_digest_value(d, place);
        scene_digest_add(d, n->name, strnlen(n->name, sizeof n->name));
        scene_digest_add(d, n->description, strnlen(n->description, sizeof n->description));
    }
    for (int i = 0; i < line_total && i < MAX_LINKS; i++)
        scene_digest_value(d, line[i]);
}

static uint64_t scene_picture_digest()
{
    scene_digest d = {0xcbf29ce484222325ull};
    scene_digest_view(&d);
    scene_digest_nodes(&d);
    return d.h;
}

// The digest of the picture last shown; 0 before the first (a digest is never 0 in practice).
static uint64_t scene_shown_digest;

int scene_draw()
{
    if (gl_window_is_minimised() || scene_redraw_flag != 1)
        return 1;
    // Nothing asked for this frame (the main loop's forced redraw after quiet steps): it is
    // drawn and shown only when the picture changed without a request, so a quiet scene
    // draws nothing at all.
    if (!scene_frame_changed && scene_shown_digest != 0 && scene_picture_digest() == scene_shown_digest) {
        scene_redraw_flag = 0;
        return 1;
    }
    // The digest of the state the frame is drawn from: what the frame itself changes (the
    // view extents found by the floor) makes the next forced redraw draw again.
    scene_shown_digest = scene_picture_digest();
    scene_frame_changed = 0;
    gl_window_make_current();   // binds the frame's target anew: see gl_window_make_current
    scene_draw_frame();
    gl_window_swap();
    scene_frames_drawn++;
    // When the floor draw refreshed the view extents the flag stays set, so the next pass
    // draws again with objects culled against the new extents.
    if (scene_floor_refreshed == 0)
        scene_redraw_flag = 0;
    return 0;
}
