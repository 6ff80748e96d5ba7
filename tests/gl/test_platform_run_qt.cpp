// Tests of the Qt platform's icons and shell services for real: a picture file and a
// document's icon as pixels, the default browser from mimeapps.list, and "open" handed
// to the xdg-open found along PATH (a recording stand-in here), whose exit is watched.
#include <gtest/gtest.h>

#include "commands/run_program.h"
#include "platform/icons.h"
#include "platform/process.h"
#include "test_env.h"
#include "test_files.h"

#include <QColor>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// Checks icon lookups by their pixels and the shell services by their effects on real processes.
// The process tests point the environment at a temporary folder, where small shell scripts take
// the place of xdg-open. Such a child runs on its own, so its result is polled every 10 ms for a
// bounded number of turns. A watched start yields an id that is asked for the exit status until it
// is no longer negative; the last test takes the same road through run_program_named and
// run_watch_poll.
TEST(PlatformQtIcons, PictureFileAndFileIcon)
{
    test_temp_folder tmp;
    // One opaque colour throughout, so each pixel of the icon can be held against a single value.
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(tmp.file("red.png"))));
    write_text(tmp.file("notes.txt"), "some text\n");
    platform_icon icon = {};
    ASSERT_EQ(platform_icon_lookup(tmp.file("red.png").c_str(), nullptr, &icon), 0);
    // Alpha is in the top byte: 0xFFFF0000 is opaque red.
    for (uint32_t p : icon.pixels)
        ASSERT_EQ(p, 0xFFFF0000u);
    // A name the theme lacks falls back to the file's own icon, which draws something.
    platform_icon file = {};
    ASSERT_EQ(platform_icon_lookup("pelmora-no-such-icon", tmp.file("notes.txt").c_str(), &file), 0);
    // Counts pixels that are not fully transparent; the exact picture depends on the installed
    // theme.
    int drawn = 0;
    for (uint32_t p : file.pixels)
        drawn += (p >> 24) != 0;
    EXPECT_GT(drawn, 0);
    // 1 means no icon was found, here for a missing file without a fallback and below for no name
    // at all.
    EXPECT_EQ(platform_icon_lookup(tmp.file("none.png").c_str(), nullptr, &icon), 1);
    EXPECT_EQ(platform_icon_lookup(nullptr, nullptr, &icon), 1);
}

TEST(PlatformQtProcess, DefaultBrowserFromMimeapps)
{
    test_temp_folder tmp;
    test_env env;
    // All four search paths lead into the folder, so the browsers installed on the machine play no
    // part.
    env.set("XDG_CONFIG_HOME", tmp.file("config"));
    env.set("XDG_CONFIG_DIRS", tmp.file("config-dirs"));
    env.set("XDG_DATA_HOME", tmp.file("data"));
    env.set("XDG_DATA_DIRS", tmp.file("data-dirs"));
    // The desktop's name in lower case is the prefix of its own list, test-mimeapps.list below.
    env.set("XDG_CURRENT_DESKTOP", "Test");
    write_text(tmp.file("data/applications/web.desktop"), "[Desktop Entry]\nType=Application\nExec=web %u\n");
    write_text(tmp.file("data/applications/other.desktop"), "[Desktop Entry]\nType=Application\nExec=other %u\n");
    // An added association is not a default, so other.desktop must not win; missing.desktop has no
    // file and is passed over for web.desktop.
    write_text(tmp.file("config/mimeapps.list"),
               "[Added Associations]\nx-scheme-handler/https=other.desktop\n"
               "[Default Applications]\nx-scheme-handler/https=missing.desktop;web.desktop;\n");
    char out[4096] = "";
    ASSERT_EQ(platform_default_browser(out, sizeof out), 0);
    EXPECT_EQ(out, tmp.file("data/applications/web.desktop"));
    // The desktop's own list comes first.
    write_text(tmp.file("config/test-mimeapps.list"), "[Default Applications]\nx-scheme-handler/https=other.desktop\n");
    ASSERT_EQ(platform_default_browser(out, sizeof out), 0);
    EXPECT_EQ(out, tmp.file("data/applications/other.desktop"));
}

