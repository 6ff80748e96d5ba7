// Model drawing read back from a real GL window: display lists compiled once and freed,
// material and default colours, emission for illum 1, skipped faces, faded drawing.
#include "gl_harness.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "platform/window.h"
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace {

// Three squares side by side facing the viewer, two triangles each, in a -1..1 view:
// square k spans x from -0.9 + 0.6k to -0.4 + 0.6k and y from -0.4 to 0.4.
constexpr int DRAW_SQUARES = 3;
float draw_vertices[DRAW_SQUARES * 4 * 3];
float draw_normals[3] = {0.0f, 0.0f, 1.0f};
// Pixel at the middle of square k (window coordinates from the top-left corner).
int square_x(int k) { return (int)((-0.65f + 0.6f * k + 1.0f) * 0.5f * GL_TEST_WIDTH); }
const int SQUARE_Y = GL_TEST_HEIGHT / 2;

void draw_build_vertices()
{
    for (int k = 0; k < DRAW_SQUARES; k++) {
        float x0 = -0.9f + 0.6f * k, x1 = x0 + 0.5f;
        float corners[4][3] = {{x0, -0.4f, 0}, {x1, -0.4f, 0}, {x1, 0.4f, 0}, {x0, 0.4f, 0}};
        memcpy(&draw_vertices[k * 12], corners, sizeof corners);
    }
}

// A model whose square k is drawn with material materials_of[k] (-1 none). The record
// points at the test's arrays; it is never put into the model table.
struct draw_model {
    model_record m;
    face_record faces[DRAW_SQUARES * 2];
    material_record materials[2];
};

material_record draw_material(float r, float g, float b, int illum)
{
    material_record mat;
    material_clear(&mat);
    mat.diffuse[0] = r;
    mat.diffuse[1] = g;
    mat.diffuse[2] = b;
    mat.shininess = 10.0f;
    mat.illum = illum;
    return mat;
}

void draw_model_make(draw_model *d, const int materials_of[DRAW_SQUARES], int squares = DRAW_SQUARES)
{
    memset(d, 0, sizeof *d);
    d->materials[0] = draw_material(1.0f, 0.0f, 0.0f, 2);   // red
    d->materials[1] = draw_material(0.0f, 0.0f, 1.0f, 2);   // blue
    for (int k = 0; k < squares; k++) {
        int base = k * 4;
        int tris[2][3] = {{base, base + 1, base + 2}, {base, base + 2, base + 3}};
        for (int t = 0; t < 2; t++) {
            face_record *f = &d->faces[k * 2 + t];
            f->vertex_count = 3;
            for (int c = 0; c < 3; c++) {
                f->vertex[c] = tris[t][c];
                f->normal[c] = 0;
            }
            f->material = materials_of[k];
        }
    }
    d->m.vertices = draw_vertices;
    d->m.vertex_total = DRAW_SQUARES * 4;
    d->m.normals = draw_normals;
    d->m.normal_total = 1;
    d->m.faces = d->faces;
    d->m.face_total = squares * 2;
    d->m.materials = d->materials;
    d->m.material_total = 2;
}

void draw_model_release(draw_model *d)
{
    if (d->m.display_list_built == 1)
        glDeleteLists(d->m.display_list, MODEL_DRAW_LISTS);
    d->m.display_list_built = 0;
}

int near(int value, int expected, int tolerance) { return abs(value - expected) <= tolerance; }

// Sets a plain view of its own: orthographic -1..1, one white directional light from the
// viewer and no ambient light, so a lit square shows its diffuse plus emission colour.
// Everything is restored afterwards for the other GL tests.
class ModelDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        gl_window_make_current();   // binds the frame's target, as every frame of the program begins
        draw_build_vertices();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glViewport(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT);

        const float zero[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, towards_viewer[4] = {0, 0, 1, 0};
        glEnable(GL_LIGHTING);
        for (int i = 1; i < 8; i++)
            glDisable(GL_LIGHT0 + i);
        glEnable(GL_LIGHT0);
        glLightfv(GL_LIGHT0, GL_AMBIENT, zero);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_SPECULAR, zero);
        glLightfv(GL_LIGHT0, GL_POSITION, towards_viewer);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, zero);
        glDisable(GL_COLOR_MATERIAL);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_FOG);
        glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_MULTISAMPLE);
        clear();
    }
    void TearDown() override
    {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopAttrib();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    static void clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    static gl_test_pixel square(int k)
    {
        glFinish();
        return gl_test_read(square_x(k), SQUARE_Y);
    }
};

TEST_F(ModelDraw, FirstDrawCompilesAListAndLaterDrawsReplayIt)
{
    const int mats[DRAW_SQUARES] = {0, 0, 0};
    draw_model d;
    draw_model_make(&d, mats);
    model_draw(&d.m);
    ASSERT_EQ(d.m.display_list_built, 1);
    EXPECT_TRUE(glIsList(d.m.display_list));
    EXPECT_GT(square(0).r, 200);   // the first call also draws

    // Changed colours are not seen while the list stands: the second draw replays it.
    GLuint list = d.m.display_list;
    d.materials[0] = draw_material(0.0f, 1.0f, 0.0f, 2);
    clear();
    model_draw(&d.m);
    gl_test_pixel p = square(1);
    EXPECT_EQ(d.m.display_list, list);
    EXPECT_GT(p.r, 200);
    EXPECT_LT(p.g, 20);
    draw_model_release(&d);
}

