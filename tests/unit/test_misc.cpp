// Tests of the page-folder file-name services: page titles from file names, copying files
// by wildcard between folders, and renaming one extension to another.
#include <gtest/gtest.h>

#include "commands/misc.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include "test_files.h"
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// ---- page titles ----------------------------------------------------------------------

TEST(MiscPageName, TitlesFromFileNames)
{
    // The rules shown here: the folder part goes, the name is cut at its last dot, underscores
    // become spaces, and a letter at the start or after a space, bracket, hyphen or dot becomes a
    // capital. Thus "a-b.c.pelm" is cut to "a-b.c" and becomes "A-B.C". Other letters keep their
    // case, and a letter after a digit or a backslash stays small. In the combining-mark case the
    // e is the 40th character and its accent the 41st, so both go and 39 remain.
    struct {
        const char *file_name;
        const char *title;
    } cases[] = {
        {"my_music_files.pelm", "My Music Files"},
        {"/home/u/Pages/work (old).pelm", "Work (Old)"},
        {"a-b.c.pelm", "A-B.C"},
        {"__x", "  X"},
        {"noextension", "Noextension"},
        {"", ""},
        {"/home/u/Pages/", ""},
        {".hidden", ""},
        {"UPPER case.PELM", "UPPER Case"},
        {"x.y_z.pelm", "X.Y Z"},
        {"(draft)notes.pelm", "(Draft)Notes"},
        {"a\\b.pelm", "A\\b"},   // a backslash is an ordinary character here
        {"1st_page.pelm", "1st Page"},
        {"caf\xe9_\xe9t\xe9.pelm", "Caf\xe9 \xe9t\xe9"},
        // Cut to 40 characters before the extension is looked for: the ".pelm" is gone,
        // so the whole 40 stay; with a "." inside the 40, the cut is at it.
        {"/p/abcdefghijklmnopqrstuvwxyzabcdefghijklmnopq.pelm", "Abcdefghijklmnopqrstuvwxyzabcdefghijklmn"},
        {"abcdefghijklmnopqrstuvwxyz.abcdefghijklmnopqrstuvwxyz.pelm", "Abcdefghijklmnopqrstuvwxyz"},
        // The cut counts characters: 2, 3 and 4-byte characters at the 40th place stay whole,
        // a 41st goes, and a combining mark never loses its letter.
        {"/p/abcdefghijklmnopqrstuvwxyzabcdefghijklm\xC3\xA9.pelm", "Abcdefghijklmnopqrstuvwxyzabcdefghijklm\xC3\xA9"},
        {"/p/abcdefghijklmnopqrstuvwxyzabcdefghijklm\xE2\x82\xAC.pelm", "Abcdefghijklmnopqrstuvwxyzabcdefghijklm\xE2\x82\xAC"},
        {"/p/abcdefghijklmnopqrstuvwxyzabcdefghijklm\xF0\x9F\x98\x80x.pelm", "Abcdefghijklmnopqrstuvwxyzabcdefghijklm\xF0\x9F\x98\x80"},
        {"/p/abcdefghijklmnopqrstuvwxyzabcdefghijklme\xCC\x81.pelm", "Abcdefghijklmnopqrstuvwxyzabcdefghijklm"},
        {"/p/\xD0\xB8\xD0\xB3\xD1\x80\xD1\x8B_\xD0\xB8.pelm", "\xD0\xB8\xD0\xB3\xD1\x80\xD1\x8B \xD0\xB8"},   // no case change outside ASCII
        {"/p/\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"
         "\xE6\xBC\xA2.pelm",   // 41 CJK characters: 40 kept
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"
         "\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2\xE6\xBC\xA2"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.file_name);
        // Forty characters can take far more than forty bytes: the CJK title is 40 times 3, or 120
        // bytes, plus the closing zero.
        char out[PAGE_TITLE_SIZE];
        // Filled with letters so that a title left unwritten or without its closing zero shows up,
        // above all in the cases that expect an empty title.
        memset(out, 'z', sizeof out);
        generate_page_name_from_file_name(c.file_name, out);
        EXPECT_STREQ(out, c.title);
    }
}

TEST(MiscPageName, TitleNeverPassesFortyCharacters)
{
    std::string name(300, 'w');
    char out[48];
    memset(out, '#', sizeof out);
    generate_page_name_from_file_name(name.c_str(), out);
    EXPECT_EQ(strlen(out), 40u);
    EXPECT_EQ(out[0], 'W');
    // The 40 letters fill out[0] to out[39] and the closing zero is out[40], so out[41] is the
    // first byte that must stay untouched.
    EXPECT_EQ(out[41], '#');   // nothing written behind the 41 bytes
}

