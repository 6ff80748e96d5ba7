// Tests of the popup menus' contents: every kind with its items, ids, pictures and enabled
// states, the action menu with submenus, separators, owners out of range, unnamed actions
// and UTF-8 names, titles, icons, the page state read when a menu opens, the item texts'
// limit, the submenu identifiers, and the size and colour rules of measuring and drawing.
#include <gtest/gtest.h>

#include "app/editing.h"
#include "app/menus.h"
#include "app/pelmora.h"
#include "menus/menu.h"
#include "menus/menu_build.h"
#include "page/node.h"
#include "platform/null/icons_null.h"
#include "platform/null/menus_null.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/mouse.h"
#include "test_files.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using lines = std::vector<std::string>;

// The resource number a fake picture stands for (its fill colour), or 0 for an icon.
int picture_number(const menu_bitmap *b)
{
    // Reads the second pixel, so a fake picture needs at least two of them, and masks off the top
    // byte to leave the 24-bit number. A null bitmap gives -1, which would show up in an item's
    // text as " [-1]".
    return b ? (int)(b->pixels[1] & 0xFFFFFF) : -1;
}

// One popup as text, an item a line: "-" separator, "#text" title, else "id text" with
// " off" when disabled, " [n]" for picture n, " {icon}" for an icon, " >p" for the popup
// an entry opens.
lines popup(const menu_tree &t, int p)
{
    lines out;
    for (int i = 0; i < t.item_total; i++) {
        const menu_item &m = t.item[i];
        // The items of all popups share one flat table and are told apart only by their popup
        // field, so each popup is filtered out of the whole table. Items come out in table order.
        if (m.popup != p)
            continue;
        if (m.kind == MENU_ITEM_SEPARATOR) {
            out.push_back("-");
            continue;
        }
        if (m.kind == MENU_ITEM_TITLE) {
            // A title is expected to be disabled and to have id 0. The extra " on" or " id"
            // appears only when that rule is broken, so a plain "#Leer" checks the text and both
            // fields at once.
            out.push_back(std::string("#") + m.text + (m.disabled ? "" : " on") + (m.id ? " id" : ""));
            continue;
        }
        // An entry that opens a popup prints "sub" instead of its id, because those ids come from
        // a running counter and depend on how many submenus were added before.
        std::string s = (m.submenu >= 0 ? std::string("sub") : std::to_string(m.id)) + " " + m.text;
        if (m.disabled)
            s += " off";
        if (m.image_kind == MENU_IMAGE_BITMAP)
            s += " [" + std::to_string(picture_number(m.bitmap)) + "]";
        if (m.image_kind == MENU_IMAGE_ICON)
            s += " {icon}";
        if (m.submenu >= 0)
            s += " >" + std::to_string(m.submenu);
        out.push_back(s);
    }
    return out;
}

menu_page_state state_all_on()
{
    // Fields not set below stay 0, so action_menu_title and applications_page are off: menus built
    // from this state get neither a title line nor the "Update Applications" entry.
    menu_page_state s{};
    s.action_menu_icons = 1;
    s.clipboard_filled = s.clipboard_has_actions = 1;
    s.undo_possible = s.redo_possible = 1;
    s.page_changed = 1;
    s.colour_default = 1;
    s.node_has_links = 1;
    return s;
}

