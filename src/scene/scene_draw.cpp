// A frame and its passes in their fixed order: lights, reflections, floor, links, the
// rubber band and alignment guides, objects with their pick names.
// A frame is drawn only when a redraw was requested.
#include "scene/scene_draw.h"
#include "scene/interaction.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "page/node_motion.h"
#include "platform/window.h"
#include "support/console.h"
#include "support/mouse.h"
#include <GL/gl.h>
#include <cmath>

float col_line_draw_mode[4] = {1.0f, 1.0f, 0.0f, 1.0f};
float col_line_align_mode[4] = {1.0f, 1.0f, 1.0f, 1.0f};

int scene_node_in_view(const node_record *n, float margin)
{
    float cx = n->x - scene_floor.x, cy = n->y - scene_floor.y;
    return scene_floor.view_left - margin < cx && cx < scene_floor.view_right + margin &&
           scene_floor.view_bottom - margin < cy && cy < scene_floor.view_top + margin;
}

void scene_draw_node_model(const node_record *n)
{
    if (n->effect_state != 0) {
        glRotatef(n->rotation_x, 1, 0, 0);
        glRotatef(n->rotation_y, 0, 1, 0);
    }
    int id = n->model_id >= 0 && n->model_id < models_total ? n->model_id : 0;
    if (n->alpha == 1.0f)
        model_draw(&models[id]);
    else
        model_draw_faded(&models[id], n->alpha);
}

scene_pick_ray_record scene_pick_ray;

// 1 when the node's bounding sphere misses the pick ray, so it cannot be hit: the pick
// pass leaves it out, which gives the same hits at a fraction of the cost on full pages.
static int scene_pick_misses(const node_record *n)
{
    if (!scene_pick_ray.active || global_angle != 0)
        return 0;
    float ex = fmaxf(fabsf(n->min_x), fabsf(n->max_x));
    float ey = fmaxf(fabsf(n->min_y), fabsf(n->max_y));
    float ez = fmaxf(fabsf(n->min_z), fabsf(n->max_z));
    float r2 = (ex * ex + ey * ey + ez * ez) * n->scale * n->scale;
    float c[3] = {n->x - scene_floor.x, n->y - scene_floor.y, scene_floor.z + n->height - 100};
    const float *o = scene_pick_ray.origin, *d = scene_pick_ray.direction;
    float v[3] = {c[0] - o[0], c[1] - o[1], c[2] - o[2]};
    float t = v[0] * d[0] + v[1] * d[1] + v[2] * d[2];
    float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - t * t;
    return d2 > r2 * 1.01f + 0.01f;
}

void scene_draw_nodes()
{
    glPushMatrix();
    glCullFace(GL_BACK);
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->mouse_state == 4 || n->type == NODE_LABEL || !scene_node_in_view(n, 5.0f))
            continue;
        if (scene_pick_misses(n))
            continue;
        glLoadIdentity();
        if (global_angle != 0)
            glRotatef(global_angle, 0, 0, 1);
        glTranslatef(n->x - scene_floor.x, n->y - scene_floor.y, scene_floor.z + n->height - 100);
        glScalef(n->scale, n->scale, n->scale);
        glLoadName((GLuint)i);
        n->pick_name = i;
        scene_draw_node_model(n);
    }
    glPopMatrix();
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

void scene_draw_line_select_lines()
{
    if (app_line_from_node < 0 || app_line_from_node >= node_total)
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
    const node_record *from = &node[app_line_from_node];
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

int scene_draw_alignment_line()
{
    int from = app_align_from_node, to = app_align_to_node;
    if (from < 0 || from >= node_total)
        return scene_request_redraw();
    int a = (to >= 0 && to < node_total) ? node_align_node(from, to) : 0;
    glPushMatrix();
    glLoadIdentity();
    scene_line_material();
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, col_line_align_mode);
    glNormal3f(0, 0, 1);
    glBegin(GL_LINES);
    const node_record *m = &node[from];
    float mz = scene_floor.z + m->height - 100;
    if (a == 2) {
        const node_record *t = &node[to];
        float tz = scene_floor.z + t->height - 100;
        float tx = t->x - scene_floor.x, ty = t->y - scene_floor.y;
        glVertex3f(tx - t->max_x, ty, tz);
        glVertex3f(-100, ty, tz);
        glVertex3f(tx - t->min_x, ty, tz);
        glVertex3f(100, ty, tz);
        scene_align_horizontal_ticks(m, mz);
    } else if (a == 1) {
        const node_record *t = &node[to];
        float tz = scene_floor.z + t->height - 100;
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

void scene_draw_frame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene_draw_lights();
    scene_draw_reflections();
    scene_floor_refreshed = scene_draw_floor();
    scene_draw_lines();
    if (app_line_draw_mode == 1)
        scene_draw_line_select_lines();
    if (app_align_mode == 1)
        scene_draw_alignment_line();
    scene_draw_nodes();
    console_draw();
}

int scene_draw()
{
    if (gl_window_is_minimised() || scene_redraw_flag != 1)
        return 1;
    gl_window_make_current();   // binds the frame's target anew: see gl_window_make_current
    scene_draw_frame();
    if (scene_frame_changed) {
        scene_frame_changed = 0;
        gl_window_swap();
        scene_frames_drawn++;
    }
    // When the floor draw refreshed the view extents the flag stays set, so the next pass
    // draws again with objects culled against the new extents.
    if (scene_floor_refreshed == 0)
        scene_redraw_flag = 0;
    return 0;
}
