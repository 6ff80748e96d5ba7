// Grid and text colours derived from the page colour.
#include "scene/scene_draw.h"
#include "text/tex_font.h"
#include "storage/options.h"
#include <gtest/gtest.h>

TEST(SceneColours, GridAndTextFollowThePageColour)
{
    struct {
        float page[3];
        int good_graphics, shadows, bitmap_fonts;
        float grid[3], alphas[3], text;
    } cases[] = {
        {{0, 0, 0}, 1, 1, 0, {0.25f, 0.25f, 0.25f}, {0.1f, 0.15f, 0.25f}, 1.0f},
        {{0.07f, 0.13f, 0.19f}, 1, 1, 0, {0.32f, 0.38f, 0.44f}, {0.05f, 0.1f, 0.2f}, 1.0f},
        {{0.9f, 0.9f, 0.9f}, 1, 1, 1, {1.0f, 1.0f, 1.0f}, {0.05f, 0.1f, 0.2f}, 0.15f},
        {{0.9f, 0.9f, 0.9f}, 1, 1, 0, {1.0f, 1.0f, 1.0f}, {0.05f, 0.1f, 0.2f}, 1.0f},
        {{0.9f, 0.9f, 0.9f}, 0, 1, 0, {1.0f, 1.0f, 1.0f}, {0.05f, 0.1f, 0.2f}, 0.15f},
        {{0.07f, 0.13f, 0.19f}, 1, 0, 1, {0.32f, 0.38f, 0.44f}, {0.05f, 0.1f, 0.2f}, 1.0f},
    };
    for (auto &c : cases) {
        options_set_defaults();
        pelmora_options.good_graphics_card = c.good_graphics;
        pelmora_options.text_shadows = c.shadows;
        text_fonts_loaded = c.bitmap_fonts;
        scene_floor_colours(c.page);
        const float *grids[3] = {scene_floor_graph_small_colour, scene_floor_graph_medium_colour,
                                 scene_floor_graph_large_colour};
        for (int g = 0; g < 3; g++) {
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(grids[g][k], c.grid[k], 1e-6) << c.page[0];
            EXPECT_NEAR(grids[g][3], c.alphas[g], 1e-6) << c.page[0];
        }
        EXPECT_FLOAT_EQ(font_white[0], c.text);
        EXPECT_FLOAT_EQ(font_label_normal[2], c.text);
        EXPECT_FLOAT_EQ(scene_floor_graph_large_colour_edit[0], 1.0f);   // never rewritten
    }
    // This global outlives the test, so it goes back to 0 for whichever test runs next.
    text_fonts_loaded = 0;
}
