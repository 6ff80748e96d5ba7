// Reading page files for the find beyond the page on screen: what is taken of each node
// (objects and page objects only, texts cut to their fields, the first command or the page
// file, the distance from the page's centre), what is refused, and the folder's files.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "find/find_folder.h"
#include "page/node.h"
#include "test_files.h"

namespace {

// Builds page files as text, has them parsed from memory or read from a temporary folder, and
// checks the objects that come out. Every page made here has its centre at (3, 4), which the
// expected distances rely on. The node builders supply the pieces, and the last test follows the
// whole path: files on disk become a snapshot, and a query is matched against that snapshot.
std::string page_text(const std::string &version, const std::string &nodes)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<page>\n\t<pffv>" + version +
           "</pffv>\n\t<properties>\n\t\t<x_position>3.00</x_position>\n\t\t<y_position>4.00</y_position>\n"
           "\t</properties>\n" + nodes + "</page>\n";
}

// Puts a separator action ahead of two commands, so a parser that takes the first action, or the
// last command, gives the wrong result. Positions are passed as text and go into the file
// unchanged.
std::string object_node(const std::string &name, const std::string &description, const char *x, const char *y)
{
    return "\t<node>\n\t\t<type>object</type>\n\t\t<name>" + name + "</name>\n\t\t<description>" + description +
           "</description>\n\t\t<x_position>" + x + "</x_position>\n\t\t<y_position>" + y +
           "</y_position>\n\t\t<action>\n\t\t\t<type>separator</type>\n\t\t</action>\n\t\t<action>\n"
           "\t\t\t<type>command</type>\n\t\t\t<command>gimp %f</command>\n\t\t</action>\n"
           "\t\t<action>\n\t\t\t<type>command</type>\n\t\t\t<command>second</command>\n\t\t</action>\n\t</node>\n";
}

// Sits exactly on the page's centre, so its distance is 0. It has a page file instead of actions,
// and that file name is expected in the command field.
const std::string page_node = "\t<node>\n\t\t<type>page</type>\n\t\t<name>Games</name>\n\t\t<description></description>\n"
                              "\t\t<x_position>3.00</x_position>\n\t\t<y_position>4.00</y_position>\n"
                              "\t\t<page_file>games.pelm</page_file>\n\t</node>\n";
// The label and the link below are well-formed nodes of kinds that must be left out.
const std::string label_node = "\t<node>\n\t\t<type>label</type>\n\t\t<text>Welcome</text>\n\t</node>\n";
const std::string link_node = "\t<node>\n\t\t<type>link</type>\n\t\t<from_id>0</from_id>\n\t\t<to_id>1</to_id>\n\t</node>\n";

TEST(FindFolder, WhatIsTakenOfAPage)
{
    std::vector<find_folder_object> out;
    // Four nodes go in and two come out. The label stands between the object and the page node, so
    // skipping it must not disturb the node that follows.
    const std::string text =
        page_text("004", object_node("GNU Image Manipulation", "Edit pictures", "6.00", "8.00") + label_node +
                             page_node + link_node);
    ASSERT_EQ(find_folder_parse_page(text.data(), text.size(), "tools.pelm", &out), 0);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, NODE_OBJECT);
    EXPECT_EQ(out[0].page, "tools.pelm");
    EXPECT_EQ(out[0].name, "GNU Image Manipulation");
    EXPECT_EQ(out[0].description, "Edit pictures");
    EXPECT_EQ(out[0].command, "gimp %f");   // the first command, not a separator's nothing
    EXPECT_FLOAT_EQ(out[0].x, 6.0f);
    // The object at (6, 8) is 3 across and 4 down from the centre, which gives 5.
    EXPECT_FLOAT_EQ(out[0].distance, 5.0f);   // from the page's centre (3, 4)
    EXPECT_EQ(out[1].type, NODE_PAGE);
    EXPECT_EQ(out[1].command, "games.pelm");
    EXPECT_FLOAT_EQ(out[1].distance, 0.0f);
    // Prepared: the initials find it.
    find_query q;
    find_query_prepare("gim", 3, &q);
    EXPECT_EQ(find_match_best(q, out[0].texts, 2), FIND_RANK_INITIALS);
}

