// GL test harness: creates the platform's application object and one main window, then
// runs the GoogleTest cases in its context. Message boxes are answered unattended.
#include "platform/sys.h"
#include "gl_harness.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "page/node.h"
#include "platform/window.h"
#include "app/interaction.h"
#include "scene/scene_draw.h"
#include "storage/options.h"
#include "support/paths.h"
#include "support/timer.h"
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

gl_test_pixel gl_test_read(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    GLint framebuffer = 0;   // a framebuffer object on Wayland where Qt draws the title bar
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glReadPixels(x, GL_TEST_HEIGHT - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

void gl_test_reset_scene(float r, float g, float b)
{
    options_set_defaults();
    model_init();
    node_total = 0;
    line_total = 0;
    app_interaction.mode = 0;
    scene_page_title[0] = 0;   // the home page, untitled: no text or button in the way
    scene_stack_depth = 0;
    app_interaction.open_mode = 0;
    app_interaction_connect_scene();
    scene_init();
    scene_floor.x = scene_floor.y = 0;
    scene_floor.colour[0] = r;
    scene_floor.colour[1] = g;
    scene_floor.colour[2] = b;
    scene_floor.colour[3] = 0.8f;
    scene_floor_init();
    scene_resize(GL_TEST_WIDTH, GL_TEST_HEIGHT);
    scene_invalidate_floor();
}

int gl_test_add_object(float x, float y, int model_id)
{
    int id = node_total;
    node_init_node(id);
    node[id].type = NODE_OBJECT;
    node[id].model_id = model_id;
    node[id].x = node[id].last_x = x;
    node[id].y = node[id].last_y = y;
    snprintf(node[id].name, sizeof node[id].name, "object %d", id);
    node_set_model_dimensions(id);
    node_total++;
    return id;
}

void gl_test_draw()
{
    gl_window_make_current();   // as every frame of the program begins
    scene_floor.depth = 0;
    scene_draw_frame();
    scene_draw_frame();
}

void gl_test_save(const char *name)
{
    char path[300];
    snprintf(path, sizeof path, "gl-test-%s.png", name);
    gl_window_save_png(path);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest discovery at build time) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    sys_init(&argc, argv);
    sys_set_unattended(1);
    options_set_defaults();
    pelmora_options.anti_aliasing = 0;
    timer_init(&frame_timer);
    screen_size_y = 1080;
    scene_floor.window_width = GL_TEST_WIDTH;
    scene_floor.window_height = GL_TEST_HEIGHT;
    if (gl_create_window("Pelmora GL tests", GL_TEST_WIDTH, GL_TEST_HEIGHT, screen_size_x, screen_size_y) != 0) {
        fprintf(stderr, "no GL window: run under xvfb-run\n");
        return 1;
    }
    gl_window_show();
    uint32_t start = timer_get_time_ms(&frame_timer);
    while (!gl_window_is_exposed() && timer_get_time_ms(&frame_timer) - start < 3000)
        sys_process_events(10);
    gl_window_make_current();
    str_copy(object_dir_location, PELMORA_DATA "/models/", sizeof object_dir_location);
    int result = RUN_ALL_TESTS();
    gl_destroy_window();
    return result;
}
