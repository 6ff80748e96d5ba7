// Start-up on the null platform: a first start with an empty documents folder fills the
// page folder from the templates, opens the home page, and reads the model catalogue on
// its own thread once the window exists.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include "app/pelmora.h"
#include "app/startup.h"
#include "app/tools.h"
#include "app/update.h"
#include "app/window_state.h"
#include "net/http_client.h"
#include "storage/options.h"
#include "storage/page_folder.h"
#include "models/object_files.h"
#include "platform/null/sys_null.h"
#include "scene/scene.h"
#include "scene/scene_draw.h"
#include "support/paths.h"
#include "test_env.h"
#include "test_files.h"
#include "test_http_server.h"
#include "test_special_files.h"

namespace {

// Gives each test a private tree with separate program, documents and data folders, and points the
// null platform at it. The documents folder starts empty, which is what makes app_start treat the
// run as a first start.
class Startup : public ::testing::Test {
protected:
    test_temp_folder root{"pelmora-startup"};
    void SetUp() override
    {
        ASSERT_FALSE(root.path.empty());
        namespace fs = std::filesystem;
        fs::create_directories(root.path + "/exe");
        fs::create_directories(root.path + "/documents");
        fs::create_directories(root.path + "/data");
        // Links to the real templates and models, so the tests run on the data the program ships
        // with. A write through the link would change the source data, which is why a test below
        // compares the template before and after.
        fs::create_directory_symlink(PELMORA_DATA "/pages", root.path + "/exe/pages");
        fs::create_directory_symlink(PELMORA_DATA "/models", root.path + "/exe/models");
        // This folder is given with its closing slash, the documents and data folders without one.
        snprintf(sys_null_exe_folder, sizeof sys_null_exe_folder, "%s/exe/", root.path.c_str());
        snprintf(sys_null_documents_folder, sizeof sys_null_documents_folder, "%s/documents", root.path.c_str());
        snprintf(sys_null_local_data_folder, sizeof sys_null_local_data_folder, "%s/data", root.path.c_str());
        sys_null_reset();
        // Start-up goes on to the catalogue only once a window exists, so the null platform must
        // agree to create one. TearDown withdraws this again for the tests that follow.
        sys_null_window_creatable = 1;
    }
    void TearDown() override
    {
        sys_null_window_creatable = 0;
        sys_null_exe_folder[0] = sys_null_documents_folder[0] = sys_null_local_data_folder[0] = 0;
    }
    // Polls for up to 1000 x 10 ms, about ten seconds, until the flag reads 2, the value for a
    // finished catalogue. The flag is returned rather than asserted here, so a time-out fails in
    // the calling test with the value it stopped at.
    static int wait_for_catalogue()
    {
        for (int i = 0; i < 1000 && object_files_loaded_flag.load() != 2; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return object_files_loaded_flag.load();
    }
};

TEST_F(Startup, FirstStartFillsThePageFolderOpensHomeAndReadsTheCatalogue)
{
    // The counter runs on through the whole process, so the test compares with its value before
    // the start.
    int builds_before = object_files_build_count.load();
    ASSERT_EQ(app_start("", 0, 0), 0);
    // On failure the text of the first message box is printed, which usually names the cause.
    EXPECT_EQ(sys_null_box_total, 0) << sys_null_boxes[0].text;
    std::string pages = root.path + "/documents/Pelmora Pages/";
    EXPECT_EQ(std::string(page_dir_location), pages);
    EXPECT_TRUE(std::filesystem::exists(pages + "home.pelm"));
    EXPECT_STREQ(scene_page_title, "Home");
    EXPECT_GT(node_total, 0);

    ASSERT_EQ(wait_for_catalogue(), 2);
    // Exactly one more build: start-up must not read the catalogue twice.
    EXPECT_EQ(object_files_build_count.load(), builds_before + 1);
    // A lower bound, so models can be added without changing the test.
    EXPECT_GE(object_files_total, 45);
    app_shutdown();
}

// The desktop of a new user: its own config, data and system folders and a PATH holding
// only what the test installs.
struct StartupDesktop : Startup {
    test_env env;
    void SetUp() override
    {
        // The base comes first because it sets up the tree under root that the paths below point
        // into.
        Startup::SetUp();
        env.set("HOME", root.path + "/home");
        env.set("XDG_CONFIG_HOME", root.path + "/config");
        env.set("XDG_CONFIG_DIRS", root.path + "/etc");
        env.set("XDG_DATA_HOME", root.path + "/xdg-data");
        env.set("XDG_DATA_DIRS", root.path + "/share");
        env.set("XDG_CURRENT_DESKTOP", "");
        // With only this folder searched, programs installed on the machine running the tests
        // cannot be found and alter the results.
        env.set("PATH", root.path + "/bin");
    }
    // Installs a do-nothing script under the given name. The execute permission matters: a search
    // of PATH passes over files that cannot be run.
    void program(const std::string &name)
    {
        write_text(root.path + "/bin/" + name, "#!/bin/sh\nexit 0\n");
        chmod((root.path + "/bin/" + name).c_str(), 0755);
    }
    // Writes a desktop entry whose id is also its shown name, and returns its path, because that
    // path is what the home page is expected to hold as command. Text in more is appended to the
    // same group and must consist of whole lines.
    std::string app(const std::string &id, const std::string &program, const std::string &more = "")
    {
        std::string path = root.path + "/share/applications/" + id;
        write_text(path, "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=" + program + " %U\n" + more);
        return path;
    }
    // The command of the first action of the home page's object called name.
    static std::string first_command(const char *name)
    {
        for (int i = 0; i < node_total; i++)
            if (strcmp(node[i].name, name) == 0 && node[i].action_total > 0)
                return node[i].actions[0]->command;
        // Returned in place of a command, so a missing object is named in the failure message.
        return "(no object " + std::string(name) + ")";
    }
};

TEST_F(StartupDesktop, FirstStartHomePageStartsTheUsersOwnApplications)
{
    // Read before the start, so that the comparison at the end can show a template changed by it.
    const std::string template_text = read_text(PELMORA_DATA "/pages/home.pelm");
    program("browser");
    program("nautilus");
    program("calc");
    program("konsole");
    const std::string browser = app("browser.desktop", "browser");
    const std::string files = app("files.desktop", "nautilus");
    // This entry is the default for plain text, but its program is never installed, so the object
    // must keep the template's command.
    app("editor.desktop", "not-installed");
    // No default names this application; its Calculator category is the only thing that ties it to
    // the object.
    const std::string calc = app("calc.desktop", "calc", "Categories=Utility;Calculator;\n");
    write_text(root.path + "/config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=browser.desktop\ninode/directory=files.desktop\n"
               "text/plain=editor.desktop\n");
    ASSERT_EQ(app_start("", 0, 0), 0);
    EXPECT_EQ(sys_null_box_total, 0) << sys_null_boxes[0].text;
    struct {
        const char *object;
        // The folder type's handler is started on the user's home folder, so the command is the
        // entry's path, a space and that folder.
        std::string command;
    } cases[] = {
        {"Web Browser", browser},
        {"Files", files + " " + root.path + "/home"},
        {"Text Editor", "gnome-text-editor"},   // its program is found nowhere
        {"Calculator", calc},
        {"Terminal", "konsole"},
        {"Internet", "internet.pelm"},
    };
    for (auto &c : cases)
        EXPECT_EQ(first_command(c.object), c.command) << c.object;
    // The page kept its other actions, and the templates are as they were.
    const std::string home = read_text(std::string(page_dir_location) + "home.pelm");
    // Only first actions are replaced; these two commands belong to other actions of the page and
    // must survive.
    EXPECT_NE(home.find("<command>https://www.debian.org</command>"), std::string::npos);
    EXPECT_NE(home.find("<command>galculator</command>"), std::string::npos);
    EXPECT_EQ(read_text(PELMORA_DATA "/pages/home.pelm"), template_text);
    ASSERT_EQ(wait_for_catalogue(), 2);   // its thread is done before the next start
    app_shutdown();
}

TEST_F(StartupDesktop, AnExistingPageFolderIsLeftAsItIs)
{
    // A browser is installed and set as default, so a start that did rewrite the page would have
    // something to write.
    program("browser");
    app("browser.desktop", "browser");
    write_text(root.path + "/config/mimeapps.list", "[Default Applications]\nx-scheme-handler/https=browser.desktop\n");
    const std::string pages = root.path + "/documents/Pelmora Pages/";
    std::filesystem::create_directories(pages);
    // The pages are in place before the start, exactly as the templates have them, so any later
    // difference is the work of start-up.
    ASSERT_EQ(page_folder_copy_pages(PELMORA_DATA "/pages", pages.c_str()), 0);
    ASSERT_EQ(app_start("", 0, 0), 0);
    EXPECT_EQ(first_command("Web Browser"), "x-www-browser");
    EXPECT_EQ(read_text(pages + "home.pelm"), read_text(PELMORA_DATA "/pages/home.pelm"));
    ASSERT_EQ(wait_for_catalogue(), 2);   // its thread is done before the next start
    app_shutdown();
}

TEST_F(StartupDesktop, WithNothingInstalledTheHomePageIsTheTemplate)
{
    // Nothing is put in the bin folder, so PATH offers no program at all and every object keeps
    // its template command.
    app("browser.desktop", "browser");   // listed, but its program is missing
    write_text(root.path + "/config/mimeapps.list", "[Default Applications]\nx-scheme-handler/https=browser.desktop\n");
    ASSERT_EQ(app_start("", 0, 0), 0);
    EXPECT_EQ(read_text(std::string(page_dir_location) + "home.pelm"), read_text(PELMORA_DATA "/pages/home.pelm"));
    EXPECT_EQ(first_command("Web Browser"), "x-www-browser");
    ASSERT_EQ(wait_for_catalogue(), 2);   // its thread is done before the next start
    app_shutdown();
}

TEST_F(Startup, APageFolderTooLongForTheFieldEndsStartUp)
{
    // The path comes to 251 characters whatever the length of root: root, a slash and 250 - root
    // letters. The page folder's name with its two slashes adds 15, making 266, too long for
    // page_dir_location.
    std::string documents = root.path + "/" + std::string(250 - root.path.size(), 'd');
    std::filesystem::create_directories(documents);
    snprintf(sys_null_documents_folder, sizeof sys_null_documents_folder, "%s", documents.c_str());
    EXPECT_EQ(app_start("", 0, 0), 1);
    ASSERT_EQ(sys_null_box_total, 1);
    EXPECT_STREQ(sys_null_boxes[0].caption, "Pelmora");
    // Only the first 31 characters are compared, the length of this opening; what follows it is
    // left free.
    EXPECT_EQ(strncmp(sys_null_boxes[0].text, "Failed to create page folder...", 31), 0);
    // Nothing may be left behind, neither the folder itself nor a part of the work.
    EXPECT_FALSE(std::filesystem::exists(documents + "/Pelmora Pages"));
}

TEST(CommandLinePage, APathTooLongForTheFieldIsRefusedNotCut)
{
    test_temp_folder folder{"pelmora-long"};
    ASSERT_FALSE(folder.path.empty());
    // The 6 taken off is the slash and the five characters of the ending, so the whole path has
    // 260 characters for any temporary folder.
    std::string fits = folder.path + "/" + std::string(260 - folder.path.size() - 6, 'p') + ".pelm";
    ASSERT_EQ(fits.size(), 260u);   // one more than the field holds
    // A valid page is really there, so the length is the only reason left for refusing it.
    write_text(fits, "<page>\n<pffv>004</pffv>\n</page>\n");
    EXPECT_EQ(open_page_from_command_line(("\"" + fits + "\"").c_str()), 1);
    // Cutting 6 characters takes the ending and one p; putting the ending back gives 254 + 5 =
    // 259.
    std::string shorter = fits.substr(0, fits.size() - 6) + ".pelm";   // 259 characters
    write_text(shorter, "<page>\n<pffv>004</pffv>\n</page>\n");
    EXPECT_EQ(open_page_from_command_line(("\"" + shorter + "\"").c_str()), 0);
    // The whole path has to arrive, since a cut one could name a different file.
    EXPECT_EQ(std::string(scene_page_file_name), shorter);
}

// Start-up reads the proxy settings and starts the update check; --render asks no server.
// The test server stands in for the proxy, so the default server's name never resolves.
TEST_F(Startup, TheLauncherReadsTheProxyAndStartsTheUpdateCheck)
{
    test_http_server proxy;
    ASSERT_TRUE(proxy.start());
    // A client asks a proxy for the whole address and not just the path, so the test server files
    // its answer under the full address.
    std::string document = "http://updates.pelmora.invalid/current_version.xml";
    // Fails early if the default server changes, where otherwise the proxy would just have no
    // answer for the request.
    ASSERT_EQ(std::string(options_default_update_server) + "/current_version.xml", document);
    proxy.set(document, http_ok("<current_version>1.4.2</current_version>"));
    setenv("http_proxy", proxy.address("").c_str(), 1);
    // Either spelling can exempt hosts from the proxy, so both are removed from the environment.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    // No delay before the check, so the test need not sit through the usual wait.
    auto_update_check_wait_ms = 0;
    struct {
        const char *what;
        bool render;
        int state;
        // The server counts requests over the whole test, so the case expecting none has to come
        // first; the launcher's 1 is then also the total.
        size_t requests;
    } cases[] = {{"--render", true, 2, 0}, {"the launcher", false, 0, 1}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case begins at 2. Rendering must leave it there, and the launcher must bring it to
        // 0, so neither result can be left over from the case before.
        auto_update_state = 2;
        auto_update_check_finished.store(0);
        new_version.store(0);
        if (c.render) {
            // The result is 1 because no picture can be saved here; the proxy settings are read
            // all the same, as checked below.
            EXPECT_EQ(app_render("/nonexistent/shot.png", nullptr, 640, 480), 1);
            // The flag is global, so it is cleared before the launcher case runs in the same
            // process.
            scene_unattended = 0;
        } else {
            ASSERT_EQ(app_start("", 0, 0), 0);
        }
        EXPECT_EQ(auto_update_state, c.state);
        EXPECT_STREQ(proxy_host, "127.0.0.1");
        // Only the launcher case waits here, for at most 500 x 10 ms or five seconds, and stops as
        // soon as the check reports its end.
        for (int i = 0; i < 500 && c.state == 0 && !auto_update_check_finished.load(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Absence cannot be waited for, so the render case allows 100 ms in which a request sent
        // by mistake would reach the server and be counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.state == 0 ? 0 : 100));
        auto requests = proxy.requests();
        ASSERT_EQ(requests.size(), c.requests);
        if (c.requests) {
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the request line begins with the full address.
            EXPECT_EQ(requests[0].rfind("GET " + document + " HTTP/1.", 0), 0u) << requests[0];
            EXPECT_EQ(auto_update_new_version_available(), 1);
            // Only the launcher case was started, so only that one is shut down.
            app_shutdown();
        }
    }
    unsetenv("http_proxy");
    // The proxy setting is kept in globals; without this, later tests would be sent to a server
    // that ends with this test.
    http_client_apply_proxy_setting(nullptr, nullptr);
    auto_update_check_wait_ms = 2000;
    auto_update_state = 2;
}

}   // namespace

namespace {

// --render composes exactly the frame it saves (the null platform cannot save it, so the
// run reports that no picture was written).
TEST_F(Startup, RenderComposesOneFrame)
{
    // Other tests compose frames too, so only the difference counts. Being unsigned, it stays
    // right even if the counter wraps.
    uint32_t before = scene_frames_composed;
    EXPECT_EQ(app_render("/nonexistent/shot.png", nullptr, 640, 480), 1);
    EXPECT_EQ(scene_frames_composed - before, 1u);
    scene_unattended = 0;
}

}   // namespace

// A page renamed without its ending (a file manager still knows it by its content) is a
// page when the command line names an existing regular file; other texts are not.
TEST(CommandLinePage, EndingsOrAnExistingRegularFileNameAPage)
{
    // Must be a writable array: mkdtemp puts the name it made in place of the six X characters.
    char folder[] = "/tmp/pelmora-names-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    // The ending is none that marks a page, so only the file's existence can make this name count.
    std::string renamed = std::string(folder) + "/renamed.backup1";
    FILE *f = fopen(renamed.c_str(), "w");
    ASSERT_TRUE(f);
    fputs("<page>\n", f);
    fclose(f);
    // The first two are pages by ending alone and need not exist. The renamed file is tried with
    // and without quotes, since a command line may bring either.
    const struct { std::string text; int page; } cases[] = {
        {"\"/somewhere/games.pelm\"", 1},
        {"old.xml", 1},
        {"\"" + renamed + "\"", 1},
        {renamed, 1},
        {"\"" + std::string(folder) + "\"", 0},          // a folder
        {"\"" + std::string(folder) + "/missing\"", 0},  // nothing there
        {"", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app_names_page(c.text.c_str()), c.page) << c.text;
    // The file goes first, because rmdir removes only empty folders.
    remove(renamed.c_str());
    rmdir(folder);
}

// ---- the window kept between runs ---------------------------------------------------------

TEST(WindowState, LineIsReadOnlyWhole)
{
    // The five numbers are x, y, width, height and the maximised flag. A position may be negative,
    // as on a screen to the left, but sizes start at 1 and the flag is 0 or 1. Anything other than
    // a line ending after the flag refuses the line, as do missing fields and a number too large
    // for an int.
    struct { const char *text; int result, x, y, w, h, maximised; } cases[] = {
        {"100 50 900 700 0\n", 0, 100, 50, 900, 700, 0},
        {"-1920 0 1280 980 1", 0, -1920, 0, 1280, 980, 1},
        {"0 0 1 1 0\r\n", 0, 0, 0, 1, 1, 0},
        {"", 1, 0, 0, 0, 0, 0},
        {"100 50 900 700", 1, 0, 0, 0, 0, 0},
        {"100 50 0 700 0", 1, 0, 0, 0, 0, 0},
        {"100 50 900 -5 0", 1, 0, 0, 0, 0, 0},
        {"100 50 900 700 2", 1, 0, 0, 0, 0, 0},
        {"100 50 900 700 0 9", 1, 0, 0, 0, 0, 0},
        {"100 50 900 700 0x", 1, 0, 0, 0, 0, 0},
        {"a 50 900 700 0", 1, 0, 0, 0, 0, 0},
        {"100 50 99999999999 700 0", 1, 0, 0, 0, 0, 0},
    };
    for (auto &c : cases) {
        // Filled with 7, a value no accepted line holds, so a field the parser forgot to set is
        // noticed.
        app_window_state s = {{7, 7, 7, 7}, 7};
        EXPECT_EQ(app_window_state_parse(c.text, &s), c.result) << c.text;
        if (c.result != 0)
            continue;
        EXPECT_EQ(s.place.x, c.x) << c.text;
        EXPECT_EQ(s.place.y, c.y) << c.text;
        EXPECT_EQ(s.place.width, c.w) << c.text;
        EXPECT_EQ(s.place.height, c.h) << c.text;
        EXPECT_EQ(s.maximised, c.maximised) << c.text;
    }
}

TEST(WindowState, PlaceMustLieWhollyOnOneScreen)
{
    // The second screen stands to the right of the first and is taller, so the area under the
    // first one belongs to no screen.
    const gl_window_rect screens[2] = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
    // Edges count as inside: a place may fill a screen exactly. One pixel more fails, as 1121 +
    // 800 = 1921 against a width of 1920, or 481 + 600 = 1081 against a height of 1080.
    struct { gl_window_rect place; int fits; } cases[] = {
        {{0, 0, 1920, 1080}, 1}, {{100, 50, 900, 700}, 1}, {{2000, 300, 2000, 1000}, 1},
        {{1500, 100, 800, 600}, 0},    // across both screens
        {{-1, 0, 800, 600}, 0}, {{0, -1, 800, 600}, 0},
        {{1121, 100, 800, 600}, 0},    // one pixel past the first screen's right edge
        {{100, 481, 800, 600}, 0}, {{1920, 0, 2561, 1440}, 0},
        {{100, 1500, 800, 600}, 0},    // below the first screen, beside the taller one
    };
    for (auto &c : cases)
        EXPECT_EQ(app_window_state_fits(&c.place, screens, 2), c.fits)
            << c.place.x << "," << c.place.y << " " << c.place.width << "x" << c.place.height;
    // The same place fitted with the screens given, so with a count of 0 the list must not be
    // looked at.
    EXPECT_EQ(app_window_state_fits(&cases[1].place, screens, 0), 0);
}

class WindowStateStart : public Startup {
protected:
    void SetUp() override
    {
        Startup::SetUp();
        snprintf(sys_null_state_folder, sizeof sys_null_state_folder, "%s/state", root.path.c_str());
        // One screen of known size, so the expected sizes and positions can be worked out by hand.
        sys_null_screens[0] = {0, 0, 1920, 1080};
        sys_null_screen_total = 1;
        sys_null_window_maximised = 0;
    }
    void TearDown() override
    {
        sys_null_state_folder[0] = 0;
        sys_null_screens[0] = {0, 0, 1920, 1080};
        sys_null_screen_total = 1;
        sys_null_window_maximised = 0;
        // The base is taken down last, the reverse of the order in SetUp.
        Startup::TearDown();
    }
    std::string file() const { return root.path + "/state/pelmora/window"; }
};

TEST_F(WindowStateStart, NextStartOpensWhereTheLastRunLeftTheWindow)
{
    ASSERT_EQ(app_start("", 0, 0), 0);
    // The first start: the size for the 1920 x 1080 screen, centred on it.
    EXPECT_EQ(scene_floor.window_width, 1280);
    EXPECT_EQ(scene_floor.window_height, 980);
    // Centred: (1920 - 1280) / 2 = 320 across and (1080 - 980) / 2 = 50 down.
    EXPECT_EQ(sys_null_window_place.x, 320);
    EXPECT_EQ(sys_null_window_place.y, 50);
    // Acts as the user who moved, resized and maximised the window; the shutdown has to pick these
    // values up from the platform.
    sys_null_window_place = {100, 60, 900, 700};
    sys_null_window_maximised = 1;
    app_shutdown();
    EXPECT_EQ(read_text(file()), "100 60 900 700 1\n");

    // Cleared between the runs, so the 1 found after the second start can only come from the kept
    // file.
    sys_null_window_maximised = 0;
    ASSERT_EQ(app_start("", 0, 0), 0);
    EXPECT_EQ(scene_floor.window_width, 900);
    EXPECT_EQ(scene_floor.window_height, 700);
    EXPECT_EQ(sys_null_window_place.x, 100);
    EXPECT_EQ(sys_null_window_place.y, 60);
    EXPECT_EQ(sys_null_window_place.width, 900);
    EXPECT_EQ(sys_null_window_place.height, 700);
    EXPECT_EQ(sys_null_window_maximised, 1);
    app_shutdown();
}

TEST_F(WindowStateStart, KeptPlaceOffTodaysScreensOrUnreadableGivesTheSizeForTheScreen)
{
    std::filesystem::create_directories(root.path + "/state/pelmora");
    // On the smaller screen 100 + 900 = 1000 passes the width of 800; in the second case x = 2000
    // lies beyond the 1920 of the only screen. The last line lacks two numbers.
    struct { const char *text; gl_window_rect screen; } cases[] = {
        {"100 60 900 700 1\n", {0, 0, 800, 600}},      // the screen became smaller
        {"2000 60 900 700 0\n", {0, 0, 1920, 1080}},   // it was on a screen now gone
        {"100 60 900\n", {0, 0, 1920, 1080}},
    };
    for (auto &c : cases) {
        write_text(file(), c.text);
        sys_null_screens[0] = c.screen;
        sys_null_window_maximised = 0;
        ASSERT_EQ(app_start("", 0, 0), 0) << c.text;
        EXPECT_EQ(scene_floor.window_width, 1280) << c.text;
        EXPECT_EQ(scene_floor.window_height, 980) << c.text;
        EXPECT_EQ(sys_null_window_place.x, 320) << c.text;
        // The first line asks for a maximised window, yet the flag must be dropped along with the
        // place it belongs to.
        EXPECT_EQ(sys_null_window_maximised, 0) << c.text;
        sys_null_window_place = {0, 0, 1280, 980};   // so the state written is another one
        app_shutdown();
    }
}

TEST_F(WindowStateStart, SpecialFileInItsPlaceIsNeitherReadNorWaitedFor)
{
    std::filesystem::create_directories(root.path + "/state/pelmora");
    for (const special_file_kind &kind : SPECIAL_FILE_KINDS) {
        // Clears away what the previous kind left, so that the next one can be made under the same
        // name.
        std::filesystem::remove_all(file());
        ASSERT_EQ(kind.make(file()), 0) << kind.label;
        app_window_state s;
        // The time limit turns a hang into a failure: opening a FIFO for reading, for one, blocks
        // until somebody writes. A result of 1 means that no state was loaded.
        EXPECT_EQ(run_within_seconds(5, [&] { return app_window_state_load(&s); }), 1) << kind.label;
    }
}
