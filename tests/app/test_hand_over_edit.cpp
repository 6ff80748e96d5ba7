// A page handed over while the page on screen is edited: the "Save changes?" answer
// decides, and a signal that cancels the question keeps the edits for the shutdown's save.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include "app/editing.h"
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/instance.h"
#include "platform/null/instance_null.h"
#include "platform/null/sys_null.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "support/paths.h"
#include "test_files.h"

namespace {

class HandOverEdit : public ::testing::Test {
protected:
    test_temp_folder folder{"pelmora-handover-edit"};
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
        write_text(folder.path + "/home.pelm", "<page>\n<pffv>004</pffv>\n</page>\n");
        write_text(folder.path + "/other.pelm", "<page>\n<pffv>004</pffv>\n</page>\n");
        sys_null_reset();
        sys_null_signalled = 0;
        scene_stack_depth = 0;
        ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
        app_interaction.mode = 1;
        scene_changed = 1;
    }
    void TearDown() override
    {
        sys_null_signalled = 0;
        app_interaction.mode = 0;
        scene_changed = 0;
    }
    std::string other() { return "\"" + folder.path + "/other.pelm\""; }
};

TEST_F(HandOverEdit, AnswersDecideAboutTheEdits)
{
    struct { int answer; int saved_home_changes; } cases[] = {{SYS_IDYES, 1}, {SYS_IDNO, 0}, {SYS_IDCANCEL, 0}};
    for (auto &c : cases) {
        SetUp();
        std::string before = read_text(folder.path + "/home.pelm");
        sys_null_queue_answer(c.answer);
        EXPECT_EQ(app_receive_hand_over(other().c_str()), 0);
        EXPECT_EQ(app_interaction.mode, 0);
        EXPECT_STREQ(scene_page_title, "Other");
        EXPECT_EQ(read_text(folder.path + "/home.pelm") != before, c.saved_home_changes == 1) << c.answer;
    }
}

TEST_F(HandOverEdit, ASignalDuringTheQuestionKeepsTheEdits)
{
    sys_null_signalled = 1;
    sys_null_queue_answer(SYS_IDCANCEL);
    EXPECT_NE(app_receive_hand_over(other().c_str()), 0);
    EXPECT_EQ(app_interaction.mode, 1);
    EXPECT_EQ(scene_changed, 1);
    EXPECT_STREQ(scene_page_title, "Home");
}

// The second start hears whether its page opened as soon as the page is read, before the
// page turns in: it is told once, with the result the hand-over returns.
TEST_F(HandOverEdit, TheSecondStartIsToldAsSoonAsThePageIsRead)
{
    write_text(folder.path + "/broken.pelm", "<page>\n<pffv>004</pffv>\n<node>\n");
    const struct { std::string page; int opened; } cases[] = {
        {"/other.pelm", 1}, {"/broken.pelm", 0}, {"/home.pelm", 1},
    };
    for (const auto &c : cases) {
        SetUp();
        app_interaction.mode = 0;
        scene_changed = 0;
        instance_null_reset();
        int result = app_receive_hand_over(("\"" + folder.path + c.page + "\"").c_str());
        EXPECT_EQ(instance_null_early_result, c.opened) << c.page;
        EXPECT_EQ(result == 0, c.opened == 1) << c.page;
    }
}

}   // namespace
