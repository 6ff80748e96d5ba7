// The model preview: its turning and fling arithmetic, and the drawing of one frame in the
// preview's own GL context (light 2, the floor texture, the mirror image, the model).
#include "dialogs/model_viewer.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "storage/options.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <cstring>
#include <vector>

#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif

// The first display list of each model as the preview compiled it in its own context, 0 for
// none. A model whose lists were made meanwhile in the main window's context (its picture
// redrawn behind the dialog) is compiled again here instead of replaying a list this context
// does not have.
static uint32_t model_viewer_lists[MAX_MODELS];

static const float model_viewer_light_ambient[4] = {1, 1, 1, 1};
static const float model_viewer_light_diffuse[4] = {1, 1, 1, 1};
static const float model_viewer_light_specular[4] = {1, 1, 1, 1};
static const float model_viewer_light_position[4] = {-5, 5, 20, 1};
static const float model_viewer_floor_colour[4] = {1, 1, 1, 0.65f};
static const float model_viewer_floor_specular[4] = {0, 0, 0, 1};
static const float model_viewer_floor_emission[4] = {0, 0, 0, 1};

void model_viewer_reset(model_viewer_motion *m)
{
    m->model_id = 0;
    m->angle = 45;
    m->speed = -MODEL_VIEWER_SPEED;
    m->inertia = 0;
    m->grab_angle = 0;
    m->grab_x = -1;
    m->mouse_x_old = -1;
    m->mouse_x = -1;
    m->move_ms = 0;
    m->flags = 0;
}

void model_viewer_set_model(model_viewer_motion *m, int model_id)
{
    m->model_id = model_id;
}

int model_viewer_turns()
{
    return pelmora_options.good_graphics_card == 1 && pelmora_options.object_rotation == 1;
}

void model_viewer_press(model_viewer_motion *m, int x)
{
    m->flags = (m->flags | MODEL_VIEWER_HELD) & ~(uint32_t)MODEL_VIEWER_TIMED;
    m->mouse_x_old = m->mouse_x;
    m->mouse_x = x;
    m->grab_angle = m->angle;
    m->inertia = 0;
    m->grab_x = (float)x;
}

void model_viewer_move(model_viewer_motion *m, int x, int held, uint32_t now_ms)
{
    if (!held) {
        m->flags |= MODEL_VIEWER_MOVED;
        return;
    }
    m->flags |= MODEL_VIEWER_MOVED | MODEL_VIEWER_HELD | MODEL_VIEWER_TIMED;
    m->move_ms = now_ms;
    m->mouse_x_old = m->mouse_x;
    m->mouse_x = x;
    if (m->mouse_x_old == -1)
        m->mouse_x_old = x;
}

void model_viewer_release(model_viewer_motion *m, uint32_t now_ms)
{
    m->flags &= ~(uint32_t)MODEL_VIEWER_HELD;
    if (m->mouse_x == -1 || m->mouse_x_old == -1 || m->grab_x == -1)
        return;
    // The frame's step clears the moved bit: a release that comes in the frame after the
    // last move is still part of the throw.
    int moving = (m->flags & MODEL_VIEWER_MOVED) ||
                 ((m->flags & MODEL_VIEWER_TIMED) && now_ms - m->move_ms <= MODEL_VIEWER_FRAME_MS);
    if (moving && pelmora_options.floor_inertia == 1 && pelmora_options.good_graphics_card == 1) {
        float d = (float)(m->mouse_x - m->mouse_x_old);
        if (d > MODEL_VIEWER_INERTIA_MAX)
            d = MODEL_VIEWER_INERTIA_MAX;
        if (d < -MODEL_VIEWER_INERTIA_MAX)
            d = -MODEL_VIEWER_INERTIA_MAX;
        m->inertia = d;
        m->speed = m->inertia >= 0 ? MODEL_VIEWER_SPEED : -MODEL_VIEWER_SPEED;
    } else {
        m->speed = 0;   // released without moving: it stays where it was let go
    }
}

