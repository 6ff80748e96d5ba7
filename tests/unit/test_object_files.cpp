// The object catalogue: header lines, categories, listing rules, look-ups, the build-once
// guarantee under concurrent callers, and the printed listing.
#include "models/object_files.h"
#include "support/paths.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string HEADERS_DIR = std::string(PELMORA_FIXTURES) + "/catalogue/headers/";

// Builds a fresh catalogue of folder (which ends in "/").
void catalogue_build(const std::string &folder)
{
    // The folder has to be set before the load reads it, and object_files_init() has to come in
    // between: without it, object_files_load() would keep a catalogue that is already built.
    str_copy(object_dir_location, folder.c_str(), sizeof object_dir_location);
    object_files_init();
    object_files_load();
}

// A failed ASSERT leaves only this helper, not the test that called it. Empty text still creates
// the file, which several tests use for models without headers.
void write_file(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::string category_of(int entry)
{
    // An entry stores its category as an index into object_catagory, so the name has to be looked
    // up there.
    return object_catagory[object_files[entry].category];
}

// Each test gets its own temporary models folder and leaves object_dir_location as found.
class ObjectFiles : public ::testing::Test {
protected:
    char saved_dir[sizeof object_dir_location];
    std::string temp;

    // The old folder is saved before anything that can fail, because TearDown() also runs after a
    // failed SetUp() and copies saved_dir back. mkdtemp() fills in the X characters in place, so
    // the pattern must be a writable array. The slash is added because file names are appended
    // directly to temp.
    void SetUp() override
    {
        memcpy(saved_dir, object_dir_location, sizeof saved_dir);
        char pattern[] = "/tmp/pelmora_catalogue_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        temp = std::string(pattern) + "/";
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + temp + "'";
        EXPECT_EQ(system(command.c_str()), 0);
        memcpy(object_dir_location, saved_dir, sizeof saved_dir);
    }
};

struct header_case {
    // file_name is the key to look up; name and category are the values expected from the file's
    // headers, or the fallbacks when it has none that count. "#name:" is six characters long, so a
    // header pushed one place to the right yields ":Lamp".
    const char *file_name;
    const char *name;
    const char *category;
};

// The fixture folder holds one file per header rule.
const header_case HEADER_CASES[] = {
    {"desk_lamp.obj", "Desk Lamp", "Office"},          // two headers; the third line is not read
    {"plain_box.obj", "plain_box", "Misc"},            // no headers: file name without ".obj"
    {"garden_gnome.obj", "Gnome", "Garden"},           // the "catagory" spelling
    {"sixth_line.obj", "sixth_line", "Misc"},          // header in line 6 is ignored
    {"fifth_line.obj", "Just In Time", "Misc"},        // header in line 5 is read
    {"two_names.obj", "Second", "Misc"},               // two names count as the two headers
    {"spaced.obj", " Spaced Out", " Office"},          // a space after the colon is kept
    {"crlf_chair.obj", "Chair", "Office"},             // CR LF line ends are cut
    {"indented.obj", ":Lamp", "Misc"},                 // value taken after the sixth character
    {"long_name.obj", "A Very Long Display ", "Misc"}, // names cut to 20 characters
    {"a_really_long_file_name_here.obj", "a_really_long_file_n", "Misc"},
    {"long_read.obj", "Piece Five", "Misc"},           // a 2500-character line is 3 pieces
    {"long_skipped.obj", "long_skipped", "Misc"},      // ... so its header is the sixth piece
    {"Zebra.obj", "Capital", "Misc"},
    {"UPPER.OBJ", "Upper Case", "Misc"},              // ".obj" in any letter case
};

TEST_F(ObjectFiles, HeaderRulesGiveNameAndCategory)
{
    catalogue_build(HEADERS_DIR);
    ASSERT_EQ(object_files_loaded_flag.load(), 2);
    for (const header_case &c : HEADER_CASES) {
        SCOPED_TRACE(c.file_name);
        int id = object_files_get_id_from_file(c.file_name);
        // Entry 0 is Default and -1 means not found, so a file that was really listed has an id
        // above 0.
        ASSERT_GT(id, 0);
        EXPECT_STREQ(object_files[id].name, c.name);
        EXPECT_EQ(category_of(id), c.category);
        EXPECT_EQ(std::string(object_files[id].path), HEADERS_DIR + c.file_name);
    }
}

TEST_F(ObjectFiles, ListsObjFilesOfAnyCaseSortedByName)
{
    catalogue_build(HEADERS_DIR);
    // Not listed: .hidden.obj, notes.txt, the directory folder.obj.
    const char *expected[] = {
        "", "UPPER.OBJ", "Zebra.obj", "a_really_long_file_name_here.obj", "crlf_chair.obj", "desk_lamp.obj",
        "fifth_line.obj", "garden_gnome.obj", "indented.obj", "long_name.obj", "long_read.obj",
        "long_skipped.obj", "plain_box.obj", "sixth_line.obj", "spaced.obj", "two_names.obj",
    };
    ASSERT_EQ(object_files_total, (int)std::size(expected));
    for (int i = 0; i < object_files_total; i++)
        EXPECT_STREQ(object_files[i].file_name, expected[i]) << i;
}

TEST_F(ObjectFiles, CategoriesAreNumberedInOrderOfFirstUse)
{
    catalogue_build(HEADERS_DIR);
    const char *expected[] = {"All", "Misc", "Office", "Garden", " Office"};
    ASSERT_EQ(object_catagory_total, (int)std::size(expected));
    for (int i = 0; i < object_catagory_total; i++)
        EXPECT_STREQ(object_catagory[i], expected[i]) << i;
}

// Display names match in any letter case but only as a whole, so "Desk" does not find "Desk Lamp".
// File names must match exactly, including case.
TEST_F(ObjectFiles, DefaultEntryAndLookups)
{
    catalogue_build(HEADERS_DIR);
    EXPECT_STREQ(object_files[0].name, "Default");
    EXPECT_STREQ(object_files[0].file_name, "");
    EXPECT_EQ(object_files[0].category, 0);

    EXPECT_EQ(object_files_get_id_from_name("default"), 0);
    EXPECT_EQ(object_files_get_id_from_name("DESK lamp"), object_files_get_id_from_file("desk_lamp.obj"));
    EXPECT_EQ(object_files_get_id_from_name("Desk"), -1);
    EXPECT_EQ(object_files_get_id_from_file(""), 0);
    EXPECT_EQ(object_files_get_id_from_file("DESK_LAMP.obj"), -1);
    EXPECT_GT(object_files_get_id_from_file("UPPER.OBJ"), 0);
    EXPECT_EQ(object_files_get_id_from_file("upper.obj"), -1);   // the file name is exact
    EXPECT_EQ(object_files_get_id_from_file(".hidden.obj"), -1);
}

// A folder that cannot be read is no error: the load still ends with the flag at 2, and the
// catalogue holds Default plus the two built-in categories.
TEST_F(ObjectFiles, MissingOrEmptyFolderLeavesOnlyDefault)
{
    for (const std::string &folder : {temp, temp + "absent/", std::string()}) {
        SCOPED_TRACE(folder);
        catalogue_build(folder);
        EXPECT_EQ(object_files_total, 1);
        EXPECT_EQ(object_catagory_total, 2);
        EXPECT_EQ(object_files_loaded_flag.load(), 2);
    }
}

// With All and Misc taking 0 and 1, file n gets category n + 1 until the table is full at 30:
// c01.obj gets 2 and c28.obj gets 29. Files 29 and 30 then fall back to Misc.
TEST_F(ObjectFiles, TwentyEighthNewCategoryIsTheLastOwnIndex)
{
    for (int i = 1; i <= 30; i++) {
        char name[16], text[32];
        snprintf(name, sizeof name, "c%02d.obj", i);
        snprintf(text, sizeof text, "#category:Cat %02d\n", i);
        write_file(temp + name, text);
    }
    catalogue_build(temp);
    ASSERT_EQ(object_files_total, 31);
    EXPECT_EQ(object_catagory_total, 30);
    EXPECT_EQ(object_files[1].category, 2);
    EXPECT_EQ(object_files[28].category, 29);
    EXPECT_STREQ(object_catagory[29], "Cat 28");
    EXPECT_EQ(object_files[29].category, 1);
    EXPECT_EQ(object_files[30].category, 1);
    // Known names are still found once the table is full.
    EXPECT_EQ(object_catagory_get_id("Cat 05"), 6);
    EXPECT_EQ(object_catagory_get_id("Something New"), 1);
}

// Looking up an unknown category adds it, so the order of these calls decides the numbers: "misc"
// differs from "Misc" and becomes 2, the long name becomes 3. The same lookup must compare the cut
// form, or the second call would add a duplicate.
TEST_F(ObjectFiles, CategoryLookupIsExactAndCutsLongNames)
{
    catalogue_build(temp);
    EXPECT_EQ(object_catagory_get_id("All"), 0);
    EXPECT_EQ(object_catagory_get_id("Misc"), 1);
    EXPECT_EQ(object_catagory_get_id("misc"), 2);
    EXPECT_EQ(object_catagory_get_id("A category name longer than twenty"), 3);
    EXPECT_STREQ(object_catagory[3], "A category name long");
    // The same long name again finds the category it made instead of adding a copy.
    EXPECT_EQ(object_catagory_get_id("A category name longer than twenty"), 3);
    EXPECT_EQ(object_catagory_total, 4);
}

// Default takes entry 0, leaving room for 99 files. As they are taken in sorted order, m099.obj is
// the last one in and m100.obj onwards is left out.
TEST_F(ObjectFiles, MoreThanNinetyNineFilesFillTheTableAndStop)
{
    for (int i = 1; i <= 120; i++) {
        char name[16];
        snprintf(name, sizeof name, "m%03d.obj", i);
        write_file(temp + name, "");
    }
    catalogue_build(temp);
    ASSERT_EQ(object_files_total, OBJECT_FILES_MAX);
    EXPECT_STREQ(object_files[OBJECT_FILES_MAX - 1].file_name, "m099.obj");
    EXPECT_EQ(object_files_get_id_from_file("m100.obj"), -1);
}

// The three unusable names all sort ahead of d_real.obj, so it can only be entry 1 if a skipped
// file leaves no gap behind. The fifo has no writer, so a plain blocking open for reading would
// hang the test.
TEST_F(ObjectFiles, UnusableFilesAreSkippedAndTheirEntryReused)
{
    ASSERT_EQ(symlink("/nonexistent/pelmora.obj", (temp + "a_dangling.obj").c_str()), 0);
    ASSERT_EQ(mkfifo((temp + "b_fifo.obj").c_str(), 0600), 0);
    // Path longer than 255 characters: folder + 251 + ".obj".
    write_file(temp + std::string(251, 'c') + ".obj", "");
    write_file(temp + "d_real.obj", "#name:Real\n");
    catalogue_build(temp);
    ASSERT_EQ(object_files_total, 2);
    EXPECT_STREQ(object_files[1].file_name, "d_real.obj");
    EXPECT_STREQ(object_files[1].name, "Real");
}

TEST_F(ObjectFiles, ScanUsesItsOwnCopyOfTheFolder)
{
    catalogue_build(HEADERS_DIR);
    EXPECT_EQ(std::string(object_dir_location), HEADERS_DIR);
}

TEST_F(ObjectFiles, LoadedCatalogueIsNotBuiltAgain)
{
    write_file(temp + "first.obj", "");
    catalogue_build(temp);
    // The build counter is not assumed to start at zero, since other tests build catalogues too;
    // only the change from here on counts.
    int builds = object_files_build_count.load();
    write_file(temp + "second.obj", "");
    object_files_load();
    EXPECT_EQ(object_files_build_count.load(), builds);
    EXPECT_EQ(object_files_total, 2);
}

// The latch lets all eight threads call object_files_load() at about the same time. Each one
// records what it sees straight after the call returns, so a caller that did not wait for the
// builder would show a flag other than 2 or a total short of 41 (40 files plus Default).
TEST_F(ObjectFiles, ConcurrentCallersBuildOnceAndAllSeeTheWholeCatalogue)
{
    for (int i = 1; i <= 40; i++) {
        char name[16];
        snprintf(name, sizeof name, "t%02d.obj", i);
        write_file(temp + name, "#name:Thing\n#category:Tools\n");
    }
    str_copy(object_dir_location, temp.c_str(), sizeof object_dir_location);
    object_files_init();
    int builds = object_files_build_count.load();

    const int callers = 8;
    std::latch start(callers);
    std::vector<int> seen_total(callers, -1), seen_flag(callers, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < callers; t++) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            object_files_load();
            // Each thread writes only its own slot, so the vectors need no lock, and they are read
            // after the joins.
            seen_flag[t] = object_files_loaded_flag.load();
            seen_total[t] = object_files_total;
        });
    }
    for (std::thread &th : threads)
        th.join();

    EXPECT_EQ(object_files_build_count.load(), builds + 1);
    for (int t = 0; t < callers; t++) {
        EXPECT_EQ(seen_flag[t], 2) << t;
        EXPECT_EQ(seen_total[t], 41) << t;
    }
    EXPECT_EQ(object_catagory_total, 3);
}

