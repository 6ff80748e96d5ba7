// OpenGL support: main window creation with optional multisampling and the GL state that
// every drawing pass relies on. The window itself comes from the platform layer.
#include "gl/vorn_gl.h"
#include "platform/window.h"
#include "storage/options.h"
#include <GL/gl.h>
#include <GL/glext.h>
#include <cstring>

int arbMultisampleSupported;
int arbMultisampleFormat;
int fsaa_possible;

int WGLisExtensionInList(const char *list, const char *name)
{
    if (!list || !name || !*name)
        return 1;
    // Only the first occurrence counts: a longer name that begins with this one and stands
    // earlier in the list hides a later exact entry.
    const char *at = strstr(list, name);
    if (!at)
        return 1;
    size_t n = strlen(name);
    int starts = at == list || at[-1] == ' ';
    int ends = at[n] == ' ' || at[n] == 0;
    return starts && ends ? 0 : 1;
}

int WGLisExtensionSupported(const char *name)
{
    return WGLisExtensionInList((const char *)glGetString(GL_EXTENSIONS), name);
}

struct gl_window_place { int x, y, width, height; };

static int gl_window_open(const char *title, const gl_window_place *at, int samples)
{
    return gl_window_create(title, at->x, at->y, at->width, at->height, samples);
}

uint32_t gl_context_generation;

int gl_create_window(const char *title, int width, int height, int screen_width, int screen_height,
                     void (*check_graphics)())
{
    const gl_window_place at = {screen_width / 2 - width / 2, screen_height / 2 - height / 2, width, height};
    if (gl_window_open(title, &at, 0) != 0)
        return 1;
    if (check_graphics)
        check_graphics();
    fsaa_possible = WGLisExtensionSupported("GL_ARB_multisample") == 0 ? 1 : 0;
    // A multisampled window is a new window: the platform cannot change the samples of a
    // surface that exists. 4 samples first, then 2; else the plain window again.
    if (pelmora_options.good_graphics_card && pelmora_options.anti_aliasing && fsaa_possible) {
        static const int attempts[2] = {4, 2};
        int found = 0;
        for (int i = 0; i < 2 && !found; i++) {
            if (gl_window_open(title, &at, attempts[i]) == 0 && gl_window_samples() >= attempts[i]) {
                arbMultisampleSupported = 1;
                arbMultisampleFormat = attempts[i];
                found = 1;
            }
        }
        if (!found && gl_window_open(title, &at, 0) != 0)
            return 1;
    }
    gl_context_generation++;
    gl_set_state();
    return 0;
}

void gl_set_state()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.01);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_NORMALIZE);
    glEnable(GL_MULTISAMPLE_ARB);
    glEnable(GL_CULL_FACE);
}

double gl_pixel_ratio = 1.0;

double gl_update_pixel_ratio()
{
    gl_pixel_ratio = gl_window_device_pixel_ratio();
    if (!(gl_pixel_ratio > 0))
        gl_pixel_ratio = 1.0;
    return gl_pixel_ratio;
}

void gl_set_viewport(int width, int height)
{
    gl_update_pixel_ratio();
    glViewport(0, 0, (int)(width * gl_pixel_ratio + 0.5), (int)(height * gl_pixel_ratio + 0.5));
}

void gl_destroy_window()
{
    gl_window_destroy();
}
