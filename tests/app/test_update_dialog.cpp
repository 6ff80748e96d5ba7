// The new-version dialog's behaviour without a window: its state after each of the six
// notifications, the installer start and the download page, Cancel; where it is placed
// over the main window; and the main loop's offer, shown at most once per run.
#include <gtest/gtest.h>

#include "app/dialogs.h"
#include "app/pelmora.h"
#include "app/update.h"
#include "commands/run_program.h"
#include "dialogs/dialog_center.h"
#include "dialogs/update_dialog.h"
#include "net/http_client.h"
#include "platform/null/sys_null.h"
#include "platform/null/update_ui_null.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/timer.h"
#include "test_files.h"
#include "test_http_server.h"
#include "test_signing_key.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> opened_pages;
int record_page(const char *address)
{
    opened_pages.push_back(address);
    return 0;
}

std::vector<std::string> started;
int record_start(const char *path)
{
    started.push_back(path);
    return 0;
}

int thread_started(auto_update_notify_fn, void *) { return 0; }
int thread_refused(auto_update_notify_fn, void *) { return 1; }
void ignore_notification(void *, int, int) {}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class UpdateDialog : public ::testing::Test {
protected:
    test_temp_folder folder{"pelmora-update-dialog"};
    char saved_local[261];

    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        dialog_update_connect();   // as start-up does
        memcpy(saved_local, local_data_location, sizeof saved_local);
        str_copy(local_data_location, folder.file("data").c_str(), sizeof local_data_location);
        ASSERT_EQ(mkdir(folder.file("tmp").c_str(), 0700), 0);
        setenv("TMPDIR", folder.file("tmp").c_str(), 1);
        options_set_defaults();
        str_copy(pelmora_options.update_server, "http://u.test", sizeof pelmora_options.update_server);
        str_copy(pelmora_options.update_server_name, "u.test", sizeof pelmora_options.update_server_name);
        str_copy(new_version_string, "1.4.2", sizeof new_version_string);
        http_client_apply_proxy_setting(nullptr, nullptr);
        opened_pages.clear();
        started.clear();
        update_dialog_open_page = record_page;
        update_dialog_start_download = thread_started;
        auto_update_launch = record_start;
        auto_update_download_pause_ms = 0;
        sys_null_reset();
        update_ui_null_reset();
    }

    void TearDown() override
    {
        memcpy(local_data_location, saved_local, sizeof saved_local);
        unsetenv("TMPDIR");
        update_dialog_open_page = run_program;
        update_dialog_start_download = auto_update_start_download;
        auto_update_launch = auto_update_launch_default;
        auto_update_download_pause_ms = 1500;
        auto_update_state = 2;
        new_version.store(0);
        options_set_defaults();
    }

    // The dialog after "Download Pelmora" was pressed.
    static update_dialog_state downloading()
    {
        update_dialog_state s;
        update_dialog_open(&s);
        update_dialog_download(&s, ignore_notification, nullptr);
        return s;
    }
};

TEST_F(UpdateDialog, OpensWithTheOfferAndStartsTheDownload)
{
    update_dialog_state s;
    update_dialog_open(&s);
    EXPECT_STREQ(s.text, "A new version of Pelmora (1.4.2) is available.  Would you like to download it now?");
    EXPECT_EQ(s.progress_visible, 0);
    EXPECT_EQ(s.download_enabled, 1);
    EXPECT_EQ(s.cancel_enabled, 1);
    EXPECT_EQ(s.result, 0);

    update_dialog_download(&s, ignore_notification, nullptr);
    EXPECT_STREQ(s.text, "Connecting to u.test...");
    EXPECT_EQ(s.progress_visible, 1);
    EXPECT_EQ(s.progress_position, 0);
    EXPECT_EQ(s.download_enabled, 0);
    EXPECT_EQ(s.result, 0);
    EXPECT_TRUE(opened_pages.empty());
}