// The menu code reads global state (nodes, lines, clipboard, floor, options), so the fixture puts
// it back to an empty scene before each test. The helpers then append nodes and actions in the
// order the test calls them, and that order decides the ids.
class Menus : public ::testing::Test {
protected:
    menu_tree tree;
    void SetUp() override
    {
        // The fake platform is reset before menu_init, because menu_init is where the menu
        // pictures are fetched. A missing-pictures setting left by an earlier test would otherwise
        // leave the items without images.
        menus_null_reset();
        icons_null_reset();
        menu_icon_cache_reset();
        options_set_defaults();
        menu_init();
        node_total = line_total = 0;
        clipboard_used = 0;
        scene_changed = 0;
        scene_floor.colour_default = 0;
    }
    void TearDown() override { node_total = line_total = 0; }
    int add_node(int type, const char *name)
    {
        // The new node takes the next free index, so the returned value works both as an index
        // into node and as the index menu_show_menu expects.
        int id = node_total++;
        node_init_node(id);
        node[id].type = type;
        node[id].pick_name = id;
        snprintf(node[id].name, sizeof node[id].name, "%s", name);
        return id;
    }
    // Appends one action to node n. Owner 0 means the top-level menu and 1 or more names a
    // submenu. Command and icon may be left out, as for separators and submenus.
    void add_action(int n, int type, int owner, const char *name, const char *command = "", const char *icon = "")
    {
        node_record *r = &node[n];
        // The slot at the current count is filled first, and only then does the next line read it
        // and raise the count. The other way round, it would read a slot that has not been
        // allocated yet.
        action_allocate_action(&r->actions[r->action_total]);
        action_record *a = r->actions[r->action_total++];
        a->type = type;
        a->owner = owner;
        snprintf(a->name, sizeof a->name, "%s", name);
        a->command = command;
        a->icon = icon;
    }
};

// The tail shared by the floor menu in and out of edit mode, with its leading separator.
const lines OPTIONS_ABOUT = {"-", "1001 Options [259]", "1000 About [257]"};

// The first list is taken by value, so the lists named head, align and links can be reused in
// nested calls without changing.
lines join(lines a, const lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Menus, FloorMenus)
{
    menu_page_state s = state_all_on();
    // A floor menu belongs to no node, hence the null pointer. A result of 0 means the tree was
    // built.
    ASSERT_EQ(menu_build(&tree, MENU_FLOOR, nullptr, &s), 0);
    EXPECT_EQ(popup(tree, 0), join({"1002 Edit This Page", "1015 Center Page"}, OPTIONS_ABOUT));
    // The top-level menu counts as popup 0, so a menu without submenus has a total of 1.
    EXPECT_EQ(tree.popup_total, 1);
    // The Applications pages offer to follow what is installed, outside editing only.
    s.applications_page = 1;
    // The same tree is built again without clearing it here. The exact comparison below would fail
    // if menu_build kept items of the previous menu.
    ASSERT_EQ(menu_build(&tree, MENU_FLOOR, nullptr, &s), 0);
    EXPECT_EQ(popup(tree, 0),
              join({"1002 Edit This Page", "1015 Center Page", "1024 Update Applications"}, OPTIONS_ABOUT));
    s.applications_page = 0;

    ASSERT_EQ(menu_build(&tree, MENU_EDIT_FLOOR, nullptr, &s), 0);
    // The top-level menu plus the page colour submenu, which is popup 1.
    ASSERT_EQ(tree.popup_total, 2);
    EXPECT_EQ(popup(tree, 0), join({"1003 Finish Editing [238]", "1015 Center Page", "-", "1004 New Object",
                                    "1006 New Label", "1005 New Page", "-", "1020 Paste [235]", "-",
                                    "1022 Undo [239]", "1023 Redo [237]", "1014 Revert to saved", "-",
                                    "1017 Set Page Center", "sub Page Color >1"},
                                   OPTIONS_ABOUT));
    // The picture on "Default" is the mark for a page that uses the default colour, as
    // colour_default is 1 in this state. "Custom..." has no picture.
    EXPECT_EQ(popup(tree, 1), (lines{"1298 Default [242]", "-", "1200 Blue [118]", "1201 Gray [119]",
                                     "1202 Turquoise [120]", "1203 Purple [121]", "1204 Orange [122]",
                                     "1205 Black [123]", "-", "1299 Custom..."}));
}

