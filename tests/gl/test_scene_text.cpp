// Text and navigation buttons read back from a real window: names, descriptions and labels
// where their objects project, in both font kinds; the page title; which buttons show for
// each way a page was opened, and where picking finds them.
#include "gl_harness.h"
#include "gl/vorn_gl.h"
#include "page/node.h"
#include "scene/scene_draw.h"
#include "scene/scene_text.h"
#include "app/interaction.h"
#include "storage/options.h"
#include "text/font.h"
#include "text/tex_font.h"
#include "text/tex_font_batch.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

// The page is dark so that the floor and its grid stay well under the brightness lit_box counts as
// text.
static const float DARK[3] = {0.07f, 0.13f, 0.19f};

// Texture text (1) or bitmap fonts (0) on a fresh dark page with nothing on it.
static void text_reset(int texture_text)
{
    // The harness reset comes first, so the settings below hold whatever it leaves behind. The
    // font kind is chosen before scene_fonts_init runs, so the fonts are set up with the new
    // option already in place.
    gl_test_reset_scene(DARK[0], DARK[1], DARK[2]);
    pelmora_options.text_shadows = texture_text;
    pelmora_options.show_home_page_title = 0;
    scene_fonts_init();
    scene_invalidate_floor();
    // Depth 0, open mode 0 and an empty title give a page with neither title nor buttons, so the
    // near-white pixels found later come from what the test itself adds. A test that wants another
    // depth, mode or title must set it after this call.
    scene_stack_depth = 0;
    app_interaction.open_mode = 0;
    scene_page_title[0] = 0;
}

// Window columns and rows from the top-left corner, both ends inclusive, with the number of pixels
// counted. The edges mean something only when lit is above 0.
struct text_box { int left, right, top, bottom, lit; };

