// The page of the most used objects on the null platform: written from the use table with
// each object as its page has it, the most used first and no more than 15; objects whose
// page or command is gone left out; a start from that page counted for the object's own
// page; and a page object naming it opens it written anew.
#include <gtest/gtest.h>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>
#include "app/actions.h"
#include "app/find.h"
#include "app/most_used.h"
#include "app/pelmora.h"
#include "app/use.h"
#include "find/find_folder.h"
#include "find/find_use.h"
#include "page/node.h"
#include "platform/null/process_null.h"
#include "platform/null/sys_null.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/paths.h"
#include "support/read_file.h"
#include "test_files.h"

namespace {

// Takes the place of scene_wait, so whatever waiting the scene code asks for returns at once.
void no_wait(uint32_t) {}

// Builds one object node with a single command action. The texts go in unescaped, so they must
// hold no markup characters. Each object gets the position 1.00, 2.00, which the grid of the most
// used page never gives, so a position copied from the source page would show.
std::string object_text(const std::string &name, const std::string &command, const std::string &model)
{
    return "\t<node>\n\t\t<type>object</type>\n\t\t<name>" + name + "</name>\n\t\t<description>About " + name +
           "</description>\n\t\t<x_position>1.00</x_position>\n\t\t<y_position>2.00</y_position>\n\t\t<model>" +
           model + "</model>\n\t\t<action>\n\t\t\t<type>command</type>\n\t\t\t<owner>0</owner>\n\t\t\t<name>Open</name>\n"
           "\t\t\t<command>" + command + "</command>\n\t\t\t<icon></icon>\n\t\t</action>\n\t</node>\n";
}

// Leaves the page element open; whoever uses it appends the objects and the closing tag.
const char PAGE_HEAD[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<page>\n\t<pffv>004</pffv>\n";

class MostUsed : public ::testing::Test {
protected:
    test_temp_folder folder{"pelmora-most-used"};
    // Copied while the fixture is constructed, which is before SetUp overwrites the global; the
    // same holds for saved_wait.
    std::string saved_dir = page_dir_location;
    void (*saved_wait)(uint32_t) = scene_wait;
    void SetUp() override
    {
        options_set_defaults();
        sys_null_reset();
        process_null_reset();
        scene_wait = no_wait;
        snprintf(sys_null_state_folder, sizeof sys_null_state_folder, "%s/state", folder.path.c_str());
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
        // The use table, the nodes and the scene stack are global to the process, so counts or
        // nodes of an earlier test would otherwise mix into this one. TearDown clears them again
        // for the next.
        find_use_clear();
        node_total = 0;
        scene_stack_depth = 0;
        std::string tools = PAGE_HEAD, many = PAGE_HEAD;
        tools += object_text("Terminal", "xterm", "terminal.obj") + object_text("Text editor", "gedit", "") + "</page>\n";
        // Twenty programs are five more than the page may hold, so the limit has something to cut.
        for (int i = 0; i < 20; i++)
            many += object_text("Program " + std::to_string(i), "program-" + std::to_string(i), "") ;
        many += "</page>\n";
        std::ofstream(folder.path + "/tools.pelm") << tools;
        std::ofstream(folder.path + "/many.pelm") << many;
    }
    void TearDown() override
    {
        str_copy(page_dir_location, saved_dir.c_str(), sizeof page_dir_location);
        sys_null_state_folder[0] = 0;
        scene_wait = saved_wait;
        find_use_clear();
        node_total = 0;
        scene_stack_depth = 0;
    }
    // Records the starts one by one at the present time, so scores within a test differ by the
    // number of starts and not by their age.
    void use(const char *page, const char *command, int times)
    {
        for (int i = 0; i < times; i++)
            find_use_record(page, command, (int64_t)time(nullptr));
    }
    // Reads the written page back from disk through the page parser. A file that cannot be read
    // also gives an empty list, so callers first assert that the write returned 0. The text buffer
    // belongs to this function once read and is freed here.
    std::vector<find_folder_object> written()
    {
        std::vector<find_folder_object> out;
        char *text = nullptr;
        int64_t length = 0;
        if (read_file_whole((folder.path + "/most-used.pelm").c_str(), READ_FILE_PAGE_CAP, &text, &length) == 0) {
            find_folder_parse_page(text, (size_t)length, "most-used.pelm", &out);
            free(text);
        }
        return out;
    }
};

TEST_F(MostUsed, TheMostUsedFirstAsTheirPagesHaveThem)
{
    // The less used command is recorded first, so the expected order cannot come from the order of
    // recording.
    use("tools.pelm", "gedit", 2);
    use("tools.pelm", "xterm", 5);
    use("tools.pelm", "gone", 9);                   // no longer on its page
    use("missing.pelm", "xterm", 8);                // its page is gone
    use(app_most_used_page, "xterm", 7);            // never a page of its own
    ASSERT_EQ(app_most_used_write(), 0);
    const std::vector<find_folder_object> page = written();
    // The three left out have 9, 8 and 7 starts, all more than the 5 of xterm; any one let through
    // would stand first and also change the size.
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].name, "Terminal");
    EXPECT_EQ(page[0].description, "About Terminal");
    EXPECT_EQ(page[0].model, "terminal.obj");
    EXPECT_EQ(page[0].command, "xterm");
    EXPECT_EQ(page[1].name, "Text editor");
}