TEST_F(Menus, EditFloorDisabledItemsAndTheDefaultColourMark)
{
    // Each case switches off one flag of the full state. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct {
        const char *what;
        void (*change)(menu_page_state *);
        const char *item;   // the entry that changes, as shown afterwards
    } cases[] = {
        {"empty clipboard", [](menu_page_state *s) { s->clipboard_filled = 0; }, "1020 Paste off [235]"},
        {"nothing to undo", [](menu_page_state *s) { s->undo_possible = 0; }, "1022 Undo off [239]"},
        {"nothing to redo", [](menu_page_state *s) { s->redo_possible = 0; }, "1023 Redo off [237]"},
        {"unchanged page", [](menu_page_state *s) { s->page_changed = 0; }, "1014 Revert to saved off"},
        {"own page colour", [](menu_page_state *s) { s->colour_default = 0; }, "1298 Default"},
    };
    for (auto &c : cases) {
        // A fresh state for each case keeps the changes from adding up, so the count of disabled
        // entries below belongs to one flag only.
        menu_page_state s = state_all_on();
        c.change(&s);
        ASSERT_EQ(menu_build(&tree, MENU_EDIT_FLOOR, nullptr, &s), 0);
        // Both popups are searched together because the colour mark sits in the submenu while the
        // other entries are in the top-level menu.
        lines all = join(popup(tree, 0), popup(tree, 1));
        int found = 0, off = 0;
        for (auto &l : all) {
            // The whole line must match, so "1298 Default" does not count "1298 Default [242]" as
            // found. That is how the missing mark is detected.
            found += l == c.item;
            off += l.find(" off") != std::string::npos;
        }
        EXPECT_EQ(found, 1) << c.what;
        // For the page colour case the expected count is 0: the entry loses its mark but stays
        // enabled.
        EXPECT_EQ(off, strstr(c.item, " off") ? 1 : 0) << c.what << ": only that entry is disabled";
    }
}

TEST_F(Menus, NodeMenusInEditMode)
{
    const int object = add_node(NODE_OBJECT, "Editor");
    const int page = add_node(NODE_PAGE, "Games");
    const int label = add_node(NODE_LABEL, "Note");
    const lines head = {"1010 Properties [236]", "-", "1018 Cut [232]", "1019 Copy [231]", "1007 Delete [233]"};
    const lines align = {"-", "1011 Align With Object [230]", "1012 Align With Grid [234]"};
    const lines links = {"-", "1008 Draw Link", "1009 Remove Links"};
    // Only objects get "Paste Actions", and it needs both clipboard flags: clearing either one
    // disables it. Labels get no link entries. The node member is an index into the node table,
    // and a null change leaves the full state as it is.
    struct {
        int kind, node;
        void (*change)(menu_page_state *);
        lines expected;
    } cases[] = {
        {MENU_EDIT_NODE, object, nullptr, join(join(join(head, {"1021 Paste Actions [235]"}), links), align)},
        {MENU_EDIT_NODE, page, nullptr, join(join(head, links), align)},
        {MENU_EDIT_LABEL, label, nullptr, join(head, align)},
        {MENU_EDIT_NODE, object, [](menu_page_state *s) { s->clipboard_has_actions = 0; },
         join(join(join(head, {"1021 Paste Actions off [235]"}), links), align)},
        {MENU_EDIT_NODE, object, [](menu_page_state *s) { s->clipboard_filled = 0; },
         join(join(join(head, {"1021 Paste Actions off [235]"}), links), align)},
        {MENU_EDIT_NODE, page, [](menu_page_state *s) { s->node_has_links = 0; },
         join(join(head, {"-", "1008 Draw Link", "1009 Remove Links off"}), align)},
    };
    for (auto &c : cases) {
        menu_page_state s = state_all_on();
        if (c.change)
            c.change(&s);
        ASSERT_EQ(menu_build(&tree, c.kind, &node[c.node], &s), 0);
        EXPECT_EQ(popup(tree, 0), c.expected) << node[c.node].name;
    }
}

