// The text cache in a real GL context: texts of given boxes placed in rows ("shelves") of
// its texture, every text inside the texture with its border, none placed once the texture
// is full, and the cache emptied for the next batch after a text found no room.
#include "gl_harness.h"
#include "platform/window.h"
#include "text/text_cache.h"
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <cstring>

namespace {

int cache_test_width, cache_test_height;

int cache_test_measure(const void *, const char *, size_t, int box[4])
{
    box[0] = 0;
    box[1] = -cache_test_height;
    box[2] = cache_test_width;
    box[3] = cache_test_height;
    return 0;
}

void cache_test_compose(const void *, const char *, size_t, const int box[4], unsigned char *rgba)
{
    memset(rgba, 255, (size_t)box[2] * (size_t)box[3] * 4);
}

struct shelf_case {
    const char *what;
    int width, height;   // of each text, in texels
    int texts;           // asked for
    int placed;          // that find room
};

TEST(TextCache, ShelvesStayInsideTheTexture)
{
    gl_window_make_current();
    const shelf_case cases[] = {
        // With its border of one texel a text of 510 rows takes a shelf of 512: four fill
        // the 2048 rows exactly, and a fifth must not run past them.
        {"four shelves fill the texture exactly", 2000, 510, 5, 4},
        {"rows rounded up to four", 2000, 507, 5, 4},
        {"a shelf that would run past the bottom", 2000, 600, 4, 3},
        {"two texts side by side on each shelf", 1000, 1000, 5, 4},
        {"wider than the texture with its border", TEXT_CACHE_WIDTH - 1, 10, 1, 0},
        {"as wide as the texture with its border", TEXT_CACHE_WIDTH - 2, 10, 2, 2},
    };
    for (const shelf_case &c : cases) {
        SCOPED_TRACE(c.what);
        text_cache_release();
        while (glGetError() != GL_NO_ERROR) {
        }
        cache_test_width = c.width;
        cache_test_height = c.height;
        int placed = 0;
        for (int i = 0; i < c.texts; i++) {
            char text[16];
            snprintf(text, sizeof text, "text %d", i);
            const text_cache_entry *e = text_cache_get(&c, text, strlen(text), cache_test_measure, cache_test_compose);
            if (!e)
                continue;
            placed++;
            EXPECT_GE(e->x - 1, 0) << i;
            EXPECT_GE(e->y - 1, 0) << i;
            EXPECT_LE(e->x + e->box[2] + 1, TEXT_CACHE_WIDTH) << i;
            EXPECT_LE(e->y + e->box[3] + 1, TEXT_CACHE_HEIGHT) << i;
        }
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);   // every upload lay inside the texture
        // After a text found no room the next batch starts from an empty cache.
        if (placed < c.texts && c.placed > 0) {
            text_cache_batch_start();
            const text_cache_entry *e = text_cache_get(&c, "again", 5, cache_test_measure, cache_test_compose);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->x, 1);
            EXPECT_EQ(e->y, 1);
        }
    }
    text_cache_release();
}

} // namespace
