// Pages that follow the disk, on the null platform: the shown page rewritten in place and
// replaced by rename by another process is read again in normal mode with the view kept;
// our own saves do not count; in edit mode nothing is read and the save asks, Yes writing
// ours and No keeping theirs with ours beside it; a deleted page stays shown and is written
// again by an edit; the conflict copies' names.
#include "editing_fixture.h"
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include "app/page_watch.h"
#include "platform/null/watch_null.h"

using namespace editing_test;

namespace {

class PageWatch : public EditingPage {
protected:
    void (*saved_settled)() = scene_page_settled;
    void SetUp() override
    {
        EditingPage::SetUp();
        scene_page_settled = page_edit_settled;   // as start-up connects it
        app_interaction.mode = 0;
        add_node(NODE_OBJECT, -10, 0, "Ours");
        ASSERT_EQ(scene_save_page("page.pelm"), 0);
        ASSERT_EQ(scene_load_page("page.pelm", "Page"), PAGE_READ_OK);
        ASSERT_EQ(watch_null_path, page_path("page.pelm"));
    }
    void TearDown() override
    {
        scene_page_settled = saved_settled;
        EditingPage::TearDown();
    }
    // The text of a page whose one object is called name.
    std::string page_named(const char *name)
    {
        const int before = node_total;
        const std::string saved_name = node[0].name;
        snprintf(node[0].name, sizeof node[0].name, "%s", name);
        const std::string scratch = page_path("scratch.pelm");
        EXPECT_EQ(scene_save_page(scratch.c_str()), 0);
        snprintf(node[0].name, sizeof node[0].name, "%s", saved_name.c_str());
        EXPECT_EQ(node_total, before);
        std::string text = read_text(scratch);
        unlink(scratch.c_str());
        return text;
    }
    // Another process writes text over the page: in place, or to a file renamed over it.
    void other_program_writes(const std::string &text, bool by_rename)
    {
        const std::string source = page_path("theirs.txt");
        write_text(source, text);
        const std::string page = page_path("page.pelm");
        const std::string command = by_rename ? "cp '" + source + "' '" + page + ".new' && mv '" + page + ".new' '" + page + "'"
                                              : "cat '" + source + "' > '" + page + "'";
        ASSERT_EQ(system(("sleep 0.01; " + command).c_str()), 0);
        unlink(source.c_str());
        watch_null_pending = 1;
    }
    bool page_file_names(const char *name) { return read_text(page_path("page.pelm")).find(name) != std::string::npos; }
};

struct follow_case {
    const char *what;
    bool by_rename;
};

TEST_F(PageWatch, NormalModeReadsAChangedPageAgainKeepingTheView)
{
    static const follow_case cases[] = {{"rewritten in place", false}, {"replaced by rename", true}};
    int k = 0;
    for (const follow_case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string theirs = std::string("Theirs ") + std::to_string(++k);
        scene_floor.x = 12.5f;
        scene_floor.y = -7.0f;
        scene_floor.z = -44.0f;
        scene_floor.zoom_level = 6;
        other_program_writes(page_named(theirs.c_str()), c.by_rename);
        ASSERT_EQ(page_watch_poll(), 1);
        ASSERT_EQ(node_total, 1);
        EXPECT_EQ(std::string(node[0].name), theirs);
        EXPECT_FLOAT_EQ(scene_floor.x, 12.5f);
        EXPECT_FLOAT_EQ(scene_floor.y, -7.0f);
        EXPECT_FLOAT_EQ(scene_floor.z, -44.0f);
        EXPECT_EQ(scene_floor.zoom_level, 6);
        EXPECT_EQ(page_watch_poll(), 0);   // read once
    }
}

TEST_F(PageWatch, OurOwnSaveIsNoChangeByAnotherProgram)
{
    app_interaction.mode = 1;
    snprintf(node[0].name, sizeof node[0].name, "Saved by us");
    scene_changed = 1;
    ASSERT_EQ(page_edit_save_changes(), 0);
    EXPECT_EQ(sys_null_box_total, 0);
    app_interaction.mode = 0;
    snprintf(node[0].name, sizeof node[0].name, "Only in memory");
    watch_null_pending = 1;   // the watcher sees our own write
    EXPECT_EQ(page_watch_poll(), 0);
    EXPECT_STREQ(node[0].name, "Only in memory");
    EXPECT_EQ(page_watch_compare(), PAGE_DISK_SAME);
}

TEST_F(PageWatch, NothingChangedOnDiskReadsNothing)
{
    snprintf(node[0].name, sizeof node[0].name, "Only in memory");
    watch_null_pending = 1;   // another file of the folder changed
    EXPECT_EQ(page_watch_poll(), 0);
    EXPECT_STREQ(node[0].name, "Only in memory");
}

struct edit_case {
    const char *what;
    int answer;
    const char *in_page;       // the name the page file holds afterwards
    const char *in_conflict;   // the name "page (conflict).pelm" holds, "" no such file
};

TEST_F(PageWatch, EditModeReadsNothingAndTheSaveAsks)
{
    static const edit_case cases[] = {
        {"Yes writes ours", SYS_IDYES, "Edited by us", ""},
        {"No keeps theirs and writes ours beside it", SYS_IDNO, "Theirs", "Edited by us"},
    };
    for (const edit_case &c : cases) {
        SCOPED_TRACE(c.what);
        unlink(page_path("page (conflict).pelm").c_str());
        sys_null_reset();
        app_interaction.mode = 0;
        ASSERT_EQ(scene_load_page("page.pelm", "Page"), PAGE_READ_OK);
        app_interaction.mode = 1;
        snprintf(node[0].name, sizeof node[0].name, "Edited by us");
        scene_changed = 1;
        other_program_writes(page_named("Theirs"), false);
        EXPECT_EQ(page_watch_poll(), 0);
        EXPECT_STREQ(node[0].name, "Edited by us");

        sys_null_queue_answer(c.answer);
        ASSERT_EQ(page_edit_end(), 0);
        ASSERT_EQ(sys_null_box_total, 1);
        EXPECT_STREQ(sys_null_boxes[0].text, PAGE_WATCH_QUESTION);
        EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_YESNO | SYS_MB_ICONQUESTION);
        EXPECT_TRUE(page_file_names(c.in_page));
        const std::string conflict = page_path("page (conflict).pelm");
        if (c.in_conflict[0])
            EXPECT_NE(read_text(conflict).find(c.in_conflict), std::string::npos);
        else
            EXPECT_NE(access(conflict.c_str(), F_OK), 0);
        // Back in normal mode the page shown is the page file's.
        page_watch_poll();
        EXPECT_STREQ(node[0].name, c.in_page);
    }
}

