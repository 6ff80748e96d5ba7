// The floor under the page: its translucent colour with a three-level grid in one display
// list, the mirror images of the objects seen through it, the single light, and the grid
// and text colours derived from the page colour.
#include "scene/scene_draw.h"
#include "text/tex_font.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "storage/options.h"
#include <GL/gl.h>

float LightAmbient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float LightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float LightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float scene_floor_emission[4] = {0, 0, 0, 1};
float scene_floor_specular[4] = {0, 0, 0, 1};
float scene_floor_graph_small_colour[4] = {0.08f, 0.18f, 0.28f, 0.3f};
float scene_floor_graph_medium_colour[4] = {0.11f, 0.21f, 0.31f, 0.2f};
float scene_floor_graph_large_colour[4] = {0.15f, 0.25f, 0.35f, 0.1f};
float scene_floor_graph_large_colour_edit[4] = {1.0f, 0.18f, 0.28f, 1.0f};
float font_white[4] = {1, 1, 1, 1};
float font_label_normal[4] = {1, 1, 1, 1};

void scene_lights_init()
{
    glLightfv(GL_LIGHT1, GL_AMBIENT, LightAmbient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, LightDiffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, LightSpecular);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    float position[4] = {-100 - scene_floor.x, 100 - scene_floor.y, 100 + scene_floor.z, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
}

void scene_draw_lights()
{
    glLoadIdentity();
    float position[4] = {-100, 100, 100 + scene_floor.z, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
}

void scene_floor_colours(const float colour[3])
{
    int black = colour[0] == 0 && colour[1] == 0 && colour[2] == 0;
    scene_floor_graph_small_colour[3] = black ? 0.1f : 0.05f;
    scene_floor_graph_medium_colour[3] = black ? 0.15f : 0.1f;
    scene_floor_graph_large_colour[3] = black ? 0.25f : 0.2f;
    for (int c = 0; c < 3; c++) {
        float v = colour[c] + 0.25f;
        if (v > 1.0f)
            v = 1.0f;
        scene_floor_graph_small_colour[c] = v;
        scene_floor_graph_medium_colour[c] = v;
        scene_floor_graph_large_colour[c] = v;
    }
    float text = 1.0f;
    int shadowed = pelmora_options.good_graphics_card == 1 && pelmora_options.text_shadows == 1 &&
                   text_fonts_loaded == 0;
    if (!shadowed && (colour[0] + colour[1] + colour[2]) / 3.0f >= 0.5f)
        text = 0.15f;
    for (int c = 0; c < 3; c++) {
        font_white[c] = text;
        font_label_normal[c] = text;
    }
}

void scene_invalidate_floor()
{
    scene_floor_colours(scene_floor.colour);
    glDeleteLists(scene_floor.display_list, 1);
    scene_floor.display_list_valid = 0;
    scene_request_redraw();
}

static void scene_floor_material(const float *ambient_diffuse)
{
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, ambient_diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, scene_floor_specular);
}

// Grid lines at v = -120 + step * i for i < 240 / step, keeping the i that pass the filter.
static void scene_floor_grid(float step, int (*keep)(int))
{
    glBegin(GL_LINES);
    const float h = SCENE_FLOOR_HALF_SIZE;
    for (int i = 0; -h + step * i < h; i++) {
        if (!keep(i))
            continue;
        float v = -h + step * i;
        glVertex3f(v, -h, 0.01f);
        glVertex3f(v, h, 0.01f);
        glVertex3f(-h, v, 0.01f);
        glVertex3f(h, v, 0.01f);
    }
    glEnd();
}

static int scene_floor_fine_line(int i) { return i % 2 == 1; }
static int scene_floor_middle_line(int i) { return i % 4 != 0; }

static void scene_floor_compile()
{
    scene_floor.display_list = glGenLists(1);
    glNewList(scene_floor.display_list, GL_COMPILE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene_floor_material(scene_floor.colour);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    glMaterialfv(GL_FRONT, GL_EMISSION, scene_floor_emission);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    const float e = SCENE_FLOOR_EDGE;
    glVertex3f(-e, e, 0);
    glVertex3f(-e, -e, 0);
    glVertex3f(e, -e, 0);
    glVertex3f(e, e, 0);
    glEnd();

    glNormal3f(0, 0, 1);
    scene_floor_material(scene_floor_graph_small_colour);
    scene_floor_grid(2.5f, scene_floor_fine_line);
    scene_floor_material(scene_floor_graph_medium_colour);
    scene_floor_grid(5.0f, scene_floor_middle_line);

    scene_floor_material(scene_overlay_now().edit_mode ? scene_floor_graph_large_colour_edit : scene_floor_graph_large_colour);
    glBegin(GL_LINES);
    const float h = SCENE_FLOOR_HALF_SIZE;
    for (float v = -h; v <= h; v += 20) {
        glVertex3f(v, -h, 0.01f);
        glVertex3f(v, h, 0.01f);
        glVertex3f(-h, v, 0.01f);
        glVertex3f(h, v, 0.01f);
    }
    glVertex3f(-h, -h, 0.01f);
    glVertex3f(h, -h, 0.01f);
    glVertex3f(-h, h, 0.01f);
    glVertex3f(h, h, 0.01f);
    glEnd();
    glDisable(GL_BLEND);
    glEndList();
    scene_floor.display_list_valid = 1;
}

// The floor from its list; 1 when depth was 0 and so was set and the view extents refreshed.
static int scene_draw_floor_list()
{
    glPushMatrix();
    glCullFace(GL_BACK);
    glLoadIdentity();
    glTranslatef(-scene_floor.x, -scene_floor.y, scene_floor.z - SCENE_EYE_OFFSET);
    glCallList(scene_floor.display_list);
    glPopMatrix();
    if (scene_floor.depth != 0.0f)
        return 0;
    scene_refresh_view_extents();
    return 1;
}

int scene_draw_floor()
{
    // The list switches blending on and off and sets its function: the attributes bring
    // back what the frame had, as does the cull face.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT);
    int compiled = 0;
    if (scene_floor.display_list_valid != 1) {
        scene_floor_compile();
        compiled = 1;
    }
    int refreshed = scene_draw_floor_list();
    glPopAttrib();
    // A frame that compiled the list reports 0, also when it refreshed the extents: the
    // compile frame asks for no extra frame.
    return compiled ? 0 : refreshed;
}

// Reflections leave out a node overhanging the floor edge by more than 10 units, so mirror
// images never show beyond the floor.
static int scene_reflection_visible(const node_record *n)
{
    if (n->mouse_state == 4 || (n->type != NODE_OBJECT && n->type != NODE_PAGE))
        return 0;
    if (!scene_node_in_view(n, 7.0f))
        return 0;
    const float h = SCENE_FLOOR_HALF_SIZE;
    return n->x + n->min_x + 10 > -h && n->x + n->max_x - 10 < h && n->y - n->max_y + 10 > -h &&
           n->y - n->min_y - 10 < h;
}

void scene_draw_reflections()
{
    if (pelmora_options.good_graphics_card == 0 || pelmora_options.reflections == 0)
        return;
    scene_view_cone cone;
    scene_view_cone_read(&cone);
    int side = scene_view_cone_fits(&cone) ? MODEL_DRAW_MIRRORED : MODEL_DRAW_WHOLE;
    glPushAttrib(GL_POLYGON_BIT);
    glPushMatrix();
    // The mirror scale reverses the winding of every face.
    glCullFace(GL_FRONT);
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (!scene_reflection_visible(n))
            continue;
        // The mirror image lies farther away than the floor the view extents were found
        // on: only the view's side planes tell whether any of it shows.
        float x = n->x - scene_floor.x, y = n->y - scene_floor.y, z = scene_floor.z - n->height - SCENE_EYE_OFFSET;
        if (scene_sphere_outside_view(&cone, x, y, z, scene_node_radius(n)))
            continue;
        glLoadIdentity();
        if (global_angle != 0)
            glRotatef(global_angle, 0, 0, 1);
        glTranslatef(x, y, z);
        glScalef(n->scale, n->scale, -n->scale);
        scene_draw_node_model(n, side);
    }
    glPopMatrix();
    glPopAttrib();
}
