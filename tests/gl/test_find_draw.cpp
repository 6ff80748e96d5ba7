// The find on a real window: the typed text drawn below the page title in both font kinds
// (and nothing there without a find), and the objects it does not match dimmed on screen
// while the match keeps its look, until the find ends. Regions are read in device pixels,
// so the same test runs at a pixel ratio of 2.
#include "gl_harness.h"
#include "app/find.h"
#include "app/interaction.h"
#include "gl/vorn_gl.h"
#include "page/node.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "scene/scene_draw.h"
#include "scene/scene_text.h"
#include "storage/options.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const float DARK[3] = {0.07f, 0.13f, 0.19f};

// The frame's pixels, device pixels, rows from the bottom.
struct frame_pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    void read()
    {
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        width = vp[2];
        height = vp[3];
        rgba.assign((size_t)width * height * 4, 0);
        GLint framebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    // Near-white pixels in the logical rectangle [x0, x1) x [y0, y1), y from the top.
    int lit(int x0, int y0, int x1, int y1) const
    {
        const double r = gl_pixel_ratio;
        int total = 0;
        for (int y = (int)(y0 * r); y < (int)(y1 * r) && y < height; y++)
            for (int x = (int)(x0 * r); x < (int)(x1 * r) && x < width; x++) {
                const unsigned char *p = &rgba[((size_t)(height - 1 - y) * width + x) * 4];
                total += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        return total;
    }
    // The mean colour of a square of device pixels around device point (cx, cy from the top).
    void mean(int cx, int cy, int half, double out[3]) const
    {
        out[0] = out[1] = out[2] = 0;
        int total = 0;
        for (int y = cy - half; y <= cy + half; y++)
            for (int x = cx - half; x <= cx + half; x++, total++)
                for (int c = 0; c < 3; c++)
                    out[c] += rgba[((size_t)(height - 1 - y) * width + x) * 4 + c];
        for (int c = 0; c < 3; c++)
            out[c] /= total;
    }
    // How far that square's colour lies from the colour given (summed over the channels).
    double distance(int cx, int cy, int half, const double to[3]) const
    {
        double m[3];
        mean(cx, cy, half, m);
        return fabs(m[0] - to[0]) + fabs(m[1] - to[1]) + fabs(m[2] - to[2]);
    }
};

frame_pixels drawn()
{
    gl_test_draw();
    frame_pixels f;
    f.read();
    return f;
}

// The device pixel of an object's middle.
void object_pixel(int i, int *x, int *y)
{
    GLdouble mv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    const node_record *n = &node[i];
    gluProject(n->x - scene_floor.x, n->y - scene_floor.y, scene_floor.z + n->height - SCENE_EYE_OFFSET, mv, pr, vp,
               &wx, &wy, &wz);
    *x = (int)lround(wx);
    *y = vp[3] - (int)lround(wy);
}

void text_page(int texture_text)
{
    gl_test_reset_scene(DARK[0], DARK[1], DARK[2]);
    pelmora_options.text_shadows = texture_text;
    scene_fonts_init();
    scene_invalidate_floor();
    scene_stack_depth = 1;
    strcpy(scene_page_title, "Mmmm");
    scene_find_text[0] = 0;
}

TEST(FindDraw, TheTextShowsBelowTheTitleInTheTitlesStyle)
{
    for (int texture_text = 0; texture_text <= 1; texture_text++) {
        SCOPED_TRACE(texture_text ? "texture text" : "bitmap fonts");
        text_page(texture_text);
        const frame_pixels without = drawn();
        strcpy(scene_find_text, "Mmmm");
        scene_request_redraw();
        const frame_pixels with = drawn();
        // The title's own band is as it was; below it the text, as large as the title.
        const int title = with.lit(0, 0, 300, 56);
        EXPECT_GT(title, 100);
        EXPECT_EQ(title, without.lit(0, 0, 300, 56));
        EXPECT_EQ(without.lit(0, 56, 300, 110), 0);
        const int text = with.lit(0, 56, 300, 110);
        EXPECT_GT(text, title / 2);
        EXPECT_LT(text, title * 2);
        EXPECT_EQ(with.lit(300, 56, 640, 110), 0);   // it starts at the left, as the title does
        scene_find_text[0] = 0;
    }
}

TEST(FindDraw, ObjectsTheFindDoesNotMatchDimUntilItEnds)
{
    gl_test_reset_scene(DARK[0], DARK[1], DARK[2]);
    const int saved_unattended = scene_unattended;
    scene_unattended = 0;
    const int match = gl_test_add_object(-12, 0, 0);
    const int other = gl_test_add_object(12, 0, 0);
    strcpy(node[match].name, "Firefox");
    strcpy(node[other].name, "Games");
    const frame_pixels before = drawn();
    int mx, my, ox, oy;
    object_pixel(match, &mx, &my);
    object_pixel(other, &ox, &oy);
    const int half = (int)(4 * gl_pixel_ratio);
    double floor_colour[3], match_colour[3], other_colour[3];
    before.mean(before.width / 2, (int)(40 * gl_pixel_ratio), half, floor_colour);
    before.mean(mx, my, half, match_colour);
    before.mean(ox, oy, half, other_colour);

    app_interaction.mode = 0;
    ASSERT_EQ(app_find_key('F', "f"), 1);
    for (int s = 0; s < 12; s++)
        scene_process_frame();
    node[match].scale = node[other].scale = 1.0f;   // the match's hover swell is not the point here
    node[match].effect_state = node[other].effect_state = 0;
    const frame_pixels finding = drawn();
    // The match looks as it did; the other lies close to the floor's colour now.
    EXPECT_LT(finding.distance(mx, my, half, match_colour), 6);
    const double lit_gap = before.distance(ox, oy, half, floor_colour);
    const double dim_gap = finding.distance(ox, oy, half, floor_colour);
    EXPECT_GT(lit_gap, 100);
    EXPECT_LT(dim_gap, lit_gap / 2);
    EXPECT_GT(dim_gap, 10);   // dimmed, not gone

    app_find_end();
    app_find_folder_settle();
    for (int s = 0; s < 12; s++)
        scene_process_frame();
    node[match].scale = node[other].scale = 1.0f;
    node[match].effect_state = node[other].effect_state = 0;
    const frame_pixels after = drawn();
    EXPECT_LT(after.distance(ox, oy, half, other_colour), 6);
    scene_unattended = saved_unattended;
}

} // namespace
