// The new-version dialog as a real widget under Xvfb, downloading from a server on the
// loopback with a recording installer start: the progress bar fills in 20 steps, a signed
// installer is started, an unsigned one is deleted and the download page opens instead, a
// failed request can be tried again or cancelled. Also the picture and the placement. These
// run before the signal tests, which leave the process on its way out (dialogs then answer
// Cancel without showing).
#include <gtest/gtest.h>

#include "app/dialogs.h"
#include "app/update.h"
#include "commands/run_program.h"
#include "dialogs/update_dialog.h"
#include "dialogs/update_ui.h"
#include "net/http_client.h"
#include "platform/qt/qt_window.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/paths.h"
#include "test_files.h"
#include "test_http_server.h"
#include "test_signing_key.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> qt_opened_pages;
int qt_record_page(const char *address)
{
    qt_opened_pages.push_back(address);
    return 0;
}

std::vector<std::string> qt_started;
int qt_record_start(const char *path)
{
    qt_started.push_back(path);
    return 0;
}

// What the test saw of one run of the dialog.
struct dialog_run {
    int result = -1;
    std::vector<int> progress;   // every value the bar took
    std::string last_text;       // the text line when the dialog ended
    int last_progress = -1;
};

using dialog_stage = std::function<bool(QDialog *)>;   // true: done, go to the next stage

QLabel *text_of(QDialog *d) { return d->findChild<QLabel *>("update_text"); }
QPushButton *button(QDialog *d, const char *name) { return d->findChild<QPushButton *>(name); }
QProgressBar *bar_of(QDialog *d) { return d->findChild<QProgressBar *>("update_progress"); }

// Runs the dialog, playing the stages in turn on the shown dialog every 10 ms. A dialog
// still open after 20 seconds is cancelled, so a fault fails the test instead of hanging.
dialog_run run_dialog(std::vector<dialog_stage> stages)
{
    dialog_run run;
    size_t stage = 0;
    QDialog *hooked = nullptr;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (d != hooked) {
            hooked = d;
            QObject::connect(bar_of(d), &QProgressBar::valueChanged, [&run](int v) { run.progress.push_back(v); });
            QObject::connect(d, &QDialog::finished, [&run, d] {
                run.last_text = text_of(d)->text().toStdString();
                run.last_progress = bar_of(d)->value();
            });
        }
        if (stage < stages.size() && stages[stage](d))
            stage++;
    });
    ticker.start(10);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    guard.start(20000);
    run.result = update_ui_dialog_new_version();
    return run;
}

