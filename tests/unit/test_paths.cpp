// Tests of where the program's read-only data is looked for: the shared data folder of an
// installed prefix, else the folder of the program itself (the build folder); folders made
// with their parents.
#include <gtest/gtest.h>

#include "test_files.h"
#include "support/paths.h"

#include <filesystem>
#include <sys/stat.h>
#include <string>

namespace fs = std::filesystem;

namespace {

struct data_folder_case {
    const char *name;
    const char *exe_folder;   // below the test's root
    const char *make_folder;  // made below the root first, or nullptr
    const char *make_file;    // written below the root first, or nullptr
    const char *expected;     // below the root
};

const data_folder_case data_folder_cases[] = {
    {"installed prefix", "p/bin/", "p/share/pelmora", nullptr, "p/share/pelmora/"},
    {"bin without shared data", "p/bin/", "p/share/other", nullptr, "p/bin/"},
    {"shared data is a file", "p/bin/", nullptr, "p/share/pelmora", "p/bin/"},
    {"build folder", "build/", "share/pelmora", nullptr, "build/"},
    {"folder ending in bin is no bin folder", "p/mybin/", "p/share/pelmora", nullptr, "p/mybin/"},
    {"bin below bin", "p/bin/bin/", "p/bin/share/pelmora", nullptr, "p/bin/share/pelmora/"},
};

TEST(ProgramDataFolder, FromTheProgramsFolder)
{
    for (const data_folder_case &c : data_folder_cases) {
        SCOPED_TRACE(c.name);
        test_temp_folder root{"pelmora-paths"};
        ASSERT_FALSE(root.path.empty());
        fs::create_directories(root.file(c.exe_folder));
        if (c.make_folder)
            fs::create_directories(root.file(c.make_folder));
        if (c.make_file)
            write_text(root.file(c.make_file), "not a folder");
        char out[300];
        ASSERT_EQ(paths_program_data_folder(root.file(c.exe_folder).c_str(), out, sizeof out), 0);
        EXPECT_EQ(std::string(out), root.file(c.expected));
    }
}

// A path that does not fit is refused whole: a cut one would name another folder.
TEST(ProgramDataFolder, TooLongIsRefusedNotCut)
{
    test_temp_folder root{"pelmora-paths"};
    ASSERT_FALSE(root.path.empty());
    fs::create_directories(root.file("p/bin"));
    fs::create_directories(root.file("p/share/pelmora"));
    std::string exe = root.file("p/bin/");
    std::string installed = root.file("p/share/pelmora/");

    char out[300] = "old";
    EXPECT_EQ(paths_program_data_folder(exe.c_str(), out, (int)installed.size()), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(paths_program_data_folder(exe.c_str(), out, (int)installed.size() + 1), 0);
    EXPECT_EQ(std::string(out), installed);

    std::string build = root.file("build/");
    EXPECT_EQ(paths_program_data_folder(build.c_str(), out, (int)build.size()), 1);
    EXPECT_STREQ(out, "");
}

TEST(MakeFolders, WithTheirParents)
{
    test_temp_folder root{"pelmora-make-folders"};
    ASSERT_FALSE(root.path.empty());
    const std::string deep = root.file("a/b/c");
    EXPECT_EQ(paths_make_folder(deep.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(deep));
    struct stat st;
    ASSERT_EQ(stat(root.file("a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(paths_make_folder(deep.c_str()), 0);   // already there
    write_text(root.file("file"), "x");
    EXPECT_EQ(paths_make_folder(root.file("file").c_str()), 1);
    EXPECT_EQ(paths_make_folder(root.file("file/below").c_str()), 1);
}

}  // namespace
