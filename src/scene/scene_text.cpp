// The scene's text: names and descriptions under objects and page objects, the floor
// labels with their extents, and the page title; in texture fonts (window pixels, with a
// halo) or in bitmap fonts (raster positions in the scene), sized by the zoom.
#include "scene/scene_text.h"
#include "scene/scene_draw.h"
#include "gl/vorn_gl.h"
#include "storage/options.h"
#include "text/font.h"
#include "text/tex_font.h"
#include "text/tex_font_batch.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstring>

bitmap_font font_page_title;
bitmap_font font_node_name[SCENE_NAME_FONTS];
bitmap_font font_node_desc[SCENE_DESC_FONTS];
float font_label_selected[4] = {0.45f, 0.45f, 0.45f, 1.0f};
char scene_find_text[SCENE_FIND_TEXT_SIZE];
char scene_find_list[SCENE_FIND_LIST_MAX][SCENE_FIND_TEXT_SIZE];
int scene_find_list_total;
int scene_find_list_current = -1;

struct scene_bitmap_font_size { int size; int weight; };
static const scene_bitmap_font_size scene_name_font_sizes[SCENE_NAME_FONTS] = {
    {10, 400}, {10, 700}, {11, 700}, {12, 700}, {13, 700}, {14, 700},
    {15, 700}, {16, 700}, {21, 400}, {24, 400}, {28, 400},
};
static const int scene_desc_font_sizes[SCENE_DESC_FONTS] = {7, 8, 9, 9, 10, 11, 12, 13, 15};

// The fonts of one zoom step: names, descriptions and labels in both kinds.
struct scene_text_step {
    int name_bitmap;
    tex_font *name_texture;
    int desc_bitmap;
    tex_font *desc_texture;
    int label_bitmap;
    tex_font *label_texture;
};
static const scene_text_step scene_text_steps[SCENE_TEXT_STEPS] = {
    {0, &tahoma_9_bold, 0, &tahoma_7_normal, 2, &tahoma_11_bold},
    {1, &tahoma_10_bold, 1, &tahoma_8_normal, 3, &tahoma_12_bold},
    {2, &tahoma_11_bold, 2, &tahoma_9_close, 4, &tahoma_13_bold},
    {3, &tahoma_12_bold, 3, &tahoma_9_normal, 5, &tahoma_14_bold},
    {4, &tahoma_13_bold, 4, &tahoma_10_normal, 6, &tahoma_15_bold},
    {5, &tahoma_14_bold, 5, &tahoma_11_normal, 7, &tahoma_16_bold},
    {6, &tahoma_15_bold, 6, &tahoma_12_normal, 8, &tahoma_21_normal},
    {7, &tahoma_16_bold, 7, &tahoma_13_normal, 9, &tahoma_24_normal},
    {8, &tahoma_21_normal, 8, &tahoma_15_normal, 10, &tahoma_28_normal},
    {7, &tahoma_14_bold, 7, &tahoma_11_normal, 7, &tahoma_14_bold},
};

int scene_text_step_for(float z)
{
    int k = (int)z + 70;
    if (k >= 0 && k <= 80 && k % 10 == 0)
        return k / 10;
    return SCENE_TEXT_STEPS - 1;
}

static const scene_text_step *scene_text_step_now()
{
    return &scene_text_steps[scene_text_step_for(scene_floor.z)];
}

int scene_texture_text()
{
    return pelmora_options.good_graphics_card == 1 && pelmora_options.text_shadows == 1 && text_fonts_loaded == 0;
}

// ---- fonts --------------------------------------------------------------------------------

// The context the bitmap fonts' lists were made in: lists of a context that is gone are
// forgotten, never deleted (their numbers may name another list of the new context).
static uint32_t scene_fonts_context;
// The pixel ratio the fonts and the buttons were made for.
static double scene_fonts_ratio = 1.0;

static void scene_font_unload(bitmap_font *f)
{
    if (scene_fonts_context == gl_context_generation)
        font_unload(f);
    else
        font_forget(f);
}

static void scene_fonts_unload()
{
    scene_font_unload(&font_page_title);
    for (bitmap_font &f : font_node_name)
        scene_font_unload(&f);
    for (bitmap_font &f : font_node_desc)
        scene_font_unload(&f);
}

