// The program's icon: draws the page model (page_pelmora.obj) through the model loader and
// model drawing of the render layer into a headless EGL pbuffer (Mesa needs no display),
// four times larger than asked and averaged down, and writes one PNG per size.
//   pelmora_render_icon MODELS_FOLDER OUT_FOLDER SIZE...   writes OUT_FOLDER/pelmora-SIZE.png
// Exit status: 0 written, 1 usage, 2 the model did not load, 3 no GL context, 4 not written.
#include "models/model.h"
#include "models/model_draw.h"
#include "support/paths.h"
#include "support/safe_file.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

constexpr int ICON_SUPERSAMPLE = 4;
constexpr int ICON_SIZE_MIN = 16;
constexpr int ICON_SIZE_MAX = 512;
static const char ICON_MODEL[] = "page_pelmora.obj";

static EGLDisplay icon_display = EGL_NO_DISPLAY;
static EGLContext icon_context = EGL_NO_CONTEXT;
static EGLSurface icon_surface = EGL_NO_SURFACE;

// ---- the headless context ---------------------------------------------------------------

// A compatibility-profile context on a pbuffer of side pixels with an alpha channel, on
// Mesa's surfaceless platform, else on the default display. 0 made current, 1 not.
static int icon_context_create(int side)
{
    auto get_display = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (get_display)
        icon_display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (icon_display == EGL_NO_DISPLAY)
        icon_display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (icon_display == EGL_NO_DISPLAY || !eglInitialize(icon_display, nullptr, nullptr))
        return 1;
    if (!eglBindAPI(EGL_OPENGL_API))
        return 1;
    const EGLint config_wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                    EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config;
    EGLint found = 0;
    if (!eglChooseConfig(icon_display, config_wanted, &config, 1, &found) || found < 1)
        return 1;
    const EGLint size[] = {EGL_WIDTH, side, EGL_HEIGHT, side, EGL_NONE};
    icon_surface = eglCreatePbufferSurface(icon_display, config, size);
    icon_context = eglCreateContext(icon_display, config, EGL_NO_CONTEXT, nullptr);
    if (icon_surface == EGL_NO_SURFACE || icon_context == EGL_NO_CONTEXT)
        return 1;
    return eglMakeCurrent(icon_display, icon_surface, icon_surface, icon_context) ? 0 : 1;
}

static void icon_context_destroy()
{
    if (icon_display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(icon_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (icon_context != EGL_NO_CONTEXT)
        eglDestroyContext(icon_display, icon_context);
    if (icon_surface != EGL_NO_SURFACE)
        eglDestroySurface(icon_display, icon_surface);
    eglTerminate(icon_display);
}

// ---- the picture ------------------------------------------------------------------------

// The model seen from the front and above, turned a little, lit from the upper left and a
// dimmer fill light on the right, on a transparent background. The model lies in x/y with
// its objects rising towards negative z; it is centred and fitted to the square.
static void icon_draw(model_record *m, int side)
{
    glViewport(0, 0, side, side);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_CULL_FACE);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(24.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const float key_position[4] = {-0.5f, 0.8f, 1.0f, 0.0f};
    const float key_colour[4] = {0.95f, 0.95f, 0.95f, 1.0f};
    const float fill_position[4] = {1.0f, -0.2f, 0.6f, 0.0f};
    const float fill_colour[4] = {0.35f, 0.35f, 0.4f, 1.0f};
    const float ambient[4] = {0.45f, 0.45f, 0.45f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, key_position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, key_colour);
    glLightfv(GL_LIGHT0, GL_SPECULAR, key_colour);
    glLightfv(GL_LIGHT1, GL_POSITION, fill_position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, fill_colour);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);

    // Eye on +z looking at the origin; the page is tilted back so its objects face the eye.
    glTranslatef(0.0f, 0.35f, -17.5f);
    glRotatef(-50.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-30.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(0.0f, 0.0f, 1.0f);
    model_draw(m);
    glFinish();
}

// Averages each block of ICON_SUPERSAMPLE x ICON_SUPERSAMPLE read-back pixels (bottom row
// first) into one pixel of out (top row first), weighting colour by coverage so the
// edges against the transparent background keep their colour.
static void icon_downsample(const unsigned char *big, int side, unsigned char *out)
{
    int big_side = side * ICON_SUPERSAMPLE;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < ICON_SUPERSAMPLE; dy++)
                for (int dx = 0; dx < ICON_SUPERSAMPLE; dx++) {
                    int by = big_side - 1 - (y * ICON_SUPERSAMPLE + dy);
                    const unsigned char *p = big + ((size_t)by * big_side + x * ICON_SUPERSAMPLE + dx) * 4;
                    for (int c = 0; c < 3; c++)
                        sum[c] += p[c] * p[3];
                    sum[3] += p[3];
                }
            unsigned char *o = out + ((size_t)y * side + x) * 4;
            for (int c = 0; c < 3; c++)
                o[c] = (unsigned char)(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
            o[3] = (unsigned char)((sum[3] + ICON_SUPERSAMPLE * ICON_SUPERSAMPLE / 2) / (ICON_SUPERSAMPLE * ICON_SUPERSAMPLE));
        }
}

// ---- PNG --------------------------------------------------------------------------------

static void icon_put32(std::vector<unsigned char> &v, uint32_t n)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        v.push_back((unsigned char)(n >> shift));
}

