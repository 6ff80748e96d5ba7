// Text made again for a new pixel ratio: when the window's ratio changes (a screen of
// another ratio), the texture fonts, the bitmap fonts and the button pictures are made for
// it, glyphs then as many device pixels tall as the ratio says; an unchanged ratio makes
// nothing again.
#include "gl_harness.h"
#include "gl/vorn_gl.h"
#include "platform/window.h"
#include "scene/scene_draw.h"
#include "scene/scene_text.h"
#include "storage/options.h"
#include "text/font.h"
#include "text/tex_font.h"
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Rows of device pixels an "H" of the label font lights, printed in a device-pixel projection.
int letter_rows()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glRasterPos2f(20, 20);
    font_printf(&font_node_name[SCENE_LABEL_MEASURE_FONT], "H");
    std::vector<unsigned char> rgb((size_t)viewport[2] * 200 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glReadBuffer(framebuffer ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glReadPixels(0, 0, viewport[2], 200, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    int rows = 0;
    for (int y = 0; y < 200; y++) {
        int lit = 0;
        for (int x = 0; x < viewport[2]; x++)
            lit |= rgb[((size_t)y * (size_t)viewport[2] + (size_t)x) * 3] > 128;
        rows += lit;
    }
    return rows;
}

int button_texture_width()
{
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, navigation_button_texture[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    return width;
}

TEST(TextRatio, FontsAndButtonsAreMadeAgainForANewRatio)
{
    const struct { int texture_text; double times; int button_width; } cases[] = {
        {1, 1.0, 0}, {1, 2.0, 128}, {1, 1.5, 128}, {0, 2.0, 128}, {0, 1.25, 128}, {0, 1.0, 0},
    };
    for (const auto &c : cases) {
        gl_test_reset_scene(0.1f, 0.1f, 0.2f);
        pelmora_options.text_shadows = c.texture_text;
        scene_fonts_init();
        const double window_ratio = gl_pixel_ratio;
        const double ratio = window_ratio * c.times;
        SCOPED_TRACE(testing::Message() << "texture text " << c.texture_text << ", ratio " << ratio);
        const uint32_t lists = font_node_name[SCENE_LABEL_MEASURE_FONT].list_base;
        const int rows = letter_rows();
        const int width = button_texture_width();
        gl_pixel_ratio = ratio;   // as the window on a screen of another ratio reports it
        scene_text_follow_pixel_ratio();
        if (c.texture_text) {
            EXPECT_EQ(tex_font_pixel_ratio(), ratio);
        }
        EXPECT_EQ(scene_texture_text(), c.texture_text);
        if (c.times == 1.0) {
            EXPECT_EQ(font_node_name[SCENE_LABEL_MEASURE_FONT].list_base, lists);   // nothing made again
            EXPECT_EQ(button_texture_width(), width);
        } else {
            EXPECT_NEAR(letter_rows(), rows * c.times, 1.0 + c.times);
            EXPECT_EQ(button_texture_width(), c.button_width);
        }
        gl_pixel_ratio = window_ratio;
        scene_text_follow_pixel_ratio();
        EXPECT_EQ(letter_rows(), rows);
        EXPECT_EQ(button_texture_width(), width);
    }
    gl_test_reset_scene(0.1f, 0.1f, 0.2f);
}

} // namespace
