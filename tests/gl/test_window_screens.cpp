// The first window on screens from small laptops to 8K: the window size the start-up rule
// gives for the screen, with the projection made for that screen, shows the whole template
// home page. Every object of its five columns lies inside the window and is picked at its
// centre; the floor labels' texts stand inside it (their boxes carry a margin around the text).
#include "gl_harness.h"
#include "gl/vorn_gl.h"
#include "app/startup.h"
#include "page/node.h"
#include "scene/scene.h"
#include "scene/scene_draw.h"
#include "support/paths.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace {

// The window position of an eye-space point under the projection in use, from the
// window's top-left corner, for a window of the given height.
void project(float x, float y, float z, int window_height, double *window_x, double *window_y)
{
    GLdouble mv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(x, y, z, mv, pr, vp, &wx, &wy, &wz);
    *window_x = wx;
    *window_y = window_height - wy;
}

struct screen_case { int width, height; };

const screen_case window_screens[] = {
    {1280, 800}, {1280, 1024}, {1440, 900}, {1680, 1050}, {1920, 1080}, {1920, 1200},
    {2560, 1080}, {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 2160}, {3840, 2400},
    {5120, 2880}, {6016, 3384}, {7680, 4320},
};

}   // namespace

TEST(WindowScreens, TemplateHomePageShowsWholeOnEveryScreen)
{
    int saved_x = screen_size_x, saved_y = screen_size_y;
    for (const screen_case &s : window_screens) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        gl_test_reset_scene(0.1f, 0.15f, 0.2f);
        str_copy(page_dir_location, PELMORA_DATA "/pages/", sizeof page_dir_location);
        screen_size_x = s.width;
        screen_size_y = s.height;
        int w = 0, h = 0;
        app_window_size(s.width, s.height, &w, &h);
        ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
        scene_resize(w, h);
        gl_test_draw();
        std::set<float> columns;
        int objects = 0;
        for (int i = 0; i < node_total; i++) {
            const node_record &n = node[i];
            SCOPED_TRACE(n.name);
            float x = n.x - scene_floor.x, y = n.y - scene_floor.y;
            // Labels lie on their own plane 10 units above the floor.
            float z = n.type == NODE_LABEL ? scene_floor.z - 90 : scene_floor.z + n.height - SCENE_EYE_OFFSET;
            const float corners[4][2] = {
                {x + n.min_x, y + n.min_y}, {x + n.max_x, y + n.min_y},
                {x + n.min_x, y + n.max_y}, {x + n.max_x, y + n.max_y},
            };
            for (int k = 0; k < 4 && n.type != NODE_LABEL; k++) {
                const float *c = corners[k];
                double wx, wy;
                project(c[0], c[1], z, h, &wx, &wy);
                EXPECT_GE(wx, 0);
                EXPECT_LE(wx, w);
                EXPECT_GE(wy, 0);
                EXPECT_LE(wy, h);
            }
            double cx, cy;
            project(x + (n.min_x + n.max_x) / 2, y + (n.min_y + n.max_y) / 2, z, h, &cx, &cy);
            if (n.type == NODE_LABEL) {
                EXPECT_TRUE(cx > 0 && cx < w && cy > 0 && cy < h) << cx << ", " << cy;
                continue;
            }
            EXPECT_EQ(selection((int)lround(cx), (int)lround(cy)), i);
            columns.insert(n.x);
            objects++;
        }
        EXPECT_EQ(objects, 10);
        EXPECT_EQ(columns.size(), 5u);
    }
    screen_size_x = saved_x;
    screen_size_y = saved_y;
    gl_test_reset_scene(0.1f, 0.15f, 0.2f);
}