TEST_F(UpdateDialog, AThreadThatCannotStartSendsTheUserToTheDownloadPage)
{
    update_dialog_start_download = thread_refused;
    update_dialog_state s = downloading();
    EXPECT_EQ(s.result, AUTO_UPDATE_DIALOG_END);
    EXPECT_EQ(s.end_after_ms, 0u);
    EXPECT_EQ(opened_pages, std::vector<std::string>{"http://u.test/download.html"});
}

TEST_F(UpdateDialog, Notifications)
{
    struct {
        const char *what;
        std::vector<std::pair<int, int>> notes;   // code, value
        const char *text;
        int progress_visible, progress_position, download_enabled, result, pages;
    } cases[] = {
        {"connected", {{0, 0}}, "Downloading the latest version from u.test...", 1, 0, 0, 0, 0},
        {"no file", {{1, 0}}, "Failed to open temporary file.", 0, 0, 1, 0, 0},
        {"request failed", {{2, 0}}, "Failed to connect to u.test.", 0, 0, 1, 0, 0},
        {"chunks", {{0, 0}, {3, 1}, {3, 2}, {3, 7}}, "Downloading the latest version from u.test...", 1, 7, 0, 0, 0},
        {"twenty chunks fill the bar", {{0, 0}, {3, 20}}, "Downloading the latest version from u.test...", 1, 20, 0, 0,
         0},
        {"the remainder's chunk keeps it full", {{0, 0}, {3, 20}, {3, 21}},
         "Downloading the latest version from u.test...", 1, 20, 0, 0, 0},
        {"short download", {{0, 0}, {3, 10}, {4, 0}}, "Downloading the latest version from u.test...", 1, 10, 0,
         AUTO_UPDATE_DIALOG_END, 1},
        {"an unknown code changes nothing", {{9, 0}}, "Connecting to u.test...", 1, 0, 0, 0, 0},
        {"nothing after the end", {{4, 0}, {2, 0}, {3, 5}}, "Connecting to u.test...", 1, 0, 0,
         AUTO_UPDATE_DIALOG_END, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        opened_pages.clear();
        update_dialog_state s = downloading();
        for (auto &n : c.notes)
            update_dialog_notify(&s, n.first, n.second);
        EXPECT_STREQ(s.text, c.text);
        EXPECT_EQ(s.progress_visible, c.progress_visible);
        EXPECT_EQ(s.progress_position, c.progress_position);
        EXPECT_EQ(s.download_enabled, c.download_enabled);
        EXPECT_EQ(s.result, c.result);
        EXPECT_EQ((int)opened_pages.size(), c.pages);
        if (c.pages) {
            EXPECT_EQ(opened_pages[0], "http://u.test/download.html");
        }
        EXPECT_TRUE(started.empty());
    }
}

TEST_F(UpdateDialog, CancelEndsWithTwoUnlessTheDialogIsEnding)
{
    update_dialog_state s;
    update_dialog_open(&s);
    update_dialog_cancel(&s);
    EXPECT_EQ(s.result, 2);
    update_dialog_download(&s, ignore_notification, nullptr);
    EXPECT_STREQ(s.text, "A new version of Pelmora (1.4.2) is available.  Would you like to download it now?");

    s = downloading();
    update_dialog_notify(&s, AUTO_UPDATE_SHORT, 0);
    update_dialog_cancel(&s);
    EXPECT_EQ(s.result, AUTO_UPDATE_DIALOG_END);
}

// A real download of a signed installer from the loopback server, then code 5 to the dialog.
class UpdateDialogInstaller : public UpdateDialog {
protected:
    test_http_server server;
    test_signing_key key;
    std::string installer = "#!/bin/sh\nexit 0\n" + std::string(300, '#') + "\n";

    void SetUp() override
    {
        UpdateDialog::SetUp();
        ASSERT_TRUE(server.start());
        str_copy(pelmora_options.update_server, server.address("").c_str(), sizeof pelmora_options.update_server);
        str_copy(pelmora_options.update_public_key, key.public_base64.c_str(), sizeof pelmora_options.update_public_key);
        server.set("/pelmora_setup.exe", http_ok(installer));
        server.set("/pelmora_setup.exe.sig", http_ok(key.sign(installer)));
    }

    static void record_last(void *context, int code, int) { *(int *)context = code; }
    int download()
    {
        int last = -1;
        auto_update_check_download_new_version_thread_func(record_last, &last);
        return last;
    }
};

TEST_F(UpdateDialogInstaller, CompletionStartsTheVerifiedInstallerAndEndsAfterTwoSeconds)
{
    ASSERT_EQ(download(), AUTO_UPDATE_COMPLETE);
    update_dialog_state s = downloading();
    update_dialog_notify(&s, AUTO_UPDATE_COMPLETE, 0);
    EXPECT_STREQ(s.text, "Download completed.  Starting the installer...");
    EXPECT_EQ(started, std::vector<std::string>{folder.file("tmp/pelmora_setup.exe")});
    EXPECT_EQ(s.result, AUTO_UPDATE_DIALOG_END);
    EXPECT_EQ(s.end_after_ms, 2000u);
    EXPECT_EQ(s.cancel_enabled, 0);
    EXPECT_TRUE(opened_pages.empty());
    update_dialog_cancel(&s);
    EXPECT_EQ(s.result, AUTO_UPDATE_DIALOG_END);
}

TEST_F(UpdateDialogInstaller, AnInstallerThatCannotStartIsDeletedAndThePageOpens)
{
    struct {
        const char *what;
        bool change_file;
    } cases[] = {{"changed after its check", true}, {"never verified", false}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        opened_pages.clear();
        started.clear();
        std::string path = folder.file("tmp/pelmora_setup.exe");
        if (c.change_file) {
            ASSERT_EQ(download(), AUTO_UPDATE_COMPLETE);
            write_text(path, "#!/bin/sh\necho changed\n");
        } else {
            server.set("/pelmora_setup.exe.sig", http_ok(std::string(64, 'x')));
            ASSERT_EQ(download(), AUTO_UPDATE_SHORT);
            write_text(path, installer);   // the right bytes, but no check let them through
        }
        update_dialog_state s = downloading();
        update_dialog_notify(&s, AUTO_UPDATE_COMPLETE, 0);
        EXPECT_TRUE(started.empty());
        EXPECT_FALSE(exists(path));
        EXPECT_EQ(opened_pages, std::vector<std::string>{server.address("/download.html")});
        EXPECT_EQ(s.result, AUTO_UPDATE_DIALOG_END);
        EXPECT_EQ(s.end_after_ms, 0u);
    }
}

TEST_F(UpdateDialogInstaller, ACompletionAfterCancelLeavesNoInstaller)
{
    ASSERT_EQ(download(), AUTO_UPDATE_COMPLETE);
    update_dialog_state s = downloading();
    update_dialog_cancel(&s);
    update_dialog_notify(&s, AUTO_UPDATE_COMPLETE, 0);
    EXPECT_EQ(s.result, 2);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(opened_pages.empty());
    EXPECT_FALSE(exists(folder.file("tmp/pelmora_setup.exe")));
}

TEST(DialogCentre, CentredOnTheMainWindowAndKeptOnScreen)
{
    struct {
        const char *what;
        int px, py, pw, ph, w, h;
        int x, y;
    } cases[] = {
        {"centred", 320, 50, 1280, 980, 400, 130, 760, 475},
        {"odd sizes halve downwards", 0, 0, 641, 481, 401, 131, 120, 175},
        {"off the right and bottom edges", 1500, 900, 1280, 980, 400, 130, 1920 - 400 - 50, 1080 - 130 - 50},
        {"off the left and top edges", -1200, -900, 1280, 980, 400, 130, 50, 50},
        {"exactly at the right edge stays", 1200, 0, 1040, 200, 400, 130, 1520, 35},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        int x = -1, y = -1;
        dialog_center_position(c.px, c.py, c.pw, c.ph, c.w, c.h, 1920, 1080, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// An unconfigured program can never reach a server of somebody else: the compiled-in
// address lies under a top-level name reserved never to resolve or to belong to anyone.
TEST(UpdateServerDefault, IsAReservedName)
{
    char host[HTTP_CLIENT_HOST_SIZE], path[HTTP_CLIENT_PATH_SIZE];
    int port = 0;
    ASSERT_EQ(http_client_parse_url(options_default_update_server, host, path, &port), 0);
    std::string h = host;
    bool reserved = false;
    for (const char *tld : {".invalid", ".example", ".test"})
        reserved |= h.size() > strlen(tld) && h.compare(h.size() - strlen(tld), strlen(tld), tld) == 0;
    EXPECT_TRUE(reserved) << host;
    EXPECT_STREQ(options_default_update_server_name, host);
}

// ---- the main loop's offer -------------------------------------------------------------

TEST_F(UpdateDialog, TheMainLoopOffersAtMostOncePerRun)
{
    const uint32_t now = 1700000000;
    struct {
        const char *what;
        int found;          // the server's version number
        uint32_t next;      // check_for_updates_next
        int answer;         // the dialog's result
        int shown, run_after;
        uint32_t next_after;
    } cases[] = {
        {"cancelled: a day on, saved", 10402, 0, 2, 1, 1, now + 86400},
        {"installer started: the program ends", 10402, 0, AUTO_UPDATE_DIALOG_END, 1, 0, 0},
        {"not newer", 10401, 0, 2, 0, 1, 0},
        {"refused less than a day ago", 10402, now + 10, 2, 0, 1, now + 10},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        options_set_defaults();
        pelmora_options.check_for_updates = 1;
        pelmora_options.check_for_updates_next = c.next;
        update_ui_null_reset();
        update_ui_null_answer = c.answer;
        run = 1;
        auto_update_state = 0;
        new_version.store(0);
        EXPECT_EQ(app_update_offer(now), 0) << "offered before the answer came";
        new_version.store(c.found);
        int ran = 0;
        // Later idle passes of the same run, up to days later: never a second dialog.
        for (uint32_t t : {now, now + 1, now + 100, now + 86401, now + 864000})
            ran += app_update_offer(t);
        EXPECT_EQ(ran, c.shown);
        EXPECT_EQ(update_ui_null_shown, c.shown);
        EXPECT_EQ(run, c.run_after);
        EXPECT_EQ(pelmora_options.check_for_updates_next, c.next_after);
        if (c.next_after == now + 86400) {
            options_set_defaults();
            ASSERT_EQ(xml_load_options(), 0);
            EXPECT_EQ(pelmora_options.check_for_updates_next, now + 86400) << "not in the options file";
        }
    }
    run = 1;
}

TEST_F(UpdateDialog, TheMainLoopShowsTheOfferOnAnIdlePassAndEndsAfterTheInstaller)
{
    pelmora_options.check_for_updates = 1;
    auto_update_state = 0;
    new_version.store(10500);
    update_ui_null_answer = AUTO_UPDATE_DIALOG_END;
    run = 1;
    timer_init(&frame_timer);
    reset_frame_timer();
    // Should the loop never offer, a quit ends it after a while and the test fails.
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int i = 0; i < 500 && !done.load(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done.load())
            sys_null_quit_posted = 1;
    });
    app_main_loop();   // ends only through the dialog's answer
    done.store(true);
    watchdog.join();
    EXPECT_EQ(sys_null_quit_posted, 0) << "the loop never offered";
    EXPECT_EQ(update_ui_null_shown, 1);
    EXPECT_EQ(run, 0);
    run = 1;
}

}  // namespace
