// Reading the frame back: the saved PNG and the pixel reads come from the framebuffer the
// frame was drawn into, wherever the platform put it, and leave no GL error behind.
#include "gl_harness.h"
#include "platform/window.h"
#include "test_files.h"
#include <GL/gl.h>
#include <gtest/gtest.h>

TEST(FrameReadBack, SavedPictureAndPixelReadsLeaveNoError)
{
    test_temp_folder folder{"pelmora-read-back"};
    ASSERT_FALSE(folder.path.empty());
    gl_test_reset_scene(0.07f, 0.13f, 0.19f);
    gl_test_draw();
    while (glGetError() != GL_NO_ERROR) {
    }
    gl_test_pixel p = gl_test_read(GL_TEST_WIDTH / 2, GL_TEST_HEIGHT / 2);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_GT(p.b, p.r);   // the floor, not an empty buffer
    ASSERT_EQ(gl_window_save_png(folder.file("frame.png").c_str()), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    EXPECT_EQ(read_text(folder.file("frame.png")).substr(1, 3), "PNG");
}
