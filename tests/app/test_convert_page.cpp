// --convert-page when it is killed: SIGTERM, SIGINT or SIGHUP during the write ends it by
// that signal with no temporary file left beside OUT, and what a conversion killed outright
// left there is removed by the next one (only the writer's files, for OUT's name).
#include <gtest/gtest.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include "app/tools.h"
#include "support/safe_file.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Converts a small page with one object in a temporary folder and checks which names are left
// there. The first test forks a child whose write stalls, waits until its temporary file appears,
// sends a signal and then inspects the exit status and the old output. The second plants leftovers
// under the number of a process that has already ended and runs the conversion in the test process
// itself.
const char page_text[] =
    "<page>\n<pffv>004</pffv>\n<node>\n<type>object</type>\n<name>One</name>\n"
    "<description></description>\n<x_position>0</x_position>\n<y_position>0</y_position>\n"
    "<model></model>\n</node>\n</page>\n";

// A write that takes its first bytes and then waits to be killed.
size_t write_then_wait(const void *data, size_t size, size_t count, FILE *f)
{
    // Only the first items are written, and the flush moves them out of the stdio buffer, so the
    // file is left truly half written.
    safe_file_default.write(data, size, count > 16 ? 16 : count, f);
    fflush(f);
    // pause returns once a signal handler has run, so the loop keeps this write from ever
    // finishing.
    for (;;)
        pause();
}

bool has_temporary_file(const std::string &folder)
{
    for (auto &name : names_in(folder))
        if (safe_file_is_temp_name(name.c_str()))
            return true;
    return false;
}

TEST(ConvertPage, KilledDuringTheWriteLeavesNoTemporaryFile)
{
    test_temp_folder root{"pelmora-convert-killed"};
    ASSERT_FALSE(root.path.empty());
    write_text(root.file("in.pelm"), page_text);
    write_text(root.file("out.pelm"), "the old page");
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Set after the fork, so only the child's writer stalls and the parent's stays as it
            // was.
            safe_file.write = write_then_wait;
            // _exit keeps the child from going on with the test and from running the destructor of
            // the folder its parent still uses.
            _exit(tool_convert_page(root.file("in.pelm").c_str(), root.file("out.pelm").c_str()));
        }
        bool writing = false;
        // Waits up to 500 * 10 ms, about five seconds, for the write to begin.
        for (int i = 0; i < 500 && !writing; i++) {
            writing = has_temporary_file(root.path);
            if (!writing)
                usleep(10 * 1000);
        }
        EXPECT_TRUE(writing) << "the conversion never began its write";
        // Sent even if no write was seen; otherwise a stalled child would make the waitpid below
        // hang.
        kill(pid, sig);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The child must die of the signal itself; an ordinary exit with an error code does not
        // count.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(names_in(root.path), (std::set<std::string>{"in.pelm", "out.pelm"}));
        EXPECT_EQ(read_text(root.file("out.pelm")), "the old page");
    }
}

TEST(ConvertPage, RemovesWhatAConversionKilledOutrightLeft)
{
    test_temp_folder root{"pelmora-convert-leftovers"};
    ASSERT_FALSE(root.path.empty());
    pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    // Until it is waited for, an ended child still holds its process number and could pass for a
    // running writer.
    waitpid(gone, nullptr, 0);
    const std::string pid = std::to_string(gone);
    write_text(root.file("in.pelm"), page_text);
    const std::string own = ".out.pelm." + pid + "-0123456789abcdef.tmp";
    const std::string other = ".other.pelm." + pid + "-0123456789abcdef.tmp";   // not for OUT
    const std::string folder = ".out.pelm." + pid + "-fedcba9876543210.tmp";    // not the writer's
    write_text(root.file(own), "<page>\n<pf");
    write_text(root.file(other), "x");
    // This makes a folder whose name has the form of a temporary file, with a file inside that
    // must survive.
    write_text(root.file(folder) + "/mine.txt", "the user's");
    testing::internal::CaptureStderr();
    EXPECT_EQ(tool_convert_page(root.file("in.pelm").c_str(), root.file("out.pelm").c_str()), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    // Of the three planted names only the first may go: it is a plain file and belongs to this
    // output name.
    EXPECT_EQ(names_in(root.path), (std::set<std::string>{"in.pelm", "out.pelm", other, folder}));
    EXPECT_EQ(read_text(root.file(folder) + "/mine.txt"), "the user's");
    EXPECT_NE(said.find(root.file(folder) + " is left as it is"), std::string::npos) << said;
    EXPECT_NE(read_text(root.file("out.pelm")).find("<name>One</name>"), std::string::npos);
}

}   // namespace
