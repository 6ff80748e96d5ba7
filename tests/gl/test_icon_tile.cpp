// Icon tiles read back from a real GL window: the picture upright on the tile's top face
// and in its mirror image on the floor, faded with the tile, at least as sharp as the tile
// is large on screen, one texture for every object of the same icon, and the library
// model in its place when the icon is nowhere to be found.
#include "gl_harness.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "models/model_icon.h"
#include "page/node.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "test_files.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <string>

static const float BLUE[3] = {0.07f, 0.13f, 0.19f};

// A picture whose top half is red and bottom half green, so its way up can be read.
static std::string test_icon_picture(const test_temp_folder &dir)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            image.setPixel(x, y, y < 32 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
    std::string path = dir.file("two-halves.png");
    image.save(QString::fromStdString(path));
    return path;
}

// Where the point (x, y, z) of node space lands in the window, from its top-left corner.
static void test_window_point(const node_record &n, float x, float y, float z, int *wx, int *wy)
{
    GLdouble mv[16], pr[16], px, py, pz;
    GLint vp[4];
    glPushMatrix();
    glLoadIdentity();
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    glPopMatrix();
    gluProject(n.x - scene_floor.x + x * n.scale, n.y - scene_floor.y + y * n.scale,
               scene_floor.z + n.height - SCENE_EYE_OFFSET + z * n.scale, mv, pr, vp, &px, &py,
               &pz);
    *wx = (int)px;
    *wy = GL_TEST_HEIGHT - 1 - (int)py;
}

struct test_colours {
    int red, green; // pixels where that channel leads clearly (the floor is blue-green)
};

static test_colours test_count(int x0, int y0, int x1, int y1, int lead = 40)
{
    test_colours c = {0, 0};
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            gl_test_pixel p = gl_test_read(x, y);
            c.red += p.r > p.g + lead && p.r + lead / 2 > p.b;
            c.green += p.g > p.r + lead && p.g > p.b + lead;
        }
    return c;
}

class IconTile : public ::testing::Test
{
  protected:
    test_temp_folder dir;
    std::string picture;
    void SetUp() override
    {
        gl_test_reset_scene(BLUE[0], BLUE[1], BLUE[2]);
        picture = test_icon_picture(dir);
    }
    void TearDown() override
    {
        model_free_display_lists();
    }
};

TEST_F(IconTile, PictureStandsUprightOnTheTopFace)
{
    int id = model_return_model_id(("icon:" + picture).c_str());
    ASSERT_GT(id, 0);
    ASSERT_EQ(models[id].icon_tile, 1);
    int n = gl_test_add_object(0, 0, id);
    gl_test_draw();
    gl_test_save("icon-tile");
    const float h = MODEL_ICON_PICTURE_HALF_SIDE * 0.8f;
    int left, top, right, middle, bottom;
    test_window_point(node[n], -h, h, 0, &left, &top);
    test_window_point(node[n], h, 0, 0, &right, &middle);
    test_window_point(node[n], h, -h, 0, &right, &bottom);
    ASSERT_LT(top + 4, middle);
    // Upper half red, lower half green: the picture's top is up the floor.
    test_colours upper = test_count(left, top, right, middle - 2);
    test_colours lower = test_count(left, middle + 2, right, bottom);
    int area = (right - left) * (middle - top);
    EXPECT_GT(upper.red, area * 8 / 10);
    EXPECT_EQ(upper.green, 0);
    EXPECT_GT(lower.green, area * 8 / 10);
    EXPECT_EQ(lower.red, 0);
    // Lit, not pasted on: the picture's red is shaded below full intensity.
    gl_test_pixel p = gl_test_read((left + right) / 2, (top + middle) / 2);
    EXPECT_LT(p.r, 255);
    EXPECT_GT(p.r, 120);
}