TEST_F(ModelDraw, FreeDisplayListsDeletesThemAndTheNextDrawCompilesAgain)
{
    model_init();
    ASSERT_GE(models_total, 1);
    model_draw(&models[0]);
    ASSERT_EQ(models[0].display_list_built, 1);
    GLuint list = models[0].display_list;
    ASSERT_TRUE(glIsList(list));

    model_free_display_lists();
    EXPECT_EQ(models[0].display_list_built, 0);
    EXPECT_FALSE(glIsList(list));
    model_free_display_lists();   // nothing left to delete: harmless
    EXPECT_EQ(models[0].display_list_built, 0);

    model_draw(&models[0]);
    EXPECT_EQ(models[0].display_list_built, 1);
    EXPECT_TRUE(glIsList(models[0].display_list));
    model_free_display_lists();
}

TEST_F(ModelDraw, MaterialColourAgainstTheDefaultGreys)
{
    struct {
        int mats[DRAW_SQUARES];
        gl_test_pixel expected[DRAW_SQUARES];
    } cases[] = {
        // No material: the first run is grey 0.35.
        {{-1, -1, -1}, {{89, 89, 89}, {89, 89, 89}, {89, 89, 89}}},
        // A material-less run after a material run is grey 0.55.
        {{-1, 0, -1}, {{89, 89, 89}, {255, 0, 0}, {140, 140, 140}}},
        {{0, -1, 1}, {{255, 0, 0}, {140, 140, 140}, {0, 0, 255}}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mats[0] << " " << c.mats[1] << " " << c.mats[2]);
        draw_model d;
        draw_model_make(&d, c.mats);
        clear();
        model_draw(&d.m);
        for (int k = 0; k < DRAW_SQUARES; k++) {
            gl_test_pixel p = square(k);
            EXPECT_TRUE(near(p.r, c.expected[k].r, 4) && near(p.g, c.expected[k].g, 4) &&
                        near(p.b, c.expected[k].b, 4))
                << "square " << k << ": " << p.r << " " << p.g << " " << p.b;
        }
        draw_model_release(&d);
    }
}

TEST_F(ModelDraw, IllumOneGlowsInItsDiffuseColour)
{
    const int mats[DRAW_SQUARES] = {0, 1, -1};
    draw_model d;
    draw_model_make(&d, mats);
    d.materials[0] = draw_material(0.3f, 0.0f, 0.0f, 2);
    d.materials[1] = draw_material(0.3f, 0.0f, 0.0f, 1);
    model_draw(&d.m);
    int lit = square(0).r, glowing = square(1).r;
    EXPECT_TRUE(near(lit, 77, 4)) << lit;
    EXPECT_TRUE(near(glowing, 153, 4)) << glowing;   // diffuse light plus emission
    draw_model_release(&d);
}

TEST_F(ModelDraw, ShortFacesAndEmptyModelsDrawNothing)
{
    const int mats[DRAW_SQUARES] = {0, 0, 0};
    draw_model d;
    draw_model_make(&d, mats);
    d.faces[2].vertex_count = 2;   // both triangles of square 1
    d.faces[3].vertex_count = 2;
    model_draw(&d.m);
    EXPECT_GT(square(0).r, 200);
    EXPECT_LT(square(1).r, 5);
    EXPECT_GT(square(2).r, 200);
    draw_model_release(&d);

    draw_model empty;
    draw_model_make(&empty, mats, 0);
    clear();
    model_draw(&empty.m);
    model_draw_faded(&empty.m, 0.5f);
    EXPECT_EQ(empty.m.display_list_built, 0);
    EXPECT_LT(square(0).r, 5);
}

TEST_F(ModelDraw, FadedDrawBlendsAndLeavesTheMaterialAlphas)
{
    const int mats[DRAW_SQUARES] = {-1, 0, 0};
    draw_model d;
    draw_model_make(&d, mats);
    model_draw(&d.m);   // the opaque list exists before the fade
    clear();
    model_draw_faded(&d.m, 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(near(square(0).r, 45, 4)) << square(0).r;   // grey 0.35 at half opacity
    EXPECT_TRUE(near(square(1).r, 128, 4)) << square(1).r;  // red at half opacity
    EXPECT_FLOAT_EQ(d.materials[0].ambient[3], 0.5f);
    EXPECT_FLOAT_EQ(d.materials[0].diffuse[3], 0.5f);
    EXPECT_FLOAT_EQ(d.materials[0].specular[3], 0.5f);
    EXPECT_FLOAT_EQ(d.materials[1].diffuse[3], 1.0f);   // not used by the model

    // The opaque list was compiled with alpha 1 and is not changed by the fade.
    clear();
    model_draw(&d.m);
    EXPECT_GT(square(1).r, 250);
    draw_model_release(&d);
}

} // namespace