TEST_F(PageWatch, AConflictCopyNeverReplacesAnEarlierOne)
{
    write_text(page_path("page (conflict).pelm"), "an earlier conflict");
    app_interaction.mode = 1;
    snprintf(node[0].name, sizeof node[0].name, "Second edit");
    scene_changed = 1;
    other_program_writes(page_named("Theirs"), true);
    sys_null_queue_answer(SYS_IDNO);
    ASSERT_EQ(page_edit_save_changes(), 0);
    EXPECT_EQ(read_text(page_path("page (conflict).pelm")), "an earlier conflict");
    EXPECT_NE(read_text(page_path("page (conflict 2).pelm")).find("Second edit"), std::string::npos);
    EXPECT_TRUE(page_file_names("Theirs"));
}

TEST_F(PageWatch, ADeletedPageStaysShownAndAnEditWritesItAgain)
{
    ASSERT_EQ(unlink(page_path("page.pelm").c_str()), 0);
    watch_null_pending = 1;
    EXPECT_EQ(page_watch_poll(), 0);
    ASSERT_EQ(node_total, 1);
    EXPECT_STREQ(node[0].name, "Ours");
    EXPECT_EQ(page_watch_compare(), PAGE_DISK_MISSING);
    app_interaction.mode = 1;
    snprintf(node[0].name, sizeof node[0].name, "Edited after the delete");
    scene_changed = 1;
    ASSERT_EQ(page_edit_end(), 0);
    EXPECT_EQ(sys_null_box_total, 0);
    EXPECT_TRUE(page_file_names("Edited after the delete"));
}

TEST(PageWatchNames, ConflictCopies)
{
    static const struct {
        const char *path;
        int k;
        const char *name;
    } cases[] = {
        {"/p/home.pelm", 1, "/p/home (conflict).pelm"},
        {"/p/home.pelm", 2, "/p/home (conflict 2).pelm"},
        {"/p/games.xml", 1, "/p/games (conflict).pelm"},
        {"/p/notes", 3, "/p/notes (conflict 3).pelm"},
    };
    for (const auto &c : cases) {
        char out[300];
        ASSERT_EQ(page_watch_conflict_name(c.path, c.k, out, sizeof out), 0) << c.path;
        EXPECT_STREQ(out, c.name);
    }
    char small[12];
    EXPECT_EQ(page_watch_conflict_name("/p/home.pelm", 1, small, sizeof small), 1);
}

}   // namespace