// Makes the fonts for the ratio gl_pixel_ratio holds.
static void scene_fonts_make()
{
    scene_fonts_ratio = gl_pixel_ratio;
    tex_font_release();
    text_fonts_loaded = 1;
    if (pelmora_options.good_graphics_card == 1 && pelmora_options.text_shadows == 1)
        text_fonts_loaded = tex_font_init();
    scene_fonts_unload();
    scene_fonts_context = gl_context_generation;
    // With texture text only the font that measures labels is needed: making the other
    // twenty would cost start-up some 40 ms for nothing. They are made when text turns to
    // bitmap fonts, which comes through here again.
    int all = !scene_texture_text();
    if (all)
        font_load(&font_page_title, "Tahoma", 40, 400);
    for (int i = 0; i < SCENE_NAME_FONTS; i++)
        if (all || i == SCENE_LABEL_MEASURE_FONT)
            font_load(&font_node_name[i], "Tahoma", scene_name_font_sizes[i].size, scene_name_font_sizes[i].weight);
    for (int i = 0; i < SCENE_DESC_FONTS && all; i++)
        font_load(&font_node_desc[i], "Tahoma", scene_desc_font_sizes[i], 400);
    // The text colour depends on which fonts are in use.
    scene_floor_colours(scene_floor.colour);
}

void scene_fonts_init()
{
    // Glyphs are made for the window's ratio: read it now, not at the first resize.
    gl_update_pixel_ratio();
    scene_fonts_make();
}

void scene_text_follow_pixel_ratio()
{
    if (scene_fonts_context != gl_context_generation || scene_fonts_ratio == gl_pixel_ratio)
        return;
    scene_fonts_make();
    scene_load_navigation_buttons();
}

void scene_fonts_release()
{
    scene_fonts_unload();
    tex_font_release();
    text_fonts_loaded = 1;
}

// ---- visibility and label extents ----------------------------------------------------------

static int scene_label_in_view(const node_record *n)
{
    float cx = n->x - scene_floor.x, cy = n->y - scene_floor.y;
    return scene_floor.view_left - 3 < cx && cx < scene_floor.view_right + 3 &&
           scene_floor.view_bottom - 5 < cy && cy < scene_floor.view_top + 5;
}

void scene_set_label_extents(node_record *n)
{
    float w = font_get_string_width(&font_node_name[SCENE_LABEL_MEASURE_FONT], n->description);
    n->min_x = -0.5f * w - 0.3f;
    n->max_x = 0.5f * w + 0.3f;
    n->min_y = -0.5f;
    n->max_y = 0.5f;
}

static const float *scene_label_colour(const node_record *n)
{
    scene_overlay o = scene_overlay_now();
    if (o.edit_mode && n->mouse_state != 0 && !o.line_drawing)
        return font_label_selected;
    return font_label_normal;
}

static void scene_text_material(const float *colour)
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    glMaterialfv(GL_FRONT, GL_SPECULAR, scene_floor_specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    glMaterialfv(GL_FRONT, GL_EMISSION, scene_floor_emission);
    glNormal3f(0, 0, 1);
}

static int scene_has_name(const node_record *n)
{
    return (n->type == NODE_OBJECT || n->type == NODE_PAGE) && scene_node_in_view(n, 5.0f);
}

// ---- window positions --------------------------------------------------------------------------

struct scene_window_projection {
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
};

static void scene_window_projection_read(scene_window_projection *p)
{
    glGetDoublev(GL_MODELVIEW_MATRIX, p->modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, p->projection);
    glGetIntegerv(GL_VIEWPORT, p->viewport);
}

// Window position, logical pixels from the top-left corner, of scene point (x, y, z):
// projecting the point mirrored in y gives the distance from the top under the symmetric
// projection.
static void scene_window_point(const scene_window_projection *p, float x, float y, float z, float *wx, float *wy)
{
    GLdouble ox = 0, oy = 0, oz = 0;
    gluProject(x, -y, z, p->modelview, p->projection, p->viewport, &ox, &oy, &oz);
    *wx = (float)(ox / gl_pixel_ratio);
    *wy = (float)(oy / gl_pixel_ratio);
}

// ---- bitmap fonts ----------------------------------------------------------------------------

// The colour a raster position at scene height z gets from the material just set: bitmap
// text shows it unlit.
static void scene_raster_colour(float z, float out[4])
{
    font_set_colour();
    glLoadIdentity();
    trRasterPos3f(0, 0, z);
    glGetFloatv(GL_CURRENT_RASTER_COLOR, out);
}

