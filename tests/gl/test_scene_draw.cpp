// Drawing read back from a real GL window: floor colour, grid, reflections, the default
// cube, links, picking and unprojection.
#include "gl_harness.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "page/node.h"
#include "scene/scene_draw.h"
#include "app/interaction.h"
#include "storage/options.h"
#include "app/pelmora.h"
#include "support/mouse.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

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
    app_interaction.mode = 1;
    scene_invalidate_floor();
    gl_test_draw();
    int reddest = 0;
    for (int x = GL_TEST_WIDTH / 2 - 2; x <= GL_TEST_WIDTH / 2 + 2; x++) {
        gl_test_pixel p = gl_test_read(x, 100);
        reddest = std::max(reddest, p.r - p.b);
    }
    app_interaction.mode = 0;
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

// The window pixel of an eye-space point under the scene's projection.
static void gl_test_project(float x, float y, float z, int *window_x, int *window_y)
{
    GLdouble mv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, pr[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    gluProject(x, y, z, mv, pr, vp, &wx, &wy, &wz);
    *window_x = (int)lround(wx);
    *window_y = GL_TEST_HEIGHT - (int)lround(wy);
}

// A label node; a frame gives it the extents its text covers.
static int gl_test_add_label(float x, float y, const char *text)
{
    int id = gl_test_add_object(x, y, 0);
    node[id].type = NODE_LABEL;
    snprintf(node[id].description, sizeof node[id].description, "%s", text);
    return id;
}

TEST(Picking, LabelOffCentreIsPickedOnItsOwnPlane)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_add_object(0, 0, 0);
    // A small label well off the centre: unprojected at the floor's depth instead of the
    // label plane's, the points below would land about 1.1 units farther out, outside it.
    int label = gl_test_add_label(18, -10, "ab");
    gl_test_draw();
    float plane = scene_floor.z - 90;   // 10 units above the floor
    float w = node[label].max_x, h = node[label].max_y;
    ASSERT_GT(w, 0.5f);
    ASSERT_LT(w, 1.5f);
    struct { float dx, dy; int expected; } cases[] = {
        {0, 0, label}, {0.7f * w, 0.6f * h, label}, {-0.7f * w, -0.6f * h, label},
        {w + 0.3f, 0, -1}, {0, -h - 0.2f, -1},
    };
    for (auto &c : cases) {
        int wx, wy;
        gl_test_project(18 + c.dx, -10 + c.dy, plane, &wx, &wy);
        EXPECT_EQ(selection(wx, wy), c.expected) << c.dx << ", " << c.dy;
    }
}

TEST(Picking, FrameAfterAPickIsUnchanged)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_add_object(0, 0, 0);
    gl_test_add_object(-9, 4, 0);
    node[1].alpha = 0.5f;
    gl_test_add_label(10, 5, "Label");
    gl_test_draw();
    static unsigned char before[GL_TEST_WIDTH * GL_TEST_HEIGHT * 4], after[sizeof before];
    glReadPixels(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, before);
    int lx, ly;
    gl_test_project(10, 5, scene_floor.z - 90, &lx, &ly);
    EXPECT_EQ(selection(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2), 0);
    EXPECT_EQ(selection(lx, ly), 2);
    EXPECT_EQ(selection(20, 20), -1);
    scene_draw_frame();
    glReadPixels(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, after);
    EXPECT_EQ(memcmp(before, after, sizeof before), 0);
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
    gl_test_add_object(0, 0, 0);
    scene_request_redraw();
    EXPECT_EQ(scene_draw(), 0);
    scene_redraw_flag = 0;
    EXPECT_EQ(scene_draw(), 1);   // nothing requested: nothing drawn

    uint32_t shown = scene_frames_drawn, composed = scene_frames_composed;
    scene_request_redraw();
    EXPECT_EQ(scene_draw(), 0);
    EXPECT_EQ(scene_frames_drawn, shown + 1);
    EXPECT_EQ(scene_frames_composed, composed + 1);
    EXPECT_EQ(scene_redraw_flag, 0);

    // A forced redraw of an unchanged scene draws nothing at all.
    scene_request_forced_redraw();
    EXPECT_EQ(scene_draw(), 1);
    EXPECT_EQ(scene_frames_drawn, shown + 1);
    EXPECT_EQ(scene_frames_composed, composed + 1);
    EXPECT_EQ(scene_redraw_flag, 0);

    // One changed without a request is drawn and shown.
    node[0].x = 3;
    scene_request_forced_redraw();
    EXPECT_EQ(scene_draw(), 0);
    EXPECT_EQ(scene_frames_drawn, shown + 2);
    EXPECT_EQ(scene_redraw_flag, 0);

    // After a zoom step the floor finds its new extents and one more frame follows.
    scene_zoom_in();
    EXPECT_EQ(scene_draw(), 0);
    EXPECT_EQ(scene_redraw_flag, 1);
    EXPECT_EQ(scene_draw(), 0);
    EXPECT_EQ(scene_redraw_flag, 0);
}