// ---- folders --------------------------------------------------------------------------

class MiscFolders : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pelmora_misc_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // With an error code passed in, a failed removal is ignored instead of throwing out of
        // TearDown.
        fs::remove_all(root, ec);
    }
};

TEST_F(MiscFolders, CopyReplacesAndSkipsFolders)
{
    std::string from = root + "/templates", to = root + "/pages";
    write_text(from + "/home.pelm", "new home");
    write_text(from + "/games.pelm", "games");
    write_text(from + "/notes.txt", "not a page");
    write_text(from + "/.hidden.pelm", "hidden");
    fs::create_directories(from + "/folder.pelm");
    write_text(to + "/home.pelm", "old home");
    write_text(to + "/mine.pelm", "mine");

    // The source folder is given with its closing slash and the destination without one, here and
    // in the other copy tests.
    EXPECT_EQ(copy_files((from + "/").c_str(), to.c_str(), "*.pelm"), 0);
    EXPECT_EQ(read_text(to + "/home.pelm"), "new home");
    EXPECT_EQ(read_text(to + "/games.pelm"), "games");
    EXPECT_EQ(read_text(to + "/mine.pelm"), "mine");
    // Only the matching plain files arrived, and no temporary file was left.
    EXPECT_EQ(names_in(to), (std::set<std::string>{"home.pelm", "games.pelm", "mine.pelm"}));
}

TEST_F(MiscFolders, CopyResults)
{
    std::string from = root + "/templates", to = root + "/pages";
    write_text(from + "/home.pelm", "home");
    fs::create_directories(to);
    // The result is 0 when some name matched the pattern and 1 when none did; a folder that does
    // not exist counts as no match.
    struct {
        std::string source;
        const char *pattern;
        int result;
    } cases[] = {
        {from + "/", "*.pelm", 0},
        {from + "/", "*.xml", 1},        // a template folder without ".xml" files
        {from + "/", "home.*", 0},
        {from + "/", "HOME.pelm", 1},    // names are matched case-sensitively
        {root + "/missing/", "*.pelm", 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.source + c.pattern);
        EXPECT_EQ(copy_files(c.source.c_str(), to.c_str(), c.pattern), c.result);
    }
    // The pages folder is shared by all the cases, so a wrongly copied file from any of them would
    // show here.
    EXPECT_EQ(names_in(to), (std::set<std::string>{"home.pelm"}));
}

TEST_F(MiscFolders, CopyOnlyMatchingFolderStillCounts)
{
    std::string from = root + "/templates", to = root + "/pages";
    fs::create_directories(from + "/only_a_folder.pelm");
    fs::create_directories(to);
    // The result speaks of matching names and not of copies made: the folder matches and gives 0,
    // though nothing is copied.
    EXPECT_EQ(copy_files((from + "/").c_str(), to.c_str(), "*.pelm"), 0);
    EXPECT_TRUE(names_in(to).empty());
}

TEST_F(MiscFolders, FailedCopyIsSkippedAndLeavesNothingBehind)
{
    std::string from = root + "/templates", to = root + "/pages";
    write_text(from + "/a.pelm", "a");
    write_text(from + "/b.pelm", "b");
    // A folder stands where a.pelm would go: that copy fails, b.pelm still arrives.
    fs::create_directories(to + "/a.pelm");
    // The file inside shows that the folder in the way is neither emptied nor replaced.
    write_text(to + "/a.pelm/inside", "kept");
    EXPECT_EQ(copy_files((from + "/").c_str(), to.c_str(), "*.pelm"), 0);
    EXPECT_TRUE(fs::is_directory(to + "/a.pelm"));
    EXPECT_EQ(read_text(to + "/a.pelm/inside"), "kept");
    EXPECT_EQ(read_text(to + "/b.pelm"), "b");
    // A temporary file left over from the failed copy of a.pelm would appear as a third name.
    EXPECT_EQ(names_in(to), (std::set<std::string>{"a.pelm", "b.pelm"}));
    // A destination folder that does not exist: nothing copied, still a match.
    EXPECT_EQ(copy_files((from + "/").c_str(), (root + "/nowhere").c_str(), "*.pelm"), 0);
    EXPECT_FALSE(fs::exists(root + "/nowhere"));
}

