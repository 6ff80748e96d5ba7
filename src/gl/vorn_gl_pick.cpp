// Projection, picking and raster helpers on the current GL context: window points to floor
// points, what lies under the mouse, raster positions for bitmap text, grid rounding, the
// software-renderer check and the page colour conversions of the colour chooser. Picking
// runs the pass it was handed; it knows nothing of what that pass draws.
#include "gl/vorn_gl.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <cctype>
#include <cmath>
#include <cstring>

void gl_push_window_pixels(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, height, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void gl_pop_window_pixels()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

float GetOGLPos(int window_x, int window_y, float *x, float *y, float depth)
{
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    float wx = (float)(window_x * gl_pixel_ratio);
    float wy = (float)viewport[3] - (float)(window_y * gl_pixel_ratio);
    float read = 0;
    glReadPixels((int)wx, (int)wy, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &read);
    float used = depth != 0 ? depth : read;
    GLdouble ox = 0, oy = 0, oz = 0;
    gluUnProject(wx, wy, used, modelview, projection, viewport, &ox, &oy, &oz);
    *x = (float)ox;
    *y = (float)oy;
    return used;
}

int selection_nearest_hit(const uint32_t *buffer, int hits)
{
    if (hits <= 0)
        return -1;
    int best = 0;
    for (int i = 1; i < hits; i++)
        if (buffer[i * 4 + 1] < buffer[best * 4 + 1])
            best = i;
    return (int)buffer[best * 4 + 3];
}

static const gl_pick_pass *gl_pick_pass_in_use;

void gl_pick_set_pass(const gl_pick_pass *pass)
{
    gl_pick_pass_in_use = pass;
}

// The eye-space ray under a window pixel, from the projection alone (eye coordinates).
// 0 found, 1 the projection cannot be inverted.
static int selection_eye_ray(double window_x, double window_y, const GLint viewport[4], gl_pick_ray *ray)
{
    GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    GLdouble wy = viewport[3] - window_y, n[3], f[3];
    if (gluUnProject(window_x, wy, 0.0, identity, projection, viewport, &n[0], &n[1], &n[2]) != GL_TRUE ||
        gluUnProject(window_x, wy, 1.0, identity, projection, viewport, &f[0], &f[1], &f[2]) != GL_TRUE)
        return 1;
    double d[3] = {f[0] - n[0], f[1] - n[1], f[2] - n[2]};
    double length = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length <= 0)
        return 1;
    for (int k = 0; k < 3; k++) {
        ray->origin[k] = (float)n[k];
        ray->direction[k] = (float)(d[k] / length);
    }
    return 0;
}

// The GL_SELECT pass: the pass's objects drawn through a one-pixel pick matrix. Matrix
// mode, both matrices and the render mode are as they were afterwards.
static int selection_named(int window_x, int window_y, const gl_pick_pass *pass)
{
    static GLuint buffer[512];
    GLint viewport[4], mode = GL_MODELVIEW;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    double device_x = window_x * gl_pixel_ratio, device_y = window_y * gl_pixel_ratio;
    gl_pick_ray ray;
    int have_ray = selection_eye_ray(device_x, device_y, viewport, &ray) == 0;
    glSelectBuffer(512, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One logical pixel square, as at a ratio of 1.
    gluPickMatrix(device_x, viewport[3] - device_y, gl_pixel_ratio, gl_pixel_ratio, viewport);
    pass->multiply_projection(viewport[2], viewport[3]);
    glMatrixMode(GL_MODELVIEW);
    pass->draw_named(have_ray ? &ray : nullptr);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode((GLenum)mode);
    int hits = glRenderMode(GL_RENDER);
    return selection_nearest_hit(buffer, hits);
}

int selection(int window_x, int window_y)
{
    const gl_pick_pass *pass = gl_pick_pass_in_use;
    if (!pass)
        return -1;
    if (pass->pick_overlay) {
        int id = pass->pick_overlay(window_x, window_y);
        if (id >= 0)
            return id;
    }
    if (!pass->draw_named || !pass->multiply_projection)
        return -1;
    return selection_named(window_x, window_y, pass);
}

void glWindowPos4fMESAemulate(float x, float y, float z, float w)
{
    glPushAttrib(GL_TRANSFORM_BIT | GL_VIEWPORT_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDepthRange(z, z);
    int ix = (int)x, iy = (int)y;
    glViewport(ix - 1, iy - 1, 2, 2);
    glRasterPos4f(x - ix, y - iy, 0, w);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void glWindowPos2fMESAemulate(float x, float y)
{
    glWindowPos4fMESAemulate(x, y, 0, 1);
}

void trRasterPos3f(float x, float y, float z)
{
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble wx, wy, wz;
    if (gluProject(x, y, z, modelview, projection, viewport, &wx, &wy, &wz) != GL_TRUE)
        return;
    // The transform bit brings back whichever matrix mode the caller had.
    glPushAttrib(GL_TRANSFORM_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], 0, 1);
    glRasterPos3f(0, 0, (float)-wz);
    glBitmap(1, 1, 0, 0, (float)wx, (float)wy, nullptr);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

float unit_round(float value, float unit)
{
    float r = value - floorf(value / unit) * unit;
    return r >= unit / 2 ? value + (unit - r) : value - r;
}

int graphics_adapter_is_software(const char *vendor, const char *renderer)
{
    char text[100];
    const char *sources[2] = {vendor, renderer};
    // llvmpipe is left out: it draws a page well inside one motion step on two cores.
    static const char *const software[3] = {"microsoft", "softpipe", "swrast"};
    for (int s = 0; s < 2; s++) {
        if (!sources[s])
            continue;
        int n = 0;
        for (; n < 99 && sources[s][n]; n++)
            text[n] = (char)tolower((unsigned char)sources[s][n]);
        text[n] = 0;
        // The vendor names the old generic renderer; the renderer names Mesa's old rasterisers.
        int first = s == 0 ? 0 : 1, last = s == 0 ? 1 : 3;
        for (int k = first; k < last; k++)
            if (strstr(text, software[k]))
                return 1;
    }
    return 0;
}

int graphics_adapter_check()
{
    return graphics_adapter_is_software((const char *)glGetString(GL_VENDOR),
                                        (const char *)glGetString(GL_RENDERER));
}

int colour_opengl_to_win(float component)
{
    if (component <= 0)
        return 0;
    return (int)(component * 255.0f * 1.64f);
}

float colour_win_to_opengl(int value)
{
    if (value < 1)
        return 0.0f;
    return (float)value / 255.0f / 1.64f;
}