TEST(SceneDraw, FloorCompileFrameAsksForNoExtraFrame)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    // Compiling the list with the depth unknown: the depth is found, the result is 0.
    scene_floor.depth = 0;
    scene_invalidate_floor();
    EXPECT_EQ(scene_draw_floor(), 0);
    EXPECT_FLOAT_EQ(scene_floor.depth, depth_lookup[3 + scene_floor.zoom_level]);
    // From the valid list with the depth unknown: 1, then 0 once it is known.
    scene_floor.depth = 0;
    EXPECT_EQ(scene_draw_floor(), 1);
    EXPECT_EQ(scene_draw_floor(), 0);
}

// ---- frames on the screen, driven by the main loop's timed work -----------------------------

// Runs the main loop's timed work for the given number of 25 ms scene steps, on a clock of
// the test's own that runs ahead of the real one.
static void gl_test_run_steps(int steps)
{
    reset_frame_timer();
    uint32_t now = sys_time_ms;
    for (int i = 0; i < steps; i++) {
        now += APP_STEP_MS;
        app_run_due_work(now + 1);
    }
}

// One pixel of the frame last shown, (x, y) from the top-left corner. The front buffer of
// a window under Xvfb cannot be read back, but llvmpipe swaps by copying, so the back
// buffer still holds the frame just swapped; the test that calls this also checks that a
// swap (scene_frames_drawn) happened.
static gl_test_pixel gl_test_read_shown(int x, int y)
{
    return gl_test_read(x, y);
}

static int gl_test_green(gl_test_pixel p)
{
    return p.g > p.r + 60 && p.g > p.b + 60;
}

// A page with the cube at the centre, shown, and then left to settle (the hover poll
// finds nothing under the mouse in the corner).
static void gl_test_show_settled_page()
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_add_object(0, 0, 0);
    mouse.x = mouse.y = 2;
    scene_request_redraw();
    gl_test_run_steps(60);
}

TEST(SceneScreen, QuietSceneDrawsNoFrameOverManySteps)
{
    gl_test_show_settled_page();
    uint32_t composed = scene_frames_composed, shown = scene_frames_drawn;
    gl_test_run_steps(400);   // ten seconds, fifteen forced redraws
    EXPECT_EQ(scene_frames_composed, composed);
    EXPECT_EQ(scene_frames_drawn, shown);
}

TEST(SceneScreen, RequestedRedrawReachesTheScreen)
{
    gl_test_show_settled_page();
    EXPECT_TRUE(gl_test_green(gl_test_read_shown(GL_TEST_WIDTH / 2 + 5, GL_TEST_HEIGHT / 2 + 5)));
    uint32_t shown = scene_frames_drawn;
    node[0].mouse_state = 4;   // hidden, as a command hides it
    scene_request_redraw();
    gl_test_run_steps(1);
    EXPECT_EQ(scene_frames_drawn, shown + 1);
    EXPECT_FALSE(gl_test_green(gl_test_read_shown(GL_TEST_WIDTH / 2 + 5, GL_TEST_HEIGHT / 2 + 5)));
}

TEST(SceneScreen, ForcedRedrawShowsAChangeMadeWithoutARequest)
{
    gl_test_show_settled_page();
    uint32_t shown = scene_frames_drawn;
    node[0].x = -10;   // moved by code that forgot to ask for a redraw
    int left = GL_TEST_WIDTH / 2 - 163 + 5, centre = GL_TEST_WIDTH / 2 + 5, row = GL_TEST_HEIGHT / 2 + 5;
    gl_test_run_steps(APP_QUIET_STEPS);
    EXPECT_EQ(scene_frames_drawn, shown);   // not yet: the forced redraw waits for quiet steps
    gl_test_run_steps(APP_QUIET_STEPS + 2);
    EXPECT_EQ(scene_frames_drawn, shown + 1);
    EXPECT_TRUE(gl_test_green(gl_test_read_shown(left, row)));
    EXPECT_FALSE(gl_test_green(gl_test_read_shown(centre, row)));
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
    app_interaction.line_draw_mode = 1;
    app_interaction.line_from_node = from;
    mouse.x = GL_TEST_WIDTH / 2 + 100;
    mouse.y = GL_TEST_HEIGHT / 2 - 80;
    gl_test_draw();
    gl_test_save("rubber-band");
    // Halfway between the node's centre and the mouse lies on the band.
    int node_x = GL_TEST_WIDTH / 2 - 163;   // floor x -10 at one unit = 16.3 pixels (approx)
    int mid_x = (node_x + mouse.x) / 2, mid_y = (GL_TEST_HEIGHT / 2 + mouse.y) / 2;
    EXPECT_TRUE(gl_test_yellow_near(mouse.x, mouse.y));
    EXPECT_TRUE(gl_test_yellow_near(mid_x, mid_y));
    app_interaction.line_draw_mode = 0;
    gl_test_draw();
    EXPECT_FALSE(gl_test_yellow_near(mouse.x, mouse.y));
}