// If load were called before the thread had claimed the work, this thread could do the build
// itself and the wait would go untested. The polling gives up after about ten seconds, and the
// check after it reports a thread that never started.
TEST_F(ObjectFiles, BackgroundThreadBuildsTheCatalogueAndLoadWaitsForIt)
{
    write_file(temp + "lamp.obj", "#name:Lamp\n");
    str_copy(object_dir_location, temp.c_str(), sizeof object_dir_location);
    object_files_init();
    int builds = object_files_build_count.load();
    object_files_background_load();
    // Wait until the thread has claimed the load, then let load wait for the result.
    for (int i = 0; i < 1000 && object_files_loaded_flag.load() == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(object_files_loaded_flag.load(), 0);
    object_files_load();
    EXPECT_EQ(object_files_loaded_flag.load(), 2);
    EXPECT_EQ(object_files_build_count.load(), builds + 1);
    EXPECT_EQ(object_files_get_id_from_name("lamp"), 1);
}

// Runs object_files_print() into memory. The stream sets buffer and size for good only when it is
// closed, so fclose() comes before they are read, and the buffer is freed after its text is
// copied.
std::string print_to_string()
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buffer, &size);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(object_files_print(out), 0);
    fclose(out);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

// A tab inside a name or category is printed as a space, so each line keeps its four columns.
// Default has an empty file name, hence the tab at the end of its line.
TEST_F(ObjectFiles, PrintWritesOneTabSeparatedLinePerEntry)
{
    write_file(temp + "desk.obj", "#name:Desk Lamp\n#category:Office\n");
    write_file(temp + "tabbed.obj", "#name:Tab\there\n#category:Two\twords\n");
    catalogue_build(temp);
    EXPECT_EQ(print_to_string(),
              "0\tDefault\tAll\t\n"
              "1\tDesk Lamp\tOffice\tdesk.obj\n"
              "2\tTab here\tTwo words\ttabbed.obj\n");
}