static void icon_chunk(std::vector<unsigned char> &png, const char *kind, const unsigned char *data, size_t length)
{
    icon_put32(png, (uint32_t)length);
    size_t start = png.size();
    png.insert(png.end(), kind, kind + 4);
    png.insert(png.end(), data, data + length);
    icon_put32(png, (uint32_t)crc32(0, png.data() + start, (uInt)(length + 4)));
}

// An 8-bit RGBA PNG of rgba (top row first), rows unfiltered. 0 made, 1 out of memory.
static int icon_encode_png(const unsigned char *rgba, int side, std::vector<unsigned char> &png)
{
    std::vector<unsigned char> rows;
    for (int y = 0; y < side; y++) {
        rows.push_back(0);
        rows.insert(rows.end(), rgba + (size_t)y * side * 4, rgba + (size_t)(y + 1) * side * 4);
    }
    uLongf packed_length = compressBound((uLong)rows.size());
    std::vector<unsigned char> packed(packed_length);
    if (compress2(packed.data(), &packed_length, rows.data(), (uLong)rows.size(), 9) != Z_OK)
        return 1;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(signature, signature + 8);
    std::vector<unsigned char> header;
    icon_put32(header, (uint32_t)side);
    icon_put32(header, (uint32_t)side);
    const unsigned char format[5] = {8, 6, 0, 0, 0};   // 8 bits, RGBA, deflate, no filter, no interlace
    header.insert(header.end(), format, format + 5);
    icon_chunk(png, "IHDR", header.data(), header.size());
    icon_chunk(png, "IDAT", packed.data(), packed_length);
    icon_chunk(png, "IEND", nullptr, 0);
    return 0;
}

// ---- one size ---------------------------------------------------------------------------

// Draws the icon at side pixels and writes it to folder/pelmora-SIDE.png. 0 written,
// 3 no context, 4 not written.
static int icon_render_size(model_record *m, int side, const char *folder)
{
    int big_side = side * ICON_SUPERSAMPLE;
    if (icon_context_create(big_side) != 0) {
        icon_context_destroy();
        return 3;
    }
    icon_draw(m, big_side);
    std::vector<unsigned char> big((size_t)big_side * big_side * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, big_side, big_side, GL_RGBA, GL_UNSIGNED_BYTE, big.data());
    int gl_failed = glGetError() != GL_NO_ERROR;
    model_free_display_lists();
    icon_context_destroy();
    if (gl_failed)
        return 3;
    std::vector<unsigned char> small((size_t)side * side * 4);
    icon_downsample(big.data(), side, small.data());
    std::vector<unsigned char> png;
    char path[1000];
    if (icon_encode_png(small.data(), side, png) != 0 ||
        snprintf(path, sizeof path, "%s/pelmora-%d.png", folder, side) >= (int)sizeof path)
        return 4;
    return safe_file_write(path, (const char *)png.data(), png.size()) == 0 ? 0 : 4;
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: pelmora_render_icon MODELS_FOLDER OUT_FOLDER SIZE...\n");
        return 1;
    }
    if (snprintf(object_dir_location, sizeof object_dir_location, "%s/", argv[1]) >= (int)sizeof object_dir_location) {
        fprintf(stderr, "pelmora_render_icon: models folder path too long\n");
        return 1;
    }
    // Through the model table, so each context's display lists are freed with it.
    model_init();
    int32_t id = model_return_model_id(ICON_MODEL);
    if (id <= 0) {
        fprintf(stderr, "pelmora_render_icon: could not load %s%s\n", object_dir_location, ICON_MODEL);
        return 2;
    }
    int result = 0;
    for (int i = 3; i < argc && result == 0; i++) {
        int side = atoi(argv[i]);
        if (side < ICON_SIZE_MIN || side > ICON_SIZE_MAX) {
            fprintf(stderr, "pelmora_render_icon: size %s outside %d to %d\n", argv[i], ICON_SIZE_MIN, ICON_SIZE_MAX);
            result = 1;
        } else if ((result = icon_render_size(&models[id], side, argv[2])) != 0) {
            fprintf(stderr, result == 3 ? "pelmora_render_icon: no OpenGL context\n"
                                        : "pelmora_render_icon: could not write the %d pixel icon\n", side);
        }
    }
    model_unload_models();
    return result;
}
