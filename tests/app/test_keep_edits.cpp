// Unsaved edits when a signal ends the main loop: saved to their page when it takes the
// write; else kept in a copy beside the page folder's pages, else in the state folder; the
// program says where and ends with status 1. The disk is made to refuse writes through the
// writer's file calls.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include "app/editing.h"
#include "app/keep_edits.h"
#include "app/page_watch.h"
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/null/sys_null.h"
#include "scene/scene.h"
#include "support/paths.h"
#include "support/safe_file.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// One object at position 0, 0, so the x value 30 can get into a file on disk only by saving the
// edit made in memory.
const char page_text[] =
    "<page>\n<pffv>004</pffv>\n<node>\n<type>object</type>\n<name>Moved</name>\n"
    "<description></description>\n<x_position>0</x_position>\n<y_position>0</y_position>\n"
    "<model></model>\n</node>\n</page>\n";
// The text that x = 30 becomes when a page is written, with two decimals. Finding it in a file
// shows that the edit reached that file, since page_text has 0 there.
const char edit_mark[] = "<x_position>30.00</x_position>";

// A full disk below full_disk_prefix ("" every disk): files are made there, but no byte
// written to them reaches the disk.
std::string full_disk_prefix;
// Read when a file is opened, not when it is written: a file opened while this is false goes on
// taking writes after it turns true.
bool full_disk = false;
// The write call gets a FILE pointer and no path, so the open call has to record here which files
// are to refuse.
std::set<FILE *> files_on_full_disk;
// The real open runs first, so the file does appear in the folder, as on a full disk, and a writer
// that gives up has something to clean up.
FILE *open_noting_full_disk(const char *path, const char *mode)
{
    FILE *f = safe_file_default.open(path, mode);
    // An empty prefix compares zero characters, which strncmp reports as equal, so it matches
    // every path. With "<root>/pages" the page file matches and "<root>/state/..." does not.
    if (f && full_disk && strncmp(path, full_disk_prefix.c_str(), full_disk_prefix.size()) == 0)
        files_on_full_disk.insert(f);
    return f;
}
size_t write_unless_full(const void *data, size_t size, size_t count, FILE *f)
{
    // Zero items written is how fwrite reports failure, so the writer meets the refusal as an
    // ordinary short write.
    if (files_on_full_disk.count(f))
        return 0;
    return safe_file_default.write(data, size, count, f);
}
int close_noting_full_disk(FILE *f)
{
    // Forget the pointer before closing: the C library may hand the same address to the next file
    // opened, which would then refuse writes though its disk has room.
    files_on_full_disk.erase(f);
    return safe_file_default.close(f);
}