// Adds text centred on scene point (x, y, z) to the bitmap batch.
static void scene_bitmap_centred(const scene_window_projection *p, float x, float y, float z,
                                 const bitmap_font *font, const float colour[4], const char *text)
{
    float wx, wy;
    scene_window_point(p, x, y, z, &wx, &wy);
    font_batch_text(font, wx - 0.5f * font_get_pixel_width(font, text), wy, colour, text);
}

static void scene_draw_node_labels_bitmap(const scene_text_step *step)
{
    scene_window_projection p;
    scene_window_projection_read(&p);
    glPushMatrix();
    float colour[4];
    scene_text_material(font_white);
    scene_raster_colour(scene_floor.z - 92, colour);
    const bitmap_font *name = &font_node_name[step->name_bitmap];
    const bitmap_font *desc = &font_node_desc[step->desc_bitmap];
    font_batch_begin();
    for (int i = 0; i < node_total; i++) {
        const node_record *n = &node[i];
        if (!scene_has_name(n))
            continue;
        float dx = n->x - scene_floor.x, dy = n->y - scene_floor.y, h = scene_floor.z - 92 - n->min_z;
        scene_bitmap_centred(&p, dx, dy + n->min_y - 0.6f, h, name, colour, n->name);
        scene_bitmap_centred(&p, dx, dy + n->min_y - 1.4f, h, desc, colour, n->description);
    }
    font_batch_end(scene_floor.window_width, scene_floor.window_height);
    glPopMatrix();
}

static void scene_draw_labels_bitmap(const scene_text_step *step)
{
    scene_window_projection p;
    scene_window_projection_read(&p);
    glPushMatrix();
    float normal[4], selected[4];
    scene_text_material(font_label_normal);
    scene_raster_colour(scene_floor.z - 90, normal);
    scene_text_material(font_label_selected);
    scene_raster_colour(scene_floor.z - 90, selected);
    const bitmap_font *font = &font_node_name[step->label_bitmap];
    font_batch_begin();
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->type != NODE_LABEL || !scene_label_in_view(n))
            continue;
        scene_set_label_extents(n);
        float dx = n->x - scene_floor.x, dy = n->y - scene_floor.y;
        const float *colour = scene_label_colour(n) == font_label_selected ? selected : normal;
        scene_bitmap_centred(&p, dx, dy - 0.25f, scene_floor.z - 90, font, colour, n->description);
        n->pick_name = i;
    }
    font_batch_end(scene_floor.window_width, scene_floor.window_height);
    glPopMatrix();
}

// ---- texture fonts ---------------------------------------------------------------------------

static void scene_batch_centred(const tex_font *font, float wx, float wy, const float *colour, const char *text)
{
    int t = (int)tex_font_text_width(font, text, strlen(text));
    tex_font_batch_text(font, wx - (float)(t / 2), wy, colour, text);
}

static void scene_draw_node_labels_texture(const scene_text_step *step)
{
    scene_window_projection p;
    scene_window_projection_read(&p);
    tex_font_batch_begin();
    for (int i = 0; i < node_total; i++) {
        const node_record *n = &node[i];
        if (!scene_has_name(n))
            continue;
        float dx = n->x - scene_floor.x, dy = n->y - scene_floor.y, h = scene_floor.z - 92 - n->min_z;
        float y1 = dy + n->min_y - 0.65f, y2 = y1 - 0.85f, wx, wy;
        scene_window_point(&p, dx, y1, h, &wx, &wy);
        scene_batch_centred(step->name_texture, wx, wy, font_white, n->name);
        scene_window_point(&p, dx, y2, h, &wx, &wy);
        scene_batch_centred(step->desc_texture, wx, wy, font_white, n->description);
    }
    tex_font_batch_end(scene_floor.window_width, scene_floor.window_height);
}

static void scene_draw_labels_texture(const scene_text_step *step)
{
    scene_window_projection p;
    scene_window_projection_read(&p);
    tex_font_batch_begin();
    for (int i = 0; i < node_total; i++) {
        node_record *n = &node[i];
        if (n->type != NODE_LABEL || !scene_label_in_view(n))
            continue;
        scene_set_label_extents(n);
        float dx = n->x - scene_floor.x, dy = n->y - scene_floor.y, wx, wy;
        scene_window_point(&p, dx, dy + 0.5f * n->min_y - 0.25f, scene_floor.z - 90 - n->min_z, &wx, &wy);
        float t = tex_font_text_width(step->label_texture, n->description, strlen(n->description));
        tex_font_batch_text(step->label_texture, wx - 0.5f * (float)(int)t, wy, scene_label_colour(n), n->description);
        n->pick_name = i;
    }
    tex_font_batch_end(scene_floor.window_width, scene_floor.window_height);
}

