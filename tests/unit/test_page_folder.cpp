// Tests of the page folder's first filling and the page copy under a file system that
// refuses each step in turn, once (a full disk) or from then on (the process killed):
// never a half-filled page folder, never a partial page, and the next start completes.
#include <gtest/gtest.h>

#include "storage/page_folder.h"
#include "support/safe_file.h"
#include "test_files.h"

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Exercises the first filling of a page folder, the copying of template pages and the removal of
// leftovers, with real files below a temporary root. The code under test does its file work
// through the replaceable table safe_file. The tests swap in functions that count their calls in
// shared globals and refuse the step chosen by fault_arm. Raising that step from 1 until a run no
// longer reaches it walks through the whole job without knowing its length. What remains on disk
// is compared as a map of names to contents, and safe_file_default must be back before the checks
// that need a sound file system.
std::map<std::string, std::string> files_in(const std::string &folder)
{
    std::map<std::string, std::string> files;
    for (auto &e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = e.is_regular_file() ? read_text(e.path().string()) : "<folder>";
    return files;
}

// ---- a file system that refuses one step, or every step from one on -------------------
int fault_step, fault_at, fault_sticky;

// The step is counted before it is judged, so numbering starts at 1 and a fault_at of 0 refuses
// nothing. With fault_at 3, steps 1 and 2 pass and 3 is refused; step 4 passes when fault_sticky
// is 0 and is refused when it is 1.
bool fault_hit()
{
    fault_step++;
    if (fault_at == 0 || fault_step < fault_at || (fault_step > fault_at && !fault_sticky))
        return false;
    errno = ENOSPC;
    return true;
}

FILE *fault_open(const char *p, const char *m) { return fault_hit() ? nullptr : safe_file_default.open(p, m); }
// The item count is halved, so the caller sees a short count: five one-byte items put two in the
// file, and a single item puts none.
size_t fault_write(const void *d, size_t s, size_t c, FILE *f)
{
    // A full disk takes part of the data before it refuses the rest.
    return fault_hit() ? safe_file_default.write(d, s, c / 2, f) : safe_file_default.write(d, s, c, f);
}
int fault_flush(FILE *f) { return fault_hit() ? 1 : safe_file_default.flush(f); }
// The real close comes before the fault check, so a refused close leaks no stream over the many
// runs of the loops below. Buffered bytes may still reach the file although EOF is reported.
int fault_close(FILE *f)
{
    int result = safe_file_default.close(f);   // the descriptor goes either way
    return fault_hit() ? EOF : result;
}
int fault_rename(const char *a, const char *b) { return fault_hit() ? -1 : safe_file_default.rename(a, b); }
// Refusing removal matters for the sticky kind: cleaning up after a failure is refused too, as if
// the process were gone, so temporary files can stay behind.
int fault_remove(const char *p) { return fault_hit() ? -1 : safe_file_default.remove(p); }
int fault_open_source(const char *p) { return fault_hit() ? -1 : safe_file_default.open_source(p); }
ssize_t fault_read(int fd, void *b, size_t n) { return fault_hit() ? -1 : safe_file_default.read(fd, b, n); }
int fault_make_folder(const char *p) { return fault_hit() ? -1 : safe_file_default.make_folder(p); }
int fault_remove_folder(const char *p) { return fault_hit() ? -1 : safe_file_default.remove_folder(p); }
int fault_random(void *b, size_t n) { return fault_hit() ? 1 : safe_file_default.random(b, n); }

// The initialisers are positional and must keep the field order of safe_file_ops.
const safe_file_ops fault_ops = {
    fault_open, fault_write, fault_flush, fault_close, fault_rename, fault_remove,
    fault_open_source, fault_read, fault_make_folder, fault_remove_folder, fault_random,
};

// The count restarts at 0, so a step number is relative to the run that follows. The default
// functions do not count, so fault_reached still answers for that run after safe_file_default is
// put back.
void fault_arm(int at, int sticky)
{
    fault_step = 0;
    fault_at = at;
    fault_sticky = sticky;
    safe_file = fault_ops;
}

// 1 when the armed fault was reached during the last run.
int fault_reached() { return fault_at != 0 && fault_step >= fault_at; }

class PageFolder : public ::testing::Test {
protected:
    test_temp_folder root{"pelmora-page-folder"};
    std::string templates, documents, pages;
    // Serves as both the source and the expected result of a complete copy. It holds an .xml page
    // as well, so a copy that took .pelm files alone would fail the comparison.
    std::map<std::string, std::string> template_pages = {
        {"home.pelm", std::string(40000, 'h')},   // more than one read and write
        {"games.pelm", "games"},
        {"work.pelm", "work"},
        {"old.xml", "old"},
    };
    // The parent folder is made but the page folder is not, so a test begins as a first start
    // unless it writes into pages itself. The templates path keeps its final slash because names
    // are appended to it directly.
    void SetUp() override
    {
        ASSERT_FALSE(root.path.empty());
        templates = root.file("templates/");
        documents = root.file("Documents");
        pages = documents + "/Pelmora Pages";
        for (auto &[name, text] : template_pages)
            write_text(templates + name, text);
        // What a folder copy leaves out.
        write_text(templates + "notes.txt", "not a page");
        write_text(templates + ".hidden.pelm", "hidden");
        // A folder with a page's extension shows that the name alone does not make something a
        // page.
        fs::create_directories(templates + "folder.pelm");
        fs::create_directories(documents);
        safe_file = safe_file_default;
    }
    // Runs even when an ASSERT leaves a test early, so an armed table cannot reach the next test.
    void TearDown() override { safe_file = safe_file_default; }
};

TEST_F(PageFolder, FirstStartCopiesEveryPageAndOnlyPages)
{
    EXPECT_EQ(page_folder_create(pages.c_str(), templates.c_str()), 0);
    EXPECT_EQ(files_in(pages), template_pages);
    EXPECT_EQ(files_in(documents).size(), 1u) << "a temporary folder was left beside it";
}

TEST_F(PageFolder, AnExistingFolderIsLeftAsItIs)
{
    // Writing the file brings the page folder into being before the call. The call then succeeds
    // without adding a single template, and the final slash in its argument makes no difference.
    write_text(pages + "/mine.pelm", "mine");
    EXPECT_EQ(page_folder_create((pages + "/").c_str(), templates.c_str()), 0);
    EXPECT_EQ(files_in(pages), (std::map<std::string, std::string>{{"mine.pelm", "mine"}}));
}

// Two causes give 1: a missing template folder, and a plain file that holds the page folder's
// name. In the second case the one remaining entry is that file, so no temporary folder stays
// beside it.
TEST_F(PageFolder, WithoutTemplatesNoFolderIsMade)
{
    EXPECT_EQ(page_folder_create(pages.c_str(), root.file("missing/").c_str()), 1);
    EXPECT_TRUE(files_in(documents).empty());
    write_text(documents + "/Pelmora Pages", "a file in the way");
    EXPECT_EQ(page_folder_create(pages.c_str(), templates.c_str()), 1);
    EXPECT_EQ(files_in(documents).size(), 1u);
}

TEST_F(PageFolder, InterruptedFirstStartNeverLeavesAHalfFilledFolder)
{
    struct {
        const char *what;
        int sticky;
    } kinds[] = {
        {"one step refused (a full disk)", 0},
        {"every step from one on refused (the process killed)", 1},
    };
    for (auto &kind : kinds) {
        SCOPED_TRACE(kind.what);
        int steps = 0;
        // The loop has no upper bound of its own; it ends with the first run that finishes before
        // step number at. If a run takes 30 steps, at 31 is never reached and steps becomes 30.
        for (int at = 1;; at++) {
            SCOPED_TRACE(at);
            fault_arm(at, kind.sticky);
            int result = page_folder_create(pages.c_str(), templates.c_str());
            if (!fault_reached()) {
                EXPECT_EQ(result, 0);
                steps = at - 1;
                break;
            }
            EXPECT_EQ(result, 1);
            EXPECT_FALSE(fs::exists(pages)) << "a page folder was left after a failed step";
            // With the sticky kind the cleanup itself is refused, so leftovers are allowed here
            // and the next start has to remove them.
            if (!kind.sticky) {
                EXPECT_TRUE(files_in(documents).empty()) << "a failed copy was not cleaned up";
            }
            // The next start, on a sound file system, fills the folder completely and
            // removes what the interrupted one left.
            safe_file = safe_file_default;
            ASSERT_EQ(page_folder_create(pages.c_str(), templates.c_str()), 0);
            EXPECT_EQ(files_in(pages), template_pages);
            EXPECT_EQ(files_in(documents).size(), 1u);
            // The folder must go again, or the next round would find an existing folder and copy
            // nothing.
            fs::remove_all(pages);
        }
        // Every page takes several steps: the loop went through all of them.
        EXPECT_GT(steps, 6 * (int)template_pages.size());
        // The break skipped the removal at the end of the loop body, so the last complete folder
        // is removed here before the next kind begins.
        fs::remove_all(pages);
    }
}

TEST_F(PageFolder, FailedCopyOverOldPagesKeepsEachOldPageWhole)
{
    const std::map<std::string, std::string> old_pages = {
        {"home.pelm", "old home"}, {"games.pelm", "old games"}, {"mine.pelm", "mine"}};
    for (int sticky = 0; sticky <= 1; sticky++) {
        for (int at = 1;; at++) {
            SCOPED_TRACE(testing::Message() << "sticky " << sticky << " step " << at);
            // The old pages are laid out afresh for every step, since the run before may have
            // replaced some of them.
            fs::remove_all(pages);
            for (auto &[name, text] : old_pages)
                write_text(pages + "/" + name, text);
            fault_arm(at, sticky);
            int result = page_folder_copy_pages(templates.c_str(), pages.c_str());
            bool reached = fault_reached();
            // The leftovers are removed with the default table; an armed one would refuse that
            // work as well.
            safe_file = safe_file_default;
            if (!reached) {
                EXPECT_EQ(result, 0);
                break;
            }
            EXPECT_NE(result, 0);
            page_folder_remove_leftovers(pages.c_str(), templates.c_str());
            for (auto &[name, text] : files_in(pages)) {
                SCOPED_TRACE(name);
                auto old_page = old_pages.find(name);
                auto new_page = template_pages.find(name);
                // A page may be whole in either state: home.pelm holds "old home" or 40000
                // letters. The file mine.pelm has no template, so it can match its old text alone,
                // and work.pelm can match its new text alone.
                bool is_old = old_page != old_pages.end() && old_page->second == text;
                bool is_new = new_page != template_pages.end() && new_page->second == text;
                EXPECT_TRUE(is_old || is_new) << "a partial or stray file: " << text.substr(0, 20);
            }
            // The loop above looks at files that are present, so a page that vanished would pass
            // it unnoticed.
            for (auto &[name, text] : old_pages)
                EXPECT_TRUE(fs::exists(pages + "/" + name)) << name << " was lost";
        }
    }
}

// The pid of a process that has ended, for the folders of an interrupted start.
std::string ended_pid_text()
{
    pid_t pid = fork();
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // inherited from the test process.
    if (pid == 0)
        _exit(0);
    // Without the wait the child would stay a zombie, and its pid would still count as existing.
    waitpid(pid, nullptr, 0);
    return std::to_string(pid);
}

// Folders named like the writer's temporary files: only an interrupted first start's (every
// file a copy of a template page, or a temporary file of the writer) is removed; one holding
// anything else keeps every file in it and is named on standard error.
TEST_F(PageFolder, OnlyAFirstStartFolderOfTemplateCopiesIsRemoved)
{
    const std::string gone = ended_pid_text();
    // This file is accepted by its name, as its text "wo" is a cut copy of "work" and matches no
    // template.
    const std::string temp_file = ".work.pelm." + gone + "-00112233445566ff.tmp";
    struct {
        const char *what;
        std::map<std::string, std::string> files;   // "<folder>" makes a folder
        bool removed;
    } cases[] = {
        {"template copies", {{"home.pelm", template_pages["home.pelm"]}, {"games.pelm", "games"}}, true},
        {"copies and a killed copy's temporary file", {{"games.pelm", "games"}, {temp_file, "wo"}}, true},
        {"nothing copied yet", {}, true},
        {"a file of the user's", {{"games.pelm", "games"}, {"notes.txt", "mine"}}, false},
        {"a page of the user's", {{"mine.pelm", "mine"}}, false},
        {"a changed copy", {{"games.pelm", "games, changed"}}, false},
        {"a longer copy", {{"work.pelm", "work and more"}}, false},
        {"a folder", {{"games.pelm", "games"}, {"sub", "<folder>"}}, false},
    };
    for (const char *where : {"in the page folder", "beside it, at the first start"}) {
        const bool beside = where[0] == 'b';
        for (auto &c : cases) {
            SCOPED_TRACE(std::string(where) + ": " + c.what);
            fs::remove_all(documents);
            fs::create_directories(pages);
            const std::string parent = beside ? documents : pages;
            const std::string name = (beside ? ".Pelmora Pages." : ".Kept Pages.") + gone + "-0123456789abcdef.tmp";
            const std::string leftover = parent + "/" + name;
            fs::create_directories(leftover);
            for (auto &[file, text] : c.files) {
                if (text == "<folder>")
                    fs::create_directories(leftover + "/" + file);
                else
                    write_text(leftover + "/" + file, text);
            }
            // page_folder_create leaves an existing folder as it is, so the page folder must be
            // missing for this to be a first start.
            if (beside)
                fs::remove_all(pages);
            testing::internal::CaptureStderr();
            // A leftover that is kept does not make the first start fail: create returns 0 either
            // way, while the removal call returns 1 for a removed folder and 0 for a kept one.
            if (beside)
                EXPECT_EQ(page_folder_create(pages.c_str(), templates.c_str()), 0);
            else
                EXPECT_EQ(page_folder_remove_leftovers((pages + "/").c_str(), templates.c_str()), c.removed ? 1 : 0);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(fs::exists(leftover), !c.removed);
            // Compared in both directions: a kept folder must be named on standard error, and a
            // removed one must not be.
            EXPECT_EQ(said.find(leftover + " is left as it is") != std::string::npos, !c.removed) << said;
            if (!c.removed) {
                EXPECT_EQ(files_in(leftover), c.files);
            }
            if (beside) {
                EXPECT_EQ(files_in(pages), template_pages);
            }
        }
    }
}

TEST_F(PageFolder, SlashIsAppendedOnce)
{
    struct {
        const char *folder;
        const char *expected;
    } cases[] = {{"/a/b", "/a/b/"}, {"/a/b/", "/a/b/"}, {"", "/"}};
    for (auto &c : cases) {
        char text[16];
        snprintf(text, sizeof text, "%s", c.folder);
        page_folder_append_slash(text, sizeof text);
        EXPECT_STREQ(text, c.expected);
    }
    // Four letters and the terminator fill all five bytes, so there is no room for a slash and the
    // text must stay unchanged.
    char full[5] = "abcd";
    page_folder_append_slash(full, sizeof full);
    EXPECT_STREQ(full, "abcd");
}

}  // namespace