class KeepEdits : public ::testing::Test {
protected:
    // Pages and state are folders below this one, so a refusal prefix can name one of them without
    // touching the other.
    test_temp_folder root{"pelmora-keep-edits"};
    std::string pages, state;
    void SetUp() override
    {
        ASSERT_FALSE(root.path.empty());
        pages = root.file("pages");
        state = root.file("state");
        fs::create_directories(pages);
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", pages.c_str());
        // The state folder is named but not created, so a test can tell from its existence whether
        // anything was written there.
        snprintf(sys_null_state_folder, sizeof sys_null_state_folder, "%s", state.c_str());
        // Start from the default calls and replace three of them; the rest of the table keeps
        // working on the real disk.
        safe_file = safe_file_default;
        safe_file.open = open_noting_full_disk;
        safe_file.write = write_unless_full;
        safe_file.close = close_noting_full_disk;
        full_disk = false;
        sys_null_reset();
    }
    // The writer's calls and the state folder are globals shared with other tests in the program,
    // so they are put back here. The error_code form of permissions keeps a failure from throwing
    // out of the teardown.
    void TearDown() override
    {
        sys_null_state_folder[0] = 0;
        safe_file = safe_file_default;
        full_disk = false;
        std::error_code ignored;
        fs::permissions(root.path, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    // Loads the page at path (a page folder name or a path) and moves its object: an edit
    // that is not saved yet.
    void edit(const std::string &name)
    {
        // A name without a slash is a file in the page folder, one with a slash is used as it is.
        // The loader below gets the name as the caller gave it.
        std::string path = name.find('/') == std::string::npos ? pages + "/" + name : name;
        write_text(path, page_text);
        ASSERT_EQ(scene_load_page(name.c_str(), "Edited"), 0);
        page_watch_note();   // what the program's page-read hook notes
        // The field is set directly, past the editing code, so the changed flag has to be raised
        // by hand on the next line.
        node[0].x = 30;
        scene_changed = 1;
    }
};

TEST(KeepEditsName, CopyNames)
{
    // Number 1 is not written out; higher numbers appear inside the brackets. The folder and the
    // last extension are dropped, but a name that is nothing except an extension is kept whole.
    struct {
        const char *page;
        int number;
        const char *name;
    } cases[] = {
        {"home.pelm", 1, "home (unsaved).pelm"},
        {"home.pelm", 2, "home (unsaved 2).pelm"},
        {"/tmp/x/work (old).pelm", 1, "work (old) (unsaved).pelm"},
        {"games.xml", 1, "games (unsaved).pelm"},
        {"notes", 3, "notes (unsaved 3).pelm"},
        {".pelm", 1, ".pelm (unsaved).pelm"},
    };
    for (auto &c : cases) {
        char out[300];
        ASSERT_EQ(keep_edits_copy_name(c.page, c.number, out, sizeof out), 0) << c.page;
        EXPECT_STREQ(out, c.name) << c.page;
    }
    // "home (unsaved).pelm" needs 19 characters and a terminator, so 10 bytes are too few and the
    // call must report 1 instead of a cut name.
    char small[10];
    EXPECT_EQ(keep_edits_copy_name("home.pelm", 1, small, sizeof small), 1);
}

TEST_F(KeepEdits, WhereTheEditsGo)
{
    struct {
        const char *what;
        bool read_only_page;
        bool earlier_copy;
        const char *refused;   // writes refused below this folder; nullptr none, "" all
        bool no_state_folder;  // the state folder is not known
        int result;
        const char *kept;      // relative to the test's folder
    } cases[] = {
        {"the page takes the write", false, false, nullptr, false, KEEP_EDITS_NONE, ""},
        {"read-only page", true, false, nullptr, false, KEEP_EDITS_COPY, "pages/edited (unsaved).pelm"},
        {"an earlier copy stays", true, true, nullptr, false, KEEP_EDITS_COPY, "pages/edited (unsaved 2).pelm"},
        {"page folder full", false, false, "pages", false, KEEP_EDITS_COPY, "state/pelmora/edited (unsaved).pelm"},
        {"page folder full, an earlier copy in the state folder", false, true, "pages", false, KEEP_EDITS_COPY,
         "state/pelmora/edited (unsaved 2).pelm"},
        {"page folder full, no state folder", false, false, "pages", true, KEEP_EDITS_LOST, ""},
        {"every disk full", false, false, "", false, KEEP_EDITS_LOST, ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from empty folders: a copy left by the row before would push the
        // expected number up by one.
        fs::remove_all(pages);
        fs::remove_all(state);
        fs::create_directories(pages);
        snprintf(sys_null_state_folder, sizeof sys_null_state_folder, "%s", c.no_state_folder ? "" : state.c_str());
        // The page is written and loaded before it is made read-only and before the disk fills,
        // since both would get in the way of the setup itself.
        edit("edited.pelm");
        if (c.read_only_page)
            chmod((pages + "/edited.pelm").c_str(), 0444);
        // An earlier copy where this one goes.
        const std::string earlier = std::string(c.refused ? state + "/pelmora" : pages) + "/edited (unsaved).pelm";
        if (c.earlier_copy)
            write_text(earlier, "an earlier copy");
        full_disk = c.refused != nullptr;
        // "pages" becomes the full path of that folder, while "" stays empty and covers every
        // disk. With nullptr the prefix is not looked at, because full_disk is false.
        full_disk_prefix = c.refused && c.refused[0] ? root.file(c.refused) : "";
        char kept[4096];
        EXPECT_EQ(keep_edits_save(kept, sizeof kept), c.result);
        full_disk = false;
        const bool saved_in_place = c.result == KEEP_EDITS_NONE;
        EXPECT_EQ(read_text(pages + "/edited.pelm").find(edit_mark) != std::string::npos, saved_in_place);
        // A kept copy does not count as a save: the changed flag stays up unless the page itself
        // took the write.
        EXPECT_EQ(scene_changed, saved_in_place ? 0 : 1);
        if (c.kept[0]) {
            EXPECT_EQ(std::string(kept), root.file(c.kept));
            EXPECT_NE(read_text(root.file(c.kept)).find(edit_mark), std::string::npos);
            // The copy is a page the reader takes back, with the edit.
            ASSERT_EQ(scene_load_page(kept, "Kept"), 0);
            EXPECT_EQ(node[0].x, 30);
        } else {
            // When there is no copy the buffer must come back as an empty string, not with its
            // uninitialized contents.
            EXPECT_STREQ(kept, "");
        }
        if (c.earlier_copy) {
            EXPECT_EQ(read_text(earlier), "an earlier copy");
        }
        // Nothing half-written is left in the folders that refused.
        std::set<std::string> expected_pages = {"edited.pelm"};
        // With a refusal the earlier copy was put in the state folder, so it is expected among the
        // pages only when nothing is refused.
        if (c.earlier_copy && !c.refused)
            expected_pages.insert("edited (unsaved).pelm");
        // The 6 skips "pages/", leaving the bare file name that the folder listing gives.
        if (c.kept[0] && strncmp(c.kept, "pages/", 6) == 0)
            expected_pages.insert(c.kept + 6);
        // The whole listing is compared, so a leftover temporary file or an empty copy fails the
        // row as surely as a missing one.
        EXPECT_EQ(names_in(pages), expected_pages);
    }
}

TEST_F(KeepEdits, APageOutsideThePageFolderIsKeptBesideThePages)
{
    fs::create_directories(root.file("elsewhere"));
    // This path has a slash, so the page is made and loaded outside the page folder. The copy is
    // still expected in the page folder, under the page's bare file name.
    edit(root.file("elsewhere/work.pelm"));
    chmod(root.file("elsewhere/work.pelm").c_str(), 0444);
    char kept[4096];
    EXPECT_EQ(keep_edits_save(kept, sizeof kept), KEEP_EDITS_COPY);
    EXPECT_EQ(std::string(kept), pages + "/work (unsaved).pelm");
    EXPECT_NE(read_text(kept).find(edit_mark), std::string::npos);
}

TEST_F(KeepEdits, NothingUnsavedWritesNothing)
{
    edit("edited.pelm");
    // The object has moved but the flag says nothing changed, and the flag decides. The page is
    // read-only, so an attempted save would show up as a copy.
    scene_changed = 0;
    chmod((pages + "/edited.pelm").c_str(), 0444);
    char kept[4096];
    EXPECT_EQ(keep_edits_save(kept, sizeof kept), KEEP_EDITS_NONE);
    EXPECT_EQ(keep_edits_on_exit(), 0);
    EXPECT_EQ(names_in(pages), std::set<std::string>{"edited.pelm"});
    // SetUp does not create this folder, so its absence shows that the fallback was not tried
    // either.
    EXPECT_FALSE(fs::exists(state));
}

// The main loop ended by a signal: its status is the program's exit status.
TEST_F(KeepEdits, TheMainLoopEndsWithStatusOneWhenThePageRefusesTheSave)
{
    struct {
        const char *what;
        bool read_only_page;
        const char *refused;
        int status;
    } cases[] = {
        {"saved", false, nullptr, 0},
        {"kept in a copy", true, nullptr, 1},
        {"lost", false, "", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the copy from one row would still be there in the next, and the listing
        // would depend on the order of the rows.
        fs::remove_all(pages);
        fs::create_directories(pages);
        edit("edited.pelm");
        if (c.read_only_page)
            chmod((pages + "/edited.pelm").c_str(), 0444);
        full_disk = c.refused != nullptr;
        full_disk_prefix = "";
        // The reset comes before the two flags, so whatever it clears, they stand when the loop
        // starts. A posted quit lets the loop end by itself.
        sys_null_reset();
        sys_null_signalled = 1;
        sys_null_quit_posted = 1;
        run = 1;
        // Capture surrounds the loop alone and is collected before the checks, so that the text
        // belongs to this row.
        testing::internal::CaptureStderr();
        EXPECT_EQ(app_main_loop(), c.status);
        std::string said = testing::internal::GetCapturedStderr();
        // Writes must work again before the next row makes its page.
        full_disk = false;
        if (c.status == 0) {
            EXPECT_EQ(said, "");
        } else {
            // The message names the page by its full path in both failing rows; what follows
            // depends on whether a copy could be made.
            EXPECT_NE(said.find("the page could not be saved: " + pages + "/edited.pelm"), std::string::npos) << said;
            if (c.read_only_page)
                EXPECT_NE(said.find("kept in " + pages + "/edited (unsaved).pelm"), std::string::npos) << said;
            else
                EXPECT_NE(said.find("no copy of the unsaved edits could be written"), std::string::npos) << said;
        }
    }
}

}   // namespace
