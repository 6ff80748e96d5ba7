// Drawing read back from a real GL window: floor colour, grid, reflections, the default
// cube, links, picking and unprojection.
#include "gl_harness.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "page/node.h"
#include "scene/scene_draw.h"
#include "app/interaction.h"
#include "storage/options.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>

static const float BLUE[3] = {0.07f, 0.13f, 0.19f};

TEST(SceneDraw, FloorTakesThePageColour)
{
    struct { float colour[3]; int channel; } cases[] = {
        {{0.07f, 0.13f, 0.19f}, 2},   // blue page: blue strongest
        {{0.25f, 0.13f, 0.00f}, 0},   // orange page: red strongest
        {{0.05f, 0.30f, 0.05f}, 1},   // green page: green strongest
    };
    for (auto &c : cases) {
        gl_test_reset_scene(c.colour[0], c.colour[1], c.colour[2]);
        gl_test_draw();
        gl_test_pixel p = gl_test_read(340, 250);
        int v[3] = {p.r, p.g, p.b};
        for (int k = 0; k < 3; k++) {
            if (k != c.channel) {
                EXPECT_GT(v[c.channel], v[k]) << "channel " << c.channel;
            }
        }
        EXPECT_GT(v[c.channel], 20);
    }
}

TEST(SceneDraw, CoarseGridLineThroughTheCentre)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_draw();
    // The coarse line x = 0 runs down the middle column; half a fine step away is floor.
    int brightest = 0;
    for (int x = GL_TEST_WIDTH / 2 - 2; x <= GL_TEST_WIDTH / 2 + 2; x++) {
        gl_test_pixel p = gl_test_read(x, 100);
        brightest = std::max(brightest, p.r + p.g + p.b);
    }
    gl_test_pixel floor = gl_test_read(GL_TEST_WIDTH / 2 + 20, 100);
    EXPECT_GT(brightest, floor.r + floor.g + floor.b + 15);
}

TEST(SceneDraw, EditModeTurnsTheCoarseGridRed)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    app_mode = 1;
    scene_invalidate_floor();
    gl_test_draw();
    int reddest = 0;
    for (int x = GL_TEST_WIDTH / 2 - 2; x <= GL_TEST_WIDTH / 2 + 2; x++) {
        gl_test_pixel p = gl_test_read(x, 100);
        reddest = std::max(reddest, p.r - p.b);
    }
    app_mode = 0;
    EXPECT_GT(reddest, 100);
}

// The first pixel right of the window centre, along the row through the object, that
// shows the green cube or its dimmed mirror image (the floor and its grid are blue).
static int gl_test_first_non_floor(gl_test_pixel)
{
    for (int x = GL_TEST_WIDTH / 2 + 30; x < GL_TEST_WIDTH; x++) {
        gl_test_pixel p = gl_test_read(x, GL_TEST_HEIGHT / 2 + 6);
        if (p.g > p.b + 5)
            return x;
    }
    return GL_TEST_WIDTH;
}

TEST(SceneDraw, ReflectionShowsOnlyWhenSwitchedOn)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_draw();
    gl_test_pixel floor = gl_test_read(GL_TEST_WIDTH / 2 + 40, GL_TEST_HEIGHT / 2 + 6);

    // An object near the right edge: its mirror image lies farther away and so appears
    // nearer the centre than the object itself.
    gl_test_add_object(17, 0, 0);
    pelmora_options.reflections = 0;
    gl_test_draw();
    int without = gl_test_first_non_floor(floor);
    pelmora_options.reflections = 1;
    gl_test_draw();
    int with = gl_test_first_non_floor(floor);
    gl_test_save("reflection");
    EXPECT_LT(with, without - 3);
    EXPECT_LT(without, GL_TEST_WIDTH);

    pelmora_options.good_graphics_card = 0;
    gl_test_draw();
    EXPECT_EQ(gl_test_first_non_floor(floor), without);
}

TEST(SceneDraw, MissingModelShowsTheGreenCube)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    int id = model_return_model_id("no such model.obj");
    ASSERT_EQ(id, 0);
    gl_test_add_object(0, 0, id);
    gl_test_draw();
    gl_test_pixel p = gl_test_read(GL_TEST_WIDTH / 2 + 5, GL_TEST_HEIGHT / 2 + 5);
    EXPECT_GT(p.g, p.r + 60);
    EXPECT_GT(p.g, p.b + 60);
}

TEST(SceneDraw, LinkJoinsTwoObjects)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_add_object(-10, 3, 0);
    gl_test_add_object(10, 3, 0);
    gl_test_draw();
    // Find the window row of floor y = 3 by projecting it.
    GLdouble mv[16], pr[16], wx, wy, wz;
    GLint vp[4];
    glPushMatrix();
    glLoadIdentity();
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    glPopMatrix();
    gluProject(0, 3, scene_floor.z - 99, mv, pr, vp, &wx, &wy, &wz);
    int row = GL_TEST_HEIGHT - 1 - (int)wy;
    int before = 0;
    for (int r = row - 1; r <= row + 1; r++) {
        gl_test_pixel p = gl_test_read((int)wx + 15, r);
        before = std::max(before, p.r - p.b);
    }
    ASSERT_EQ(line_create_from_ids(0, 1), 0);
    gl_test_draw();
    int after = 0;
    for (int r = row - 1; r <= row + 1; r++) {
        gl_test_pixel p = gl_test_read((int)wx + 15, r);
        after = std::max(after, p.r - p.b);
    }
    gl_test_save("link");
    EXPECT_LT(before, 20);
    EXPECT_GT(after, 60);
}