void model_viewer_step(model_viewer_motion *m)
{
    if (model_viewer_turns()) {
        if (m->flags & MODEL_VIEWER_HELD) {
            if ((float)m->mouse_x != m->grab_x)
                m->angle = m->grab_angle + ((float)m->mouse_x - m->grab_x);
            if (m->angle < 0)
                m->angle += 360;
            else if (m->angle > 360)
                m->angle -= 360;
        } else {
            float a = m->angle + m->speed + m->inertia;
            m->angle = a > 359 ? 0 : a < 0 ? 359 : a;
            if (m->inertia > 0)
                m->inertia = m->inertia > MODEL_VIEWER_INERTIA_FADE ? m->inertia - MODEL_VIEWER_INERTIA_FADE : 0;
            else if (m->inertia < 0)
                m->inertia = m->inertia < -MODEL_VIEWER_INERTIA_FADE ? m->inertia + MODEL_VIEWER_INERTIA_FADE : 0;
        }
    }
    m->flags &= ~(uint32_t)MODEL_VIEWER_MOVED;
}

float model_viewer_scale(float min_y, float max_y)
{
    float height = max_y - min_y;
    if (height <= 0)
        return 2.0f;
    float s = 8.0f / height;
    return s > 2.0f ? 2.0f : s;
}

// ---- GL ------------------------------------------------------------------------------------

uint32_t model_viewer_gl_init(const unsigned char *rgb, int width, int height, int multisample)
{
    memset(model_viewer_lists, 0, sizeof model_viewer_lists);
    glClearColor(1, 1, 1, 1);
    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_NORMALIZE);
    if (multisample)
        glEnable(GL_MULTISAMPLE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glLightfv(GL_LIGHT2, GL_AMBIENT, model_viewer_light_ambient);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, model_viewer_light_diffuse);
    glLightfv(GL_LIGHT2, GL_SPECULAR, model_viewer_light_specular);
    glLightfv(GL_LIGHT2, GL_POSITION, model_viewer_light_position);
    glPopMatrix();
    glEnable(GL_LIGHT2);
    glEnable(GL_LIGHTING);
    // Alpha 255 where red is non-zero, 0 where it is 0: the floor's joints are see-through.
    std::vector<unsigned char> rgba((size_t)width * height * 4);
    for (int i = 0; i < width * height; i++) {
        rgba[i * 4 + 0] = rgb[i * 3 + 0];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        rgba[i * 4 + 3] = rgb[i * 3 + 0] ? 255 : 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void model_viewer_gl_resize(int width, int height)
{
    if (height == 0)
        height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(35, (double)width / (double)height, 5, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void model_viewer_draw_floor(uint32_t floor_texture)
{
    glCullFace(GL_BACK);
    glLoadIdentity();
    glRotatef(20, 1, 0, 0);
    glTranslatef(0, -11, -30);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, floor_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, model_viewer_floor_colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, model_viewer_floor_specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, model_viewer_floor_emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    // The quad faces up: seen from above it is front-facing (counter-clockwise).
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    glTexCoord2f(1, 0); glVertex3f(-16, 0, 16);
    glTexCoord2f(0, 0); glVertex3f(16, 0, 16);
    glTexCoord2f(0, 1); glVertex3f(16, 0, -16);
    glTexCoord2f(1, 1); glVertex3f(-16, 0, -16);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

static void model_viewer_draw_model(int id)
{
    model_record *model = &models[id];
    if (model->display_list_built && model->display_list != model_viewer_lists[id])
        model->display_list_built = 0;   // made in another context: forgotten, never deleted here
    model_draw(model);
    model_viewer_lists[id] = model->display_list_built ? model->display_list : 0;
}

void model_viewer_gl_draw(const model_viewer_motion *m, uint32_t floor_texture)
{
    if (m->model_id < 0 || m->model_id >= models_total)
        return;
    model_record *model = &models[m->model_id];
    const float s = model_viewer_scale(model->min_y, model->max_y);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (pelmora_options.good_graphics_card == 1 && pelmora_options.reflections == 1) {
        glLoadIdentity();
        glRotatef(20, 1, 0, 0);
        glTranslatef(0, s * model->min_y - 11, -20);
        glRotatef(m->angle, 0, 1, 0);
        glScalef(s, -s, s);
        glCullFace(GL_FRONT);
        model_viewer_draw_model(m->model_id);
    }
    model_viewer_draw_floor(floor_texture);
    glLoadIdentity();
    glRotatef(20, 1, 0, 0);
    glTranslatef(0, -11 - s * model->min_y, -20);
    glRotatef(m->angle, 0, 1, 0);
    glScalef(s, s, s);
    glCullFace(GL_BACK);
    model_viewer_draw_model(m->model_id);
    glPopMatrix();
    // The widget's picture is composed with its alpha: make it opaque everywhere, or the
    // blended floor would let the window behind show through.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(1, 1, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}
