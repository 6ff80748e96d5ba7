// The page stack: push limits, pop with its failure path, jump, and the template object
// that follows the pages; zoom limits and the projection's field of view.
#include "models/model.h"
#include "page/node.h"
#include "platform/null/sys_null.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// Declared by hand instead of through a header, so it has to stay equal to the definition; changed
// parameter types make the link fail, while a changed return type may go unnoticed.
float scene_fov_for(int screen_height, int window_height);

// Pages, nodes, the template object and the stack are global, so each test starts from this common
// reset. The framework builds a new fixture object per test, which also gives each one its own
// temporary folder.
class SceneStack : public ::testing::Test {
protected:
    test_temp_folder folder{"pelmora-stack"};

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no page is written or deleted
        // under an empty folder path.
        ASSERT_FALSE(folder.path.empty());
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
        object_dir_location[0] = 0;
        options_set_defaults();
        model_init();
        node_init_nodes();
        template_object_init();
        // Tests leave entries behind: the push limit test ends at depth 20, and without this reset
        // the next test's first push would be refused.
        scene_stack_depth = 0;
        sys_null_reset();
    }
    // The node markup goes in unescaped, between the properties and the closing tag. The text is
    // cut at 8191 characters, closing tag included, so pages made here have to stay short.
    void write_page(const char *name, const char *nodes, float x = 0, float y = 0)
    {
        char text[8192];
        snprintf(text, sizeof text, "<page>\n<pffv>004</pffv>\n<properties>\n<x_position>%0.2f</x_position>\n"
                 "<y_position>%0.2f</y_position>\n</properties>\n%s</page>\n", x, y, nodes);
        write_text(folder.file(name), text);
    }
    static std::string object(const char *name, const char *description)
    {
        return std::string("<node>\n<type>object</type>\n<name>") + name + "</name>\n<description>" +
               description + "</description>\n<x_position>0</x_position>\n<y_position>0</y_position>\n"
               "<model></model>\n</node>\n";
    }
};

TEST_F(SceneStack, TwentiethPushSucceedsAndTwentyFirstIsRefused)
{
    write_page("a.pelm", "");
    ASSERT_EQ(scene_load_page("a.pelm", "A"), 0);
    for (int i = 0; i < SCENE_STACK_MAX; i++)
        ASSERT_EQ(scene_stack_push(), 0) << i;
    // The title changes only after the last accepted push, so a refused push that loaded or
    // restored anything would bring back "A".
    strcpy(scene_page_title, "Kept");
    EXPECT_EQ(scene_stack_push(), 2);
    // The loop above follows SCENE_STACK_MAX, but this literal 20 does not: changing the constant
    // fails the test here.
    EXPECT_EQ(scene_stack_depth, 20);
    EXPECT_STREQ(scene_page_title, "Kept");
}

TEST_F(SceneStack, PopReadsTheSavedPageAndRestoresItsView)
{
    write_page("home.pelm", object("Home object", "h").c_str());
    write_page("sub.pelm", "");
    ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
    // Four different non-zero values, so a field restored into the wrong place is noticed. z and
    // zoom level agree with the zoom steps tested below: level 5 gives 10 * 5 - 70 = -20.
    scene_floor.x = 7;
    scene_floor.y = -4;
    scene_floor.z = -20;
    scene_floor.zoom_level = 5;
    ASSERT_EQ(scene_stack_push(), 0);
    ASSERT_EQ(scene_load_page("sub.pelm", "Sub"), 0);
    // Clears the position so that the 7 and -4 expected below can only come from the saved entry.
    scene_floor.x = scene_floor.y = 0;
    EXPECT_EQ(scene_stack_pop(), 0);
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_STREQ(scene_page_title, "Home");
    // The sub page has no nodes, so a total of 1 shows that the pop read the home file again and
    // did more than change the title.
    EXPECT_EQ(node_total, 1);
    EXPECT_FLOAT_EQ(scene_floor.x, 7);
    EXPECT_FLOAT_EQ(scene_floor.y, -4);
    EXPECT_FLOAT_EQ(scene_floor.z, -20);
    EXPECT_EQ(scene_floor.zoom_level, 5);
    EXPECT_EQ(sys_null_box_total, 0);
    EXPECT_EQ(scene_stack_pop(), 0);   // nothing left to pop
}

