// The object, page and options dialogs' logic without a window: the object written at OK
// where the right click was, Cancel leaving a node as it was, OK's checks and their messages, the
// generated page file names, the page folder move with its outcomes, the Graphics page's
// enabling rules, what must be re-done after OK, and Cancel leaving everything as it was.
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <string>
#include "app/dialogs.h"
#include "dialogs/dialog_models.h"
#include "app/input.h"
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "platform/null/dialogs_null.h"
#include "platform/null/icons_null.h"
#include "platform/null/sys_null.h"
#include "models/model_icon.h"
#include "platform/sys.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "test_env.h"
#include "test_files.h"

namespace {

// Replaces the GL unprojection while a test runs: a tenth of the pixel, with y negated because
// window y grows downwards, so pixel (30, 40) gives (3, -4). The last argument is ignored and the
// returned value is fixed, which lets positions be worked out by hand without a GL context.
float fake_unproject(int x, int y, float *px, float *py, float)
{
    *px = (float)x / 10.0f;
    *py = -(float)y / 10.0f;
    return 0.5f;
}

// A page folder of its own, an empty page on screen named "shown.pelm", the real catalogue.
class DialogFixture : public ::testing::Test {
protected:
    test_temp_folder dir{"pelmora-dialogs"};
    // Taken when the fixture is constructed, before SetUp puts fake_unproject in place. Tests that
    // call SetUp again therefore still have the real functions here for TearDown to put back.
    decltype(app_input_gl) saved_gl = app_input_gl;
    // Besides running before each test, this is called again at the top of some row loops to clear
    // options, nodes and recorded message boxes. It must stay repeatable. The folder is the same
    // on a repeat, so files written for an earlier row are still there.
    void SetUp() override
    {
        // With an empty path the folders below would begin at the root of the file system.
        ASSERT_FALSE(dir.path.empty());
        sys_null_reset();
        dialog_null_reset();
        options_set_defaults();
        // The page folder is kept with its closing slash, so a page name can be appended directly.
        // The folder and link tests rely on this form.
        snprintf(page_dir_location, sizeof page_dir_location, "%s/pages/", dir.path.c_str());
        std::filesystem::create_directories(dir.path + "/pages");
        snprintf(local_data_location, sizeof local_data_location, "%s/data", dir.path.c_str());
        // The catalogue directory has to be set before object_files_init, which fills object_files
        // from it.
        str_copy(object_dir_location, PELMORA_DATA "/models/", sizeof object_dir_location);
        object_files_init();
        dialog_page_init();
        dialog_object_init();
        // This is the page counted as being on screen; a page object that leads to it is refused
        // as linking to itself.
        str_copy(scene_page_file_name, "shown.pelm", sizeof scene_page_file_name);
        model_init();
        node_total = 0;
        // Without a template object a new object starts from "Default"; TheFirstModelShown
        // switches the template on for itself.
        template_object.absent = 1;
        app_input_gl.unproject = fake_unproject;
        // The floor is shifted from the origin so that a missing offset shows: a click at pixel
        // (30, 40) must give x = 3 + 100 and y = -4 + 50, not just 3 and -4.
        scene_floor.x = 100;
        scene_floor.y = 50;
    }
    void TearDown() override { app_input_gl = saved_gl; }
    std::string page(const char *name) const { return dir.path + "/pages/" + name; }
    // Appends a node and returns its index. node_init_node comes first because it would otherwise
    // wipe the type and name set after it.
    int add_node(int type, const char *name)
    {
        int id = node_total++;
        node_init_node(id);
        node[id].type = type;
        str_copy(node[id].name, name, sizeof node[id].name);
        return id;
    }
};

using ObjectDialog = DialogFixture;
using PageDialog = DialogFixture;
using OptionsDialog = DialogFixture;

// The page folder holds no files here, so no row gets a number and the expected text is the
// cleaned name alone. A space becomes an underscore, a known ending is kept, and ".pelm" is added
// where there is none.
TEST_F(PageDialog, FileNamesAreMadeFromTheName)
{
    struct row { const char *name; const char *expected; };
    // Two rows show how the steps combine. " xml" turns into "_xml", which is read as the ending
    // ".xml" with nothing before it, so "page" is put in front. "__" was typed as underscores and
    // counts as a name, so it stays. The literal "a\xff\xc3" "b" is split because a following b
    // would be read as one more hex digit of the escape.
    const row rows[] = {
        {"My Page", "My_Page.pelm"},
        {"notes.pelm", "notes.pelm"},
        {"notes_pelm", "notes.pelm"},
        {"old.xml", "old.xml"},
        {"A&B? caf\xc3\xa9", "AB_caf\xc3\xa9.pelm"},   // signs left out, letters of any script kept
        {"\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b", "\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b.pelm"},   // Cyrillic
        {"\xe6\xb8\xb8\xe6\x88\x8f 2", "\xe6\xb8\xb8\xe6\x88\x8f_2.pelm"},           // CJK and a digit
        {"\xd9\x84\xd8\xb9\xd8\xa8\xd8\xa9", "\xd9\x84\xd8\xb9\xd8\xa8\xd8\xa9.pelm"},   // Arabic
        {"\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80",   // Devanagari: vowel signs stay
         "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82\xe0\xa4\xa6\xe0\xa5\x80.pelm"},
        {"\xd9\xa3 \xef\xbc\x91", "\xd9\xa3_\xef\xbc\x91.pelm"},   // digits of other scripts
        {"\xcc\x81x\xe2\x80\x94y", "xy.pelm"},   // a mark without its letter and a dash left out
        {"I\xe2\x99\xa5\xf0\x9f\x98\x80", "I.pelm"},   // symbols and emoji left out
        {"a\xff\xc3" "b", "ab.pelm"},               // malformed bytes left out
        {"", "page.pelm"},                            // never the hidden ".pelm"
        {"?!", "page.pelm"},
        {"\xe2\x98\x85", "page.pelm"},
        {".pelm", "page.pelm"},
        {" xml", "page.xml"},
        {"__", "__.pelm"},
    };
    for (const row &r : rows) {
        char out[261];
        EXPECT_STREQ(dialog_page_generate_valid_filename(r.name, out), r.expected) << r.name;
    }
}

// A taken file name gets a suffix counted from _0: with My_Page.pelm present the next is
// My_Page_0.pelm, then My_Page_1.pelm.
TEST_F(PageDialog, TakenNamesGetTheNextNumber)
{
    char out[261];
    write_text(page("My_Page.pelm"), "x");
    EXPECT_STREQ(dialog_page_generate_valid_filename("My Page", out), "My_Page_0.pelm");
    write_text(page("My_Page_0.pelm"), "x");
    EXPECT_STREQ(dialog_page_generate_valid_filename("My Page", out), "My_Page_1.pelm");
    // Fills the suffixes _0 to _998. After that no further number is tried and the result is the
    // empty string, which a caller has to treat as "no file name available".
    for (int k = 0; k < 999; k++)
        write_text(page(("My_Page_" + std::to_string(k) + ".pelm").c_str()), "x");
    EXPECT_STREQ(dialog_page_generate_valid_filename("My Page", out), "");
}

// The substitute name "page" is numbered from 1, unlike a typed name, whose first suffix is _0.
// The last check shows that a name in another script counts as typed: its second file ends in _0.
TEST_F(PageDialog, NamesThatCleanToNothingAreNumberedFromPageOne)
{
    char out[261];
    EXPECT_STREQ(dialog_page_generate_valid_filename("***", out), "page.pelm");
    write_text(page("page.pelm"), "x");
    EXPECT_STREQ(dialog_page_generate_valid_filename("***", out), "page_1.pelm");
    write_text(page("page_1.pelm"), "x");
    EXPECT_STREQ(dialog_page_generate_valid_filename("", out), "page_2.pelm");
    write_text(page("\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b.pelm"), "x");
    EXPECT_STREQ(dialog_page_generate_valid_filename("\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b", out),
                 "\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b_0.pelm");
}

// Each refused row must return its own code, show exactly one message box, and leave both the node
// count and the page folder as they were.
TEST_F(PageDialog, OkChecksInOrderAndChangesNothingWhenOneFails)
{
    struct row { int editing; const char *name; int link; const char *file; int expected; };
    // A row gives the state of the dialog and the code OK must return. In the row with a missing
    // folder the link itself is acceptable, but the file it names cannot be made there, hence
    // DIALOG_PAGE_NOT_CREATED.
    const row rows[] = {
        {0, "Taken", 0, "", DIALOG_PAGE_NAME_TAKEN},
        {0, "", 0, "", DIALOG_PAGE_NAME_EMPTY},
        {0, "Fresh", 1, "", DIALOG_PAGE_NO_FILE},
        {0, "Fresh", 1, "shown.pelm", DIALOG_PAGE_LINKS_ITSELF},
        {0, "shown", 0, "", DIALOG_PAGE_LINKS_ITSELF},          // the generated name is the page's own
        {0, "Fresh", 1, "/no/such/folder/x.pelm", DIALOG_PAGE_NOT_CREATED},
        {1, "Taken", 1, "other.pelm", DIALOG_PAGE_WRITTEN},      // editing skips the name check
    };
    for (const row &r : rows) {
        // Each row needs an empty page and an empty list of message boxes, otherwise the box count
        // and the "Taken" nodes of earlier rows would add up.
        SetUp();
        add_node(NODE_LABEL, "Taken");
        // -1 stands for a new object, any other value is the index of the node being edited. It
        // has to be handed over before dialog_page_open, which fills the state from it.
        int edited = r.editing ? add_node(NODE_PAGE, "Mine") : -1;
        dialog_page_set_node(edited);
        dialog_page_state s;
        dialog_page_open(&s);
        str_copy(s.name, r.name, sizeof s.name);
        dialog_page_set_link(&s, r.link);
        if (!r.editing)
            str_copy(s.file_name, r.file, sizeof s.file_name);
        else
            str_copy(s.file_name, r.file, sizeof s.file_name);
        // Counted after the row's own nodes were added, so a later difference can come only from
        // the confirm call.
        const int nodes = node_total;
        int written = -1;
        EXPECT_EQ(dialog_page_confirm(&s, &written), r.expected) << r.name << " " << r.file;
        if (r.expected == DIALOG_PAGE_WRITTEN) {
            EXPECT_EQ(sys_null_box_total, 0);
            // A written page has no message to compare; what follows is for refusals.
            continue;
        }
        ASSERT_EQ(sys_null_box_total, 1);
        // The box must carry the message belonging to the returned code, so that caller and user
        // are told the same thing.
        EXPECT_STREQ(sys_null_boxes[0].text, dialog_page_message(r.expected));
        EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        EXPECT_EQ(node_total, nodes);
        // "Fresh" would generate this file name, so its absence shows that no page file was made
        // before the failing check.
        EXPECT_FALSE(std::filesystem::exists(page("Fresh.pelm")));
    }
}

// Follows a page object from the right click to its file: the floor point becomes the place, open
// prepares the state, and confirm makes both the node and the empty page. The node, its action and
// the file on disk are then compared.
TEST_F(PageDialog, ANewPageObjectMakesItsFileAtOnce)
{
    dialog_page_state s;
    dialog_page_set_node(-1);
    float x = 0, y = 0;
    // Pixel (30, 40) unprojects to (3, -4), and the floor position is added: x is 103 and y is 46.
    // The place is set before the dialog opens because the click has happened by then.
    dialog_floor_point(30, 40, &x, &y);
    dialog_page_set_place(x, y);
    dialog_page_open(&s);
    // The default model of page objects, when the catalogue has it.
    int entry = dialog_models_entry(&s.models);
    // A negative entry means no model is selected, so this must hold before entry is used as an
    // index.
    ASSERT_GE(entry, 0);
    EXPECT_STREQ(object_files[entry].file_name, dialog_page_default_model);
    str_copy(s.name, "Two Words", sizeof s.name);
    str_copy(s.description, "where it leads", sizeof s.description);
    int id = -1;
    ASSERT_EQ(dialog_page_confirm(&s, &id), DIALOG_PAGE_WRITTEN);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(node_total, 1);
    EXPECT_EQ(node[id].type, NODE_PAGE);
    EXPECT_STREQ(node[id].name, "Two Words");
    EXPECT_FLOAT_EQ(node[id].x, 3.0f + 100);
    EXPECT_FLOAT_EQ(node[id].y, -4.0f + 50);
    // A page object carries a single command action whose command is the page's file name. Owner 0
    // means the action lies at the top level and not inside a submenu.
    ASSERT_EQ(node[id].action_total, 1);
    EXPECT_EQ(node[id].actions[0]->type, ACTION_COMMAND);
    EXPECT_EQ(node[id].actions[0]->owner, 0);
    EXPECT_STREQ(node[id].actions[0]->command.c_str(), "Two_Words.pelm");
    EXPECT_STREQ(node[id].model_file, dialog_page_default_model);
    EXPECT_TRUE(std::filesystem::exists(page("Two_Words.pelm")));
    // Nonzero after confirm has made a new page file. The linking test below gets 0 from the same
    // call after choosing a file that was already there.
    EXPECT_NE(dialog_page_existing_page_linked(), 0);
    // The next one of the same name gets the numbered file.
    dialog_page_open(&s);
    str_copy(s.name, "Two Words", sizeof s.name);
    // The node made above still carries the name "Two Words", so the name check refuses before any
    // file name is considered.
    ASSERT_EQ(dialog_page_confirm(&s, &id), DIALOG_PAGE_NAME_TAKEN);
    // Dropping the nodes frees the object name but leaves Two_Words.pelm on disk. The name check
    // now passes and the file name has to move on to Two_Words_0.pelm.
    node_total = 0;
    dialog_page_open(&s);
    str_copy(s.name, "Two Words", sizeof s.name);
    ASSERT_EQ(dialog_page_confirm(&s, &id), DIALOG_PAGE_WRITTEN);
    EXPECT_STREQ(node[id].actions[0]->command.c_str(), "Two_Words_0.pelm");
}

// No name is typed here: confirm must derive one from the linked file, and the file's own content
// must survive.
TEST_F(PageDialog, LinkingTakesTheFileAndANameFromIt)
{
    write_text(page("garden_tools.pelm"), "x");
    dialog_page_set_node(-1);
    dialog_page_state s;
    dialog_page_open(&s);
    dialog_page_set_link(&s, 1);
    char chosen[261];
    // A path directly inside the page folder is shortened to its file name, while one from
    // elsewhere is kept whole.
    dialog_page_browse_result(page("garden_tools.pelm").c_str(), chosen);
    EXPECT_STREQ(chosen, "garden_tools.pelm");
    dialog_page_browse_result("/elsewhere/a.pelm", s.file_name);
    EXPECT_STREQ(s.file_name, "/elsewhere/a.pelm");
    str_copy(s.file_name, chosen, sizeof s.file_name);
    int id = -1;
    ASSERT_EQ(dialog_page_confirm(&s, &id), DIALOG_PAGE_WRITTEN);
    // Just the presence of a name is checked, not how it is formed from "garden_tools.pelm".
    EXPECT_STRNE(node[id].name, "");
    EXPECT_STREQ(node[id].actions[0]->command.c_str(), "garden_tools.pelm");
    EXPECT_EQ(read_text(page("garden_tools.pelm")), "x");   // an existing file is kept
    EXPECT_EQ(dialog_page_existing_page_linked(), 0);
    char start[261];
    // "$HOME/x" gives the file chooser no place to start from; the buffer comes back as an empty
    // string.
    dialog_page_browse_start("$HOME/x", start);
    EXPECT_STREQ(start, "");
}

// browse_result and xml_resolve_page_name must be inverses: whatever form the link takes,
// resolving it has to give the chosen path again. A link shortened too far would open a different
// page of the same name.
TEST_F(PageDialog, ChosenFilesBecomeLinksThatLeadBackToThem)
{
    std::filesystem::create_directories(page("sub"));
    struct row { std::string chosen, link; };
    // The "pagesx" row guards the comparison with the page folder: its path begins with the same
    // letters as "pages", so the match has to include the closing slash.
    const row rows[] = {
        {page("garden.pelm"), "garden.pelm"},                    // in the page folder: its name
        {page("sub/garden.pelm"), page("sub/garden.pelm")},      // in a sub-folder: the whole path
        {page("sub/deeper/x.pelm"), page("sub/deeper/x.pelm")},
        {"/elsewhere/a.pelm", "/elsewhere/a.pelm"},
        {dir.path + "/pagesx/a.pelm", dir.path + "/pagesx/a.pelm"},   // a folder that only begins alike
    };
    for (const row &r : rows) {
        char link[261], resolved[XML_PATH_SIZE];
        dialog_page_browse_result(r.chosen.c_str(), link);
        EXPECT_EQ(std::string(link), r.link) << r.chosen;
        xml_resolve_page_name(link, resolved, sizeof resolved);
        EXPECT_EQ(std::string(resolved), r.chosen) << r.chosen;
    }
    // Linked and confirmed, the page object opens that file.
    write_text(page("sub/garden.pelm"), "sub page");
    dialog_page_set_node(-1);
    dialog_page_state s;
    dialog_page_open(&s);
    dialog_page_set_link(&s, 1);
    // The link is written straight into the dialog's state, as the chooser would do, and then
    // carried by confirm into the action's command.
    dialog_page_browse_result(page("sub/garden.pelm").c_str(), s.file_name);
    str_copy(s.name, "Shed", sizeof s.name);
    int id = -1;
    ASSERT_EQ(dialog_page_confirm(&s, &id), DIALOG_PAGE_WRITTEN);
    char resolved[XML_PATH_SIZE];
    xml_resolve_page_name(node[id].actions[0]->command.c_str(), resolved, sizeof resolved);
    EXPECT_EQ(std::string(resolved), page("sub/garden.pelm"));
    EXPECT_EQ(read_text(page("sub/garden.pelm")), "sub page");
    // If the link had been cut down to "garden.pelm", confirm would have made an empty page of
    // that name at the top of the page folder.
    EXPECT_FALSE(std::filesystem::exists(page("garden.pelm")));
}

// Needs no fixture, since it works on the catalogue alone. It overwrites the shared object_files
// with six entries whose file order, shown names and categories all disagree, so that a list
// sorted by the wrong key is noticed.
TEST(ModelList, ListedByShownNameAndSteppedRound)
{
    const struct { const char *file, *name; int category; } entries[] = {
        {"", "Default", 0}, {"a_zebra.obj", "Zebra", 1}, {"b_apple.obj", "apple", 2},
        {"c_mango.obj", "Mango", 1}, {"d_bench.obj", "Bench", 2}, {"e_apple.obj", "Apple", 1},
    };
    object_files_total = 0;
    for (const auto &e : entries) {
        object_file_entry &o = object_files[object_files_total++];
        str_copy(o.file_name, e.file, sizeof o.file_name);
        str_copy(o.name, e.name, sizeof o.name);
        o.category = e.category;
    }
    // The list holds indexes into object_files, not names, so each one is looked up; a space goes
    // before each name but the first.
    auto names = [](const dialog_models &m) {
        std::string out;
        for (int k = 0; k < m.list_total; k++)
            out += std::string(k ? " " : "") + object_files[m.list[k]].name;
        return out;
    };
    dialog_models m{};
    // Category 0 lists every entry. Letter case is ignored at first: "apple" comes before "Bench".
    // Between "Apple" and "apple" the capital goes first, although "apple" has the lower index and
    // the earlier file name.
    dialog_models_list_category(&m, 0);
    EXPECT_EQ(names(m), "Apple apple Bench Default Mango Zebra");
    // Entries 1, 3 and 5 are in category 1, which gives three names and so the positions 0 to 2
    // used by the steps below. "Default" is in category 0 and does not appear here.
    dialog_models_list_category(&m, 1);
    EXPECT_EQ(names(m), "Apple Mango Zebra");
    // Stepping: ">" past the last comes round to the first, "<" before the first to the last.
    struct { int start, step, selected; } steps[] = {
        {2, 1, 0}, {0, -1, 2}, {1, 1, 2}, {1, -1, 0}, {2, -1, 1},
    };
    for (const auto &s : steps) {
        m.selected = s.start;
        dialog_models_step(&m, s.step);
        EXPECT_EQ(m.selected, s.selected) << s.start << " " << s.step;
    }
    dialog_models_list_category(&m, 2);
    EXPECT_EQ(names(m), "apple Bench");
    // The stepping loop left the selection at 1. Two steps in a list of two come back to where
    // they began, so ending on "apple" also shows that listing a category selects its first entry.
    dialog_models_step(&m, 1);
    dialog_models_step(&m, 1);
    EXPECT_STREQ(object_files[dialog_models_entry(&m)].name, "apple");
    // "Default" is found wherever its name puts it.
    dialog_models_default(&m);
    EXPECT_STREQ(object_files[dialog_models_entry(&m)].name, "Default");
    // Position 3 counts in the full list "Apple apple Bench Default", so finding the default also
    // went back from category 2 to listing every model.
    EXPECT_EQ(m.selected, 3);
    object_files_init();   // the next dialog reads the real catalogue again
}

TEST_F(PageDialog, EditingNeverChangesTheTargetAndCancelLeavesTheNode)
{
    int id = add_node(NODE_PAGE, "Garden");
    // The actions array holds pointers, so a slot must be allocated before it can be written. The
    // fresh record assigned next clears its fields before the command is set.
    action_allocate_action(&node[id].actions[0]);
    *node[id].actions[0] = action_record();
    node[id].actions[0]->command = "garden.pelm";
    node[id].action_total = 1;
    // A user who changes everything and cancels.
    dialog_null_page_user = [](dialog_page_state *s) {
        str_copy(s->name, "Changed", sizeof s->name);
        dialog_page_set_link(s, 0);
        return DIALOG_CANCEL;
    };
    // dialog_node_properties returns 0 when the user cancels and 1 when the node was written. The
    // null platform calls the user function above in place of a window, passing it the dialog's
    // live state.
    EXPECT_EQ(dialog_node_properties(id), 0);
    EXPECT_STREQ(node[id].name, "Garden");
    // A user who renames it and presses OK: the file stays, whatever the edit says.
    dialog_null_page_user = [](dialog_page_state *s) {
        EXPECT_EQ(s->link_existing, 1);
        str_copy(s->name, "Changed", sizeof s->name);
        dialog_page_set_link(s, 0);   // the box is disabled while editing
        int written;
        return dialog_page_confirm(s, &written) == DIALOG_PAGE_WRITTEN ? DIALOG_OK : DIALOG_CANCEL;
    };
    EXPECT_EQ(dialog_node_properties(id), 1);
    EXPECT_STREQ(node[id].name, "Changed");
    // The request to drop the link must have no effect on an existing page object. Otherwise the
    // renamed object would lead to a new page and its old one could no longer be reached through
    // it.
    EXPECT_STREQ(node[id].actions[0]->command.c_str(), "garden.pelm");
    EXPECT_EQ(node_total, 1);
    // Both calls opened the page dialog, chosen from the node's type NODE_PAGE.
    EXPECT_EQ(dialog_null_page_runs, 2);
}

// ---- objects ---------------------------------------------------------------------------------

int type_and_confirm(dialog_object_state *s)
{
    // Plays a user who fills in the whole object dialog. It is shared as the tail of a user
    // function, so its result is the DIALOG_OK or DIALOG_CANCEL that the dialog closes with.
    str_copy(s->name, "Mail", sizeof s->name);
    str_copy(s->description, "reads mail", sizeof s->description);
    // Listing puts the selection on the first entry, which is what makes the single step back land
    // on the last one.
    dialog_models_list_category(&s->models, 0);
    dialog_models_step(&s->models, -1);   // wraps round to the last model
    // action_tree_new selects the action it adds, and keep_edits writes to the selected one.
    // Because the submenu "More" is still selected when the second action is added, that action
    // goes inside it and ends up with owner 1.
    action_tree_new(&s->actions);
    action_tree_keep_edits(&s->actions, ACTION_SUBMENU, "");
    action_tree_set_name(&s->actions, s->actions.selected, "More");
    action_tree_new(&s->actions);
    action_tree_keep_edits(&s->actions, ACTION_COMMAND, "mail --to $NAME");
    // A negative result means confirm refused, and the dialog then counts as cancelled.
    return dialog_object_confirm(s) >= 0 ? DIALOG_OK : DIALOG_CANCEL;
}

// Runs the dialog from click to node: the opening state is checked inside the user function, the
// written node afterwards.
TEST_F(ObjectDialog, ANewObjectStandsWhereTheRightClickWas)
{
    pelmora_options.remember_last_model = 0;
    dialog_null_object_user = [](dialog_object_state *s) {
        // No template, not remembering: "Default" among every model.
        EXPECT_EQ(s->models.category, 0);
        // With nothing added to the list, category 0 has as many entries as the catalogue.
        EXPECT_EQ(s->models.list_total, object_files_total);
        EXPECT_STREQ(object_files[dialog_models_entry(&s->models)].name, "Default");
        EXPECT_EQ(s->actions.total, 0);
        return type_and_confirm(s);
    };
    // Pixel (20, 70) unprojects to (2, -7); with the floor at (100, 50) the object must stand at
    // (102, 43).
    EXPECT_EQ(dialog_new_object(20, 70), DIALOG_OK);
    ASSERT_EQ(node_total, 1);
    const node_record &n = node[0];
    EXPECT_EQ(n.type, NODE_OBJECT);
    EXPECT_STREQ(n.name, "Mail");
    EXPECT_STREQ(n.description, "reads mail");
    EXPECT_FLOAT_EQ(n.x, 2.0f + 100);
    EXPECT_FLOAT_EQ(n.y, -7.0f + 50);
    // A second list made the same way tells which model the step back must have reached, so the
    // test does not depend on the contents of the catalogue.
    dialog_models every{};
    dialog_models_list_category(&every, 0);
    const int last = every.list[every.list_total - 1];   // "<" from the first wraps to it
    EXPECT_STREQ(n.model_file, object_files[last].file_name);
    // The node records its model twice: the file name, and an index into the loaded models. Both
    // must mean the same model, and the node's max_y must be that model's height limit.
    EXPECT_STREQ(models[n.model_id].file_name, object_files[last].file_name);
    EXPECT_FLOAT_EQ(n.max_y, models[n.model_id].max_y);
    ASSERT_EQ(n.action_total, 2);
    EXPECT_EQ(n.actions[0]->type, ACTION_SUBMENU);
    EXPECT_STREQ(n.actions[0]->name, "More");
    // Owners count from 1, as 0 means no owner: the command in slot 1 belongs to the submenu in
    // slot 0.
    EXPECT_EQ(n.actions[1]->owner, 1);
    EXPECT_STREQ(n.actions[1]->command.c_str(), "mail --to $NAME");
    // Remembering is switched off, so a confirmed model must not be recorded as the last one used.
    EXPECT_EQ(dialog_object_last_model_used, -1);
}

// The dialog edits a copy of the action list. Cancel has to throw away deletions as well as
// additions, and an unedited OK has to turn the tree back into the same flat list.
TEST_F(ObjectDialog, CancelAfterEditsLeavesTheNodeAndOkKeepsItsOwners)
{
    int id = add_node(NODE_OBJECT, "Tools");
    str_copy(node[id].description, "kept", sizeof node[id].description);
    const char *names[] = {"A", "in A", "", "last"};
    const int types[] = {ACTION_SUBMENU, ACTION_COMMAND, ACTION_SEPARATOR, ACTION_COMMAND};
    // Owner 1 places "in A" under the submenu in slot 0. The separator and "last" have owner 0 and
    // follow at the top level, so a tree that lost the nesting or the order would be noticed.
    const int owners[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; i++) {
        action_allocate_action(&node[id].actions[i]);
        *node[id].actions[i] = action_record();
        node[id].actions[i]->type = types[i];
        node[id].actions[i]->owner = owners[i];
        str_copy(node[id].actions[i]->name, names[i], sizeof node[id].actions[i]->name);
    }
    node[id].action_total = 4;
    dialog_null_object_user = [](dialog_object_state *s) {
        EXPECT_STREQ(s->name, "Tools");
        str_copy(s->name, "Changed", sizeof s->name);
        // Runs until the tree is empty instead of counting to four, so it does not matter how many
        // actions one deletion removes. The action added afterwards makes the edited tree differ
        // from the node in both directions.
        while (s->actions.total > 0)
            action_tree_delete_selected(&s->actions);
        action_tree_new(&s->actions);
        return DIALOG_CANCEL;
    };
    EXPECT_EQ(dialog_node_properties(id), 0);
    EXPECT_STREQ(node[id].name, "Tools");
    // Must hold before the loop below follows four action pointers.
    ASSERT_EQ(node[id].action_total, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(node[id].actions[i]->name, names[i]);
        EXPECT_EQ(node[id].actions[i]->owner, owners[i]);
    }
    // OK without edits writes the same list back, in order, "in A" still owned by A.
    dialog_null_object_user = [](dialog_object_state *s) {
        return dialog_object_confirm(s) >= 0 ? DIALOG_OK : DIALOG_CANCEL;
    };
    EXPECT_EQ(dialog_node_properties(id), 1);
    EXPECT_EQ(node_total, 1);
    ASSERT_EQ(node[id].action_total, 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(node[id].actions[i]->name, names[i]);
        EXPECT_EQ(node[id].actions[i]->type, types[i]);
        EXPECT_EQ(node[id].actions[i]->owner, owners[i]);
    }
    EXPECT_STREQ(node[id].description, "kept");
}

// An object made from a desktop entry is offered its application's icon, first in every
// list; chosen, it keeps its name even when the icon cannot be found.
TEST_F(ObjectDialog, ObjectsOfDesktopEntriesAreOfferedTheirApplicationsIcon)
{
    // The data home is never created and the other search folder holds just what the test writes.
    // Desktop entries installed on the machine therefore cannot be found, and "absent.desktop" is
    // certain to be missing.
    test_env env;
    env.set("XDG_DATA_HOME", dir.path + "/data-home");
    env.set("XDG_DATA_DIRS", dir.path + "/share");
    write_text(dir.path + "/share/applications/editor.desktop",
               "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\nIcon=text-editor\n");
    struct row {
        std::string command;
        const char *model_file;
        int offered;
        int selected;   // the application's icon is the selection
    };
    // Offering depends on the command: the entry's name, the name with "#new" after it and the
    // full path all lead to the desktop entry, while a plain program or a missing entry does not.
    // Selection depends on the model: the "#new" object stands as globe.obj, so the icon is
    // offered but not selected.
    const row rows[] = {
        {"editor.desktop", "icon:text-editor", 1, 1},
        {"editor.desktop#new", "globe.obj", 1, 0},
        {dir.path + "/share/applications/editor.desktop", "icon:text-editor", 1, 1},
        {"firefox --new-window", "globe.obj", 0, 0},
        {"absent.desktop", "globe.obj", 0, 0},
    };
    // Static so that the user function below can read the row without capturing it.
    static row current;
    for (const row &r : rows) {
        SCOPED_TRACE(r.command.c_str());
        node_total = 0;
        int id = add_node(NODE_OBJECT, "App");
        str_copy(node[id].model_file, r.model_file, sizeof node[id].model_file);
        node[id].model_id = model_return_model_id(r.model_file);
        action_allocate_action(&node[id].actions[0]);
        *node[id].actions[0] = action_record();
        node[id].actions[0]->command = r.command;
        node[id].action_total = 1;
        current = r;
        dialog_null_object_user = [](dialog_object_state *s) {
            // DIALOG_MODELS_APP_ICON is a marker in the list, not an index into object_files. Code
            // that looks up an entry has to test for it first.
            EXPECT_EQ(s->models.list[0] == DIALOG_MODELS_APP_ICON, current.offered);
            EXPECT_EQ(dialog_models_entry(&s->models) == DIALOG_MODELS_APP_ICON, current.selected);
            if (current.offered) {
                EXPECT_STREQ(dialog_models_entry_name(&s->models, 0), "Icon of the application");
                // Listing another category selects its first entry, which is the icon. That is why
                // the "#new" row, opened with globe.obj, is nevertheless written back as
                // "icon:text-editor" by the confirm below.
                dialog_models_list_category(&s->models, 3);   // offered in every category
                EXPECT_EQ(s->models.list[0], DIALOG_MODELS_APP_ICON);
                EXPECT_EQ(dialog_models_entry(&s->models), DIALOG_MODELS_APP_ICON);
            }
            return dialog_object_confirm(s) >= 0 ? DIALOG_OK : DIALOG_CANCEL;
        };
        EXPECT_EQ(dialog_node_properties(id), 1);
        EXPECT_STREQ(node[id].model_file, r.offered ? "icon:text-editor" : "globe.obj");
    }
    // Where the icon is found nowhere the library model stands in, and the name stays.
    icons_null_result = 1;
    // The model table starts afresh, so an icon model loaded for the rows above cannot answer the
    // next lookup.
    model_init();
    dialog_null_object_user = [](dialog_object_state *s) { return dialog_object_confirm(s) >= 0 ? DIALOG_OK : DIALOG_CANCEL; };
    node_total = 0;
    int id = add_node(NODE_OBJECT, "App");
    str_copy(node[id].model_file, "icon:text-editor", sizeof node[id].model_file);
    node[id].model_id = model_return_model_id("icon:text-editor");
    action_allocate_action(&node[id].actions[0]);
    *node[id].actions[0] = action_record();
    node[id].actions[0]->command = "editor.desktop";
    node[id].action_total = 1;
    EXPECT_EQ(dialog_node_properties(id), 1);
    EXPECT_STREQ(node[id].model_file, "icon:text-editor");
    // The two records differ on purpose here: model_id shows the fallback, while model_file keeps
    // the icon's name so that the icon can return once it is found.
    EXPECT_STREQ(models[node[id].model_id].file_name, MODEL_ICON_FALLBACK);
    // The setting is shared by the whole test program, so it goes back to its normal value.
    icons_null_result = 0;
}

// A page's application tile whose icon is found nowhere stands as its category's model.
TEST_F(ObjectDialog, MissingIconsStandAsTheirApplicationsCategoryModel)
{
    // As in the test above, the search is confined to the test's own folder, so that only
    // mines.desktop can supply a category.
    test_env env;
    env.set("XDG_DATA_HOME", dir.path + "/data-home");
    env.set("XDG_DATA_DIRS", dir.path + "/share");
    write_text(dir.path + "/share/applications/mines.desktop",
               "[Desktop Entry]\nType=Application\nName=Mines\nExec=mines\nCategories=GTK;Game;\n");
    // Builds one page node with a single command action. The icon name is the same in each, which
    // leaves the command as the one thing that can decide the replacement model.
    auto object = [](const char *command) {
        return std::string("<node><type>object</type><name>A</name><description></description>"
                           "<x_position>0</x_position><y_position>0</y_position><model>icon:gone-icon</model>"
                           "<action><type>command</type><owner>0</owner><name>Start</name><command>") +
               command + "</command><icon></icon></action></node>";
    };
    // Three tiles: a desktop entry, the same entry with "#x" after it, and a plain program. The
    // first two find the category Game and become gamepad.obj; the third has no entry to ask and
    // gets the general fallback.
    write_text(page("tiles.pelm"), "<page><pffv>004</pffv>" + object("mines.desktop") + object("mines.desktop#x") +
                                       object("/usr/bin/true") + "</page>");
    icons_null_result = 1;
    // The replacement is chosen while the page loads, so the icons have to be missing before this
    // call; afterwards the normal result can be put back at once.
    ASSERT_EQ(scene_load_page("tiles.pelm", "Tiles"), PAGE_READ_OK);
    icons_null_result = 0;
    ASSERT_EQ(node_total, 3);
    EXPECT_STREQ(models[node[0].model_id].file_name, "gamepad.obj");
    EXPECT_STREQ(models[node[1].model_id].file_name, "gamepad.obj");
    EXPECT_STREQ(models[node[2].model_id].file_name, MODEL_ICON_FALLBACK);
    for (int i = 0; i < 3; i++)
        EXPECT_STREQ(node[i].model_file, "icon:gone-icon");
}

TEST_F(ObjectDialog, TheFirstModelShown)
{
    // A template object gives its description and model; the last model used wins while remembered.
    template_object.absent = 0;
    // The template's action slots are initialised by hand, as no node_init_node has run on it
    // here, and the dialog opened below reads this node.
    node_init_node_actions(&template_object.node);
    str_copy(template_object.node.description, "from the template", sizeof template_object.node.description);
    template_object.node.model_id = model_return_model_id("clock.obj");
    template_object.node.action_total = 0;
    struct row { int remember; int last; const char *expected; };
    // camera.obj is expected in just one row, where remembering is on and a last model is
    // recorded. With remembering on but last at -1 there is nothing to recall, and with it off a
    // recorded model is ignored; both fall back to the template's clock.obj.
    const row rows[] = {{0, -1, "clock.obj"}, {1, -1, "clock.obj"}, {1, 1, "camera.obj"}, {0, 1, "clock.obj"}};
    for (const row &r : rows) {
        pelmora_options.remember_last_model = r.remember;
        dialog_object_last_model_used = r.last == -1 ? -1 : model_return_model_id("camera.obj");
        dialog_object_set_node(-1);
        dialog_object_state s;
        dialog_object_open(&s);
        EXPECT_STREQ(s.description, "from the template");
        int entry = dialog_models_entry(&s.models);
        ASSERT_GE(entry, 0);
        EXPECT_STREQ(object_files[entry].file_name, r.expected);
        // The dialog opens in the selected model's own category, not in the list of every model,
        // so stepping stays among similar ones.
        EXPECT_EQ(s.models.category, object_files[entry].category);
    }
    template_object.absent = 1;
}

// ---- options ---------------------------------------------------------------------------------

std::string with_slash(const std::string &s) { return s + "/"; }

// For each kind of target folder this checks the result, the number of message boxes, the icon of
// the last one, and whether the caller must load pages again. The folder in use and the stored
// option must either both move or both stay.
TEST_F(OptionsDialog, PageFolderMoves)
{
    // The kind also becomes part of the target's name, so a row never meets a folder made by an
    // earlier one.
    enum { SAME, SAME_NO_SLASH, MISSING, HAS_HOME, EMPTY_DECLINED, EMPTY_COPIED, EMPTY_UNWRITABLE };
    struct row { int kind; int expected; int boxes; int last_icon; int reload; };
    // A usable folder with a home page brings one information box. An empty one first asks a
    // question: "no" keeps the dialog open after one box, "yes" copies the pages and reports
    // success or failure in a second.
    const row rows[] = {
        {SAME, DIALOG_OPTIONS_CLOSED, 0, 0, 0},
        {SAME_NO_SLASH, DIALOG_OPTIONS_CLOSED, 0, 0, 0},
        {MISSING, DIALOG_OPTIONS_FOLDER_INVALID, 1, SYS_MB_ICONEXCLAMATION, 0},
        {HAS_HOME, DIALOG_OPTIONS_CLOSED, 1, SYS_MB_ICONINFORMATION, 1},
        {EMPTY_DECLINED, DIALOG_OPTIONS_STAY, 1, SYS_MB_ICONQUESTION, 0},
        {EMPTY_COPIED, DIALOG_OPTIONS_CLOSED, 2, SYS_MB_ICONINFORMATION, 1},
        {EMPTY_UNWRITABLE, DIALOG_OPTIONS_STAY, 2, SYS_MB_ICONEXCLAMATION, 0},
    };
    for (const row &r : rows) {
        // Also puts the page folder back where it began, since a row that succeeds leaves it
        // pointing at its target.
        SetUp();
        write_text(page("home.pelm"), "home");
        write_text(page("other.xml"), "other");
        // Copied into a string because confirm overwrites page_dir_location itself.
        const std::string old_folder = page_dir_location;
        std::string target = dir.path + "/target" + std::to_string(r.kind);
        if (r.kind == HAS_HOME || r.kind == EMPTY_DECLINED || r.kind == EMPTY_COPIED)
            std::filesystem::create_directories(target);
        if (r.kind == HAS_HOME)
            write_text(target + "/home.pelm", "theirs");
        if (r.kind == EMPTY_UNWRITABLE) {   // a folder that holds a folder named home.pelm
            target = dir.path + "/blocked" + std::to_string(r.kind);
            // A folder of this name does not count as a home page, so the question is still asked,
            // but the file cannot be copied onto it. Unlike a missing write permission, this also
            // fails for a user with full rights.
            std::filesystem::create_directories(target + "/home.pelm");
        }
        // Just the declining row queues an answer. The copying rows get the null platform's
        // default answer, which has the effect of "yes".
        if (r.kind == EMPTY_DECLINED)
            sys_null_queue_answer(SYS_IDNO);
        dialog_options_state s;
        dialog_options_open(&s);
        EXPECT_STREQ(s.folder, page_dir_location);
        // Flipped so that it can be seen whether confirm took it over, even in rows where the
        // folder is refused.
        s.edit.show_home_page_title = !pelmora_options.show_home_page_title;
        // Cuts off the closing slash to show that the same folder written without it is not
        // treated as a move.
        if (r.kind == SAME_NO_SLASH)
            str_copy(s.folder, old_folder.substr(0, old_folder.size() - 1).c_str(), sizeof s.folder);
        else if (r.kind != SAME)
            str_copy(s.folder, target.c_str(), sizeof s.folder);
        const std::string saved_option = pelmora_options.page_folder;
        EXPECT_EQ(dialog_options_confirm(&s), r.expected) << r.kind;
        EXPECT_EQ(sys_null_box_total, r.boxes) << r.kind;
        if (r.boxes > 0) {
            // The mask keeps the icon bits of the flags and drops the button bits, because the
            // question box has other buttons than the rest.
            EXPECT_EQ(sys_null_boxes[r.boxes - 1].flags & 0xf0, r.last_icon) << r.kind;
        }
        EXPECT_EQ(dialog_options_folder_change_reload, r.reload) << r.kind;
        // The General boxes are taken over even when the dialog stays open.
        EXPECT_EQ(pelmora_options.show_home_page_title, s.edit.show_home_page_title);
        if (r.reload) {
            // The target was typed without a closing slash; confirm has to add it in both places,
            // as page names are appended directly.
            EXPECT_EQ(std::string(page_dir_location), with_slash(target));
            EXPECT_EQ(std::string(pelmora_options.page_folder), with_slash(target));
        } else {
            EXPECT_EQ(std::string(page_dir_location), old_folder) << r.kind;
            EXPECT_EQ(std::string(pelmora_options.page_folder), saved_option) << r.kind;
        }
        if (r.kind == HAS_HOME) {
            EXPECT_EQ(read_text(target + "/home.pelm"), "theirs");   // nothing copied over it
        }
        if (r.kind == EMPTY_COPIED) {
            // Both page endings, .pelm and .xml, must be copied, or links to the older kind would
            // lead nowhere in the new folder.
            EXPECT_EQ(read_text(target + "/home.pelm"), "home");
            EXPECT_EQ(read_text(target + "/other.xml"), "other");
        }
    }
}

// Every check box of the options table is taken over by OK; while the dialog stays open for
// its page folder, only the General page's are.
TEST_F(OptionsDialog, OkTakesOverEveryBoxAndStayingOnlyTheGeneralOnes)
{
    for (int staying = 0; staying <= 1; staying++) {
        SetUp();
        dialog_options_state s;
        dialog_options_open(&s);
        // A folder that does not exist makes confirm refuse, which is the way the dialog stays
        // open in the second pass.
        if (staying)
            str_copy(s.folder, (dir.path + "/missing").c_str(), sizeof s.folder);
        const options_record before = pelmora_options;
        // Flips each flag in the edited copy relative to the stored options. Going through the
        // options_fields table means a newly added flag is covered here without changing the test.
        for (const options_field &f : options_fields)
            if (f.kind == OPTIONS_FLAG)
                *options_int_field(s.edit, f) = !*options_int_field(before, f);
        EXPECT_EQ(dialog_options_confirm(&s), staying ? DIALOG_OPTIONS_FOLDER_INVALID : DIALOG_OPTIONS_CLOSED);
        for (const options_field &f : options_fields) {
            if (f.kind != OPTIONS_FLAG)
                continue;
            // After a refused folder only flags of the General page may have the new value; the
            // others must still equal the snapshot.
            const bool taken = !staying || f.page == OPTIONS_PAGE_GENERAL;
            EXPECT_EQ(*options_int_field(pelmora_options, f), taken ? *options_int_field(s.edit, f)
                                                                    : *options_int_field(before, f))
                << f.tag << (staying ? " staying" : " closed");
        }
    }
}

TEST_F(OptionsDialog, GraphicsBoxesFollowEnhancedGraphics)
{
    struct row { int fsaa; int enhanced; int aa_enabled; int others_enabled; };
    const row rows[] = {{1, 1, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    // A program-wide setting that SetUp does not reset, so the test puts it back itself.
    const int saved = fsaa_possible;
    for (const row &r : rows) {
        fsaa_possible = r.fsaa;
        // Ticked beforehand so that the rows without multisampling can show it being cleared.
        pelmora_options.anti_aliasing = 1;
        pelmora_options.good_graphics_card = 1;
        dialog_options_state s;
        dialog_options_open(&s);
        // Without multisampling the option is cleared at once, even before OK.
        EXPECT_EQ(pelmora_options.anti_aliasing, r.fsaa);
        // Switched off first so that setting it to 1 is a real change and the boxes have to be
        // enabled again, not merely left enabled.
        dialog_options_set_enhanced(&s, 0);
        dialog_options_set_enhanced(&s, r.enhanced);
        for (int k = 0; k < DIALOG_OPTIONS_DEPENDENT_TOTAL; k++) {
            // Anti-aliasing needs both multisampling and enhanced graphics, the other dependent
            // boxes need just the latter. With fsaa 0 and enhanced 1, anti-aliasing alone is
            // greyed out.
            int expected = k == DIALOG_OPTIONS_ANTI_ALIASING ? r.aa_enabled : r.others_enabled;
            EXPECT_EQ(dialog_options_dependent_enabled(&s, k), expected) << k;
        }
        // Clearing keeps the ticks.
        EXPECT_EQ(s.edit.reflections, pelmora_options.reflections);
    }
    fsaa_possible = saved;
}

// Each row begins with known stored options, edits the copy and reads the two flags left by
// confirm. The flags must be set anew each time: the third row expects 0 straight after the second
// left recreate at 1.
TEST_F(OptionsDialog, WhatOkAppliesAndWhatTheCallerMustRedo)
{
    struct row { int aa_before, aa_after, good_before, good_after, shadows_change; int recreate; };
    // In these rows the window is made again where "anti-aliasing and enhanced graphics" changes
    // as a pair. The second row goes from 1 and 1 to 1 and 0, so multisampling ends; in the third,
    // anti-aliasing is 0 throughout and nothing about the window differs.
    const row rows[] = {
        {0, 1, 1, 1, 0, 1},   // only anti-aliasing: the window is made again
        {1, 1, 1, 0, 0, 1},   // enhanced graphics while anti-aliasing is on
        {0, 0, 1, 0, 0, 0},   // enhanced graphics while anti-aliasing is off
        {0, 0, 1, 1, 1, 0},
    };
    const int saved = fsaa_possible;
    // Otherwise opening the dialog would clear anti-aliasing and the first two rows could not be
    // set up.
    fsaa_possible = 1;
    for (const row &r : rows) {
        pelmora_options.anti_aliasing = r.aa_before;
        pelmora_options.good_graphics_card = r.good_before;
        dialog_options_state s;
        dialog_options_open(&s);
        s.edit.anti_aliasing = r.aa_after;
        s.edit.good_graphics_card = r.good_after;
        if (r.shadows_change)
            s.edit.text_shadows = !s.edit.text_shadows;
        EXPECT_EQ(dialog_options_confirm(&s), DIALOG_OPTIONS_CLOSED);
        EXPECT_EQ(dialog_options_recreate_window, r.recreate);
        EXPECT_EQ(dialog_options_fonts_changed, r.shadows_change);
    }
    fsaa_possible = saved;
    // Zoom from 4 to 6: the page on screen takes step 6 at once; the options file is written.
    pelmora_options.initial_zoom_level = 4;
    dialog_options_state s;
    dialog_options_open(&s);
    s.edit.initial_zoom_level = 6;
    EXPECT_EQ(dialog_options_confirm(&s), DIALOG_OPTIONS_CLOSED);
    // Step 6 puts the floor at z = -10, so both the step number and the distance derived from it
    // are checked.
    EXPECT_EQ(scene_floor.zoom_level, 6);
    EXPECT_FLOAT_EQ(scene_floor.z, -10.0f);
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/data/Pelmora/options.xml"));
}

TEST_F(OptionsDialog, PageColourChoices)
{
    // The stored fields are the colour before the dialog, chosen is the name picked in it, custom
    // is the chooser's colour, and flag and rgb are what must hold after OK.
    struct row { const char *stored; float stored_rgb[3]; const char *chosen; float custom[3]; int flag; float rgb[3]; };
    const row rows[] = {
        {"Blue", {0.07f, 0.13f, 0.19f}, "Blue", {0, 0, 0}, 0, {0.07f, 0.13f, 0.19f}},
        {"Blue", {0.07f, 0.13f, 0.19f}, "Orange", {0, 0, 0}, 1, {0.25f, 0.13f, 0.0f}},
        // "Custom" with the chooser cancelled and no colour chosen this run: black.
        {"Blue", {0.07f, 0.13f, 0.19f}, "Custom", {0, 0, 0}, 1, {0, 0, 0}},
        // Already "Custom" with the same colour: nothing changes.
        {"Custom", {0.5f, 0.25f, 0.125f}, "Custom", {0.5f, 0.25f, 0.125f}, 0, {0.5f, 0.25f, 0.125f}},
        {"Custom", {0.5f, 0.25f, 0.125f}, "Custom", {0.5f, 0.5f, 0.125f}, 1, {0.5f, 0.5f, 0.125f}},
    };
    for (const row &r : rows) {
        // A reference into the live options, so the checks after confirm read the new values
        // through it.
        page_colour_option &o = pelmora_options.default_page_colour;
        str_copy(o.name, r.stored, sizeof o.name);
        o.red = r.stored_rgb[0];
        o.green = r.stored_rgb[1];
        o.blue = r.stored_rgb[2];
        memcpy(custom_colour_options, r.custom, sizeof custom_colour_options);
        dialog_options_state s;
        dialog_options_open(&s);
        // Just the name is edited. Confirm has to find the matching red, green and blue itself,
        // from the named colours or from custom_colour_options.
        str_copy(s.edit.default_page_colour.name, r.chosen, sizeof s.edit.default_page_colour.name);
        EXPECT_EQ(dialog_options_confirm(&s), DIALOG_OPTIONS_CLOSED);
        // The flag reports a change of name or of colour values. "Custom" to "Custom" is a change
        // when green goes from 0.25 to 0.5, though the name is the same.
        EXPECT_EQ(options_colour_change_flag, r.flag) << r.stored << " to " << r.chosen;
        EXPECT_STREQ(o.name, r.chosen);
        EXPECT_FLOAT_EQ(o.red, r.rgb[0]);
        EXPECT_FLOAT_EQ(o.green, r.rgb[1]);
        EXPECT_FLOAT_EQ(o.blue, r.rgb[2]);
    }
    // The chooser starts at the page's colour, or at the default blue on a black page.
    int rgb[3];
    // A black page is the special case: the chooser must start at the default blue, whose red is
    // 0.07 and blue 0.19, converted to whole numbers.
    scene_floor.colour[0] = scene_floor.colour[1] = scene_floor.colour[2] = 0;
    dialog_options_custom_start(rgb);
    EXPECT_EQ(rgb[0], colour_opengl_to_win(0.07f));
    EXPECT_EQ(rgb[2], colour_opengl_to_win(0.19f));
    const int chosen[3] = {255, 0, 51};
    dialog_options_custom_chosen(chosen);
    // The expected values go through the same conversion function as the code, so this checks that
    // the channels are stored in the right order, not how they are scaled.
    EXPECT_FLOAT_EQ(custom_colour_options[0], colour_win_to_opengl(255));
    EXPECT_FLOAT_EQ(custom_colour_options[1], 0.0f);
    EXPECT_FLOAT_EQ(custom_colour_options[2], colour_win_to_opengl(51));
}

TEST_F(OptionsDialog, CancelChangesNothing)
{
    memset(custom_colour_options, 0, sizeof custom_colour_options);
    pelmora_options.anti_aliasing = 0;   // as opening does where multisampling is impossible
    // A copy of the whole record, taken after the two adjustments above, so that the comparison at
    // the end covers options no one thought to list.
    const options_record before = pelmora_options;
    const std::string folder = page_dir_location;
    // Changes a flag, a number, a colour name and the folder, so that each sort of edit has to be
    // discarded on Cancel.
    dialog_null_options_user = [](dialog_options_state *s) {
        s->edit.text_shadows = !s->edit.text_shadows;
        s->edit.initial_zoom_level = 8;
        str_copy(s->edit.default_page_colour.name, "Black", sizeof s->edit.default_page_colour.name);
        str_copy(s->folder, "/tmp", sizeof s->folder);
        return DIALOG_CANCEL;
    };
    EXPECT_EQ(dialog_options(), DIALOG_CANCEL);
    EXPECT_EQ(dialog_null_options_runs, 1);
    // The record is compared byte by byte, which works as long as options_record holds plain
    // values and no pointers to separate storage.
    EXPECT_EQ(memcmp(&before, &pelmora_options, sizeof before), 0);
    EXPECT_EQ(std::string(page_dir_location), folder);
    // Cancel must not write the options file either, not even with unchanged contents.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/data/Pelmora/options.xml"));
    EXPECT_EQ(sys_null_box_total, 0);
}

TEST_F(OptionsDialog, AReadOnlyOptionsFileIsReported)
{
    // The options folder is taken by a plain file, so nothing can be written below it.
    write_text(dir.path + "/data/Pelmora", "in the way");
    dialog_options_state s;
    dialog_options_open(&s);
    // Failing to save does not keep the dialog open: the options apply to this run and the user is
    // told by the box checked below.
    EXPECT_EQ(dialog_options_confirm(&s), DIALOG_OPTIONS_CLOSED);
    ASSERT_EQ(sys_null_box_total, 1);
    // Looks for one word instead of the full text, so the message can be reworded around it.
    EXPECT_NE(strstr(sys_null_boxes[0].text, "read-only"), nullptr);
    EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONSTOP);
}

}  // namespace
