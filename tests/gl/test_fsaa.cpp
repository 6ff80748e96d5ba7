// Switching anti-aliasing re-creates the window with the new sample count and keeps the
// page, its view and the window's place.
#include "platform/sys.h"
#include "gl_harness.h"
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "gl/vorn_gl.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>

TEST(ToggleFsaa, RecreatesTheWindowAndKeepsThePage)
{
    test_temp_folder folder{"pelmora-fsaa"};
    ASSERT_FALSE(folder.path.empty());
    snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
    write_text(folder.file("p.pelm"), "<page>\n<pffv>004</pffv>\n<node>\n<type>object</type>\n<name>A</name>\n<description></description>\n"
               "<x_position>3</x_position>\n<y_position>4</y_position>\n<model></model>\n</node>\n</page>\n");
    gl_test_reset_scene(0.07f, 0.13f, 0.19f);
    ASSERT_EQ(scene_load_page("p.pelm", "P"), 0);
    scene_zoom_in();
    scene_floor.x = 5;
    int zoom = scene_floor.zoom_level;
    const gl_window_rect place = {40, 50, GL_TEST_WIDTH, GL_TEST_HEIGHT};
    gl_window_set_place(&place);

    for (int aa : {1, 0}) {
        pelmora_options.good_graphics_card = 1;
        pelmora_options.anti_aliasing = aa;
        toggle_fsaa();
        EXPECT_EQ(gl_window_samples() > 0, aa == 1);
        EXPECT_EQ(node_total, 1);
        EXPECT_STREQ(node[0].name, "A");
        EXPECT_EQ(scene_floor.zoom_level, zoom);
        EXPECT_FLOAT_EQ(scene_floor.x, 5);
        gl_window_rect now = {};
        ASSERT_EQ(gl_window_normal_place(&now), 0);
        EXPECT_EQ(now.x, 40);   // where it stood, not centred on the screen again
        EXPECT_EQ(now.y, 50);
        EXPECT_EQ(now.width, GL_TEST_WIDTH);
        gl_test_draw();
        gl_test_pixel p = gl_test_read(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2);
        EXPECT_GT(p.b, p.r);   // the floor is drawn again in the new context
    }
}

// The graphics check runs on the first, plain context: when it turns the graphics options
// down, the window is never made again with multisampling.
static int gl_test_checks_run;
static void gl_test_check_turns_graphics_down()
{
    gl_test_checks_run++;
    pelmora_options.good_graphics_card = 0;
}

TEST(ToggleFsaa, TheGraphicsCheckDecidesBeforeMultisampling)
{
    struct { void (*check)(); int multisampled; } cases[] = {{nullptr, 1}, {gl_test_check_turns_graphics_down, 0}};
    for (auto &c : cases) {
        gl_test_checks_run = 0;
        pelmora_options.good_graphics_card = 1;
        pelmora_options.anti_aliasing = 1;
        gl_destroy_window();
        ASSERT_EQ(gl_create_window("Pelmora GL tests", GL_TEST_WIDTH, GL_TEST_HEIGHT, screen_size_x, screen_size_y,
                                   c.check), 0);
        EXPECT_EQ(gl_window_samples() > 0, c.multisampled == 1);
        EXPECT_EQ(gl_test_checks_run, c.check ? 1 : 0);
    }
    // Back to the plain window the other tests draw in.
    pelmora_options.anti_aliasing = 0;
    gl_destroy_window();
    ASSERT_EQ(gl_create_window("Pelmora GL tests", GL_TEST_WIDTH, GL_TEST_HEIGHT, screen_size_x, screen_size_y), 0);
    gl_window_show();
    for (int i = 0; i < 300 && !gl_window_is_exposed(); i++)
        sys_process_events(10);
    gl_window_make_current();
}