// A command's id is 2000 plus its index in the node's action list, and submenus and separators use
// up an index too. The unnamed action is at index 3, so its id is 2003, while its replacement text
// counts from one: "Action 4".
TEST_F(Menus, ActionMenuWithSubmenusSeparatorsAndUnnamedActions)
{
    const int n = add_node(NODE_OBJECT, "Box");
    add_action(n, ACTION_SUBMENU, 0, "Tools");
    add_action(n, ACTION_COMMAND, 1, "Edit", "/nonexistent/edit");
    add_action(n, ACTION_SEPARATOR, 0, "");
    add_action(n, ACTION_COMMAND, 0, "", "/nonexistent/other");
    // With everything 0 there are no pictures and no title, so the lines below show only ids,
    // texts and nesting.
    menu_page_state s{};
    ASSERT_EQ(menu_build(&tree, MENU_ACTIONS, &node[n], &s), 0);
    EXPECT_EQ(popup(tree, 0), (lines{"sub Tools >1", "-", "2003 Action 4"}));
    EXPECT_EQ(popup(tree, 1), (lines{"2001 Edit"}));
}

// The node has two submenus, so owners 3 and -1 name none of them. Such actions must still be
// reachable and go to popup 0, after the submenu entries because of their place in the list.
TEST_F(Menus, OwnersOutOfRangeLandInTheTopLevelMenu)
{
    const int n = add_node(NODE_OBJECT, "Box");
    add_action(n, ACTION_SUBMENU, 0, "One");
    add_action(n, ACTION_SUBMENU, 0, "Two");
    add_action(n, ACTION_COMMAND, 3, "Third owner");
    add_action(n, ACTION_COMMAND, 2, "In two");
    add_action(n, ACTION_COMMAND, -1, "Negative owner");
    add_action(n, ACTION_SEPARATOR, 1, "");
    add_action(n, ACTION_COMMAND, 1, "In one");
    menu_page_state s{};
    ASSERT_EQ(menu_build(&tree, MENU_ACTIONS, &node[n], &s), 0);
    EXPECT_EQ(popup(tree, 0), (lines{"sub One >1", "sub Two >2", "2002 Third owner", "2004 Negative owner"}));
    // The separator stays although it comes first in its popup. It holds index 5, so the command
    // after it gets 2006.
    EXPECT_EQ(popup(tree, 1), (lines{"-", "2006 In one"}));
    EXPECT_EQ(popup(tree, 2), (lines{"2003 In two"}));
}

// An object without actions gets one disabled placeholder, and a page object gets one entry that
// opens it. Both use id 2000, the id a first action would have. The title flag adds the node's
// name on top and the icons flag decides about the picture.
TEST_F(Menus, TitlesEmptyObjectsAndPageObjects)
{
    const int empty = add_node(NODE_OBJECT, "Leer");
    const int page = add_node(NODE_PAGE, "Spiele");
    struct {
        int node, title, icons;
        lines expected;
    } cases[] = {
        {empty, 0, 1, {"2000 No actions defined off"}},
        {empty, 1, 1, {"#Leer", "2000 No actions defined off"}},
        {page, 0, 1, {"2000 Open this page [244]"}},
        {page, 1, 0, {"#Spiele", "2000 Open this page"}},
    };
    for (auto &c : cases) {
        menu_page_state s{};
        s.action_menu_title = c.title;
        s.action_menu_icons = c.icons;
        ASSERT_EQ(menu_build(&tree, MENU_ACTIONS, &node[c.node], &s), 0);
        EXPECT_EQ(popup(tree, 0), c.expected) << node[c.node].name << c.title << c.icons;
    }
}

