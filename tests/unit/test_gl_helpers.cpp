// The GL helpers that need no context: extension lists, the software-renderer check, grid
// rounding, colour conversions and the nearest-hit rule of picking.
#include "gl/vorn_gl.h"
#include <gtest/gtest.h>

TEST(GlHelpers, ExtensionListUsesTheFirstOccurrence)
{
    struct { const char *list; int result; } cases[] = {
        {"GL_ARB_multisample", 0},
        {"GL_A GL_ARB_multisample GL_B", 0},
        {"GL_ARB_multisample GL_B", 0},
        {"GL_ARB_multisample_extra GL_ARB_multisample", 1},   // a longer name stands first
        {"XGL_ARB_multisample", 1},
        {"GL_ARB_texture", 1},
        {"", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(WGLisExtensionInList(c.list, "GL_ARB_multisample"), c.result) << c.list;
    EXPECT_EQ(WGLisExtensionInList(nullptr, "GL_ARB_multisample"), 1);
}

TEST(GlHelpers, SoftwareRendererIsRecognised)
{
    struct { const char *vendor, *renderer; int result; } cases[] = {
        {"Microsoft Corporation", "GDI Generic", 1},
        {"MICROSOFT", "x", 1},
        {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", 0},
        {"Mesa", "LLVMPIPE", 0},
        {"Mesa/X.org", "softpipe", 1},
        {"Mesa Project", "Software Rasterizer (swrast)", 1},
        {"Intel", "Mesa Intel(R) UHD Graphics 620", 0},
        {"NVIDIA Corporation", "GeForce", 0},
        {nullptr, nullptr, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(graphics_adapter_is_software(c.vendor, c.renderer), c.result) << (c.renderer ? c.renderer : "");
}

TEST(GlHelpers, UnitRoundHalvesUp)
{
    struct { float value, unit, result; } cases[] = {
        {7, 5, 5}, {7.5f, 5, 10}, {-3, 5, -5}, {-2, 5, 0}, {10, 5, 10}, {2.4f, 2.5f, 2.5f},
    };
    for (auto &c : cases)
        EXPECT_FLOAT_EQ(unit_round(c.value, c.unit), c.result) << c.value << " " << c.unit;
}

TEST(GlHelpers, ColourConversions)
{
    EXPECT_EQ(colour_opengl_to_win(0.07f), 29);
    EXPECT_EQ(colour_opengl_to_win(0.0f), 0);
    EXPECT_EQ(colour_opengl_to_win(-0.5f), 0);
    EXPECT_FLOAT_EQ(colour_win_to_opengl(0), 0.0f);
    EXPECT_NEAR(colour_win_to_opengl(255), 0.6098f, 1e-4);
    EXPECT_EQ(colour_opengl_to_win(colour_win_to_opengl(255)), 255);
}

TEST(GlHelpers, NearestHitWins)
{
    // Hit records: name count, minimum depth, maximum depth, name.
    const uint32_t hits[] = {1, 900, 950, 4, 1, 300, 400, 7, 1, 300, 310, 9};
    EXPECT_EQ(selection_nearest_hit(hits, 3), 7);   // equal depths: the earlier hit
    EXPECT_EQ(selection_nearest_hit(hits, 1), 4);
    EXPECT_EQ(selection_nearest_hit(hits, 0), -1);
    EXPECT_EQ(selection_nearest_hit(hits, -1), -1);   // buffer overflow
    const uint32_t unsigned_depths[] = {1, 0x80000000u, 0x80000000u, 1, 1, 0x7fffffffu, 0x7fffffffu, 2};
    EXPECT_EQ(selection_nearest_hit(unsigned_depths, 2), 2);
}