TEST_F(MiscFolders, CopySkipsPipesAndKeepsThePage)
{
    std::string from = root + "/templates", to = root + "/pages";
    fs::create_directories(from);
    // Opening a pipe for reading blocks until someone writes to it, so the copy must skip it by
    // type; otherwise this test would hang.
    ASSERT_EQ(mkfifo((from + "/pipe.pelm").c_str(), 0600), 0);
    write_text(to + "/pipe.pelm", "page");
    EXPECT_EQ(copy_files((from + "/").c_str(), to.c_str(), "*.pelm"), 0);
    // The page of the same name must not be replaced by an empty file made from the pipe.
    EXPECT_EQ(read_text(to + "/pipe.pelm"), "page");
}

TEST_F(MiscFolders, CopiedPagesStayWritable)
{
    std::string from = root + "/templates", to = root + "/pages";
    write_text(from + "/home.pelm", "home");
    ASSERT_EQ(chmod((from + "/home.pelm").c_str(), 0444), 0);
    fs::create_directories(to);
    EXPECT_EQ(copy_files((from + "/").c_str(), to.c_str(), "*.pelm"), 0);
    struct stat st;
    ASSERT_EQ(stat((to + "/home.pelm").c_str(), &st), 0);
    // The copy does not take over the template's 0444, so the user can change a page made from a
    // read-only template.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(MiscFolders, RenameExtensions)
{
    std::string folder = root + "/pages";
    write_text(folder + "/list.xml", "list");
    write_text(folder + "/home.xml", "old home");
    write_text(folder + "/home.pelm", "new home");
    write_text(folder + "/twice.xml.xml", "twice");
    write_text(folder + "/other.xmlx", "other");
    write_text(folder + "/.hidden.xml", "hidden");
    fs::create_directories(folder + "/sub.xml");

    EXPECT_EQ(change_file_extensions((folder + "/").c_str(), ".xml", ".pelm"), 0);
    // Of the seven entries only list.xml and twice.xml.xml get new names. other.xmlx contains the
    // old extension but does not end in it, and the dot file and the folder are passed over.
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"list.pelm", "home.xml", "home.pelm", "twice.pelm",
                                                       "other.xmlx", ".hidden.xml", "sub.xml"}));
    EXPECT_EQ(read_text(folder + "/list.pelm"), "list");
    // A file whose new name exists is skipped; neither file changes.
    EXPECT_EQ(read_text(folder + "/home.xml"), "old home");
    EXPECT_EQ(read_text(folder + "/home.pelm"), "new home");
    // The cut is at the first ".xml" of the name.
    EXPECT_EQ(read_text(folder + "/twice.pelm"), "twice");
}

TEST_F(MiscFolders, RenameLooksOnlyAtTheFileName)
{
    // A folder whose own name holds the old extension: the path must not be cut there.
    std::string folder = root + "/my.xml pages";
    write_text(folder + "/list.xml", "list");
    // A cut at the first ".xml" of the whole path would fall inside "my.xml pages" and move the
    // file out to root as "my.pelm".
    EXPECT_EQ(change_file_extensions((folder + "/").c_str(), ".xml", ".pelm"), 0);
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"list.pelm"}));
    // Looks one level up as well, where a file renamed by such a wrong cut would land.
    EXPECT_EQ(names_in(root), (std::set<std::string>{"my.xml pages"}));
}

TEST_F(MiscFolders, RenameResults)
{
    std::string folder = root + "/pages";
    write_text(folder + "/home.pelm", "home");
    // The results follow copy_files: 1 when no file has the old extension or the folder does not
    // exist.
    EXPECT_EQ(change_file_extensions((folder + "/").c_str(), ".xml", ".pelm"), 1);
    EXPECT_EQ(change_file_extensions((root + "/missing/").c_str(), ".xml", ".pelm"), 1);
    // An empty old extension is refused, since every name could be said to end in it.
    EXPECT_EQ(change_file_extensions((folder + "/").c_str(), "", ".pelm"), 1);
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"home.pelm"}));
    // The same call works in the other direction, so neither extension is built into the function.
    EXPECT_EQ(change_file_extensions((folder + "/").c_str(), ".pelm", ".xml"), 0);
    EXPECT_EQ(names_in(folder), (std::set<std::string>{"home.xml"}));
}

}  // namespace