TEST_F(Menus, NamesInUtf8AndTheTextLimit)
{
    // Names and titles keep their characters whole: the title is the node's UTF-8 name and a
    // 70-byte text is cut to at most 63 bytes, on a character boundary.
    const int n = add_node(NODE_OBJECT, "Ärger über Größe");
    add_action(n, ACTION_COMMAND, 0, "Öffnen – 開く", "/nonexistent/x");
    add_action(n, ACTION_SUBMENU, 0, "Weitere…");
    menu_page_state s{};
    s.action_menu_title = 1;
    ASSERT_EQ(menu_build(&tree, MENU_ACTIONS, &node[n], &s), 0);
    EXPECT_EQ(popup(tree, 0), (lines{"#Ärger über Größe", "2000 Öffnen – 開く", "sub Weitere… >1"}));

    std::string long_text;
    for (int i = 0; i < 70; i++)
        long_text += "ü";   // 2 bytes each: the limit counts 63 characters
    // A tree that has only been begun already has popup 0, so items can be added to it without
    // creating a popup.
    menu_tree_begin(&tree);
    menu_item_add_item(&tree, 0, 1, long_text.c_str());
    // 70 characters of 2 bytes make 140 bytes. 63 of them are kept, which is 126 bytes, so a limit
    // counted in bytes would give a different length here.
    EXPECT_EQ(strlen(tree.item[0].text), 126u);
    EXPECT_EQ(std::string(tree.item[0].text), long_text.substr(0, 126));
}

TEST_F(Menus, IconsOfCommandsAndOfTheirIconText)
{
    test_temp_folder folder{"pelmora-menu-icons"};
    const std::string program = folder.file("tool"), other = folder.file("picture-source");
    write_text(program, "#!/bin/sh\n");
    write_text(other, "#!/bin/sh\n");
    chmod(program.c_str(), 0755);
    chmod(other.c_str(), 0755);
    const int n = add_node(NODE_OBJECT, "Box");
    // The argument is there to be stripped: the icon request checked below must carry the
    // program's path without " --flag".
    add_action(n, ACTION_COMMAND, 0, "Plain", (program + " --flag").c_str());
    // With both a command and an icon text, the icon text decides which file is asked for.
    add_action(n, ACTION_COMMAND, 0, "Own icon", program.c_str(), other.c_str());
    add_action(n, ACTION_COMMAND, 0, "Missing", "/nonexistent/program");
    add_action(n, ACTION_SUBMENU, 0, "More");
    for (int icons : {1, 0}) {
        // Both the request list and the icon cache are emptied for each pass. With a filled cache,
        // the second pass would report 0 requests even if it still looked up icons.
        icons_null_reset();
        menu_icon_cache_reset();
        menu_page_state s{};
        s.action_menu_icons = icons;
        ASSERT_EQ(menu_build(&tree, MENU_ACTIONS, &node[n], &s), 0);
        if (icons) {
            EXPECT_EQ(popup(tree, 0), (lines{"2000 Plain {icon}", "2001 Own icon {icon}", "2002 Missing",
                                             "sub More [262] >1"}));
            // Three commands but two requests: the program that does not exist causes none and
            // shows no image. The submenu uses a built-in picture instead of a file's icon.
            ASSERT_EQ(icons_null_request_total, 2);
            EXPECT_EQ(std::string(icons_null_requests[0].file_path), program);
            EXPECT_EQ(std::string(icons_null_requests[1].file_path), other);
            // Two different files must give two different icons, so a cache that mixed up its
            // entries would fail here.
            EXPECT_NE(tree.item[0].icon, tree.item[1].icon);
        } else {
            EXPECT_EQ(popup(tree, 0), (lines{"2000 Plain", "2001 Own icon", "2002 Missing", "sub More >1"}));
            // With icons switched off, they are not merely hidden: no lookup takes place.
            EXPECT_EQ(icons_null_request_total, 0);
        }
    }
}

