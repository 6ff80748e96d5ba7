// SIGTERM while the main thread blocks in a system call: the call returns EINTR at once (the
// handler does not restart it) and the quit is posted, also when the kernel gave the signal
// to another thread; those cases run in a child process. And the main loop ends on a signal,
// keeping unsaved edits: that case signals this process and so runs last.
#include "platform/sys.h"
#include "gl_harness.h"
#include "app/editing.h"
#include "app/pelmora.h"
#include "page/node.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

static void *test_signal_from_other_thread(void *)
{
    usleep(200 * 1000);
    raise(SIGTERM);   // directed at this thread, not the blocked one
    return nullptr;
}

// The child: blocks reading a pipe nobody writes. Exit 0 when the read was interrupted and
// the quit posted, 1 when the read ended otherwise.
[[noreturn]] static void test_block_in_read(int from_other_thread)
{
    int fds[2];
    if (pipe(fds) != 0)
        _exit(2);
    pthread_t other;
    if (from_other_thread && pthread_create(&other, nullptr, test_signal_from_other_thread, nullptr) != 0)
        _exit(3);
    char c;
    ssize_t n = read(fds[0], &c, 1);
    int interrupted = n == -1 && errno == EINTR;
    _exit(interrupted && sys_quit_posted() && sys_signalled() ? 0 : 1);
}

// -1 when the child did not end within the limit (it is killed then), else its status.
static int test_wait_ms(pid_t pid, int limit_ms)
{
    for (int waited = 0; waited < limit_ms; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
        usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(Signals, TermInterruptsABlockedReadAndPostsTheQuit)
{
    struct { const char *name; int from_other_thread; } cases[] = {
        {"signal to the process", 0},
        {"signal to another thread", 1},
    };
    for (const auto &c : cases) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            test_block_in_read(c.from_other_thread);
        if (!c.from_other_thread) {
            usleep(200 * 1000);
            kill(pid, SIGTERM);
        }
        EXPECT_EQ(test_wait_ms(pid, 5000), 0) << c.name;
    }
}

TEST(Signals, MainLoopEndsOnTermAndSavesUnsavedEdits)
{
    test_temp_folder folder{"pelmora-signals"};
    ASSERT_FALSE(folder.path.empty());
    snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
    write_text(folder.file("edited.pelm"),
               "<page>\n<pffv>004</pffv>\n<node>\n<type>object</type>\n<name>Moved</name>\n"
               "<description></description>\n<x_position>0</x_position>\n<y_position>0</y_position>\n"
               "<model></model>\n</node>\n</page>\n");
    gl_test_reset_scene(0.07f, 0.13f, 0.19f);
    ASSERT_EQ(scene_load_page("edited.pelm", "Edited"), 0);
    node[0].x = 30;   // an edit not yet saved
    scene_changed = 1;
    raise(SIGTERM);
    run = 1;
    app_main_loop();   // returns at once: the signal posted the quit
    EXPECT_EQ(run, 0);
    EXPECT_NE(read_text(folder.file("edited.pelm")).find("<x_position>30.00</x_position>"), std::string::npos);
    EXPECT_EQ(scene_changed, 0);
}