TEST(SceneDraw, AlignmentGuidesShowTheRow)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    int from = gl_test_add_object(-10, -8, 0);
    int to = gl_test_add_object(8, 6, 0);
    app_interaction.align_mode = 1;
    app_interaction.align_from_node = from;
    app_interaction.align_to_node = to;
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
    app_interaction.align_mode = 0;
    EXPECT_GE(white, 1);
    EXPECT_LE(white, 3);
}

// ---- GL state hygiene -------------------------------------------------------------------------

// The GL state a drawing pass could leave behind, as named numbers.
struct gl_test_state_value { const char *name; double value; };

static void gl_test_capture_state(std::vector<gl_test_state_value> *out, int with_modelview)
{
    out->clear();
    static const struct { const char *name; GLenum cap; } enables[] = {
        {"blend", GL_BLEND}, {"depth test", GL_DEPTH_TEST}, {"cull face", GL_CULL_FACE},
        {"lighting", GL_LIGHTING}, {"light 1", GL_LIGHT1}, {"texture 2D", GL_TEXTURE_2D},
        {"normalize", GL_NORMALIZE}, {"colour material", GL_COLOR_MATERIAL}, {"alpha test", GL_ALPHA_TEST},
        {"scissor", GL_SCISSOR_TEST}, {"line smooth", GL_LINE_SMOOTH}, {"polygon offset", GL_POLYGON_OFFSET_FILL},
    };
    for (auto &e : enables)
        out->push_back({e.name, (double)glIsEnabled(e.cap)});
    static const struct { const char *name; GLenum pname; int count; } integers[] = {
        {"blend src rgb", GL_BLEND_SRC_RGB, 1}, {"blend dst rgb", GL_BLEND_DST_RGB, 1},
        {"blend src alpha", GL_BLEND_SRC_ALPHA, 1}, {"blend dst alpha", GL_BLEND_DST_ALPHA, 1},
        {"cull face mode", GL_CULL_FACE_MODE, 1}, {"front face", GL_FRONT_FACE, 1},
        {"depth func", GL_DEPTH_FUNC, 1}, {"depth mask", GL_DEPTH_WRITEMASK, 1},
        {"matrix mode", GL_MATRIX_MODE, 1}, {"bound texture", GL_TEXTURE_BINDING_2D, 1},
        {"shade model", GL_SHADE_MODEL, 1}, {"render mode", GL_RENDER_MODE, 1},
        {"modelview stack", GL_MODELVIEW_STACK_DEPTH, 1}, {"projection stack", GL_PROJECTION_STACK_DEPTH, 1},
        {"attribute stack", GL_ATTRIB_STACK_DEPTH, 1}, {"viewport", GL_VIEWPORT, 4},
    };
    for (auto &g : integers) {
        GLint v[4] = {0, 0, 0, 0};
        glGetIntegerv(g.pname, v);
        for (int k = 0; k < g.count; k++)
            out->push_back({g.name, (double)v[k]});
    }
    static const struct { const char *name; GLenum pname; int count; } floats[] = {
        {"colour", GL_CURRENT_COLOR, 4}, {"line width", GL_LINE_WIDTH, 1},
        {"projection", GL_PROJECTION_MATRIX, 16}, {"modelview", GL_MODELVIEW_MATRIX, 16},
    };
    for (auto &g : floats) {
        if (g.pname == GL_MODELVIEW_MATRIX && !with_modelview)
            continue;
        GLfloat v[16];
        glGetFloatv(g.pname, v);
        for (int k = 0; k < g.count; k++)
            out->push_back({g.name, (double)v[k]});
    }
}

static void gl_test_links_pass() { scene_draw_lines(); }
static void gl_test_reflections_pass() { scene_draw_reflections(); }
static void gl_test_floor_pass() { scene_draw_floor(); }
static void gl_test_floor_compile_pass() { scene_invalidate_floor(); scene_draw_floor(); }
static void gl_test_nodes_pass() { scene_draw_nodes(); }
static void gl_test_rubber_band_pass() { scene_draw_line_select_lines(app_interaction.line_from_node); }
static void gl_test_alignment_pass()
{
    scene_draw_alignment_line(app_interaction.align_from_node, app_interaction.align_to_node);
}
static void gl_test_model_pass() { model_draw(&models[0]); }
static void gl_test_model_compile_pass() { model_free_display_lists(); model_draw(&models[0]); }
static void gl_test_faded_model_pass() { model_draw_faded(&models[0], 0.5f); }
static void gl_test_pick_pass() { selection(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2); selection(5, 5); }
static void gl_test_raster_pass() { trRasterPos3f(1, 2, -150); glWindowPos2fMESAemulate(10, 10); }
static void gl_test_unproject_pass() { float x, y; GetOGLPos(100, 100, &x, &y, 0); }
static void gl_test_lights_pass() { scene_draw_lights(); }
static void gl_test_frame_pass() { scene_draw_frame(); }

