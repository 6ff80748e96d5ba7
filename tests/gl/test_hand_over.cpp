// A page handed over by a second start: it opens above the home page (Back leads home),
// a failing page falls back to the home page below it, and "home.pelm" goes home.
#include "gl_harness.h"
#include "app/pelmora.h"
#include "platform/instance.h"
#include "page/node.h"
#include "scene/scene.h"
#include "app/interaction.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>

class HandOver : public ::testing::Test {
protected:
    test_temp_folder folder{"pelmora-handover"};
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
        gl_test_reset_scene(0.07f, 0.13f, 0.19f);
        write("home.pelm", "Home thing");
        write("sub_page.pelm", "Sub thing");
        write("other.pelm", "Other thing");
        scene_stack_depth = 0;
        ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
        open_mode = 0;
    }
    void write(const char *name, const char *object)
    {
        char text[1024];
        snprintf(text, sizeof text, "<page>\n<pffv>004</pffv>\n<node>\n<type>object</type>\n<name>%s</name>\n"
                   "<description></description>\n<x_position>0</x_position>\n<y_position>0</y_position>\n"
                   "<model></model>\n</node>\n</page>\n", object);
        write_text(folder.file(name), text);
    }
    std::string quoted(const char *name) { return "\"" + folder.file(name) + "\""; }
};

TEST_F(HandOver, PageOpensAboveTheHomePage)
{
    app_receive_hand_over(quoted("other.pelm").c_str());
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    EXPECT_EQ(scene_stack_depth, 1);
    EXPECT_STREQ(scene_page_title, "Sub Page");
    EXPECT_STREQ(node[0].name, "Sub thing");
    EXPECT_EQ(open_mode, 1);
    scene_page_back();
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(node[0].name, "Home thing");
}

TEST_F(HandOver, FailingPageFallsBackToTheHomePage)
{
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    app_receive_hand_over(quoted("missing.pelm").c_str());
    EXPECT_STREQ(node[0].name, "Home thing");
    EXPECT_EQ(scene_stack_depth, 0);
}

TEST_F(HandOver, HomePageGoesHome)
{
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    app_receive_hand_over(quoted("home.pelm").c_str());
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(node[0].name, "Home thing");
}

TEST_F(HandOver, TextWithoutAPageOnlyComesForward)
{
    app_receive_hand_over("");
    app_receive_hand_over("\"notes.txt\"");
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(node[0].name, "Home thing");
}

TEST(WindowSize, FollowsTheScreen)
{
    struct { int sw, sh, w, h; } cases[] = {
        {1920, 1080, 1280, 980}, {1280, 1024, 1080, 824}, {2560, 1600, 1280, 1024}, {1366, 768, 1280, 668},
    };
    for (auto &c : cases) {
        int w, h;
        app_window_size(c.sw, c.sh, &w, &h);
        EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh;
        EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh;
    }
}

TEST_F(HandOver, BackFromAnEditedPageSavesItWhenTheAnswerIsYes)
{
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    app_mode = 1;
    scene_changed = 1;
    node[0].x = 42;
    app_page_back();   // unattended: "Save changes?" is answered Yes
    EXPECT_EQ(app_mode, 0);
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(node[0].name, "Home thing");
    ASSERT_EQ(scene_load_page("sub_page.pelm", "Sub"), 0);
    EXPECT_FLOAT_EQ(node[0].x, 42);
}

TEST_F(HandOver, HomeCentresTheHomePageAtItsStoredCentre)
{
    write("home.pelm", "Home thing");
    scene_floor.home_x = 0;
    app_receive_hand_over(quoted("sub_page.pelm").c_str());
    scene_floor.x = 9;
    ASSERT_EQ(scene_stack_push(), 0);
    ASSERT_EQ(scene_load_page("other.pelm", "Other"), 0);
    EXPECT_EQ(scene_stack_depth, 2);
    scene_page_back_home();
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_FLOAT_EQ(scene_floor.x, scene_floor.home_x);
    EXPECT_STREQ(node[0].name, "Home thing");
}