TEST_F(SceneStack, FailedPopKeepsTheCurrentPageAndTellsWhy)
{
    write_page("home.pelm", "");
    write_page("sub.pelm", object("Sub object", "s").c_str());
    ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
    ASSERT_EQ(scene_stack_push(), 0);
    ASSERT_EQ(scene_load_page("sub.pelm", "Sub"), 0);
    scene_floor.x = 3;
    // The file goes after the push, so the pop finds a valid entry whose page can no longer be
    // opened.
    unlink(folder.file("home.pelm").c_str());
    EXPECT_EQ(scene_stack_pop(), 1);
    // The entry is used up only by a successful pop; after a failure it stays on the stack.
    EXPECT_EQ(scene_stack_depth, 1);
    EXPECT_STREQ(scene_page_title, "Sub");
    // Here the node counts are the other way round: home is empty and sub has one object, so 1
    // means the sub page is in place.
    EXPECT_EQ(node_total, 1);
    EXPECT_FLOAT_EQ(scene_floor.x, 3);
    ASSERT_EQ(sys_null_box_total, 1);
    EXPECT_STREQ(sys_null_boxes[0].text, "Failed to open page file.");
    EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    EXPECT_EQ(sys_null_quit_posted, 0);
}

// With both files gone the pop fails twice, for the saved page and then for the page it came from.
// That second failure adds a second message box and the request to quit, which a failed pop alone
// does not post.
TEST_F(SceneStack, PopQuitsWhenNeitherPageLoads)
{
    write_page("home.pelm", "");
    write_page("sub.pelm", "");
    ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
    ASSERT_EQ(scene_stack_push(), 0);
    ASSERT_EQ(scene_load_page("sub.pelm", "Sub"), 0);
    unlink(folder.file("home.pelm").c_str());
    unlink(folder.file("sub.pelm").c_str());
    EXPECT_EQ(scene_stack_pop(), 1);
    ASSERT_EQ(sys_null_box_total, 2);
    EXPECT_STREQ(sys_null_boxes[1].text,
                 "Unable to load either the previous or he current page.  Pelmora will exit.");
    EXPECT_EQ(sys_null_quit_posted, 1);
}

TEST_F(SceneStack, JumpDropsTheEntriesAbove)
{
    write_page("a.pelm", "");
    ASSERT_EQ(scene_load_page("a.pelm", "A"), 0);
    for (int i = 0; i < 5; i++)
        scene_stack_push();
    // The argument is the depth to keep, and a jump never raises it: 7 at depth 5 changes nothing,
    // while 1 leaves just the bottom entry.
    scene_stack_jump(7);
    EXPECT_EQ(scene_stack_depth, 5);
    scene_stack_jump(1);
    EXPECT_EQ(scene_stack_depth, 1);
}

// The check returns 0 while a template is in force and 1 when there is none. A page's own Template
// object wins over those of the pages below it on the stack.
TEST_F(SceneStack, TemplateIsInheritedAndFallsBackWhenDeleted)
{
    write_page("home.pelm", object("Template", "from home").c_str());
    write_page("mid.pelm", object("Template", "from mid").c_str());
    write_page("leaf.pelm", object("Other", "x").c_str());
    ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
    EXPECT_EQ(template_object_check(), 0);
    scene_stack_push();
    ASSERT_EQ(scene_load_page("mid.pelm", "Mid"), 0);
    EXPECT_STREQ(template_object.node.description, "from mid");
    scene_stack_push();
    ASSERT_EQ(scene_load_page("leaf.pelm", "Leaf"), 0);
    EXPECT_STREQ(template_object.node.description, "from mid");   // inherited
    // Back on the mid page with home still stacked, so deleting mid's template leaves home's to
    // fall back to. After the second pop the stack is empty, and the same deletion leaves nothing.
    scene_stack_pop();
    template_object_delete();   // the mid page's Template object goes
    EXPECT_EQ(template_object_check(), 0);
    EXPECT_STREQ(template_object.node.description, "from home");
    scene_stack_pop();
    template_object_delete();
    EXPECT_EQ(template_object_check(), 1);
}

