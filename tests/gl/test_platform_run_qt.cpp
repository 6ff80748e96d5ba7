// Tests of the Qt platform's icons and shell services for real: a picture file and a
// document's icon as pixels, the default browser from mimeapps.list, and "open" handed
// to the xdg-open found along PATH (a recording stand-in here).
#include <gtest/gtest.h>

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

TEST(PlatformQtIcons, PictureFileAndFileIcon)
{
    test_temp_folder tmp;
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(tmp.file("red.png"))));
    write_text(tmp.file("notes.txt"), "some text\n");
    platform_icon icon = {};
    ASSERT_EQ(platform_icon_lookup(tmp.file("red.png").c_str(), nullptr, &icon), 0);
    for (uint32_t p : icon.pixels)
        ASSERT_EQ(p, 0xFFFF0000u);
    // A name the theme lacks falls back to the file's own icon, which draws something.
    platform_icon file = {};
    ASSERT_EQ(platform_icon_lookup("pelmora-no-such-icon", tmp.file("notes.txt").c_str(), &file), 0);
    int drawn = 0;
    for (uint32_t p : file.pixels)
        drawn += (p >> 24) != 0;
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(platform_icon_lookup(tmp.file("none.png").c_str(), nullptr, &icon), 1);
    EXPECT_EQ(platform_icon_lookup(nullptr, nullptr, &icon), 1);
}

TEST(PlatformQtProcess, DefaultBrowserFromMimeapps)
{
    test_temp_folder tmp;
    test_env env;
    env.set("XDG_CONFIG_HOME", tmp.file("config"));
    env.set("XDG_CONFIG_DIRS", tmp.file("config-dirs"));
    env.set("XDG_DATA_HOME", tmp.file("data"));
    env.set("XDG_DATA_DIRS", tmp.file("data-dirs"));
    env.set("XDG_CURRENT_DESKTOP", "Test");
    write_text(tmp.file("data/applications/web.desktop"), "[Desktop Entry]\nType=Application\nExec=web %u\n");
    write_text(tmp.file("data/applications/other.desktop"), "[Desktop Entry]\nType=Application\nExec=other %u\n");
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
    write_text(tmp.file("bin/xdg-open"), "#!/bin/sh\nprintf '[%s]' \"$@\" > '" + marker + ".part'\n/bin/mv '" +
                                             marker + ".part' '" + marker + "'\n");
    chmod(tmp.file("bin/xdg-open").c_str(), 0755);
    env.set("PATH", tmp.file("bin"));
    ASSERT_EQ(platform_shell_open("/home/u/My Letter.odt"), 0);
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_text(marker), "[/home/u/My Letter.odt]");
}

}  // namespace