TEST(PlatformQtProcess, OpenHandsTheTargetToXdgOpen)
{
    test_temp_folder tmp;
    test_env env;
    std::string marker = tmp.file("opened");
    // printf repeats its format for each argument, so a path split at the space would give two
    // bracket pairs. The rename makes the marker appear only when complete, and mv has its full
    // path because PATH holds nothing but the script's folder.
    write_text(tmp.file("bin/xdg-open"), "#!/bin/sh\nprintf '[%s]' \"$@\" > '" + marker + ".part'\n/bin/mv '" +
                                             marker + ".part' '" + marker + "'\n");
    chmod(tmp.file("bin/xdg-open").c_str(), 0755);
    env.set("PATH", tmp.file("bin"));
    ASSERT_EQ(platform_shell_open("/home/u/My Letter.odt"), 0);
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_text(marker), "[/home/u/My Letter.odt]");
}

// The status the watched xdg-open ends with, waited for at most ten seconds; -1 when it
// has not ended by then.
int platform_run_wait_status(int watch)
{
    for (int i = 0; i < 1000; i++) {
        // Negative means still running; zero and above is the final status.
        int status = platform_shell_open_status(watch);
        if (status >= 0)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

TEST(PlatformQtProcess, TheExitOfAWatchedXdgOpenIsSeen)
{
    test_temp_folder tmp;
    test_env env;
    // The script's folder comes first so its xdg-open wins; the system folders stay for commands
    // such as sleep.
    env.set("PATH", tmp.file("bin") + ":/usr/bin:/bin");
    // A child killed by a signal counts as 128 plus its number, so 9 gives 137. The last script
    // ends with 9 unless its first argument is the whole text with the space, so 3 proves it
    // arrived unsplit.
    struct {
        const char *script;
        int status;
    } cases[] = {
        {"exit 4", 4},
        {"exit 0", 0},
        {"kill -9 $$", 128 + 9},
        {"[ \"$1\" = 'mailto:a b' ] || exit 9; exit 3", 3},
    };
    for (auto &c : cases) {
        write_text(tmp.file("bin/xdg-open"), std::string("#!/bin/sh\n") + c.script + "\n");
        chmod(tmp.file("bin/xdg-open").c_str(), 0755);
        int watch = -1;
        ASSERT_EQ(platform_shell_open_watched("mailto:a b", &watch), 0) << c.script;
        ASSERT_GE(watch, 0) << c.script;
        // Waits for the exit before the next turn rewrites the script.
        EXPECT_EQ(platform_run_wait_status(watch), c.status) << c.script;
    }
    // One still running is let go; its id serves again.
    write_text(tmp.file("bin/xdg-open"), "#!/bin/sh\nsleep 2\nexit 4\n");
    int first = -1, again = -1;
    ASSERT_EQ(platform_shell_open_watched("mailto:x", &first), 0);
    // The script sleeps for two seconds, so a status read at once must find it running.
    EXPECT_EQ(platform_shell_open_status(first), -1);
    platform_shell_open_forget(first);
    EXPECT_EQ(platform_shell_open_status(first), 0);   // nothing more to say
    write_text(tmp.file("bin/xdg-open"), "#!/bin/sh\nexit 5\n");
    ASSERT_EQ(platform_shell_open_watched("mailto:x", &again), 0);
    // The new script ends with 5, not 4, so a status left from the forgotten process would be
    // noticed.
    EXPECT_EQ(platform_run_wait_status(again), 5);
}

TEST(PlatformQtProcess, AnActionWhoseXdgOpenExitsFourIsReportedWithItsCommand)
{
    test_temp_folder tmp;
    test_env env;
    env.set("PATH", tmp.file("bin") + ":/usr/bin:/bin");
    write_text(tmp.file("bin/xdg-open"), "#!/bin/sh\nexit 4\n");
    chmod(tmp.file("bin/xdg-open").c_str(), 0755);
    // Drops watches left by earlier tests, whose failures could otherwise be reported here.
    run_watch_reset();
    ASSERT_EQ(run_program_named("mailto:$NAME", "someone"), RUN_STARTED);
    char command[RUN_SHOWN_SIZE] = "";
    int failed = 0;
    // Stops at the first report; until the child's exit has been seen the poll gives 0.
    for (int i = 0; i < 1000 && !failed; i++) {
        failed = run_watch_poll(command, sizeof command);
        if (!failed)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(failed, 1);
    EXPECT_STREQ(command, "mailto:someone");
    // A failure is reported once; the next poll has nothing left.
    EXPECT_EQ(run_watch_poll(command, sizeof command), 0);
}

}  // namespace