TEST_F(Menus, ShownAtTheMouseWithThePageStateAndOnlyForNodesThatExist)
{
    const int a = add_node(NODE_OBJECT, "A");
    const int b = add_node(NODE_OBJECT, "B");
    // The line gives both a and b a link, which enables "Remove Links" for b. Node c is added
    // later without one and shows the opposite.
    line_create_from_ids(a, b);
    clipboard_used = 1;
    scene_changed = 1;
    scene_floor.colour_default = 1;
    mouse.x = 321;
    mouse.y = 123;
    // Here menu_show_menu collects the page state from the globals set above instead of being
    // handed one. It returns -1 for shown and refused menus alike, so the count of shown menus is
    // what tells them apart.
    EXPECT_EQ(menu_show_menu(MENU_EDIT_FLOOR, -1), -1);
    ASSERT_EQ(menus_null_shown_total, 1);
    EXPECT_EQ(menus_null_x, 321);
    EXPECT_EQ(menus_null_y, 123);
    const lines floor = popup(menus_null_last, 0);
    // The position counts separators too: two entries, a separator, three "New" entries and
    // another separator put "Paste" at index 7.
    EXPECT_EQ(floor[7], "1020 Paste [235]");
    EXPECT_EQ(floor[11], "1014 Revert to saved");
    EXPECT_EQ(popup(menus_null_last, 1)[0], "1298 Default [242]");

    EXPECT_EQ(menu_show_menu(MENU_EDIT_NODE, b), -1);
    // Index 8 is "Remove Links": five lines of common entries, "Paste Actions", a separator and
    // "Draw Link" come before it.
    EXPECT_EQ(popup(menus_null_last, 0)[8], "1009 Remove Links");
    const int c = add_node(NODE_OBJECT, "C");
    EXPECT_EQ(menu_show_menu(MENU_EDIT_NODE, c), -1);
    EXPECT_EQ(popup(menus_null_last, 0)[8], "1009 Remove Links off");
    EXPECT_EQ(popup(menus_null_last, 0)[5], "1021 Paste Actions off [235]");   // copied, no actions
    EXPECT_EQ(menus_null_shown_total, 3);

    // Tries an index below the range, the first one past the last node, and a far one. Each must
    // be refused before anything is shown, so the count stays at 3.
    for (int kind : {MENU_ACTIONS, MENU_EDIT_NODE, MENU_EDIT_LABEL})
        for (int index : {-1, node_total, 255})
            EXPECT_EQ(menu_show_menu(kind, index), -1) << kind << " " << index;
    // This node exists, but a label has no action menu, so the request is refused as well.
    const int label = add_node(NODE_LABEL, "L");
    EXPECT_EQ(menu_show_menu(MENU_ACTIONS, label), -1);
    EXPECT_EQ(menus_null_shown_total, 3);
}

TEST_F(Menus, AMissingPictureLeavesTheItemWithoutImage)
{
    menus_null_pictures_missing = 1;
    // The pictures were already loaded by SetUp, so menu_init has to run again for the missing
    // ones to take effect.
    menu_init();
    menu_page_state s = state_all_on();
    ASSERT_EQ(menu_build(&tree, MENU_FLOOR, nullptr, &s), 0);
    // No line ends in " [-1]", so an item without a picture is not marked as having a bitmap at
    // all.
    EXPECT_EQ(popup(tree, 0), (lines{"1002 Edit This Page", "1015 Center Page", "-", "1001 Options", "1000 About"}));
    menus_null_pictures_missing = 0;
    // Loads the pictures again, so the shared set is not left empty after this test.
    menu_init();
}