TEST_F(IconTile, MirrorImageCarriesThePictureAndFadingDimsIt)
{
    int id = model_return_model_id(("icon:" + picture).c_str());
    ASSERT_GT(id, 0);
    // Near the right edge the mirror image shows beside the tile, nearer the centre.
    int n = gl_test_add_object(17, 0, id);
    int left, top, right, bottom;
    test_window_point(node[n], -MODEL_ICON_HALF_SIDE, MODEL_ICON_HALF_SIDE, 0, &left, &top);
    test_window_point(node[n], MODEL_ICON_HALF_SIDE, -MODEL_ICON_HALF_SIDE, 0, &right, &bottom);
    int x0 = GL_TEST_WIDTH / 2 + 20, x1 = left - 2;
    ASSERT_LT(x0 + 10, x1);
    pelmora_options.reflections = 0;
    gl_test_draw();
    // The mirror image is dim: the floor lies over it.
    test_colours without = test_count(x0, top, x1, bottom, 10);
    pelmora_options.reflections = 1;
    gl_test_draw();
    gl_test_save("icon-tile-mirror");
    test_colours with = test_count(x0, top, x1, bottom, 10);
    EXPECT_EQ(without.red + without.green, 0);
    EXPECT_GT(with.red, 30);
    EXPECT_GT(with.green, 30);

    // The tile fading out takes its picture with it.
    // How far red leads green in the upper half, opaque and faded.
    auto red_lead = [&]() {
        int lead = 0;
        for (int x = left + 4; x < right - 4; x++) {
            gl_test_pixel p = gl_test_read(x, top + (bottom - top) / 4);
            lead = std::max(lead, p.r - p.g);
        }
        return lead;
    };
    int opaque = red_lead();
    node[n].alpha = 0.3f;
    gl_test_draw();
    int faded = red_lead();
    node[n].alpha = 1.0f;
    EXPECT_GT(opaque, 200);
    EXPECT_LT(faded, 130);
    EXPECT_GT(faded, 30);
}

TEST_F(IconTile, PictureIsAsLargeAsTheTileOnScreenAndSharedByAllItsObjects)
{
    int id = model_return_model_id(("icon:" + picture).c_str());
    ASSERT_GT(id, 0);
    for (int i = 0; i < 100; i++)
        gl_test_add_object((float)(i % 10) * 6.0f - 27.0f, (float)(i / 10) * 6.0f - 27.0f, id);
    int uploads = model_icon_uploads;
    gl_test_draw();
    EXPECT_EQ(model_icon_uploads - uploads, 1);
    int left, top, right, bottom;
    const node_record &middle = node[44]; // at (-3, -3), well inside the view
    test_window_point(middle, -MODEL_ICON_PICTURE_HALF_SIDE, MODEL_ICON_PICTURE_HALF_SIDE, 0, &left,
                      &top);
    test_window_point(middle, MODEL_ICON_PICTURE_HALF_SIDE, -MODEL_ICON_PICTURE_HALF_SIDE, 0,
                      &right, &bottom);
    EXPECT_GE(models[id].icon_texture_size, right - left);
    EXPECT_LT(models[id].icon_texture_size, 2 * (right - left) + 64);
    // Drawn again, nothing is looked up again; brought much nearer, a larger picture is.
    gl_test_draw();
    EXPECT_EQ(model_icon_uploads - uploads, 1);
    int before = models[id].icon_texture_size;
    node_total = 1;
    node[0].x = node[0].y = 0;
    node[0].scale = 4.0f;
    gl_test_draw();
    ASSERT_LT(before, MODEL_ICON_TEXTURE_MAX);
    EXPECT_EQ(model_icon_uploads - uploads, 2);
    EXPECT_GT(models[id].icon_texture_size, before);
    // A page load frees the texture in this context; the next draw uploads it again.
    model_free_display_lists();
    EXPECT_EQ(models[id].icon_texture, 0u);
    gl_test_draw();
    EXPECT_EQ(model_icon_uploads - uploads, 3);
}

TEST_F(IconTile, AnIconFoundNowhereShowsTheLibraryModel)
{
    int fallback = model_return_model_id(MODEL_ICON_FALLBACK);
    ASSERT_GT(fallback, 0);
    static const char *const missing[] = {"icon:/no/such/picture.png",
                                          "icon:pelmora-no-such-icon-name"};
    for (const char *name : missing)
        EXPECT_EQ(model_return_model_id(name), fallback) << name;
    // "icon:" alone names no icon: an ordinary (missing) model file.
    EXPECT_EQ(model_return_model_id("icon:"), 0);
    EXPECT_EQ(model_icon_name("icon:"), nullptr);
    EXPECT_STREQ(model_icon_name("icon:firefox"), "firefox");
    EXPECT_EQ(model_icon_name("firefox.obj"), nullptr);
}
