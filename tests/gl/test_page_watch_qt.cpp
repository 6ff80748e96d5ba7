// The Qt platform's page watcher for real: a page file rewritten in place by another
// process, replaced by rename (and rewritten again after that, so the watch was taken up
// again), deleted and made anew are each reported; a file of the folder that is not the
// page is reported too (the application then finds its page unchanged); stopping ends the
// reports.
#include <gtest/gtest.h>

#include "platform/sys.h"
#include "platform/watch.h"
#include "test_files.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Pumps the toolkit's events until the watcher reports or 5 s pass: 1 reported.
int reported_within_5s()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        sys_process_events(10);
        if (platform_watch_changed())
            return 1;
    }
    return 0;
}

// Pumps for a short while and says whether anything was reported.
int reported_in_200ms()
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    int seen = 0;
    while (std::chrono::steady_clock::now() < end) {
        sys_process_events(10);
        seen |= platform_watch_changed();
    }
    return seen;
}

struct watch_step {
    const char *what;
    const char *command;   // run by sh in the folder, as another program
    int reported;
};

TEST(PlatformQtWatch, ChangesByAnotherProcessAreReported)
{
    test_temp_folder tmp;
    write_text(tmp.file("page.pelm"), "first\n");
    ASSERT_EQ(platform_watch_file(tmp.file("page.pelm").c_str()), 0);
    EXPECT_EQ(reported_in_200ms(), 0);
    static const watch_step steps[] = {
        {"rewritten in place", "printf 'second\\n' > page.pelm", 1},
        {"replaced by rename", "printf 'third\\n' > .page.tmp && mv .page.tmp page.pelm", 1},
        {"rewritten after the rename", "printf 'fourth\\n' >> page.pelm", 1},
        {"deleted", "rm page.pelm", 1},
        {"made anew", "printf 'fifth\\n' > page.pelm", 1},
        {"written again once made anew", "printf 'sixth\\n' >> page.pelm", 1},
    };
    for (const watch_step &s : steps) {
        SCOPED_TRACE(s.what);
        reported_in_200ms();   // what earlier steps left
        const std::string command = "cd '" + tmp.path + "' && " + s.command;
        ASSERT_EQ(system(command.c_str()), 0);
        EXPECT_EQ(reported_within_5s(), s.reported);
    }
    ASSERT_EQ(platform_watch_file(nullptr), 0);
    reported_in_200ms();
    ASSERT_EQ(system(("printf 'late\\n' > '" + tmp.file("page.pelm") + "'").c_str()), 0);
    EXPECT_EQ(reported_in_200ms(), 0);
}

}   // namespace