// ---- drawing ------------------------------------------------------------------------------------

void scene_draw_node_labels()
{
    if (scene_texture_text())
        scene_draw_node_labels_texture(scene_text_step_now());
    else
        scene_draw_node_labels_bitmap(scene_text_step_now());
}

void scene_draw_labels()
{
    if (scene_texture_text())
        scene_draw_labels_texture(scene_text_step_now());
    else
        scene_draw_labels_bitmap(scene_text_step_now());
}

int scene_page_title_shown()
{
    return scene_stack_depth > 0 || pelmora_options.show_home_page_title;
}

void scene_draw_page_title()
{
    if (!scene_page_title_shown())
        return;
    if (scene_texture_text()) {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, font_white);
        tex_font_printf(&tahoma_40_normal, scene_floor.window_width, scene_floor.window_height, 10, 48, "%s",
                        scene_page_title);
        return;
    }
    glPushMatrix();
    scene_text_material(font_white);
    font_set_colour();
    float ratio = (float)gl_pixel_ratio;
    glWindowPos2fMESAemulate(12 * ratio, (float)(scene_floor.window_height - 43) * ratio);
    font_printf(&font_page_title, "%s", scene_page_title);
    glPopMatrix();
}

// The find's line sits one title line below the title's, its list lines below that.
constexpr int SCENE_FIND_LINE_Y = 48 + 46;
constexpr int SCENE_FIND_LIST_STEP = 24;

static void scene_find_list_colour(int k, float out[4])
{
    const float dim = k == scene_find_list_current ? 1.0f : 0.6f;
    for (int c = 0; c < 3; c++)
        out[c] = font_white[c] * dim;
    out[3] = font_white[3];
}

static void scene_draw_find_texture()
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, font_white);
    const int w = scene_floor.window_width, h = scene_floor.window_height;
    tex_font_printf(&tahoma_40_normal, w, h, 10, SCENE_FIND_LINE_Y, "%s", scene_find_text);
    for (int k = 0; k < scene_find_list_total && k < SCENE_FIND_LIST_MAX; k++) {
        float colour[4];
        scene_find_list_colour(k, colour);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
        tex_font_printf(&tahoma_16_bold, w, h, 14, SCENE_FIND_LINE_Y + SCENE_FIND_LIST_STEP * (k + 1), "%s",
                        scene_find_list[k]);
    }
}

static void scene_draw_find_bitmap()
{
    glPushMatrix();
    const float ratio = (float)gl_pixel_ratio;
    const int h = scene_floor.window_height;
    scene_text_material(font_white);
    font_set_colour();
    glWindowPos2fMESAemulate(12 * ratio, (float)(h - SCENE_FIND_LINE_Y + 5) * ratio);
    font_printf(&font_page_title, "%s", scene_find_text);
    for (int k = 0; k < scene_find_list_total && k < SCENE_FIND_LIST_MAX; k++) {
        float colour[4];
        scene_find_list_colour(k, colour);
        scene_text_material(colour);
        font_set_colour();
        glWindowPos2fMESAemulate(16 * ratio, (float)(h - SCENE_FIND_LINE_Y + 5 - SCENE_FIND_LIST_STEP * (k + 1)) * ratio);
        font_printf(&font_node_name[7], "%s", scene_find_list[k]);
    }
    glPopMatrix();
}

void scene_draw_find_text()
{
    if (scene_find_text[0] == 0)
        return;
    if (scene_texture_text())
        scene_draw_find_texture();
    else
        scene_draw_find_bitmap();
}

int scene_page_title_width()
{
    if (scene_texture_text())
        return tex_font_get_string_width(&tahoma_40_normal, "%s", scene_page_title);
    // The bitmap title starts 12 pixels in, not 10 with a 4-pixel margin: 6 more keep the
    // buttons the same 5 pixels after its last letter as with texture fonts.
    return (int)lroundf(font_get_string_width(&font_page_title, scene_page_title) * 24) + 6;
}

void scene_draw_text_and_buttons()
{
    // Text leaves blending and texturing off as it promises; the frame gets back the
    // enables, blend function and texture binding it had.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    scene_draw_node_labels();
    scene_draw_labels();
    scene_draw_page_title();
    scene_draw_find_text();
    scene_draw_navigation_buttons();
    glPopAttrib();
}
