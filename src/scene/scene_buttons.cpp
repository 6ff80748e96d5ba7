// The Back and Home buttons after the page title: their textures from the button pictures
// (normal left half, hover right half, black transparent), drawing, and the hover test.
#include "scene/scene_text.h"
#include "scene/scene_draw.h"
#include "gl/vorn_gl.h"
#include "text/text_resources.h"
#include <GL/gl.h>
#include <vector>

static float scene_button_white[4] = {1, 1, 1, 1};
// The context the button textures were made in (gl_context_generation).
static uint32_t scene_buttons_context;

void scene_load_navigation_button_texture(int resource, int slot)
{
    if (slot < 0 || slot > 1)
        return;
    const text_bitmap *b = text_resource_bitmap(resource, gl_pixel_ratio > 1.0 ? 2 : 1);
    if (!b)
        b = text_resource_bitmap(resource, 1);
    if (!b)
        return;
    size_t count = (size_t)b->width * (size_t)b->height;
    std::vector<unsigned char> rgba(count * 4);
    for (size_t i = 0; i < count; i++) {
        const unsigned char *bgr = &b->pixels[i * 3];
        unsigned char *out = &rgba[i * 4];
        out[0] = bgr[2];
        out[1] = bgr[1];
        out[2] = bgr[0];
        out[3] = bgr[2] != 0 ? 255 : 0;   // black (no red) is transparent
    }
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    scene_buttons_context = gl_context_generation;
    glGenTextures(1, &navigation_button_texture[slot]);
    glBindTexture(GL_TEXTURE_2D, navigation_button_texture[slot]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, b->width, b->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
}

void scene_release_navigation_buttons()
{
    // Names from a context that is gone may belong to another texture now: forget them.
    for (unsigned int t : navigation_button_texture)
        if (t && scene_buttons_context == gl_context_generation)
            glDeleteTextures(1, &t);
    navigation_button_texture[0] = navigation_button_texture[1] = 0;
}

void scene_load_navigation_buttons()
{
    scene_release_navigation_buttons();
    scene_load_navigation_button_texture(208, 0);
    scene_load_navigation_button_texture(210, 1);
}

int scene_navigation_buttons_shown()
{
    if (scene_stack_depth <= 0)
        return 0;
    scene_overlay o = scene_overlay_now();
    if (o.open_mode == 1)
        return 2;
    if (o.open_mode == 0)
        return scene_stack_depth > 1 ? 3 : 1;
    return 0;
}

static void scene_draw_button(scene_button *b, float x0)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, navigation_button_texture[b->texture]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glLoadName((GLuint)b->command);
    glLoadIdentity();
    glTranslatef(x0, 14, 0);
    b->x = x0;
    b->y = 14;
    float s0 = b->hover == 1 ? 0.5f : 0.0f, size = (float)SCENE_BUTTON_SIZE;
    glBegin(GL_QUADS);
    glTexCoord2f(s0, 0);
    glVertex2f(0, 0);
    glTexCoord2f(s0 + 0.5f, 0);
    glVertex2f(size, 0);
    glTexCoord2f(s0 + 0.5f, -1);
    glVertex2f(size, size);
    glTexCoord2f(s0, -1);
    glVertex2f(0, size);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void scene_draw_navigation_buttons()
{
    int shown = scene_navigation_buttons_shown();
    for (int i = 0; i < 2; i++)
        scene_floor.button[i].shown = (shown >> i) & 1;
    if (!shown)
        return;
    // With an empty title the bitmap fonts measure -1; the buttons still start after the
    // title's left margin rather than off the window's edge.
    int x0 = scene_page_title_width() + 11;
    if (x0 < 11)
        x0 = 11;
    GLint cull_face = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull_face);
    gl_push_window_pixels(scene_floor.window_width, scene_floor.window_height);
    glCullFace(GL_FRONT);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, scene_button_white);
    glMaterialfv(GL_FRONT, GL_SPECULAR, scene_floor_specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    glMaterialfv(GL_FRONT, GL_EMISSION, scene_floor_emission);
    glDisable(GL_DEPTH_TEST);
    for (int i = 0; i < 2; i++) {
        if (!scene_floor.button[i].shown)
            continue;
        scene_draw_button(&scene_floor.button[i], (float)x0);
        x0 += 39;
    }
    glCullFace((GLenum)cull_face);
    glEnable(GL_DEPTH_TEST);
    gl_pop_window_pixels();
    glLoadIdentity();
}

// A button counts only where the last frame drew it: a button no longer shown keeps the
// place it was last drawn at, and must not answer there.
int scene_mouse_over_button(int x, int y)
{
    int command = -1;
    for (int i = 0; i < 2; i++) {
        scene_button *b = &scene_floor.button[i];
        b->previous_hover = b->hover;
        b->hover = b->shown && b->x <= x && x <= b->x + SCENE_BUTTON_SIZE && b->y <= y && y <= b->y + SCENE_BUTTON_SIZE;
        if (b->hover != b->previous_hover)
            scene_request_redraw();
        if (b->hover)
            command = b->command;
    }
    return command;
}
