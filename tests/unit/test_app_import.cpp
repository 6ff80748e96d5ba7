// The Applications pages written into a page folder: into an empty folder and into one the
// user edited, twice the same bytes, the user's moves, objects, actions and page names
// kept, an uninstalled application's object removed and nothing else, a full category
// continued on a "More" page.
#include "commands/app_entries.h"
#include "commands/app_import.h"
#include "models/model.h"
#include "page/node.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "test_env.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <map>
#include <sys/stat.h>

class AppImport : public ::testing::Test
{
  protected:
    test_temp_folder dir;
    test_env env;
    std::string pages;
    void SetUp() override
    {
        env.set("XDG_DATA_HOME", dir.file("home"));
        env.set("XDG_DATA_DIRS", dir.file("system"));
        env.unset("XDG_CURRENT_DESKTOP");
        env.set("LC_ALL", "C");
        env.set("PATH", dir.file("bin"));
        str_copy(object_dir_location, PELMORA_DATA "/models/", sizeof object_dir_location);
        model_init();
        pages = dir.file("pages") + "/";
        std::filesystem::create_directories(pages);
        install("firefox", "Firefox", "Network;WebBrowser;",
                "Icon=firefox\nComment=Browse the web\n"
                "Actions=window;\n[Desktop Action window]\nName=New Window\nExec=firefox "
                "--new-window\n");
        install("gimp", "GIMP", "Graphics;", "Icon=/opt/gimp/gimp.png\nGenericName=Image Editor\n");
        install("misc", "Misc Tool", "X-Unknown;", "");
        for (int i = 0; i < 20; i++) // more games than one page holds
            install("game" + std::to_string(100 + i), "Game " + std::to_string(100 + i), "Game;",
                    "Icon=game");
    }
    void TearDown() override
    {
        node_free_nodes();
        node_init_nodes();
    }
    // An entry and its program.
    void install(const std::string &id, const std::string &name, const std::string &categories,
                 const std::string &extra)
    {
        write_text(dir.file("bin/" + id), "#!/bin/sh\n");
        chmod(dir.file("bin/" + id).c_str(), 0755);
        write_text(dir.file("system/applications/" + id + ".desktop"),
                   "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + id +
                       " %U\nCategories=" + categories + "\n" + extra + "\n");
    }
    std::map<std::string, std::string> folder_texts()
    {
        std::map<std::string, std::string> texts;
        for (const std::string &name : names_in(pages))
            texts[name] = read_text(pages + name);
        return texts;
    }
    // Reads a page into the node table.
    void read(const std::string &name)
    {
        page_properties props{};
        int renamed = 0;
        ASSERT_EQ(xml_read_page((pages + name).c_str(), &props, &renamed), PAGE_READ_OK) << name;
    }
    void save(const std::string &name)
    {
        page_properties props = {0, 0, 0, 0, 1, {-1, -1, -1, PAGE_COLOUR_ALPHA}};
        ASSERT_EQ(xml_save_page((pages + name).c_str(), &props), 0);
    }
    int find(const char *name)
    {
        for (int i = 0; i < node_total; i++)
            if (strcmp(node[i].name, name) == 0)
                return i;
        return -1;
    }
};

TEST_F(AppImport, IntoAnEmptyFolderTheCategoriesAndTheirApplications)
{
    ASSERT_EQ(app_import_applications(pages.c_str()), 0);
    std::set<std::string> expected = {"home.pelm",
                                      "applications.pelm",
                                      "applications-network.pelm",
                                      "applications-graphics.pelm",
                                      "applications-other.pelm",
                                      "applications-game.pelm",
                                      "applications-game-2.pelm"};
    EXPECT_EQ(names_in(pages), expected);

    read("home.pelm");
    int apps = find("Applications");
    ASSERT_GE(apps, 0);
    EXPECT_EQ(node[apps].type, NODE_PAGE);
    EXPECT_EQ(node[apps].actions[0]->command, "applications.pelm");

    read("applications.pelm");
    EXPECT_EQ(node_total, 4);
    EXPECT_EQ(node[find("Games")].actions[0]->command, "applications-game.pelm");
    EXPECT_EQ(node[find("Internet")].actions[0]->command, "applications-network.pelm");
    EXPECT_GE(find("Other"), 0);

    read("applications-network.pelm");
    ASSERT_EQ(node_total, 1);
    const node_record &fx = node[0];
    EXPECT_STREQ(fx.name, "Firefox");
    EXPECT_STREQ(fx.description, "Browse the web");
    EXPECT_STREQ(fx.model_file, "icon:firefox");
    ASSERT_EQ(fx.action_total, 2);
    EXPECT_EQ(fx.actions[0]->command, "firefox.desktop");
    EXPECT_STREQ(fx.actions[1]->name, "New Window");
    EXPECT_EQ(fx.actions[1]->command, "firefox.desktop#window");
    read("applications-graphics.pelm");
    EXPECT_STREQ(node[0].description, "Image Editor"); // no comment: the generic name
    EXPECT_STREQ(node[0].model_file, "icon:/opt/gimp/gimp.png");
    read("applications-other.pelm");
    EXPECT_STREQ(node[0].model_file, "star.obj"); // no icon: the category's library model

    // 20 games: 14 and "More" on the first page, sorted on the grid row by row.
    read("applications-game.pelm");
    ASSERT_EQ(node_total, 15);
    for (int i = 0; i < 14; i++) {
        EXPECT_EQ(node[i].name, "Game " + std::to_string(100 + i));
        EXPECT_EQ(node[i].x, ((i % APP_IMPORT_COLUMNS) - 2) * 12.0f) << i;
    }
    EXPECT_GT(node[0].y, node[5].y);
    EXPECT_STREQ(node[14].name, "More");
    EXPECT_EQ(node[14].actions[0]->command, "applications-game-2.pelm");
    read("applications-game-2.pelm");
    EXPECT_EQ(node_total, 6);
    EXPECT_STREQ(node[0].name, "Game 114");

    // Importing again changes not one byte.
    auto first = folder_texts();
    ASSERT_EQ(app_import_applications(pages.c_str()), 0);
    EXPECT_EQ(folder_texts(), first);
}

