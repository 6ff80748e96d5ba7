// The use counts: a run adds one, scores halve every week, the table never grows past its
// bound (the weakest goes), the file round-trips, and a corrupt or foreign file is ignored
// and written anew.
#include "find/find_use.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <cmath>

static const int64_t WEEK = FIND_USE_HALF_LIFE_S;

class FindUse : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        find_use_clear();
    }
    void TearDown() override
    {
        find_use_clear();
    }
};

TEST_F(FindUse, ScoresGrowWithRunsAndHalveEveryWeek)
{
    const int64_t t0 = 1700000000;
    EXPECT_EQ(find_use_score("/p/home.pelm", "firefox", t0), 0.0);
    find_use_record("/p/home.pelm", "firefox", t0);
    find_use_record("/p/home.pelm", "firefox", t0);
    EXPECT_DOUBLE_EQ(find_use_score("/p/home.pelm", "firefox", t0), 2.0);
    EXPECT_NEAR(find_use_score("/p/home.pelm", "firefox", t0 + WEEK), 1.0, 1e-9);
    EXPECT_NEAR(find_use_score("/p/home.pelm", "firefox", t0 + 3 * WEEK), 0.25, 1e-9);
    // A run a week later adds to what is left.
    find_use_record("/p/home.pelm", "firefox", t0 + WEEK);
    EXPECT_NEAR(find_use_score("/p/home.pelm", "firefox", t0 + WEEK), 2.0, 1e-9);
    // The same command on another page is another object.
    EXPECT_EQ(find_use_score("/p/other.pelm", "firefox", t0), 0.0);
    // A clock that went back never makes a score grow.
    EXPECT_NEAR(find_use_score("/p/home.pelm", "firefox", t0 - WEEK), 2.0, 1e-9);
}

TEST_F(FindUse, MostUsedComeHighestFirst)
{
    const int64_t t0 = 1700000000;
    const char *commands[] = {"a", "b", "c", "d"};
    const int runs[] = {1, 4, 2, 3};
    for (int i = 0; i < 4; i++)
        for (int r = 0; r < runs[i]; r++)
            find_use_record("/p/home.pelm", commands[i], t0);
    // An old burst fades behind this week's use.
    for (int r = 0; r < 6; r++)
        find_use_record("/p/home.pelm", "old", t0 - 4 * WEEK);
    int top[3];
    ASSERT_EQ(find_use_most(t0, top, 3), 3);
    EXPECT_EQ(find_use_table[top[0]].command, "b");
    EXPECT_EQ(find_use_table[top[1]].command, "d");
    EXPECT_EQ(find_use_table[top[2]].command, "c");
    int all[15];
    EXPECT_EQ(find_use_most(t0, all, 15), 5);
    EXPECT_EQ(find_use_table[all[4]].command, "old");
}

TEST_F(FindUse, TheTableIsBoundedAndTheWeakestGoes)
{
    const int64_t t0 = 1700000000;
    find_use_record("/p/home.pelm", "kept", t0);
    find_use_record("/p/home.pelm", "kept", t0);
    for (int i = 0; i < FIND_USE_MAX + 500; i++)
        find_use_record("/p/home.pelm", ("cmd" + std::to_string(i)).c_str(), t0 + i);
    EXPECT_EQ(find_use_total, FIND_USE_MAX);
    EXPECT_GT(find_use_score("/p/home.pelm", "kept", t0), 1.9);
    // The newest single runs survive, the oldest single runs went.
    EXPECT_GT(find_use_score("/p/home.pelm", ("cmd" + std::to_string(FIND_USE_MAX + 499)).c_str(),
                             t0 + FIND_USE_MAX + 499),
              0.0);
    EXPECT_EQ(find_use_score("/p/home.pelm", "cmd0", t0), 0.0);
    // Texts beyond the limit are not counted at all.
    std::string long_command(FIND_USE_TEXT_MAX + 1, 'x');
    find_use_record("/p/home.pelm", long_command.c_str(), t0);
    EXPECT_EQ(find_use_score("/p/home.pelm", long_command.c_str(), t0), 0.0);
}

TEST_F(FindUse, TheFileRoundTripsAwkwardTexts)
{
    test_temp_folder dir;
    const int64_t t0 = 1700000000;
    find_use_record("/p/tab\there.pelm", "echo \"a\\b\"\nnext", t0);
    find_use_record("/p/Игры.pelm", "игра --полный", t0 - 100);
    find_use_record("/p/Игры.pelm", "игра --полный", t0);
    ASSERT_EQ(find_use_save(dir.file("use").c_str()), 0);
    double before = find_use_score("/p/Игры.pelm", "игра --полный", t0);
    find_use_clear();
    ASSERT_EQ(find_use_load(dir.file("use").c_str()), 0);
    EXPECT_EQ(find_use_total, 2);
    EXPECT_DOUBLE_EQ(find_use_score("/p/Игры.pelm", "игра --полный", t0), before);
    EXPECT_DOUBLE_EQ(find_use_score("/p/tab\there.pelm", "echo \"a\\b\"\nnext", t0), 1.0);
    // Saving what was read writes the same bytes.
    std::string first = read_text(dir.file("use"));
    ASSERT_EQ(find_use_save(dir.file("use").c_str()), 0);
    EXPECT_EQ(read_text(dir.file("use")), first);
}

TEST_F(FindUse, MissingCorruptAndForeignFilesAreIgnored)
{
    test_temp_folder dir;
    const std::string good = "pelmora-use 1\n2\t1700000000\t/p/home.pelm\tfirefox\n";
    static const char *const bad[] = {
        "",
        "pelmora-use 2\n",
        "something else\n2\t1700000000\t/p/home.pelm\tfirefox\n",
        "pelmora-use 1\n2\t1700000000\t/p/home.pelm\n",           // a field missing
        "pelmora-use 1\nx\t1700000000\t/p/home.pelm\tfirefox\n",  // not a number
        "pelmora-use 1\n-1\t1700000000\t/p/home.pelm\tfirefox\n", // a negative score
        "pelmora-use 1\nnan\t1700000000\t/p/home.pelm\tfirefox\n",
        "pelmora-use 1\n2\t1700000000\t/p/home.pelm\tfire\\qfox\n", // a bad escape
        "pelmora-use 1\n2\t1700000000\t/p/home.pelm\tfirefox",      // cut short
        "pelmora-use 1\n2\t1\t/p/a.pelm\tx\n2\t1\t/p/a.pelm\tx\n",  // twice the same object
    };
    EXPECT_EQ(find_use_load(dir.file("missing").c_str()), 1);
    EXPECT_EQ(find_use_load(dir.path.c_str()), 1); // a folder
    for (const char *text : bad) {
        write_text(dir.file("use"), good);
        ASSERT_EQ(find_use_load(dir.file("use").c_str()), 0);
        write_text(dir.file("use"), text);
        EXPECT_EQ(find_use_load(dir.file("use").c_str()), 1) << text;
        EXPECT_EQ(find_use_total, 0) << text;
    }
    // Written anew on the next save.
    find_use_record("/p/home.pelm", "firefox", 1700000000);
    ASSERT_EQ(find_use_save(dir.file("use").c_str()), 0);
    EXPECT_EQ(read_text(dir.file("use")), "pelmora-use 1\n1\t1700000000\t/p/home.pelm\tfirefox\n");
}