TEST(FindFolder, TextsAreCutToTheirFieldsAndBadPagesGiveNothing)
{
    std::vector<find_folder_object> out;
    // The description has 51 characters in 53 bytes, as each accented letter takes two. The cut
    // counts characters: 50 remain, in 51 bytes, and no letter is split.
    const std::string long_name(40, 'n'), long_description = std::string(49, 'd') + "\xC3\xA9\xC3\xA9";
    std::string text = page_text("004", object_node(long_name, long_description, "0", "0"));
    ASSERT_EQ(find_folder_parse_page(text.data(), text.size(), "p.pelm", &out), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, std::string(NODE_NAME_MAX, 'n'));
    EXPECT_EQ(out[0].description, std::string(49, 'd') + "\xC3\xA9");   // 50 characters, the last whole
    struct bad_case { const char *what; std::string text; };
    const bad_case cases[] = {
        {"a newer version", page_text("005", object_node("A", "", "0", "0"))},
        {"no page", "<?xml version=\"1.0\" ?>\n<pelmora_options><pffv>002</pffv></pelmora_options>\n"},
        {"no version", "<page>\n" + object_node("A", "", "0", "0") + "</page>\n"},
        {"empty", ""},
    };
    for (const bad_case &c : cases) {
        // Emptied before each case, so anything found afterwards was added by the refused page.
        out.clear();
        EXPECT_EQ(find_folder_parse_page(c.text.data(), c.text.size(), "p.pelm", &out), 1) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    // A node cut off by the file's end is not taken; those before it are.
    text = page_text("004", object_node("Whole", "", "0", "0") + "\t<node>\n\t\t<type>object</type>\n\t\t<name>Cut");
    // Removes the closing page tag that the builder appends, so the text ends in the middle of the
    // second node's name. The parse still succeeds with the complete node before it.
    text.resize(text.size() - std::string("</page>\n").size());
    out.clear();
    ASSERT_EQ(find_folder_parse_page(text.data(), text.size(), "p.pelm", &out), 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "Whole");
}

TEST(FindFolder, TheFolderIsReadButForTheShownPageAndWhatIsNoPage)
{
    test_temp_folder folder{"pelmora-find-folder"};
    // The stream is a temporary, so each file is flushed and closed before the folder is read.
    const auto write = [&](const std::string &name, const std::string &text) {
        std::ofstream(folder.path + "/" + name) << text;
    };
    // Two of these entries count: tools and games. The rest drop out as the shown page, a newer
    // version, another extension, a hidden name and a directory with a page file's name.
    write("home.pelm", page_text("004", object_node("Shown", "", "0", "0")));
    write("tools.pelm", page_text("004", object_node("Terminal", "", "0", "0") + object_node("Text editor", "", "0", "0")));
    write("games.pelm", page_text("004", page_node));
    write("newer.pelm", page_text("009", object_node("Future", "", "0", "0")));
    write("notes.txt", page_text("004", object_node("Not a page file", "", "0", "0")));
    write(".hidden.pelm", page_text("004", object_node("Hidden", "", "0", "0")));
    std::filesystem::create_directory(folder.path + "/folder.pelm");
    find_folder_snapshot s;
    find_folder_read(folder.path.c_str(), "home.pelm", &s);
    EXPECT_EQ(s.pages, 2);
    std::vector<std::string> names;
    for (const find_folder_object &o : s.objects)
        names.push_back(o.name + "@" + o.page);
    // Games comes first although tools was written earlier, so the result follows file names.
    // Within one page the nodes keep their order in the file.
    EXPECT_EQ(names, (std::vector<std::string>{"Games@games.pelm", "Terminal@tools.pelm", "Text editor@tools.pelm"}));
    // Matched in order: rank, then use, then nearness.
    find_query q;
    find_query_prepare("te", 2, &q);
    int out[8];
    // Without use scores, both matches have equal rank and equal distance, so the order of reading
    // decides.
    ASSERT_EQ(find_folder_match(s, q, nullptr, out, 8), 2);
    EXPECT_EQ(s.objects[(size_t)out[0]].name, "Terminal");   // a tie: the first read first
    // Runs parallel to the snapshot's objects: Games, Terminal, Text editor. The 3 therefore
    // belongs to Text editor and lifts it above the tie.
    const double use[] = {0, 0, 3};
    ASSERT_EQ(find_folder_match(s, q, use, out, 8), 2);
    EXPECT_EQ(s.objects[(size_t)out[0]].name, "Text editor");   // used more
    // The last argument limits the results, and the return value is the number written, not the
    // number that matched.
    EXPECT_EQ(find_folder_match(s, q, use, out, 1), 1);
    // The snapshot still holds three objects here, so reading a missing folder must also clear the
    // old contents.
    find_folder_read((folder.path + "/missing").c_str(), nullptr, &s);
    EXPECT_TRUE(s.objects.empty());
}

} // namespace