TEST_F(AppImport, AgainKeepsWhatTheUserDidAndFollowsTheSystem)
{
    // The template home page is there first.
    write_text(pages + "home.pelm", read_text(PELMORA_DATA "/pages/home.pelm"));
    ASSERT_EQ(app_import_applications(pages.c_str()), 0);
    read("home.pelm");
    EXPECT_EQ(node_total, 13); // the template's twelve and Applications on a free spot
    int apps = find("Applications");
    ASSERT_GE(apps, 0);
    for (int i = 0; i < node_total; i++) {
        if (i != apps && node[i].type != NODE_LABEL) {
            EXPECT_GT(hypotf(node[i].x - node[apps].x, node[i].y - node[apps].y), 5.0f)
                << node[i].name;
        }
    }

    // The user moves Firefox, adds an action to it and an object of their own beside it,
    // renames the Internet page and moves the Applications object.
    read("applications-network.pelm");
    node[0].x = 33;
    node[0].y = -7;
    action_allocate_action(&node[0].actions[2]);
    node[0].actions[2]->type = ACTION_COMMAND;
    strcpy(node[0].actions[2]->name, "Private");
    node[0].actions[2]->command = "firefox --private-window";
    node[0].action_total = 3;
    node_init_node(1);
    node[1].type = NODE_OBJECT;
    strcpy(node[1].name, "My Script");
    strcpy(node[1].model_file, "gear.obj");
    node[1].x = -24;
    node[1].y = 11;
    action_allocate_action(&node[1].actions[0]);
    node[1].actions[0]->command = "/home/me/script.sh";
    node[1].action_total = 1;
    node_total = 2;
    save("applications-network.pelm");
    read("applications.pelm");
    strcpy(node[find("Internet")].name, "Web");
    save("applications.pelm");

    // The system meanwhile: GIMP and a game go, a new browser comes, Firefox is renamed.
    std::filesystem::remove(dir.file("system/applications/gimp.desktop"));
    std::filesystem::remove(dir.file("system/applications/game105.desktop"));
    install("epiphany", "Web", "Network;", "Icon=epiphany");
    install("firefox", "Firefox ESR", "Network;",
            "Icon=firefox-esr\nActions=window;\n[Desktop Action window]\n"
            "Name=New Window\nExec=firefox --new-window\n");
    ASSERT_EQ(app_import_applications(pages.c_str()), 0);

    read("applications-network.pelm");
    ASSERT_EQ(node_total, 3);
    int fx = find("Firefox ESR"), mine = find("My Script"), web = find("Web");
    ASSERT_GE(fx, 0);
    ASSERT_GE(mine, 0);
    ASSERT_GE(web, 0);
    EXPECT_EQ(node[fx].x, 33);
    EXPECT_EQ(node[fx].y, -7);
    EXPECT_STREQ(node[fx].model_file, "icon:firefox-esr");
    ASSERT_EQ(node[fx].action_total, 3);
    EXPECT_STREQ(node[fx].actions[0]->name, "Start Firefox ESR");
    EXPECT_EQ(node[fx].actions[1]->command, "firefox.desktop#window");
    EXPECT_EQ(node[fx].actions[2]->command, "firefox --private-window");
    EXPECT_EQ(node[mine].x, -24);
    // The new browser takes a free spot: not the user's object's.
    EXPECT_GT(hypotf(node[web].x - node[mine].x, node[web].y - node[mine].y), 5.0f);

    read("applications.pelm");
    EXPECT_GE(find("Web"), 0); // the user's name kept
    EXPECT_EQ(find("Internet"), -1);
    EXPECT_EQ(find("Graphics"), -1); // no graphics program left
    read("applications-game.pelm");
    EXPECT_EQ(find("Game 105"), -1);
    EXPECT_GE(find("Game 114"), 0); // moved up from the second page
    read("home.pelm");
    EXPECT_EQ(node_total, 13); // Applications is not added twice

    auto second = folder_texts();
    ASSERT_EQ(app_import_applications(pages.c_str()), 0);
    EXPECT_EQ(folder_texts(), second);
}

TEST_F(AppImport, APageThatCannotBeReadIsLeftAlone)
{
    write_text(pages + "applications-network.pelm", "<page><pffv>004</pffv><node><type>object");
    std::string before = read_text(pages + "applications-network.pelm");
    EXPECT_EQ(app_import_applications(pages.c_str()), 1);
    EXPECT_EQ(read_text(pages + "applications-network.pelm"), before);
    read("applications-game.pelm"); // the rest is done
    EXPECT_EQ(node_total, 15);
}