// Only object_files_init() is called here, so the printed entries prove that printing loads the
// catalogue itself.
TEST_F(ObjectFiles, PrintLoadsTheCatalogueFirstAndReportsAFailedWrite)
{
    write_file(temp + "desk.obj", "");
    str_copy(object_dir_location, temp.c_str(), sizeof object_dir_location);
    object_files_init();
    EXPECT_EQ(print_to_string(), "0\tDefault\tAll\t\n1\tdesk\tMisc\tdesk.obj\n");

    FILE *full = fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    // Writes to /dev/full fail for lack of space. So little text fits in the stdio buffer, so the
    // error appears only on a flush, and the print has to flush before it can return 1.
    EXPECT_EQ(object_files_print(full), 1);
    fclose(full);
}

} // namespace

// Model files are found as a Linux user expects: ".obj" in any letter case, hidden files
// left out.
TEST_F(ObjectFiles, ObjEndingInAnyCaseCountsHiddenFilesDoNot)
{
    struct row {
        const char *file_name;
        bool listed;
    } rows[] = {
        {"CHAIR.OBJ", true}, {"desk.Obj", true}, {"lamp.obj", true}, {"Mixed.oBj", true},
        {".hidden.obj", false}, {".SHOUT.OBJ", false}, {".obj", false}, {"box.obj.bak", false},
        {"boxobj", false}, {"box.objx", false}, {"box.ob", false},
    };
    // The four listed names give ids above 0. The rest fail because they start with a dot or do
    // not end in exactly ".obj", so the total must be 5 with Default.
    for (const row &r : rows)
        write_file(temp + r.file_name, "v 0 0 0\n");
    catalogue_build(temp);
    int listed = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.file_name);
        int id = object_files_get_id_from_file(r.file_name);
        EXPECT_EQ(id > 0, r.listed);
        listed += r.listed;
    }
    EXPECT_EQ(object_files_total, 1 + listed);
    // The display name drops the ending whatever its case.
    EXPECT_STREQ(object_files[object_files_get_id_from_file("CHAIR.OBJ")].name, "CHAIR");
}