TEST_F(SceneStack, TemplateMustBeAnObject)
{
    write_page("a.pelm", "<node>\n<type>label</type>\n<text>t</text>\n<x_position>0</x_position>\n"
                         "<y_position>0</y_position>\n</node>\n");
    ASSERT_EQ(scene_load_page("a.pelm", "A"), 0);
    // The label gets its name in memory, after the load has already looked for a template, so the
    // search has to be run again by hand.
    strcpy(node[0].name, "Template");
    template_object_load();
    EXPECT_EQ(template_object_check(), 1);
}

TEST(SceneView, ZoomStopsAtItsLimits)
{
    // Each step moves z by 10 and the level by 1, between level 0 at z = -70 and level 8 at z =
    // 10. At a limit neither changes and no redraw is requested.
    struct { float z; int level; int in; float z_after; int level_after; int redraw; } cases[] = {
        {10, 8, 1, 10, 8, 0}, {0, 7, 1, 10, 8, 1}, {-70, 0, 0, -70, 0, 0}, {-60, 1, 0, -70, 0, 1},
    };
    for (auto &c : cases) {
        scene_floor.z = c.z;
        scene_floor.zoom_level = c.level;
        scene_redraw_flag = 0;
        if (c.in)
            scene_zoom_in();
        else
            scene_zoom_out();
        EXPECT_FLOAT_EQ(scene_floor.z, c.z_after);
        EXPECT_EQ(scene_floor.zoom_level, c.level_after);
        EXPECT_EQ(scene_redraw_flag, c.redraw);
    }
}

TEST(SceneView, FieldOfViewFollowsTheWindowHeight)
{
    // The result is the window height over a divisor chosen by the screen height: 600 / 38 is
    // about 15.79. The divisor does not grow with the screen: 1024 lines use 40, but 1080 use 36.
    EXPECT_NEAR(scene_fov_for(768, 600), 600.0f / 38.0f, 1e-4);
    EXPECT_NEAR(scene_fov_for(1080, 980), 980.0f / 36.0f, 1e-4);
    EXPECT_NEAR(scene_fov_for(1024, 824), 824.0f / 40.0f, 1e-4);
}

TEST(SceneView, DepthTableMatchesThePlanes)
{
    EXPECT_FLOAT_EQ(depth_lookup[0], 1.0f);
    EXPECT_NEAR(depth_lookup[3], 0.995475f, 1e-6);
    EXPECT_NEAR(depth_lookup[15], 0.923077f, 1e-6);
}

TEST(SceneView, FloorInitHonoursMaintainZoom)
{
    options_set_defaults();
    pelmora_options.initial_zoom_level = 2;
    // The current level 6 differs from the initial level 2, so the result tells which one was
    // used. z is derived from the level in both cases: 10 * 6 - 70 = -10 and 10 * 2 - 70 = -50.
    scene_floor.zoom_level = 6;
    pelmora_options.maintain_zoom_level = 1;
    scene_floor_init();
    EXPECT_EQ(scene_floor.zoom_level, 6);
    EXPECT_FLOAT_EQ(scene_floor.z, -10);
    pelmora_options.maintain_zoom_level = 0;
    scene_floor_init();
    EXPECT_EQ(scene_floor.zoom_level, 2);
    EXPECT_FLOAT_EQ(scene_floor.z, -50);
}