TEST_F(Menus, SubmenuIdentifiersGrowAndStayBelowTheCommands)
{
    // The counter is global and keeps running from menu to menu, so it is set to its start to make
    // the ids below predictable.
    menu_submenu_id_next = MENU_SUBMENU_ID_FIRST;
    menu_tree_begin(&tree);
    int p1 = menu_popup_create(&tree), p2 = menu_popup_create(&tree);
    EXPECT_EQ(menu_item_add_submenu(&tree, 0, p1, "a"), 99);
    EXPECT_EQ(menu_item_add_submenu(&tree, 0, p2, "b"), 100);
    // A popup cannot be opened from inside itself, and the next call names a popup that was never
    // created. Both are refused with -1.
    EXPECT_EQ(menu_item_add_submenu(&tree, 0, 0, "itself"), -1);
    EXPECT_EQ(menu_item_add_submenu(&tree, 0, 7, "no such popup"), -1);
    menu_submenu_id_next = MENU_SUBMENU_ID_LAST;
    EXPECT_EQ(menu_item_add_submenu(&tree, 0, p1, "c"), 999);
    // After 999 the counter goes back to 99 instead of reaching 1000, the id of "About". The new
    // entry therefore shares id 99 with "a" in this tree.
    EXPECT_EQ(menu_item_add_submenu(&tree, 0, p2, "d"), 99);
    // The image goes to the entry it names, in its popup only.
    menu_bitmap pic = {1, 1, nullptr};
    uint32_t px = 0;
    pic.pixels = &px;
    // Entry "b" has id 100 but lies in popup 0, so asking for it in popup 1 must change nothing.
    menu_item_add_bitmap(&tree, 1, 100, &pic);
    EXPECT_EQ(tree.item[1].image_kind, MENU_IMAGE_NONE);
    menu_item_add_bitmap(&tree, 0, 100, &pic);
    EXPECT_EQ(tree.item[1].image_kind, MENU_IMAGE_BITMAP);
}

TEST_F(Menus, TheTableLimitDropsItemsInsteadOfOverflowing)
{
    menu_tree_begin(&tree);
    // Ten more items than the table holds. The surplus ones are dropped and the total stops at the
    // limit.
    for (int i = 0; i < MENU_ITEM_MAX + 10; i++)
        menu_item_add_item(&tree, 0, 2000 + i, "x");
    EXPECT_EQ(tree.item_total, MENU_ITEM_MAX);
    // A title added to a full table is dropped too. It must not overwrite or push aside the first
    // item, which is still an ordinary text entry.
    menu_item_add_header(&tree, 0, "late title");
    EXPECT_EQ(tree.item[0].kind, MENU_ITEM_TEXT);
    for (int i = 0; i < MENU_POPUP_MAX + 3; i++)
        menu_popup_create(&tree);
    EXPECT_EQ(tree.popup_total, MENU_POPUP_MAX);
    // A full popup table is reported with -1, so a caller can tell that there is no popup to add
    // items to.
    EXPECT_EQ(menu_popup_create(&tree), -1);
}

TEST(MenuMeasure, SizeRules)
{
    // A text item is 28 wider than its text but at least 120: 92 + 28 = 120, 93 + 28 = 121. A
    // title gets no extra width. Both are as high as their text but at least 21. A separator is
    // 120 by 5 whatever text size is passed.
    struct {
        int kind, text_width, text_height, width, height;
    } cases[] = {
        {MENU_ITEM_TEXT, 10, 15, 120, 21},    {MENU_ITEM_TEXT, 92, 15, 120, 21},
        {MENU_ITEM_TEXT, 93, 15, 121, 21},    {MENU_ITEM_TEXT, 200, 25, 228, 25},
        {MENU_ITEM_TITLE, 119, 19, 120, 21},  {MENU_ITEM_TITLE, 150, 22, 150, 22},
        {MENU_ITEM_SEPARATOR, 500, 40, 120, 5},
    };
    for (auto &c : cases) {
        int w = 0, h = 0;
        menu_item_measure(c.kind, c.text_width, c.text_height, &w, &h);
        EXPECT_EQ(w, c.width) << c.kind << " " << c.text_width;
        EXPECT_EQ(h, c.height) << c.kind << " " << c.text_height;
    }
}