TEST(Picking, NearerOfTwoOverlappingObjectsWins)
{
    for (int order = 0; order < 2; order++) {
        gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
        int a = gl_test_add_object(0, 0, 0);
        int b = gl_test_add_object(0, 0, 0);
        int nearer = order == 0 ? b : a;
        node[nearer].height = 25;
        gl_test_draw();
        EXPECT_EQ(selection(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2), nearer) << "order " << order;
    }
}

TEST(Picking, EmptyFloorGivesMinusOne)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_add_object(0, 0, 0);
    gl_test_draw();
    EXPECT_EQ(selection(20, 20), -1);
    EXPECT_EQ(selection(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2), 0);
}

TEST(Picking, HiddenNodeIsNotPicked)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_add_object(0, 0, 0);
    node[0].mouse_state = 4;
    gl_test_draw();
    EXPECT_EQ(selection(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2), -1);
}

TEST(Unproject, FixedDepthLandsOnTheFloorPoint)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_draw();
    glLoadIdentity();
    float depth = depth_lookup[3 + scene_floor.zoom_level];
    float distance = 170.0f - 10.0f * scene_floor.zoom_level;
    float units_per_pixel = 2.0f * distance * tanf(scene_fov * 3.14159265f / 360.0f) / GL_TEST_HEIGHT;
    struct { int px, py; } cases[] = {{320, 240}, {480, 240}, {320, 100}, {10, 470}};
    for (auto &c : cases) {
        float x = 0, y = 0;
        float used = GetOGLPos(c.px, c.py, &x, &y, depth);
        EXPECT_FLOAT_EQ(used, depth);
        EXPECT_NEAR(x, (c.px - 320) * units_per_pixel, 0.05f) << c.px;
        EXPECT_NEAR(y, (240 - c.py) * units_per_pixel, 0.05f) << c.py;
    }
    // Depth 0 reads the buffer: over the floor it is the floor plane's depth.
    float x, y;
    EXPECT_NEAR(GetOGLPos(300, 200, &x, &y, 0), depth, 0.0005f);
}

TEST(SceneDraw, RedrawRules)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_draw();
    scene_redraw_flag = 0;
    scene_frame_changed = 0;
    EXPECT_EQ(scene_draw(), 1);   // nothing requested: nothing drawn

    uint32_t shown = scene_frames_drawn;
    scene_request_redraw();
    EXPECT_EQ(scene_draw(), 0);
    EXPECT_EQ(scene_frames_drawn, shown + 1);
    EXPECT_EQ(scene_redraw_flag, 0);

    // A forced redraw of an unchanged scene draws but shows no new frame.
    scene_request_forced_redraw();
    EXPECT_EQ(scene_draw(), 0);
    EXPECT_EQ(scene_frames_drawn, shown + 1);
    EXPECT_EQ(scene_redraw_flag, 0);

    // After a zoom step the floor finds its new extents and one more frame follows.
    scene_zoom_in();
    EXPECT_EQ(scene_draw(), 0);
    EXPECT_EQ(scene_redraw_flag, 1);
    EXPECT_EQ(scene_draw(), 0);
    EXPECT_EQ(scene_redraw_flag, 0);
}

#include "support/mouse.h"

// Yellow (red and green high, blue low) anywhere in a small square around a pixel.
static int gl_test_yellow_near(int x, int y)
{
    for (int dy = -2; dy <= 2; dy++)
        for (int dx = -2; dx <= 2; dx++) {
            gl_test_pixel p = gl_test_read(x + dx, y + dy);
            if (p.r > 150 && p.g > 150 && p.b < 100)
                return 1;
        }
    return 0;
}

TEST(SceneDraw, RubberBandRunsFromTheNodeToTheMouse)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    int from = gl_test_add_object(-10, 0, 0);
    app_line_draw_mode = 1;
    app_line_from_node = from;
    mouse.x = GL_TEST_WIDTH / 2 + 100;
    mouse.y = GL_TEST_HEIGHT / 2 - 80;
    gl_test_draw();
    gl_test_save("rubber-band");
    // Halfway between the node's centre and the mouse lies on the band.
    int node_x = GL_TEST_WIDTH / 2 - 163;   // floor x -10 at one unit = 16.3 pixels (approx)
    int mid_x = (node_x + mouse.x) / 2, mid_y = (GL_TEST_HEIGHT / 2 + mouse.y) / 2;
    EXPECT_TRUE(gl_test_yellow_near(mouse.x, mouse.y));
    EXPECT_TRUE(gl_test_yellow_near(mid_x, mid_y));
    app_line_draw_mode = 0;
    gl_test_draw();
    EXPECT_FALSE(gl_test_yellow_near(mouse.x, mouse.y));
}

TEST(SceneDraw, AlignmentGuidesShowTheRow)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    int from = gl_test_add_object(-10, -8, 0);
    int to = gl_test_add_object(8, 6, 0);
    app_align_mode = 1;
    app_align_from_node = from;
    app_align_to_node = to;
    // The mouse straight right of the target prefers its row: a white guide along y = 6.
    mouse.x = GL_TEST_WIDTH - 10;
    mouse.y = GL_TEST_HEIGHT / 2 - 98;
    gl_test_draw();
    gl_test_save("alignment");
    int white = 0;
    for (int y = 0; y < GL_TEST_HEIGHT; y++) {
        gl_test_pixel p = gl_test_read(40, y);
        if (p.r > 200 && p.g > 200 && p.b > 200)
            white++;
    }
    app_align_mode = 0;
    EXPECT_GE(white, 1);
    EXPECT_LE(white, 3);
}