TEST_F(MostUsed, NoMoreThanFifteenFiveToARow)
{
    // Program i gets 1 + i starts, from 1 for program 0 to 20 for program 19, so no two scores
    // tie.
    for (int i = 0; i < 20; i++)
        use("many.pelm", ("program-" + std::to_string(i)).c_str(), 1 + i);
    ASSERT_EQ(app_most_used_write(), 0);
    const std::vector<find_folder_object> page = written();
    ASSERT_EQ((int)page.size(), APP_MOST_USED_TOTAL);
    for (int k = 0; k < APP_MOST_USED_TOTAL; k++) {
        // Place k holds program 19 - k, which ends with program 5 at k = 14.
        EXPECT_EQ(page[(size_t)k].name, "Program " + std::to_string(19 - k));
        // Columns run from -40 to 40 in steps of 20, and rows go down from 15 by 20. For k = 7 the
        // column is 7 % 5 - 2 = 0, so x is 0, and the row is 7 / 5 = 1, so y is -5.
        EXPECT_FLOAT_EQ(page[(size_t)k].x, (float)(k % 5 - 2) * 20.0f);
        EXPECT_FLOAT_EQ(page[(size_t)k].y, 15.0f - (float)(k / 5) * 20.0f);
    }
    // An empty table writes an empty page.
    find_use_clear();
    ASSERT_EQ(app_most_used_write(), 0);
    EXPECT_TRUE(written().empty());
}

TEST_F(MostUsed, AStartFromItCountsForTheObjectsOwnPage)
{
    use("tools.pelm", "xterm", 1);
    const double before = find_use_score("tools.pelm", "xterm", (int64_t)time(nullptr));
    ASSERT_EQ(app_use_count(app_most_used_page, "xterm"), 0);
    // The score depends on the time it is asked for, so the test wants nearly one whole start more
    // and not an exact sum.
    EXPECT_GT(find_use_score("tools.pelm", "xterm", (int64_t)time(nullptr)), before + 0.9);
    EXPECT_EQ(find_use_score(app_most_used_page, "xterm", (int64_t)time(nullptr)), 0.0);
    // A command used nowhere else is counted where it ran.
    ASSERT_EQ(app_use_count(app_most_used_page, "lonely"), 0);
    EXPECT_GT(find_use_score(app_most_used_page, "lonely", (int64_t)time(nullptr)), 0.0);
}

TEST_F(MostUsed, APageObjectNamingItOpensItWrittenAnew)
{
    snprintf(scene_page_file_name, sizeof scene_page_file_name, "home.pelm");
    std::ofstream(folder.path + "/home.pelm") << std::string(PAGE_HEAD) + "</page>\n";
    // The object is built by hand as node 0, since SetUp left node_total at 0.
    const int id = node_total++;
    node_init_node(id);
    node[id].type = NODE_PAGE;
    snprintf(node[id].name, sizeof node[id].name, "Most used");
    action_allocate_action(&node[id].actions[0]);
    *node[id].actions[0] = action_record();
    node[id].actions[0]->command = app_most_used_page;
    node[id].action_total = 1;
    use("tools.pelm", "xterm", 3);
    // No most used page exists in the folder yet, so the action can only succeed if opening it
    // writes the page first.
    ASSERT_EQ(run_action(id, 0), 0);
    EXPECT_STREQ(scene_page_file_name, app_most_used_page);
    // The page replaced the handmade node: its only object is the one command in the use table.
    ASSERT_EQ(node_total, 1);
    EXPECT_STREQ(node[0].name, "Terminal");
    EXPECT_EQ(sys_null_box_total, 0);
}

} // namespace