// The box of near-white pixels inside the window rectangle given.
static text_box lit_box(int x0, int y0, int x1, int y1)
{
    // The box starts inside out, so the first lit pixel sets all four edges: a single one at (30,
    // 12) gives left = right = 30 and top = bottom = 12. With nothing lit it stays inside out,
    // which is why tests check lit as well as the edges.
    text_box b = {100000, -1, 100000, -1, 0};
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            // Callers pass rectangles around projected points without clipping them, so pixels off
            // the window are skipped here.
            if (x < 0 || y < 0 || x >= GL_TEST_WIDTH || y >= GL_TEST_HEIGHT)
                continue;
            gl_test_pixel p = gl_test_read(x, y);
            // All three channels must be high, which leaves out the green cube and the blue floor.
            // Dim, smoothed glyph edges are left out too, so the box can be slightly tighter than
            // the letters.
            if (p.r > 200 && p.g > 200 && p.b > 200) {
                b.lit++;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
    return b;
}

// Window position, from the top-left, of scene point (x, y, z) under the frame's matrices.
static void project_point(float x, float y, float z, float *wx, float *wy)
{
    // The modelview matrix is a fixed identity and the current one is not read, so callers must
    // pass eye-space points: the object's own position already added in, and z counted from
    // scene_floor.z.
    GLdouble mv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, pr[16];
    GLint vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    GLdouble ox, oy, oz;
    // gluProject measures y upwards from the bottom while gl_test_read counts down from the top,
    // so y is flipped afterwards: in a viewport 480 high, 300 becomes 180.
    gluProject(x, y, z, mv, pr, vp, &ox, &oy, &oz);
    *wx = (float)ox;
    *wy = (float)(vp[3] - oy);
}

// Unlike a drawing pass that restores what it found, texture printing is expected to end in a
// fixed state: depth test on, blending and texturing off, identity modelview. The projection
// matrix and back-face culling must come out as they went in.
TEST(SceneText, PrintingLeavesTheStateItPromises)
{
    text_reset(1);
    glMatrixMode(GL_PROJECTION);
    GLfloat before[16], after[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, before);
    glMatrixMode(GL_MODELVIEW);
    glCullFace(GL_BACK);
    // Blending on and a shifted modelview differ from the expected end state, so the checks below
    // can tell a call that sets that state from one that touches nothing.
    glEnable(GL_BLEND);
    glTranslatef(3, 4, 5);
    tex_font_printf(&tahoma_12_bold, GL_TEST_WIDTH, GL_TEST_HEIGHT, 20, 40, "Caf\xC3\xA9 %d", 5);
    GLint mode = 0, cull = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(cull, GL_BACK);
    EXPECT_EQ(memcmp(before, after, sizeof before), 0);
    // The diagonal of a 4 by 4 matrix sits at indices 0, 5, 10 and 15, the multiples of 5. The
    // translation made above would show up as 3, 4 and 5 at indices 12 to 14.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The name and the description land centred under the object, at both font kinds and at
// the nearest, the default and the farthest zoom step.
TEST(SceneText, NamesAndDescriptionsLandCentredUnderTheirObject)
{
    for (int texture_text = 0; texture_text <= 1; texture_text++) {
        for (int zoom : {0, 4, 8}) {
            text_reset(texture_text);
            scene_floor.zoom_level = zoom;
            // Level and height are written directly and must agree: steps 0, 4 and 8 give z = -70,
            // -30 and 10. The floor lies 100 below that, so it is 170, 130 and 90 units from the
            // eye.
            scene_floor.z = 10.0f * zoom - 70.0f;
            int id = gl_test_add_object(0, 0, 0);
            strcpy(node[id].name, "Mmmm Mmmm");
            node[id].description[0] = 0;
            gl_test_draw();
            float wx, wy;
            const node_record *n = &node[id];
            // The name is expected 0.65 units under the object's lower extent. The depth takes
            // min_z into account because, under perspective, a wrong depth would shift the
            // projected row even with the right y.
            project_point(0, n->min_y - 0.65f, scene_floor.z - 92 - n->min_z, &wx, &wy);
            text_box b = lit_box((int)wx - 150, (int)wy - 40, (int)wx + 150, (int)wy + 10);
            SCOPED_TRACE(testing::Message() << "texture " << texture_text << " zoom " << zoom);
            EXPECT_GT(b.lit, 40);
            EXPECT_NEAR(0.5f * (b.left + b.right), wx, 3.0f);
            // The letters M and m have no descenders, so the lowest lit row marks the baseline. It
            // may fall at most 4 pixels below the projected point, and the top at most 30 above
            // it.
            EXPECT_LE(b.bottom, wy + 4);
            EXPECT_GE(b.top, wy - 30);
            // A description appears below the name.
            strcpy(node[id].description, "Mmmm");
            gl_test_draw();
            // The search starts two rows under the name's lowest lit row, measured in the previous
            // frame, so the name's own pixels do not count. This relies on the name staying put
            // when a description appears.
            text_box d = lit_box((int)wx - 150, b.bottom + 2, (int)wx + 150, b.bottom + 40);
            EXPECT_GT(d.lit, 15);
            EXPECT_NEAR(0.5f * (d.left + d.right), wx, 3.0f);
        }
    }
}

TEST(SceneText, LabelsDrawWhereTheyStandAndTakeTheirExtents)
{
    for (int texture_text = 0; texture_text <= 1; texture_text++) {
        text_reset(texture_text);
        int id = gl_test_add_object(0, 3, 0);
        node[id].type = NODE_LABEL;
        strcpy(node[id].description, "Mmmm Mmm");
        gl_test_draw();
        float w = font_get_string_width(&font_node_name[8], "Mmmm Mmm");
        // The frame writes these extents: half the text width plus a margin of 0.3 on each side,
        // so a width of 4 gives -2.3 to 2.3. The width is measured in scene units.
        EXPECT_FLOAT_EQ(node[id].min_x, -0.5f * w - 0.3f);
        EXPECT_FLOAT_EQ(node[id].max_x, 0.5f * w + 0.3f);
        EXPECT_FLOAT_EQ(node[id].max_y, 0.5f);
        float wx, wy;
        // Labels stand on their own plane 10 units above the floor, not at the depth used for
        // object names.
        project_point(0, 3, scene_floor.z - 90, &wx, &wy);
        text_box b = lit_box((int)wx - 150, (int)wy - 40, (int)wx + 150, (int)wy + 30);
        SCOPED_TRACE(testing::Message() << "texture " << texture_text);
        EXPECT_GT(b.lit, 40);
        EXPECT_NEAR(0.5f * (b.left + b.right), wx, 3.0f);
        // Picking finds the label at its centre, ahead of an object standing there too.
        gl_test_add_object(0, 3, 0);
        // The row is taken from the pixels actually lit, so the pick falls on the letters
        // themselves even if the text does not sit evenly around the projected point.
        int sx = (int)wx, sy = (int)(0.5f * (b.top + b.bottom));
        EXPECT_EQ(selection(sx, sy), id);
    }
}

TEST(SceneText, EmptyLabelGetsExtentsFromMinusOne)
{
    text_reset(0);
    int id = gl_test_add_object(0, 3, 0);
    node[id].type = NODE_LABEL;
    node[id].description[0] = 0;
    gl_test_draw();
    // Empty text measures -1 wide, so the usual formula gives 0.5 - 0.3 = 0.2 on the left and -0.5
    // + 0.3 = -0.2 on the right. The minimum exceeds the maximum, so no x lies between them.
    EXPECT_FLOAT_EQ(node[id].min_x, 0.2f);
    EXPECT_FLOAT_EQ(node[id].max_x, -0.2f);
}

TEST(SceneText, TitleOnSubPagesAndOnTheHomePageOnlyWhenAsked)
{
    // At depth 0 the title follows the option; on deeper pages it shows even with the option off,
    // as the third case checks.
    const struct { int depth, option, shown; } cases[] = {
        {0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {2, 1, 1},
    };
    for (int texture_text = 0; texture_text <= 1; texture_text++) {
        for (const auto &c : cases) {
            text_reset(texture_text);
            // These must follow text_reset, which clears the depth, the option and the title.
            scene_stack_depth = c.depth;
            pelmora_options.show_home_page_title = c.option;
            strcpy(scene_page_title, "Mmmm");
            gl_test_draw();
            text_box b = lit_box(0, 0, 160, 60);
            SCOPED_TRACE(testing::Message() << "texture " << texture_text << " depth " << c.depth);
            if (c.shown) {
                EXPECT_GT(b.lit, 100);
                EXPECT_LE(b.left, 20);   // the title starts near the left edge
            } else {
                EXPECT_EQ(b.lit, 0);
            }
        }
    }
}

TEST(SceneText, ButtonsFollowTheStackAndHowThePageWasOpened)
{
    // In mode 0 the back button appears from depth 1 and the home button from depth 2. In mode 1
    // there is no back button and home appears from depth 1. At depth 0 neither shows in either
    // mode.
    const struct { int depth, mode, back, home; } cases[] = {
        {0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 1, 1}, {1, 1, 0, 1}, {3, 1, 0, 1}, {0, 1, 0, 0},
    };
    for (int texture_text = 0; texture_text <= 1; texture_text++) {
        for (const auto &c : cases) {
            text_reset(texture_text);
            scene_stack_depth = c.depth;
            app_interaction.open_mode = c.mode;
            strcpy(scene_page_title, "Games");
            gl_test_draw();
            SCOPED_TRACE(testing::Message() << "texture " << texture_text << " depth " << c.depth << " mode " << c.mode);
            EXPECT_EQ(scene_floor.button[0].shown, c.back);
            EXPECT_EQ(scene_floor.button[1].shown, c.home);
            // The first button that shows starts 11 pixels after the title's width, whichever
            // button it is: with a title 60 wide it stands at x = 71, and home takes that place
            // when back is hidden.
            int x0 = scene_page_title_width() + 11;
            int first = c.back ? 0 : 1;
            if (c.back || c.home) {
                EXPECT_FLOAT_EQ(scene_floor.button[first].x, (float)x0);
                EXPECT_FLOAT_EQ(scene_floor.button[first].y, 14.0f);
            }
            for (int i = 0; i < 2; i++) {
                const scene_button *b = &scene_floor.button[i];
                int shown = i == 0 ? c.back : c.home;
                int cx = (int)b->x + 16, cy = (int)b->y + 16;
                int expected = shown ? b->command : -1;
                // The button's picture covers its square; picking answers at its centre
                // and on its far edges, and not one pixel beyond.
                if (shown) {
                    EXPECT_EQ(selection(cx, cy), expected);
                    EXPECT_EQ(selection((int)b->x + 32, (int)b->y + 32), expected);
                    // One column past the far edge, the answer may be anything but this button's
                    // command.
                    EXPECT_NE(selection((int)b->x + 33, cy), b->command);
                } else if (c.depth > 0) {
                    // A hidden button's stored position may coincide with a button that does show,
                    // so the check is just that the hidden one's command is not returned.
                    EXPECT_NE(selection(cx, cy), b->command);
                }
            }
            // Each button answers through x + 32, so a spacing of 39 leaves a gap: with back at
            // 71, it answers up to 103 and home starts at 110.
            if (c.back && c.home) {
                EXPECT_FLOAT_EQ(scene_floor.button[1].x - scene_floor.button[0].x, 39.0f);
            }
        }
    }
}

TEST(SceneText, HoverSwapsThePictureAndRedrawsOncePerChange)
{
    text_reset(1);
    scene_stack_depth = 2;
    strcpy(scene_page_title, "Games");
    gl_test_draw();
    // Depth 2 with open mode 0 shows both buttons. The pointers refer into scene_floor itself, so
    // later hover changes are visible through them.
    const scene_button *back = &scene_floor.button[0], *home = &scene_floor.button[1];
    int bx = (int)back->x + 16, hx = (int)home->x + 16, y = (int)back->y + 16;
    gl_test_pixel normal = gl_test_read(bx, y);
    // Cleared by hand, so a flag seen after the next call was raised by that call and not by
    // earlier drawing.
    scene_redraw_flag = 0;
    EXPECT_EQ(scene_mouse_over_button(bx, y), SCENE_PICK_BACK_BUTTON);
    EXPECT_EQ(scene_redraw_flag, 1);
    gl_test_draw();
    gl_test_pixel hover = gl_test_read(bx, y);
    EXPECT_NE(normal.r + normal.g + normal.b, hover.r + hover.g + hover.b);
    scene_redraw_flag = 0;
    EXPECT_EQ(scene_mouse_over_button(bx, y), SCENE_PICK_BACK_BUTTON);
    EXPECT_EQ(scene_redraw_flag, 0);   // nothing changed
    // Going straight from one button to the other takes a single call, which must both drop the
    // old hover and set the new one.
    EXPECT_EQ(scene_mouse_over_button(hx, y), SCENE_PICK_HOME_BUTTON);
    EXPECT_EQ(back->hover, 0);
    EXPECT_EQ(home->hover, 1);
    EXPECT_EQ(scene_redraw_flag, 1);
}

// Texts drawn at once (whole texts from the text cache) look exactly as texts printed
// glyph by glyph, on the floor and over each other.
TEST(SceneText, TextsDrawnAtOnceMatchTextsPrintedGlyphByGlyph)
{
    text_reset(1);
    // The texts mix accents, several scripts, a fractional position and two that overlap. The 5 is
    // a separate literal because a hex escape takes in every hex digit that follows, so it would
    // otherwise become part of the escape.
    const struct { tex_font *font; float x, y; const char *text; } texts[] = {
        {&tahoma_9_bold, 40, 60, "M\xC3\xBCller & Caf\xC3\xA9 \xC2\xA3" "5"},
        {&tahoma_9_close, 40.6f, 80.4f, "Descriptions close together"},
        {&tahoma_7_normal, 41, 95, "seven pixels, i j ; :"},
        {&tahoma_21_normal, 300, 200, "\xC3\x86\xC3\x98\xC3\x85 gyp"},
        {&tahoma_15_bold, 305, 205, "Overlapping"},
        {&tahoma_13_bold, 40, 300, "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xE4\xB8\xAD\xE6\x96\x87 "
                                   "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9"},
        {&tahoma_40_normal, 40, 400, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D q\xCC\x81 \xF4\x8F\xBF\xBD"},
    };
    const float white[4] = {1, 1, 1, 1};
    static unsigned char printed[GL_TEST_WIDTH * GL_TEST_HEIGHT * 4], batched[sizeof printed];
    gl_test_draw();
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
    for (const auto &t : texts)
        tex_font_printf(t.font, GL_TEST_WIDTH, GL_TEST_HEIGHT, t.x, t.y, "%s", t.text);
    glReadPixels(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, printed);
    for (int pass = 0; pass < 2; pass++) {   // composed into the cache, then taken from it
        // A fresh frame wipes the previous texts, so each comparison sees one batch alone on the
        // same background.
        gl_test_draw();
        tex_font_batch_begin();
        for (const auto &t : texts)
            tex_font_batch_text(t.font, t.x, t.y, white, t.text);
        tex_font_batch_end(GL_TEST_WIDTH, GL_TEST_HEIGHT);
        glReadPixels(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, batched);
        int worst = 0, lit = 0;
        size_t where = 0;
        for (size_t i = 0; i < sizeof printed; i++) {
            if (i % 4 == 3)
                continue;   // the colours are compared; the window's alpha (where it has one) is not shown
            // The index is stored before worst is raised, so it ends at the first byte with the
            // largest difference. Dividing by 4 gives the pixel: byte 4 * (2 * GL_TEST_WIDTH + 7)
            // is x 7, two rows up from the bottom, where glReadPixels starts.
            if (std::abs(printed[i] - batched[i]) > worst)
                where = i;
            worst = std::max(worst, std::abs(printed[i] - batched[i]));
            // Looking at the red byte alone counts each pixel once. The count guards against two
            // pictures that match because no text was drawn in either.
            lit += (i % 4 == 0 && printed[i] > 200);
        }
        EXPECT_LE(worst, 2) << "pass " << pass << " at x " << (where / 4) % GL_TEST_WIDTH << " y from the bottom "
                            << (where / 4) / GL_TEST_WIDTH;
        EXPECT_GT(lit, 300);
    }
}

// Bitmap texts drawn at once are the bits their lists draw at the same raster position.
TEST(SceneText, BitmapTextsDrawnAtOnceMatchTextsPrinted)
{
    text_reset(0);
    // The fourth text contains a lead byte not followed by a continuation byte, which is invalid
    // UTF-8, so both paths must also treat broken input alike.
    const struct { const bitmap_font *font; int x, y; const char *text; } texts[] = {
        {&font_node_name[0], 40, 60, "M\xC3\xBCller & Caf\xC3\xA9 \xC2\xA3" "5"},
        {&font_node_desc[0], 41, 80, "seven pixels, i j ; :"},
        {&font_node_name[8], 300, 200, "\xC3\x86\xC3\x98\xC3\x85 gyp"},
        {&font_node_name[6], 305, 205, "Overlapping x\xC3(y"},
        {&font_page_title, 20, 300, "Title"},
        {&font_node_name[5], 40, 360, "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xE4\xB8\xAD\xE6\x96\x87 "
                                      "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9"},
        {&font_page_title, 20, 440, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D q\xCC\x81 \xF4\x8F\xBF\xBD"},
    };
    // The three channels differ, so a mix-up between them would show. Red at 0.9 is about 230 of
    // 255, enough to pass the lit count below.
    const float colour[4] = {0.9f, 0.8f, 0.7f, 1.0f};
    static unsigned char printed[GL_TEST_WIDTH * GL_TEST_HEIGHT * 4], batched[sizeof printed];
    gl_test_draw();
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // The colour has to be set before the raster position, because GL stores the current colour
    // with that position and draws bitmaps in it.
    glColor4fv(colour);
    for (const auto &t : texts) {
        // Raster positions count up from the bottom while the batch takes y from the top, hence
        // the flip.
        glWindowPos2fMESAemulate((float)t.x, (float)(GL_TEST_HEIGHT - t.y));
        font_printf(t.font, "%s", t.text);
    }
    glPopAttrib();
    glReadPixels(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, printed);
    for (int pass = 0; pass < 2; pass++) {
        gl_test_draw();
        font_batch_begin();
        for (const auto &t : texts)
            font_batch_text(t.font, (float)t.x, (float)t.y, colour, t.text);
        font_batch_end(GL_TEST_WIDTH, GL_TEST_HEIGHT);
        glReadPixels(0, 0, GL_TEST_WIDTH, GL_TEST_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, batched);
        int worst = 0, lit = 0;
        for (size_t i = 0; i < sizeof printed; i++) {
            if (i % 4 == 3)
                continue;
            worst = std::max(worst, std::abs(printed[i] - batched[i]));
            lit += (i % 4 == 0 && printed[i] > 200);
        }
        EXPECT_LE(worst, 1) << "pass " << pass;
        EXPECT_GT(lit, 300);
    }
}

// Names in six scripts under six objects, in both font kinds: each name lights pixels
// centred under its object, as wide as its measured width places them.
TEST(SceneText, NamesInSixScriptsLandCentredUnderTheirObjects)
{
    const struct { const char *script, *name; float x, y; } names[] = {
        {"Latin with accents", "Caf\xC3\xA9 No\xC3\xABl \xC3\x85s", -7, 4},
        {"Greek", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", 0, 4},
        {"Cyrillic", "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xD0\x9C\xD0\xB8\xD1\x80", 7, 4},
        {"CJK", "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB8\xB8\xE6\x88\x8F", -7, -3},
        {"Arabic", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", 0, -3},
        {"Hebrew", "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA", 7, -3},
    };
    for (int texture_text = 0; texture_text <= 1; texture_text++) {
        text_reset(texture_text);
        int ids[6];
        for (int i = 0; i < 6; i++) {
            ids[i] = gl_test_add_object(names[i].x, names[i].y, 0);
            strcpy(node[ids[i]].name, names[i].name);
            node[ids[i]].description[0] = 0;
        }
        gl_test_draw();
        for (int i = 0; i < 6; i++) {
            SCOPED_TRACE(testing::Message() << "texture " << texture_text << ", " << names[i].script);
            const node_record *n = &node[ids[i]];
            float wx, wy;
            // The extents are relative to the object, so its own position is added to both
            // coordinates here.
            project_point(n->x, n->y + n->min_y - 0.65f, scene_floor.z - 92 - n->min_z, &wx, &wy);
            // The box is narrower than for a single object because neighbours stand 7 units away,
            // and pixels of their names would pull the measured centre aside.
            text_box b = lit_box((int)wx - 70, (int)wy - 30, (int)wx + 70, (int)wy + 8);
            EXPECT_GT(b.lit, 30);
            EXPECT_NEAR(0.5f * (b.left + b.right), wx, 3.0f);
            EXPECT_GT(b.right - b.left, 25);
            // Slightly looser than for plain M and m, as some of these scripts have letters
            // reaching under the baseline.
            EXPECT_LE(b.bottom, wy + 6);
        }
    }
}

// The lit pixels of a text printed alone with its baseline at window point (x, y).
static text_box printed_box(int texture_text, const char *text, int x, int y)
{
    // The reset and new frame remove earlier text. The printed pixels stay in the buffer after the
    // return, and callers go on reading them, so they must not draw in between.
    text_reset(texture_text);
    gl_test_draw();
    const float white[4] = {1, 1, 1, 1};
    if (texture_text) {
        // Texture text is drawn lit and takes its colour from the material; the bitmap branch
        // turns lighting off and uses the current colour instead.
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
        tex_font_printf(&tahoma_40_normal, GL_TEST_WIDTH, GL_TEST_HEIGHT, (float)x, (float)y, "%s", text);
    } else {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor4fv(white);
        glWindowPos2fMESAemulate((float)x, (float)(GL_TEST_HEIGHT - y));
        font_printf(&font_page_title, "%s", text);
        glPopAttrib();
    }
    return lit_box(0, 0, GL_TEST_WIDTH - 1, GL_TEST_HEIGHT - 1);
}

// The middle of the widest run of unlit columns inside the box: the gap between two letters.
static int widest_gap_middle(const text_box &b)
{
    // The result is -1 when every column has a lit pixel or the box is empty.
    int best = -1, best_width = 0, run = 0;
    for (int x = b.left; x <= b.right; x++) {
        int lit = 0;
        for (int y = b.top; y <= b.bottom && !lit; y++) {
            gl_test_pixel p = gl_test_read(x, y);
            lit = p.r > 200 && p.g > 200 && p.b > 200;
        }
        run = lit ? 0 : run + 1;
        // The middle is updated as the run grows: for unlit columns 10 to 14 the last update gives
        // 14 - 5 / 2 = 12. Being a strict comparison, it keeps the leftmost of equally wide gaps.
        if (run > best_width) {
            best_width = run;
            best = x - run / 2;
        }
    }
    return best;
}

// Right-to-left text is laid out right to left in both kinds: of Hebrew shin (wide) and vav
// (narrow), the one written first stands on the right, so the gap between them lies on the
// side of the vav.
TEST(SceneText, RightToLeftTextIsLaidOutRightToLeft)
{
    const struct { const char *what, *text; int gap_left; } cases[] = {
        {"shin then vav", "\xD7\xA9\xD7\x95", 1},
        {"vav then shin", "\xD7\x95\xD7\xA9", 0},
    };
    for (int texture_text = 0; texture_text <= 1; texture_text++)
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "texture " << texture_text << ", " << c.what);
            text_box b = printed_box(texture_text, c.text, 200, 200);
            ASSERT_GT(b.lit, 40);
            int gap = widest_gap_middle(b);
            ASSERT_GE(gap, 0);
            int middle = (b.left + b.right) / 2;
            // Say shin is 20 wide, vav 8 and the gap 4. With vav on the left, the gap's middle
            // comes out at 9 and the box's at 15; with shin on the left, the gap is at 21.
            // Left-to-right layout would swap the two results, and both cases would fail.
            EXPECT_EQ(gap < middle, c.gap_left == 1) << "gap at " << gap << ", middle " << middle;
        }
}

// A character no font has draws a hollow box where it stands, in both kinds.
TEST(SceneText, ACharacterNoFontHasDrawsItsBox)
{
    for (int texture_text = 0; texture_text <= 1; texture_text++) {
        SCOPED_TRACE(testing::Message() << "texture " << texture_text);
        text_box b = printed_box(texture_text, "\xF4\x8F\xBF\xBD", 200, 200);
        ASSERT_GT(b.lit, 40);
        EXPECT_GE(b.bottom - b.top, 20);   // as tall as capitals of the 40-pixel font
        EXPECT_GE(b.right - b.left, 14);
        EXPECT_LE(b.bottom, 202);
        gl_test_pixel centre = gl_test_read((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        EXPECT_LT(centre.r, 200) << "hollow inside";
        int mid = (b.top + b.bottom) / 2, side = 0;
        // The leftmost lit column might belong to a corner alone, so the row halfway down is
        // searched for the side stroke, within five columns of that edge.
        for (int x = b.left; x <= b.left + 4; x++) {
            gl_test_pixel p = gl_test_read(x, mid);
            side |= p.r > 200;
        }
        EXPECT_TRUE(side) << "its left side drawn";
    }
}