TEST(GlState, EveryPassLeavesTheStateItFound)
{
    gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
    gl_test_add_object(0, 0, 0);
    int faded = gl_test_add_object(-9, 4, 0);
    node[faded].alpha = 0.5f;
    gl_test_add_object(9, 4, 0);
    ASSERT_EQ(line_create_from_ids(0, 2), 0);
    app_interaction.line_from_node = 0;
    app_interaction.align_from_node = 0;
    app_interaction.align_to_node = 2;
    gl_test_draw();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The lights load the identity modelview matrix the frame starts from, so only they
    // (and the frame that begins with them) may change it.
    struct { const char *name; void (*pass)(); int keeps_modelview; } cases[] = {
        {"reflections", gl_test_reflections_pass, 1}, {"floor", gl_test_floor_pass, 1},
        {"floor while compiling", gl_test_floor_compile_pass, 1}, {"links", gl_test_links_pass, 1},
        {"rubber band", gl_test_rubber_band_pass, 1}, {"alignment guides", gl_test_alignment_pass, 1},
        {"objects", gl_test_nodes_pass, 1}, {"model", gl_test_model_pass, 1},
        {"model while compiling", gl_test_model_compile_pass, 1}, {"faded model", gl_test_faded_model_pass, 1},
        {"picking", gl_test_pick_pass, 1}, {"raster positions", gl_test_raster_pass, 1},
        {"unprojection", gl_test_unproject_pass, 1}, {"lights", gl_test_lights_pass, 0},
        {"whole frame", gl_test_frame_pass, 0},
    };
    for (auto &c : cases) {
        // A state unlike the program's own, as text or an overlay drawn before might leave.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.5f, -0.25f, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
        glCullFace(GL_FRONT_AND_BACK);
        glBindTexture(GL_TEXTURE_2D, texture);
        glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
        std::vector<gl_test_state_value> before, after;
        gl_test_capture_state(&before, c.keeps_modelview);
        c.pass();
        gl_test_capture_state(&after, c.keeps_modelview);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); i++)
            EXPECT_EQ(before[i].value, after[i].value) << c.name << " changed " << before[i].name;
    }
    glDeleteTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glColor4f(1, 1, 1, 1);
    glLoadIdentity();
}

// ---- lean drawing gives the same picture -----------------------------------------------------

#include <dirent.h>
#include <string>
#include <algorithm>

// Every library model, by file name, in a fixed order.
static std::vector<std::string> gl_test_library_models()
{
    std::vector<std::string> names;
    DIR *d = opendir(PELMORA_DATA "/models");
    if (!d)
        return names;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.compare(n.size() - 4, 4, ".obj") == 0)
            names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SceneDraw, LeanDrawingShowsTheSamePicture)
{
    std::vector<std::string> names = gl_test_library_models();
    ASSERT_GT(names.size(), 20u);
    static unsigned char whole[GL_TEST_WIDTH * GL_TEST_HEIGHT * 4], lean[sizeof whole];
    // Views of a page of library objects that reaches past every edge of the window: at
    // rest, zoomed in, turned as in a page transition, and with a spinning object.
    struct { int zoom_in; float angle; int spin; } cases[] = {{0, 0, 0}, {3, 0, 0}, {0, 17, 0}, {0, 0, 1}};
    for (auto &c : cases) {
        gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
        for (int i = 0; i < 255; i++) {
            int id = model_return_model_id(names[(size_t)i % names.size()].c_str());
            gl_test_add_object(-64.0f + 8.0f * (i % 17), 48.0f - 6.5f * (i / 17), id);
        }
        for (int k = 0; k < c.zoom_in; k++)
            scene_zoom_in();
        global_angle = c.angle;
        if (c.spin) {
            node[100].effect_state = 1;
            node[100].rotation_x = 40;
            node[100].rotation_y = 25;
        }
        scene_draw_lean = 0;
        gl_test_draw();
        glReadPixels(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, whole);
        scene_draw_lean = 1;
        gl_test_draw();
        glReadPixels(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, lean);
        EXPECT_EQ(memcmp(whole, lean, sizeof whole), 0) << "zoom " << c.zoom_in << " angle " << c.angle;
        if (c.zoom_in == 0 && c.angle == 0 && !c.spin)
            gl_test_save("library-page");
        global_angle = 0;
    }
}