TEST(MenuLook, ColoursOfEveryState)
{
    // A selected entry that is disabled has greys of its own, neither the blue of a selected one
    // nor the plain colours. With system_text set, the text colour is not fixed by the table.
    struct {
        int kind, selected, disabled;
        uint32_t column, text_area;
        int framed;
        uint32_t frame;
        int system_text;
        uint32_t text;
    } cases[] = {
        {MENU_ITEM_TEXT, 0, 0, 0xECECEC, 0xFFFFFF, 0, 0, 1, 0},
        {MENU_ITEM_TEXT, 0, 1, 0xECECEC, 0xFFFFFF, 0, 0, 0, 0x8C8C8C},
        {MENU_ITEM_TEXT, 1, 0, 0xB7D9F6, 0xC0E2FF, 1, 0x3399FF, 1, 0},
        {MENU_ITEM_TEXT, 1, 1, 0xDFDFDF, 0xE9E9E9, 1, 0xC8C8C8, 0, 0x8C8C8C},
        {MENU_ITEM_TITLE, 0, 1, 0x767676, 0x767676, 0, 0, 0, 0xC8C8C8},
    };
    for (auto &c : cases) {
        menu_item_look l;
        menu_item_look_for(c.kind, c.selected, c.disabled, &l);
        EXPECT_EQ(l.column, c.column);
        EXPECT_EQ(l.text_area, c.text_area);
        EXPECT_EQ(l.text_background, c.text_area) << "text is drawn on its own area's colour";
        EXPECT_EQ(l.framed, c.framed);
        // The frame colour is compared only when a frame is drawn, since the look structure starts
        // uninitialised and the field need not be set otherwise. The text colour is treated the
        // same way below.
        if (c.framed) {
            EXPECT_EQ(l.frame, c.frame);
        }
        EXPECT_EQ(l.system_text, c.system_text);
        if (!c.system_text) {
            EXPECT_EQ(l.text, c.text);
        }
    }
}

TEST(MenuLook, BitmapsOnTheColumnGreyWhenDisabled)
{
    // key green, a colour, white
    uint32_t px[3] = {0xFF00FF00u, 0xFF1E3C5Au, 0xFFFFFFFFu};
    menu_bitmap b = {3, 1, px};
    menu_item item{};
    item.kind = MENU_ITEM_TEXT;
    item.image_kind = MENU_IMAGE_BITMAP;
    item.bitmap = &b;
    // The key green pixel takes the column colour of the item's state, even when disabled. The
    // other pixels stay as they are when enabled and become greys with three equal channels when
    // disabled: 1E3C5A turns into 7C7C7C, white into BEBEBE.
    struct {
        int selected, disabled;
        uint32_t expected[3];
    } cases[] = {
        {0, 0, {0xFFECECECu, 0xFF1E3C5Au, 0xFFFFFFFFu}},
        {1, 0, {0xFFB7D9F6u, 0xFF1E3C5Au, 0xFFFFFFFFu}},
        {0, 1, {0xFFECECECu, 0xFF7C7C7Cu, 0xFFBEBEBEu}},
        {1, 1, {0xFFDFDFDFu, 0xFF7C7C7Cu, 0xFFBEBEBEu}},
    };
    for (auto &c : cases) {
        menu_bitmap *shown = menu_item_picture(&item, c.selected, c.disabled);
        ASSERT_NE(shown, nullptr);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(shown->pixels[i], c.expected[i]) << c.selected << c.disabled << " pixel " << i;
        // menu_item_picture returns a bitmap of its own for each call, and the caller has to
        // delete it.
        menu_bitmap_delete(shown);
    }
    EXPECT_EQ(px[0], 0xFF00FF00u);   // the item's own bitmap is untouched
    int x, y;
    // The results fit centring in a box 25 wide and 21 high with halves rounded down: (25 - 15) /
    // 2 = 5 and (21 - 13) / 2 = 4. For 16 by 16 this gives 4 and 2.
    menu_item_bitmap_origin(100, 50, 15, 13, &x, &y);
    EXPECT_EQ(x, 105);
    EXPECT_EQ(y, 54);
    menu_item_bitmap_origin(100, 50, 16, 16, &x, &y);
    EXPECT_EQ(x, 104);
    EXPECT_EQ(y, 52);
    // An icon's place is computed without a size and matches that of a 16 by 16 bitmap, so icons
    // and bitmaps line up in the column.
    menu_item_icon_origin(100, 50, &x, &y);
    EXPECT_EQ(x, 104);
    EXPECT_EQ(y, 52);
}

}   // namespace
