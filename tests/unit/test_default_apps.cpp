// Tests of the desktop's default applications against fixture XDG trees: the mimeapps.list
// files in their order, desktop-specific lists first, entries that cannot start passed
// over, added and removed associations and mimeinfo.cache, and the commands for the home
// page's browser, files, editor, terminal and calculator.
#include <gtest/gtest.h>

#include "commands/default_apps.h"
#include "test_env.h"
#include "test_files.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// An isolated home with config, data and system folders of its own, and a PATH that holds
// only the programs a test installs.
struct DefaultApps : ::testing::Test {
    test_temp_folder tmp;
    test_env env;
    void SetUp() override
    {
        env.set("HOME", tmp.file("home"));
        env.set("XDG_CONFIG_HOME", tmp.file("config"));
        env.set("XDG_CONFIG_DIRS", tmp.file("etc"));
        env.set("XDG_DATA_HOME", tmp.file("data"));
        env.set("XDG_DATA_DIRS", tmp.file("share") + ":" + tmp.file("share2"));
        env.set("XDG_CURRENT_DESKTOP", "Test:Other");
        env.set("PATH", tmp.file("bin"));
    }
    void program(const std::string &name)
    {
        write_text(tmp.file("bin/" + name), "#!/bin/sh\nexit 0\n");
        chmod(tmp.file("bin/" + name).c_str(), 0755);
    }
    // An application entry in folder/applications whose Exec= runs program.
    std::string app(const std::string &folder, const std::string &id, const std::string &program,
                    const std::string &more = "")
    {
        std::string path = tmp.file(folder + "/applications/" + id);
        write_text(path, "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + program + " %U\n" + more);
        return path;
    }
    std::string type_default(const char *mime)
    {
        char out[4096] = "";
        return default_apps_for_type(mime, out, sizeof out) == 0 ? out : "";
    }
};

TEST_F(DefaultApps, TheMimeappsRulesInTheirOrder)
{
    program("web");
    program("other");
    const std::string web = app("data", "web.desktop", "web");
    const std::string other = app("share", "other.desktop", "other");
    app("data", "broken.desktop", "not-installed");
    app("data", "hidden.desktop", "web", "Hidden=true\n");
    app("data", "shown-nowhere.desktop", "web", "NoDisplay=true\n");
    app("data", "try.desktop", "web", "TryExec=not-installed\n");
    const std::string https = "x-scheme-handler/https";
    struct {
        std::vector<std::pair<std::string, std::string>> files;   // file below tmp, its text
        std::string result;
    } cases[] = {
        {{{"config/mimeapps.list", "[Default Applications]\n" + https + "=web.desktop\n"}}, web},
        // The first listed entry that is installed and can start wins.
        {{{"config/mimeapps.list", "[Default Applications]\n" + https +
                                       "=missing.desktop;broken.desktop;hidden.desktop;shown-nowhere.desktop;"
                                       "try.desktop;other.desktop;web.desktop\n"}},
         other},
        // The current desktop's list before the common one, in the order the desktops are named.
        {{{"config/mimeapps.list", "[Default Applications]\n" + https + "=web.desktop\n"},
          {"config/other-mimeapps.list", "[Default Applications]\n" + https + "=web.desktop\n"},
          {"config/test-mimeapps.list", "[Default Applications]\n" + https + "=other.desktop\n"}},
         other},
        // The config home before the config folders before the applications folders.
        {{{"etc/mimeapps.list", "[Default Applications]\n" + https + "=other.desktop\n"},
          {"share/applications/mimeapps.list", "[Default Applications]\n" + https + "=web.desktop\n"}},
         other},
        {{{"share/applications/mimeapps.list", "[Default Applications]\n" + https + "=web.desktop\n"},
          {"config/mimeapps.list", "[Default Applications]\n" + https + "=missing.desktop\n"}},
         web},
        // Another group, or another type, is no default.
        {{{"config/mimeapps.list", "[Added Associations]\nx-scheme-handler/http=web.desktop\n"
                                   "[Default Applications]\nx-scheme-handler/http=web.desktop\n"}},
         ""},
        // No default: an added association, unless a list removes it; then mimeinfo.cache.
        {{{"config/mimeapps.list", "[Added Associations]\n" + https + "=broken.desktop;web.desktop;\n"}}, web},
        {{{"config/mimeapps.list", "[Added Associations]\n" + https + "=web.desktop;\n"},
          {"etc/mimeapps.list", "[Removed Associations]\n" + https + "=web.desktop;\n"},
          {"share2/applications/mimeinfo.cache", "[MIME Cache]\n" + https + "=other.desktop;web.desktop;\n"}},
         other},
        {{}, ""},
    };
    for (auto &c : cases) {
        for (const char *f : {"config/mimeapps.list", "config/test-mimeapps.list", "config/other-mimeapps.list",
                              "etc/mimeapps.list", "share/applications/mimeapps.list",
                              "share2/applications/mimeinfo.cache"})
            std::remove(tmp.file(f).c_str());
        std::string what;
        for (auto &file : c.files) {
            write_text(tmp.file(file.first), file.second);
            what += file.first + " ";
        }
        EXPECT_EQ(type_default(https.c_str()), c.result) << what;
    }
}

TEST_F(DefaultApps, CommandsForTheHomePageKinds)
{
    program("browser");
    program("files");
    program("editor");
    program("calc");
    const std::string browser = app("data", "browser.desktop", "browser");
    const std::string files = app("share", "files.desktop", "files");
    const std::string editor = app("share2", "my editor.desktop", "editor");
    app("share", "aaa-calc.desktop", "not-installed", "Categories=Utility;Calculator;\n");
    app("share", "notes.desktop", "editor", "Categories=Utility;\n");
    app("share", "shadowed.desktop", "calc", "Categories=Utility;Calculator;\n");
    app("data", "shadowed.desktop", "calc", "NoDisplay=true\nCategories=Utility;Calculator;\n");
    const std::string calc = app("share2", "zcalc.desktop", "calc", "Categories=Utility;Calculator;\n");
    write_text(tmp.file("config/mimeapps.list"), "[Default Applications]\nx-scheme-handler/https=browser.desktop\n"
                                                 "inode/directory=files.desktop\ntext/plain=my editor.desktop\n");
    struct {
        int kind;
        std::vector<std::string> terminals;   // installed on PATH
        int result;
        std::string command;
    } cases[] = {
        {DEFAULT_APP_BROWSER, {}, 0, browser},
        {DEFAULT_APP_FILES, {}, 0, files + " " + tmp.file("home")},
        {DEFAULT_APP_EDITOR, {}, 0, "\"" + editor + "\""},
        {DEFAULT_APP_CALCULATOR, {}, 0, calc},
        {DEFAULT_APP_TERMINAL, {"xterm", "konsole"}, 0, "konsole"},
        {DEFAULT_APP_TERMINAL, {"x-terminal-emulator"}, 0, "x-terminal-emulator"},
        {DEFAULT_APP_TERMINAL, {}, 1, ""},
        {DEFAULT_APP_TOTAL, {}, 1, ""},
        {-1, {}, 1, ""},
    };
    for (auto &c : cases) {
        for (const char *t : {"xterm", "konsole", "x-terminal-emulator"})
            std::remove(tmp.file(std::string("bin/") + t).c_str());
        for (auto &t : c.terminals)
            program(t);
        char out[1100] = "";
        EXPECT_EQ(default_apps_command(c.kind, out, sizeof out), c.result) << c.kind;
        if (c.result == 0) {
            EXPECT_EQ(out, c.command) << c.kind;
        }
    }
    // The home folder goes to the file manager only when it can stand as one word.
    env.set("HOME", tmp.file("my \"home\""));
    char out[1100] = "";
    ASSERT_EQ(default_apps_command(DEFAULT_APP_FILES, out, sizeof out), 0);
    EXPECT_EQ(out, files);
}

TEST_F(DefaultApps, NothingInstalledGivesNothing)
{
    app("data", "browser.desktop", "browser");   // its program is missing
    app("share", "calc.desktop", "calc", "Categories=Calculator;\n");
    write_text(tmp.file("config/mimeapps.list"), "[Default Applications]\nx-scheme-handler/https=browser.desktop\n");
    for (int kind = 0; kind < DEFAULT_APP_TOTAL; kind++) {
        char out[1100] = "";
        EXPECT_EQ(default_apps_command(kind, out, sizeof out), 1) << kind;
    }
}

} // namespace