bool press(QDialog *d, const char *name)
{
    button(d, name)->click();
    return true;
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class UpdateDialogQt : public ::testing::Test {
protected:
    test_http_server server;
    test_signing_key key;
    test_temp_folder folder{"pelmora-update-qt"};
    std::string installer_path;

    void SetUp() override
    {
        if (sys_signalled())
            GTEST_SKIP() << "an earlier test signalled this process: dialogs answer Cancel unseen";
        ASSERT_TRUE(server.start());
        ASSERT_FALSE(folder.path.empty());
        ASSERT_EQ(mkdir(folder.file("tmp").c_str(), 0700), 0);
        setenv("TMPDIR", folder.file("tmp").c_str(), 1);
        installer_path = folder.file("tmp/pelmora_setup.exe");
        dialog_update_connect();   // as start-up does
        options_set_defaults();
        str_copy(pelmora_options.update_server, server.address("").c_str(), sizeof pelmora_options.update_server);
        str_copy(pelmora_options.update_server_name, "updates.test", sizeof pelmora_options.update_server_name);
        str_copy(pelmora_options.update_public_key, key.public_base64.c_str(), sizeof pelmora_options.update_public_key);
        str_copy(new_version_string, "1.4.2", sizeof new_version_string);
        http_client_apply_proxy_setting(nullptr, nullptr);
        qt_opened_pages.clear();
        qt_started.clear();
        update_dialog_open_page = qt_record_page;
        auto_update_launch = qt_record_start;
        auto_update_download_pause_ms = 0;
        update_dialog_installer_wait_ms = 50;
    }

    void TearDown() override
    {
        unsetenv("TMPDIR");
        update_dialog_open_page = run_program;
        auto_update_launch = auto_update_launch_default;
        auto_update_download_pause_ms = 1500;
        update_dialog_installer_wait_ms = 2000;
        options_set_defaults();
    }

    void serve(const std::string &installer, const std::string &signature_response)
    {
        server.set("/pelmora_setup.exe", http_ok(installer));
        server.set("/pelmora_setup.exe.sig", signature_response);
    }
};

std::vector<int> one_to(int n)
{
    std::vector<int> v;
    for (int i = 1; i <= n; i++)
        v.push_back(i);
    return v;
}

TEST_F(UpdateDialogQt, DownloadsInTwentyStepsThenStartsOnlyASignedInstaller)
{
    const std::string exact = "#!/bin/sh\nexit 0\n" + std::string(1000 - 17, '#');   // 20 chunks of 50
    const std::string remainder = exact + "0123456789";                              // and one of 10
    ASSERT_EQ(exact.size(), 1000u);
    struct {
        const char *what;
        std::string installer, signature;
        bool started;
    } cases[] = {
        {"signed, twenty whole chunks", exact, http_ok(key.sign(exact)), true},
        {"signed, with a remainder", remainder, http_ok(key.sign(remainder)), true},
        {"unsigned", exact, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false},
        {"signed for another file", exact, http_ok(key.sign(remainder)), false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        qt_opened_pages.clear();
        qt_started.clear();
        serve(c.installer, c.signature);
        dialog_run run = run_dialog({[](QDialog *d) { return press(d, "update_download"); }});
        EXPECT_EQ(run.result, AUTO_UPDATE_DIALOG_END);
        // The bar shows each chunk as it comes; the remainder's chunk leaves it full.
        EXPECT_EQ(run.progress, one_to(20));
        EXPECT_EQ(run.last_progress, 20);
        struct stat st;
        if (c.started) {
            EXPECT_EQ(run.last_text, "Download completed.  Starting the installer...");
            EXPECT_EQ(qt_started, std::vector<std::string>{installer_path});
            EXPECT_TRUE(qt_opened_pages.empty());
            ASSERT_EQ(stat(installer_path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
            EXPECT_EQ(read_text(installer_path), c.installer);
        } else {
            EXPECT_EQ(run.last_text, "Downloading the latest version from updates.test...");
            EXPECT_TRUE(qt_started.empty());
            EXPECT_EQ(qt_opened_pages, std::vector<std::string>{server.address("/download.html")});
            EXPECT_FALSE(exists(installer_path)) << "the rejected installer was left";
        }
    }
}

TEST_F(UpdateDialogQt, AFailedRequestCanBeTriedAgainOrCancelled)
{
    server.set("/pelmora_setup.exe", "HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\n\r\n");
    std::string seen_text;
    bool progress_hidden = false;
    dialog_run run = run_dialog({
        [](QDialog *d) { return press(d, "update_download"); },
        [&](QDialog *d) {
            if (!button(d, "update_download")->isEnabled())
                return false;
            seen_text = text_of(d)->text().toStdString();
            progress_hidden = bar_of(d)->isHidden();
            return true;
        },
        [](QDialog *d) { return press(d, "update_cancel"); },
    });
    EXPECT_EQ(run.result, 2);
    EXPECT_EQ(seen_text, "Failed to connect to updates.test.");
    EXPECT_TRUE(progress_hidden);
    EXPECT_TRUE(qt_started.empty());
    EXPECT_TRUE(qt_opened_pages.empty());
    EXPECT_FALSE(exists(installer_path));
}

TEST_F(UpdateDialogQt, OpensWithTheOfferPictureAndPlaceOverTheMainWindow)
{
    QWindow *main = qt_main_window();
    ASSERT_NE(main, nullptr);
    const int saved_x = screen_size_x, saved_y = screen_size_y;
    const QRect client = main->geometry();
    struct {
        const char *what;
        int screen_w, screen_h;
        bool centred;
    } cases[] = {
        {"centred on the main window", 4000, 4000, true},
        {"pulled back inside a narrow screen", client.x() + client.width() / 2 + 50, 4000, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        screen_size_x = c.screen_w;
        screen_size_y = c.screen_h;
        QRect placed;
        std::string text;
        bool progress_hidden = false, download_default = false;
        QImage shot;
        run_dialog({[&](QDialog *d) {
            placed = d->frameGeometry();
            text = text_of(d)->text().toStdString();
            progress_hidden = bar_of(d)->isHidden();
            download_default = button(d, "update_download")->isDefault();
            shot = d->grab().toImage();
            return press(d, "update_cancel");
        }});
        EXPECT_EQ(text, "A new version of Pelmora (1.4.2) is available.  Would you like to download it now?");
        EXPECT_TRUE(progress_hidden);
        EXPECT_TRUE(download_default);
        // Only X11 places windows where they ask; a Wayland compositor places them itself.
        const bool placed_as_asked = QGuiApplication::platformName() == QLatin1String("xcb");
        if (placed_as_asked && c.centred) {
            EXPECT_LE(std::abs(placed.center().x() - client.center().x()), 1);
            EXPECT_LE(std::abs(placed.center().y() - client.center().y()), 1);
        } else if (placed_as_asked) {
            EXPECT_EQ(placed.x(), c.screen_w - placed.width() - 50);
        }
        // The picture at (10, 13): each of its opaque pixels there, and its transparent
        // corner showing the dialog's background.
        ASSERT_FALSE(shot.isNull());
        const double ratio = shot.devicePixelRatio();
        auto at = [&](int x, int y) { return shot.pixelColor((int)(x * ratio), (int)(y * ratio)); };
        QImage picture(":/146.png");
        ASSERT_EQ(picture.size(), QSize(32, 32));
        int opaque = 0, wrong = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                if (picture.pixelColor(x, y).alpha() == 255) {
                    opaque++;
                    wrong += at(10 + x, 13 + y).rgb() != picture.pixelColor(x, y).rgb();
                }
        EXPECT_GT(opaque, 300);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(at(10, 13), at(4, 4));
    }
    screen_size_x = saved_x;
    screen_size_y = saved_y;
    EXPECT_TRUE(server.requests().empty()) << "asked the server without the button";
}

// The hidden progress bar leaves no blank band between the text and the buttons; shown, it
// sits in the buttons' row, left of them, and the dialog keeps its size.
TEST_F(UpdateDialogQt, TheHiddenBarLeavesNoGapAndTheShownOneSitsBesideTheButtons)
{
    // 10 MB at 100 KB a second: the bar is up for as long as the test looks at it.
    server.set_endless("/pelmora_setup.exe", "HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\n\r\n", 1000, 10,
                       10000000);
    QRect text_at, download_at, bar_at;
    int offer_height = 0, downloading_height = 0, gap = -1;
    bool bar_shown = false;
    dialog_run run = run_dialog({
        [&](QDialog *d) {
            text_at = text_of(d)->geometry();
            download_at = button(d, "update_download")->geometry();
            offer_height = d->height();
            gap = download_at.top() - text_at.bottom() - 1;
            return press(d, "update_download");
        },
        [&](QDialog *d) {
            if (!bar_of(d)->isVisible())
                return false;
            bar_shown = true;
            bar_at = bar_of(d)->geometry();
            downloading_height = d->height();
            return press(d, "update_cancel");
        },
    });
    EXPECT_EQ(run.result, 2);
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 12) << "a blank band of " << gap << " pixels below the text";
    ASSERT_TRUE(bar_shown);
    EXPECT_LT(bar_at.right(), download_at.left());
    EXPECT_GT(bar_at.top(), text_at.bottom());
    EXPECT_LE(std::abs(bar_at.center().y() - download_at.center().y()), 2);
    EXPECT_GE(bar_at.width(), 100);
    EXPECT_EQ(downloading_height, offer_height);
    // The download thread deletes its file as it stops, within moments of the Cancel.
    for (int i = 0; i < 200 && exists(installer_path); i++)
        usleep(10000);
    EXPECT_FALSE(exists(installer_path)) << "the cancelled download left its file";
}

}  // namespace
