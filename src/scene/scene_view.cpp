// The view: scene set-up per GL context, the projection from the screen height, and the
// geometric hit tests that complement GL picking (object boxes, the visible floor area).
#include "scene/scene_draw.h"
#include "scene/scene_text.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "storage/options.h"
#include <GL/gl.h>
#include <GL/glu.h>

// Sets up the scene for a GL context, derives the projection from window and screen heights, and
// turns window points into floor points for box tests. scene_init and scene_stop bracket a
// context's fonts, button textures and models. scene_resize stores the window size that
// scene_get_window_bounds later unprojects at its corners. The hit tests share
// scene_mouse_floor_point, whose results are relative to the view, so scene_floor.x and y must be
// brought in before comparing with nodes.
void scene_init()
{
    scene_lights_init();
    scene_pick_init();
    scene_floor.display_list = 0;
    scene_floor.button[0].texture = 0;
    scene_floor.button[0].command = SCENE_PICK_BACK_BUTTON;
    scene_floor.button[0].previous_hover = -1;
    scene_floor.button[1].texture = 1;
    scene_floor.button[1].command = SCENE_PICK_HOME_BUTTON;
    scene_floor.button[1].previous_hover = -1;
    if (scene_page_settled)
        scene_page_settled();
    scene_redraw_flag = 1;
    scene_floor.zoom_level = pelmora_options.initial_zoom_level;
    // Negative means no page was shown yet, so scene_page_in_transition skips its colour blend.
    for (int c = 0; c < 4; c++)
        scene_floor.previous_colour[c] = -1;
    global_angle = 0;
    template_object_init();
    // Made again for this context; scene_stop released those of a context that is gone.
    scene_fonts_init();
    scene_load_navigation_buttons();
}

void scene_stop()
{
    scene_fonts_release();
    scene_release_navigation_buttons();
    model_unload_models();
}

// The field of view grows with the window height so objects keep their size on screen
// when the window is resized; the divisor depends on the screen height.
float scene_fov_for(int screen_height, int window_height)
{
    int k = screen_height <= 800 ? 20 : screen_height <= 1024 ? 25 : 30;
    // A 1080-line screen gives 1080 / 30 = 36, so a 720-pixel window gets a 20 degree field of
    // view. The floor of 1 keeps tiny screen heights from dividing by zero.
    int d = screen_height / k;
    if (d < 1)
        d = 1;
    return (float)window_height / (float)d;
}

void scene_resize(int width, int height)
{
    // A zero height would divide by zero in the aspect ratio below.
    if (height < 1)
        height = 1;
    scene_fov = scene_fov_for(screen_size_y, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(scene_fov, (double)width / (double)height, SCENE_NEAR_PLANE, SCENE_FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gl_set_viewport(width, height);
    scene_text_follow_pixel_ratio();
    scene_floor.window_width = width;
    scene_floor.window_height = height;
    scene_floor.depth = 0;
    scene_request_redraw();
}

// Returns 0 for a hit and 1 for a miss, and points exactly on an edge miss.
int scene_mouse_within_node_box(int i, float px, float py)
{
    const node_record *n = &node[i];
    float wx = scene_floor.x + px, wy = scene_floor.y + py;
    return n->x + n->min_x < wx && wx < n->x + n->max_x && n->y + n->min_y < wy && wy < n->y + n->max_y ? 0 : 1;
}

void scene_mouse_floor_point(int x, int y, float *px, float *py)
{
    *px = *py = 0;
    glPushMatrix();
    glLoadIdentity();
    GetOGLPos(x, y, px, py, depth_lookup[4 + scene_floor.zoom_level]);
    glPopMatrix();
}

int scene_mouse_over_label(int mouse_x, int mouse_y)
{
    float px = 0, py = 0;
    scene_mouse_floor_point(mouse_x, mouse_y, &px, &py);
    for (int i = 0; i < node_total; i++) {
        const node_record *n = &node[i];
        if (n->type != NODE_LABEL)
            continue;
        // The label is shifted into view coordinates: with n->x 30 and scene_floor.x 20, extents
        // of -5 to 5 match px from 5 to 15, edges included.
        float lx = n->x - scene_floor.x, ly = n->y - scene_floor.y;
        if (lx + n->min_x <= px && px <= lx + n->max_x && ly + n->min_y <= py && py <= ly + n->max_y)
            return i;
    }
    return -1;
}

int scene_mouse_within_node_box2(int mouse_x, int mouse_y)
{
    float px = 0, py = 0;
    scene_mouse_floor_point(mouse_x, mouse_y, &px, &py);
    // Where boxes overlap, the lowest index wins.
    for (int i = 0; i < node_total; i++)
        if (scene_mouse_within_node_box(i, px, py) == 0)
            return i;
    return -1;
}

void scene_refresh_view_extents()
{
    glPushMatrix();
    glLoadIdentity();
    // Must be set first, as scene_get_window_bounds unprojects at this depth.
    scene_floor.depth = depth_lookup[3 + scene_floor.zoom_level];
    scene_get_window_bounds();
    glPopMatrix();
}

// Expects an identity modelview matrix, as scene_refresh_view_extents provides; the extents later
// limit floor moves in scene_clamp_to_view.
int scene_get_window_bounds()
{
    GetOGLPos(1, 1, &scene_floor.view_left, &scene_floor.view_top, scene_floor.depth);
    GetOGLPos(scene_floor.window_width, scene_floor.window_height, &scene_floor.view_right,
              &scene_floor.view_bottom, scene_floor.depth);
    return scene_request_redraw();
}
