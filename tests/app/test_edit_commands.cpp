// The editing commands and edit mode on the null platform: the node limit, new labels and
// label properties, delete with its questions and the page-file paths, Paste Actions onto
// "Template", the keyboard shortcuts, the page colours and the custom colour chooser, revert,
// the page centre, the unknown-option box, entering edit mode (read-only refusal, link repair),
// a new page edited at once, the edit floor menu's Undo, Redo and "Revert to saved" as the
// page's history has them, and every save that fails on a file system refusing the write.
#include "editing_fixture.h"
#include <sys/stat.h>
#include "app/menus.h"
#include "commands/app_import.h"
#include "test_env.h"
#include "dialogs/dialog_page.h"
#include "dialogs/dialog_ui.h"
#include "gl/vorn_gl.h"
#include "menus/menu_build.h"
#include "models/model.h"
#include "models/object_files.h"
#include "platform/null/dialogs_null.h"
#include "platform/null/menus_null.h"

using namespace editing_test;

namespace {

// The usual pattern here: answers for dialogs and message boxes are queued first, a command or key
// is sent, and the global page state and the log of shown boxes are read afterwards. That state is
// shared, so a loop over cases has to reset what the row before left.
class EditCommands : public EditingPage {
protected:
    void write_page()
    {
        ASSERT_EQ(scene_save_page(scene_page_file_name), 0);
    }
};

// ---- the node limit ---------------------------------------------------------------------------

TEST_F(EditCommands, CreatingOnAFullPageShowsTheLimitAndOpensNoDialog)
{
    static const int ids[] = {MENU_ID_NEW_OBJECT, MENU_ID_NEW_PAGE, MENU_ID_NEW_LABEL, MENU_ID_PASTE};
    for (int id : ids) {
        SCOPED_TRACE(id);
        sys_null_reset();
        edit_dialogs_null_reset();
        // The waiting answer would make a label if the dialog were opened; the count of label
        // dialogs must stay 0.
        edit_dialogs_null_queue_label(1, "never asked");
        node_total = MAX_NODES;
        // With something on the clipboard, an empty one cannot be what stops Paste.
        clipboard_used = 1;
        app_command(id);
        ASSERT_EQ(sys_null_box_total, 1);
        EXPECT_STREQ(sys_null_boxes[0].text, "The maximum number of items has been reached on this page.");
        EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
        EXPECT_EQ(edit_dialogs_null_label_calls, 0);
        EXPECT_EQ(node_total, MAX_NODES);
        EXPECT_EQ(undo_total, 0);
    }
}

TEST_F(EditCommands, CancelledObjectAndPageDialogsLeaveNoStep)
{
    // No answer is queued for these dialogs, and the expected outcome is that of Cancel: no node,
    // no undo step, and the page not marked changed.
    for (int id : {MENU_ID_NEW_OBJECT, MENU_ID_NEW_PAGE}) {
        app_command(id);
        EXPECT_EQ(undo_total, 0) << id;
        EXPECT_EQ(node_total, 0) << id;
        EXPECT_EQ(scene_changed, 0) << id;
    }
}

// ---- labels --------------------------------------------------------------------------------------

struct new_label_case {
    const char *what;
    // The dialog's result code: 1 is OK, 2 is Cancel.
    int result;
    const char *text;
    int nodes, steps, changed;
};

TEST_F(EditCommands, NewLabel)
{
    static const new_label_case cases[] = {
        {"OK with text", 1, "Hello", 1, 1, 1},
        {"OK with an empty text", 1, "", 0, 0, 0},
        {"Cancel", 2, "Hello", 0, 0, 0},
    };
    for (const new_label_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        // The counter gives the next label its internal name: 3 makes "_lbl3lbl_" and then rises
        // to 4.
        node_label_total = 3;
        scene_changed = 0;
        undo_reset();
        edit_dialogs_null_reset();
        // Gives the new label a redo step to clear; without it a redo_total of 0 would prove
        // nothing.
        redo_push();
        // The label goes where the mouse was before the dialog opened, seen from the moved view:
        // 50 pixels are 5 units, plus 10 gives x 15.
        scene_floor.x = 10;
        pre_dialog_mouse_x = 50;   // 5 units right of the centre
        pre_dialog_mouse_y = -20;  // 2 units up
        edit_dialogs_null_queue_label(c.result, c.text);
        app_command(MENU_ID_NEW_LABEL);
        EXPECT_STREQ(edit_dialogs_null_last_title, "New Label");
        EXPECT_EQ(node_total, c.nodes);
        EXPECT_EQ(undo_total, c.steps);
        EXPECT_EQ(scene_changed, c.changed);
        if (c.nodes) {
            EXPECT_EQ(redo_total, 0);
            EXPECT_EQ(node[0].type, NODE_LABEL);
            EXPECT_STREQ(node[0].description, "Hello");
            EXPECT_STREQ(node[0].name, "_lbl3lbl_");
            EXPECT_EQ(node_label_total, 4);
            EXPECT_FLOAT_EQ(node[0].x, 15.0f);
            EXPECT_FLOAT_EQ(node[0].y, 2.0f);
            EXPECT_EQ(node[0].mouse_state, 0);
        }
    }
}

TEST_F(EditCommands, LabelPropertiesRenameTheLabelAndKeepItsPlace)
{
    int id = add_node(NODE_LABEL, 12, -3, "_lbl0lbl_");
    strcpy(node[id].description, "Old text");
    // A changed label takes a new name from this counter, so _lbl0lbl_ becomes _lbl5lbl_ while the
    // node keeps its index.
    node_label_total = 5;
    point_at(id);
    edit_dialogs_null_queue_label(1, "Hello");
    app_command(MENU_ID_PROPERTIES);
    EXPECT_STREQ(edit_dialogs_null_last_title, "Label Properties");
    EXPECT_STREQ(edit_dialogs_null_last_text, "Old text");
    EXPECT_STREQ(node[id].description, "Hello");
    EXPECT_STREQ(node[id].name, "_lbl5lbl_");
    // Compared exactly: the place must be left alone, not worked out again from the mouse.
    EXPECT_EQ(node[id].x, 12.0f);
    EXPECT_EQ(node[id].y, -3.0f);
    EXPECT_EQ(undo_total, 1);
    EXPECT_EQ(scene_changed, 1);

    // The same text again, or Cancel: the step is dropped (the node is as it was).
    scene_changed = 0;
    edit_dialogs_null_queue_label(2, "");
    app_command(MENU_ID_PROPERTIES);
    EXPECT_EQ(undo_total, 1);
    EXPECT_EQ(scene_changed, 0);
    EXPECT_STREQ(node[id].description, "Hello");
}

TEST_F(EditCommands, LongLabelTextIsCutToFiftyWholeCharacters)
{
    point_at(-1);
    std::string text(49, 'a');
    // These letters take two bytes each. Fifty characters are 51 bytes here, so a cut counted in
    // bytes would split the first one in half.
    text += "\xc3\xa9\xc3\xa9";   // 51 characters: the second letter does not fit
    edit_dialogs_null_queue_label(1, text.c_str());
    app_command(MENU_ID_NEW_LABEL);
    ASSERT_EQ(node_total, 1);
    EXPECT_EQ(std::string(node[0].description), std::string(49, 'a') + "\xc3\xa9");
}

// ---- delete ---------------------------------------------------------------------------------------

struct delete_case {
    const char *what;
    int type;
    // The value of confirm_object_delete, which governs labels too. With 0 no box may appear, with
    // 1 exactly one.
    int confirm;
    // 0 queues no answer, for the row in which nothing is asked.
    int answer;
    int nodes_after, steps;
};

TEST_F(EditCommands, DeleteObjectsAndLabels)
{
    static const delete_case cases[] = {
        {"object, no question", NODE_OBJECT, 0, 0, 0, 1},
        {"object, Yes", NODE_OBJECT, 1, SYS_IDYES, 0, 1},
        {"object, No", NODE_OBJECT, 1, SYS_IDNO, 1, 0},
        {"label, Yes", NODE_LABEL, 1, SYS_IDYES, 0, 1},
        {"label, No", NODE_LABEL, 1, SYS_IDNO, 1, 0},
    };
    for (const delete_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        undo_reset();
        sys_null_reset();
        scene_changed = 0;
        redo_push();   // a redo step from before
        pelmora_options.confirm_object_delete = c.confirm;
        int id = add_node(c.type, 0, 0, "Thing");
        point_at(id);
        if (c.answer)
            sys_null_queue_answer(c.answer);
        app_command(MENU_ID_DELETE);
        EXPECT_EQ(sys_null_box_total, c.confirm);
        if (c.confirm) {
            EXPECT_STREQ(sys_null_boxes[0].text, "Are you sure?");
            EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_YESNO | SYS_MB_ICONQUESTION);
        }
        EXPECT_EQ(node_total, c.nodes_after);
        EXPECT_EQ(undo_total, c.steps);
        EXPECT_EQ(redo_total, c.steps ? 0 : 1) << "a deletion voids the redo steps, a cancelled one keeps them";
        EXPECT_EQ(scene_changed, 1) << "marked changed even when the deletion is cancelled";
    }
}

struct page_delete_case {
    const char *what;
    const char *file;
    int confirm_file;
    int file_answer;
    int file_gone;
    int asked_about_file;
    int saved_at_once;   // the page saved, history cleared, scene_changed 0
};

TEST_F(EditCommands, DeletePageObjectsAndTheirFiles)
{
    // The first row points at home.pelm, whose file stays without a question even though the
    // option to ask is on. In the others the file goes on Yes or when the option is off, and its
    // removal is tied to saving the page at once.
    static const page_delete_case cases[] = {
        {"home page never offered", "home.pelm", 1, 0, 0, 0, 0},
        {"asked, Yes", "sub.pelm", 1, SYS_IDYES, 1, 1, 1},
        {"asked, No", "sub.pelm", 1, SYS_IDNO, 0, 1, 0},
        {"not asked", "sub.pelm", 0, 0, 1, 0, 1},
    };
    for (const page_delete_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        undo_reset();
        sys_null_reset();
        scene_changed = 0;
        redo_push();   // a redo step from before
        // With this file absent at the start, its presence after the command shows whether the
        // deletion saved the page.
        unlink(page_path("page.pelm").c_str());
        write_text(page_path(c.file), "target page");
        // The question about the object is switched off, so the answer queued below goes to the
        // question about the file.
        pelmora_options.confirm_object_delete = 0;
        pelmora_options.confirm_page_file_delete = c.confirm_file;
        add_node(NODE_OBJECT, 40, 0, "Stays");
        int id = add_page_object(0, 0, "Sub", c.file);
        point_at(id);
        if (c.file_answer)
            sys_null_queue_answer(c.file_answer);
        app_command(MENU_ID_DELETE);
        EXPECT_EQ(node_total, 1);
        struct stat st;
        // stat fails once the file is gone, so a result other than 0 stands for removed.
        EXPECT_EQ(stat(page_path(c.file).c_str(), &st) != 0, c.file_gone == 1);
        EXPECT_EQ(boxes_with("The Page has been deleted.\nDo you also want to delete the page file?"),
                  c.asked_about_file);
        EXPECT_EQ(stat(page_path("page.pelm").c_str(), &st) == 0, c.saved_at_once == 1);
        // undo_available() and redo_available() return 1 when there is no step and 0 when there is
        // one. After the file is removed the history is empty; an undo would bring back an object
        // that opens a page no longer there.
        EXPECT_EQ(undo_available(), c.saved_at_once ? 1 : 0);
        EXPECT_EQ(redo_available(), 1) << "no redo step survives the deletion";
        EXPECT_EQ(scene_changed, c.saved_at_once ? 0 : 1);
    }
}

TEST_F(EditCommands, APageFileThatCannotBeRemovedIsReported)
{
    // The path makes sub.pelm a folder with something in it, which removing a file cannot delete.
    // That gives a certain failure without changing permissions.
    write_text(page_path("sub.pelm/inside"), "a folder where the page file was");
    pelmora_options.confirm_object_delete = 0;
    pelmora_options.confirm_page_file_delete = 0;
    point_at(add_page_object(0, 0, "Sub", "sub.pelm"));
    app_command(MENU_ID_DELETE);
    EXPECT_EQ(boxes_with("Failed to remove page file"), 1);
    EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONSTOP);
    EXPECT_EQ(scene_changed, 0) << "the page is saved either way";
    // 1 again means no step: the history is cleared on this path too.
    EXPECT_EQ(undo_available(), 1);
}

// ---- Paste Actions onto the template ------------------------------------------------------------

TEST_F(EditCommands, PasteActionsOntoTemplateChangesNewObjects)
{
    int from = add_node(NODE_OBJECT, -30, 0, "Editor");
    add_action(from, "Edit", "editor $NAME");
    int templ = add_node(NODE_OBJECT, 30, 0, "Template");
    add_action(templ, "Old", "old");
    add_action(templ, "Older", "older");
    // Loads the page's "Template" node into template_object. The count of 2 checked next makes
    // sure that the 1 further down comes from the paste.
    template_object_load();
    ASSERT_EQ(template_object.node.action_total, 2);
    point_at(from);
    app_command(MENU_ID_COPY);
    EXPECT_EQ(clipboard_used, 1);
    EXPECT_EQ(undo_total, 0) << "Copy takes no step";
    point_at(templ);
    app_command(MENU_ID_PASTE_ACTIONS);
    EXPECT_EQ(undo_total, 1);
    EXPECT_EQ(scene_changed, 1);
    // The pasted action replaces the template's two instead of joining them, and template_object
    // follows without another load here. $NAME is copied as text, not filled in.
    ASSERT_EQ(template_object.node.action_total, 1);
    EXPECT_STREQ(template_object.node.actions[0]->command.c_str(), "editor $NAME");
}

// ---- keyboard shortcuts ---------------------------------------------------------------------------

TEST_F(EditCommands, ShortcutsCopyCutPasteUndoRedo)
{
    int a = add_node(NODE_OBJECT, 0, 0, "A");
    add_node(NODE_OBJECT, 40, 0, "B");
    point_at(a);
    ctrl('C');
    EXPECT_EQ(clipboard_used, 1);
    EXPECT_STREQ(clipboard.name, "A");
    EXPECT_EQ(undo_total, 0);

    point_at(-1);
    // Paste goes to the mouse position, so this becomes the x of -20 checked below.
    mouse.x = -200;   // 20 units left of the centre
    mouse.y = 0;
    ctrl('V');
    ASSERT_EQ(node_total, 3);
    EXPECT_FLOAT_EQ(node[2].x, -20.0f);
    EXPECT_EQ(undo_total, 1);
    EXPECT_EQ(scene_changed, 1);

    point_at(1);
    ctrl('X');
    EXPECT_EQ(node_total, 2);
    // clipboard_used tells the two apart: 1 after Copy, 2 after Cut.
    EXPECT_EQ(clipboard_used, 2);
    EXPECT_STREQ(clipboard.name, "B");
    EXPECT_EQ(undo_total, 2);

    ctrl('Z');
    EXPECT_EQ(node_total, 3);
    // Undo restores the order of the nodes as well: B is back at index 1, ahead of the pasted node
    // at index 2.
    EXPECT_STREQ(node[1].name, "B");
    ctrl('Z');
    EXPECT_EQ(node_total, 2);
    ctrl('Y');
    EXPECT_EQ(node_total, 3);
    // Two steps were made, the paste and the cut. Both were undone and one was redone, so one
    // stands on each side.
    EXPECT_EQ(undo_total, 1);
    EXPECT_EQ(redo_total, 1);
}

TEST_F(EditCommands, ShortcutsDoNothingOutsideEditMode)
{
    add_node(NODE_OBJECT, 0, 0, "A");
    point_at(0);
    app_interaction.mode = 0;
    ctrl('C');
    ctrl('X');
    EXPECT_EQ(clipboard_used, 0);
    EXPECT_EQ(node_total, 1);
    app_interaction.mode = 1;
    // Ctrl+Z is given a step it could take, so that the unchanged count shows the mode held it
    // back and not an empty history.
    undo_push();
    app_interaction.mode = 0;
    ctrl('Z');
    EXPECT_EQ(undo_total, 1);
}

// ---- page colour, centre, revert --------------------------------------------------------------

struct colour_case {
    int id;
    float r, g, b;
    int colour_default;
};

TEST_F(EditCommands, PageColours)
{
    // A default that matches none of the fixed colours, so 1298 cannot pass by picking one of
    // them.
    pelmora_options.default_page_colour.red = 0.3f;
    pelmora_options.default_page_colour.green = 0.2f;
    pelmora_options.default_page_colour.blue = 0.1f;
    static const colour_case cases[] = {
        {1200, 0.07f, 0.13f, 0.19f, 0}, {1201, 0.14f, 0.14f, 0.14f, 0}, {1202, 0.05f, 0.19f, 0.18f, 0},
        {1203, 0.11f, 0.09f, 0.19f, 0}, {1204, 0.25f, 0.13f, 0.0f, 0},  {1205, 0.0f, 0.0f, 0.0f, 0},
        {1298, 0.3f, 0.2f, 0.1f, 1},
    };
    for (const colour_case &c : cases) {
        SCOPED_TRACE(c.id);
        scene_changed = 0;
        // Starts from the opposite flag, so the command has to set it: 0 for a fixed colour, 1 for
        // the default from the options.
        scene_floor.colour_default = 1 - c.colour_default;
        app_command(c.id);
        EXPECT_NEAR(scene_floor.colour[0], c.r, 1e-5);
        EXPECT_NEAR(scene_floor.colour[1], c.g, 1e-5);
        EXPECT_NEAR(scene_floor.colour[2], c.b, 1e-5);
        EXPECT_EQ(scene_floor.colour_default, c.colour_default);
        EXPECT_EQ(scene_changed, 1);
    }
}

TEST_F(EditCommands, CustomColourStartsAtThePageColourAndKeepsCustomColours)
{
    scene_floor.colour[0] = 1.0f;
    scene_floor.colour[1] = 0.5f;
    scene_floor.colour[2] = 0.0f;
    scene_floor.colour_default = 1;
    // Cancel drops the choice for the page but not the defined slot: the second chooser below
    // finds 0x123456 in slot 3.
    edit_dialogs_null_queue_colour(0, 0, 0, 0, 3, 0x123456);   // defines a colour, then Cancel
    app_command(MENU_ID_COLOUR_CUSTOM);
    EXPECT_STREQ(edit_dialogs_null_last_title, "Custom Page Color");
    EXPECT_EQ(edit_dialogs_null_last_start[0], 255) << "a light colour stays a valid channel";
    EXPECT_EQ(edit_dialogs_null_last_start[1], colour_opengl_to_win(0.5f));
    EXPECT_EQ(edit_dialogs_null_last_start[2], 0);
    EXPECT_EQ(scene_changed, 0);
    EXPECT_EQ(scene_floor.colour[0], 1.0f);
    EXPECT_EQ(scene_floor.colour_default, 1);

    edit_dialogs_null_queue_colour(1, 51, 102, 204);
    app_command(MENU_ID_COLOUR_CUSTOM);
    EXPECT_EQ(edit_dialogs_null_last_custom[3], 0x123456u) << "offered again in the same run";
    EXPECT_NEAR(scene_floor.colour[0], colour_win_to_opengl(51), 1e-5);
    EXPECT_NEAR(scene_floor.colour[2], colour_win_to_opengl(204), 1e-5);
    EXPECT_EQ(scene_floor.colour_default, 0);
    EXPECT_EQ(scene_changed, 1);
    // 51, 102 and 204 are 0x33, 0x66 and 0xcc, so red is in the high byte here. A Windows COLORREF
    // has red in the low byte, so the two layouts must not be mixed.
    EXPECT_EQ(custom_colour_current, 0x3366ccu);
}

TEST_F(EditCommands, SetPageCenter)
{
    // The view is moved off the origin, because copying a 0 into the home position would not show.
    scene_floor.x = 12;
    scene_floor.y = -7;
    app_command(MENU_ID_SET_PAGE_CENTER);
    EXPECT_EQ(last_box(), "The Page Center has been set.");
    EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONINFORMATION);
    EXPECT_EQ(scene_floor.home_x, 12.0f);
    EXPECT_EQ(scene_floor.home_y, -7.0f);
    EXPECT_EQ(scene_changed, 1);
}

TEST_F(EditCommands, RevertToSavedReloadsTheFileAndEndsEditing)
{
    add_node(NODE_OBJECT, 0, 0, "Saved");
    write_page();
    // Added after the save, so it exists in memory alone and must be gone after the reload.
    add_node(NODE_OBJECT, 30, 0, "Unsaved");
    // Gives the history a step to lose: reverting must not leave one that leads back to the
    // discarded page.
    undo_push();
    scene_changed = 1;
    // The view is moved after the save. Reverting reloads the nodes but must not jump back to the
    // saved position.
    scene_floor.x = 17;
    app_command(MENU_ID_REVERT);
    ASSERT_EQ(node_total, 1);
    EXPECT_STREQ(node[0].name, "Saved");
    EXPECT_EQ(scene_floor.x, 17.0f);
    EXPECT_EQ(app_interaction.mode, 0);
    EXPECT_EQ(scene_changed, 0);
    EXPECT_EQ(undo_available(), 1);
}

TEST_F(EditCommands, LinksAndAlignment)
{
    add_node(NODE_OBJECT, 0, 0, "A");
    add_node(NODE_OBJECT, 30, 0, "B");
    // Made directly, so the link costs no undo step and the count of 1 below belongs to Remove
    // Links.
    line_create_from_ids(0, 1);
    point_at(0);
    app_command(MENU_ID_DRAW_LINK);
    // The command just arms a mode and remembers the node it started from; Align Object below
    // works the same way. The test clears the mode by hand before it sends the next command.
    EXPECT_EQ(app_interaction.line_draw_mode, 1);
    EXPECT_EQ(app_interaction.line_from_node, 0);
    app_interaction.line_draw_mode = 0;
    app_command(MENU_ID_ALIGN_OBJECT);
    EXPECT_EQ(app_interaction.align_mode, 1);
    EXPECT_EQ(app_interaction.align_from_node, 0);
    app_interaction.align_mode = 0;
    app_command(MENU_ID_REMOVE_LINKS);
    EXPECT_EQ(line_total, 0);
    EXPECT_EQ(undo_total, 1);
    EXPECT_EQ(scene_changed, 1);
    ctrl('Z');
    EXPECT_EQ(line_total, 1);

    // Without a node under the mouse Remove Links changes nothing but the flag.
    scene_changed = 0;
    point_at(-1);
    app_command(MENU_ID_REMOVE_LINKS);
    EXPECT_EQ(scene_changed, 1);
    EXPECT_EQ(line_total, 1);
}

TEST_F(EditCommands, AlignWithGridMovesOntoTheGrid)
{
    // The numbers fit a grid of 2.5 units with rounding to the nearest line: 3.7 / 2.5 is 1.48 and
    // goes to 1, so x becomes 2.5; -1.1 / 2.5 is -0.44 and goes to 0. 40 is 16 steps, so the
    // second node is already in place.
    add_node(NODE_OBJECT, 3.7f, -1.1f, "A");
    add_node(NODE_OBJECT, 40, 0, "On the grid");
    redo_push();
    point_at(0);
    app_command(MENU_ID_ALIGN_GRID);
    EXPECT_NEAR(node[0].x, 2.5f, 1e-4);
    EXPECT_NEAR(node[0].y, 0.0f, 1e-4);
    EXPECT_EQ(undo_total, 1);
    EXPECT_EQ(redo_total, 0);
    EXPECT_EQ(scene_changed, 1);
    // The first alignment cleared the redo step, so another is needed to show that an alignment
    // without effect keeps it.
    redo_push();
    point_at(1);
    app_command(MENU_ID_ALIGN_GRID);
    EXPECT_EQ(undo_total, 1) << "already on the grid: no step";
    EXPECT_EQ(redo_total, 1) << "and the redo steps stay";
}

// ---- unknown ids and modes ----------------------------------------------------------------------

TEST_F(EditCommands, UnknownOptionBelow2000)
{
    // Ids with no command behind them, up to 1999, the last one below the limit in the test's
    // name.
    for (int id : {1013, 1016, 1100, 1206, 1999}) {
        sys_null_reset();
        app_command(id);
        ASSERT_EQ(sys_null_box_total, 1) << id;
        // The text is compared letter for letter, so a change to the wording in the application
        // must be made here as well.
        EXPECT_EQ(last_box(), "Unkonwn option (" + std::to_string(id) + ").");
        EXPECT_STREQ(sys_null_boxes[0].caption, "Not implemented");
        EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK);
    }
    sys_null_reset();
    // 2003 lies above that range and must pass without a box.
    app_command(2003);
    EXPECT_EQ(sys_null_box_total, 0);
}

TEST_F(EditCommands, EditOnlyCommandsDoNothingOutsideEditMode)
{
    add_node(NODE_OBJECT, 0, 0, "A");
    point_at(0);
    app_interaction.mode = 0;
    for (int id : {1007, 1009, 1017, 1018, 1200, 1298}) {
        app_command(id);
        EXPECT_EQ(node_total, 1) << id;
        EXPECT_EQ(scene_changed, 0) << id;
    }
    // Being ignored in normal mode must not end in the unknown-option box either.
    EXPECT_EQ(sys_null_box_total, 0);
}

// ---- entering edit mode ---------------------------------------------------------------------------

TEST_F(EditCommands, ReadOnlyPageRefusesEditMode)
{
    app_interaction.mode = 0;
    // The file has to exist before its permissions can be changed.
    write_page();
    chmod(page_path("page.pelm").c_str(), 0444);
    send_key(VK_TAB);
    send_key(VK_TAB, 0);
    EXPECT_EQ(app_interaction.mode, 0);
    EXPECT_EQ(last_box(), "This page is read-only and cannot be edited.");
    EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    // The refusal leaves nothing behind: once the file is writable, the menu command enters edit
    // mode.
    chmod(page_path("page.pelm").c_str(), 0644);
    app_command(MENU_ID_EDIT_PAGE);
    EXPECT_EQ(app_interaction.mode, 1);
}

struct repair_case {
    const char *what;
    const char *command;
    const char *existing;   // file in the page folder
    const char *want;
    int changed;
};

TEST_F(EditCommands, LinksToOldXmlPagesAreRepaired)
{
    // A link is rewritten when its .xml is missing and a .pelm of the same stem exists. Files
    // written by earlier rows stay in the folder, so the links use different stems: old, gone,
    // kept and new.
    static const repair_case cases[] = {
        {"only the .pelm exists", "old.xml", "old.pelm", "old.pelm", 1},
        {"neither exists", "gone.xml", "other.pelm", "gone.xml", 1},
        {"the .xml exists", "kept.xml", "kept.xml", "kept.xml", 0},
        {"a .pelm link", "new.pelm", "other.pelm", "new.pelm", 0},
    };
    for (const repair_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        // The repair happens on the way into edit mode, so the row must start outside it.
        app_interaction.mode = 0;
        scene_changed = 0;
        write_text(page_path(c.existing), "page");
        add_page_object(0, 0, "Sub", c.command);
        app_command(MENU_ID_EDIT_PAGE);
        EXPECT_EQ(app_interaction.mode, 1);
        EXPECT_STREQ(node[0].actions[0]->command.c_str(), c.want);
        EXPECT_EQ(scene_changed, c.changed);
    }
    // Finishing saves the corrected link though nothing else changed.
    node_total = 0;
    app_interaction.mode = 0;
    // Needs old.pelm, which the first row of the loop left in the folder.
    add_page_object(0, 0, "Sub", "old.xml");
    app_command(MENU_ID_EDIT_PAGE);
    app_command(MENU_ID_FINISH_EDITING);
    EXPECT_EQ(app_interaction.mode, 0);
    EXPECT_NE(read_text(page_path("page.pelm")).find("old.pelm"), std::string::npos);
}

// ---- a new page edited at once ---------------------------------------------------------------

// The person at the page dialog: names the new page "Garden" and presses OK.
int name_the_page_garden(dialog_page_state *s)
{
    str_copy(s->name, "Garden", sizeof s->name);
    int written = -1;
    // Goes through the dialog's own confirm step, so that the page file is really written. OK is
    // reported when that succeeded, Cancel otherwise.
    return dialog_page_confirm(s, &written) == DIALOG_PAGE_WRITTEN ? DIALOG_OK : DIALOG_CANCEL;
}

struct edit_now_case {
    const char *what;
    int answer;
    int opens;
};

// "New Page" makes a new page file; Yes to editing it now saves the page it leaves (with the
// new page object and every unsaved edit), opens the new page one level down still in edit
// mode, and starts a history of its own: Undo cannot bring the old page's nodes onto it.
TEST_F(EditCommands, ANewPageEditedAtOnce)
{
    static const edit_now_case cases[] = {
        {"Yes: the new page opens for editing", SYS_IDYES, 1},
        {"No: the page stays, unsaved", SYS_IDNO, 0},
    };
    // This test runs more of the page dialog than the queued label answers do, so the object
    // files, the dialog and the models are set up first, once for both rows.
    str_copy(object_dir_location, PELMORA_DATA "/models/", sizeof object_dir_location);
    object_files_init();
    dialog_page_init();
    model_init();
    for (const edit_now_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        undo_reset();
        sys_null_reset();
        dialog_null_reset();
        scene_stack_depth = 0;
        snprintf(scene_page_file_name, sizeof scene_page_file_name, "page.pelm");
        // The first row creates this page, so it is removed to let the second start without it.
        unlink(page_path("Garden.pelm").c_str());
        add_node(NODE_OBJECT, -40, 0, "Saved");
        write_page();
        // In memory alone at this point. Its presence in page.pelm after the command shows that
        // leaving the page saved it.
        add_node(NODE_OBJECT, 40, 0, "Unsaved");
        scene_changed = 1;
        // Installed for this one command and taken out after it, so that no later dialog is
        // answered by it.
        dialog_null_page_user = name_the_page_garden;
        sys_null_queue_answer(c.answer);
        app_command(MENU_ID_NEW_PAGE);
        dialog_null_page_user = nullptr;
        ASSERT_EQ(boxes_with("Do you want to edit this page now?"), 1);
        EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_YESNO | SYS_MB_ICONQUESTION);
        EXPECT_EQ(app_interaction.mode, 1);
        const std::string saved = read_text(page_path("page.pelm"));
        EXPECT_EQ(saved.find("Unsaved") != std::string::npos, c.opens == 1);
        EXPECT_EQ(saved.find("Garden") != std::string::npos, c.opens == 1);
        if (c.opens) {
            EXPECT_EQ(scene_stack_depth, 1);
            EXPECT_STREQ(scene_page_file_name, "Garden.pelm");
            EXPECT_STREQ(scene_page_title, "Garden");
            EXPECT_EQ(node_total, 0);
            EXPECT_EQ(scene_changed, 0);
            // 1 means nothing to undo, and on the next line nothing to redo.
            EXPECT_EQ(undo_available(), 1);
            EXPECT_EQ(redo_available(), 1);
            ctrl('Z');
            EXPECT_EQ(node_total, 0) << "the old page's nodes stay on the old page";
            // Back shows the page left behind as it was saved.
            app_command(MENU_ID_FINISH_EDITING);
            app_page_back();
            EXPECT_EQ(scene_stack_depth, 0);
            ASSERT_EQ(node_total, 3);
            EXPECT_STREQ(node[1].name, "Unsaved");
            EXPECT_STREQ(node[2].name, "Garden");
        } else {
            EXPECT_EQ(scene_stack_depth, 0);
            EXPECT_STREQ(scene_page_file_name, "page.pelm");
            ASSERT_EQ(node_total, 3);
            EXPECT_STREQ(node[2].name, "Garden");
            EXPECT_EQ(scene_changed, 1);
            EXPECT_EQ(undo_total, 1);
            ctrl('Z');
            EXPECT_EQ(node_total, 2) << "undo takes the new page object away again";
        }
        // The first row ends in normal mode, and the next one needs edit mode for its command.
        app_interaction.mode = 1;
    }
    scene_stack_depth = 0;
}

// ---- the edit floor menu as the page's history has it -----------------------------------------

// -1 when the menu shown last has no item of that id, else 1 enabled, 0 disabled.
int shown_item_enabled(int id)
{
    // Another kind of item with the same id is passed over. A missing item gives -1 and so fails
    // the menu test below, which expects 0 or 1.
    for (int i = 0; i < menus_null_last.item_total; i++)
        if (menus_null_last.item[i].id == id && menus_null_last.item[i].kind == MENU_ITEM_TEXT)
            return menus_null_last.item[i].disabled ? 0 : 1;
    return -1;
}

struct history_step {
    const char *what;
    // A plain function pointer, so the lambdas capture nothing and work through global state.
    void (*act)();
    int undo, redo, revert;   // enabled in the floor menu afterwards
};

TEST_F(EditCommands, UndoRedoAndRevertInTheMenuFollowThePage)
{
    // The rows build on one another: each starts from the page and history the row before it left,
    // so their order matters. Revert stays enabled even after the single label is undone.
    static const history_step steps[] = {
        {"editing just began", [] {}, 0, 0, 0},
        {"a label made", [] {
             edit_dialogs_null_queue_label(1, "Note");
             app_command(MENU_ID_NEW_LABEL);
         }, 1, 0, 1},
        {"undone", [] { ctrl('Z'); }, 0, 1, 1},
        {"redone", [] { ctrl('Y'); }, 1, 0, 1},
        {"undone again", [] { ctrl('Z'); }, 0, 1, 1},
        {"another label voids the redo step", [] {
             pre_dialog_mouse_x = 200;
             edit_dialogs_null_queue_label(1, "Other");
             app_command(MENU_ID_NEW_LABEL);
         }, 1, 0, 1},
        {"saved, editing again", [] {
             // Finishing saves the page and the history starts afresh, so the three items are
             // disabled when editing begins again.
             app_command(MENU_ID_FINISH_EDITING);
             app_command(MENU_ID_EDIT_PAGE);
         }, 0, 0, 0},
        {"a label made and deleted", [] {
             // No answer is queued for a question, so deleting must not ask.
             pelmora_options.confirm_object_delete = 0;
             pre_dialog_mouse_x = -200;
             edit_dialogs_null_queue_label(1, "Brief");
             app_command(MENU_ID_NEW_LABEL);
             // Acts as the mouse over the new label, which is the last node; the -1 afterwards
             // means that nothing is under it.
             pick_result = node_total - 1;
             app_command(MENU_ID_DELETE);
             pick_result = -1;
         }, 1, 0, 1},
        {"reverted", [] { app_command(MENU_ID_REVERT); app_command(MENU_ID_EDIT_PAGE); }, 0, 0, 0},
    };
    // The page is saved first and editing is begun by the command, so the first row sees a page
    // without changes or history.
    app_interaction.mode = 0;
    write_page();
    app_command(MENU_ID_EDIT_PAGE);
    ASSERT_EQ(app_interaction.mode, 1);
    for (const history_step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Empties the log, so that exactly one shown menu can be expected and it is the one of
        // this row.
        menus_null_reset();
        menu_show_menu(MENU_EDIT_FLOOR, -1);
        ASSERT_EQ(menus_null_shown_total, 1);
        EXPECT_EQ(shown_item_enabled(MENU_ID_UNDO), s.undo);
        EXPECT_EQ(shown_item_enabled(MENU_ID_REDO), s.redo);
        EXPECT_EQ(shown_item_enabled(MENU_ID_REVERT), s.revert);
    }
}

// ---- saves that fail ------------------------------------------------------------------------------

struct save_case {
    const char *what;
    void (*act)();
};

TEST_F(EditCommands, AFailedSaveKeepsThePageAndTells)
{
    // Seven ways to save or leave the page. Closing, Back and Home get a Yes queued in advance, so
    // that they go on to the write that fails.
    static const save_case cases[] = {
        {"Finish Editing", [] { app_command(MENU_ID_FINISH_EDITING); }},
        {"Tab", [] { send_key(VK_TAB); send_key(VK_TAB, 0); }},
        {"Escape", [] { send_key(VK_ESCAPE); send_key(VK_ESCAPE, 0); }},
        {"close, Yes", [] { sys_null_queue_answer(SYS_IDYES); app_close_request(); }},
        {"Back, Yes", [] { sys_null_queue_answer(SYS_IDYES); app_page_back(); }},
        {"Home, Yes", [] { sys_null_queue_answer(SYS_IDYES); app_page_back_home(); }},
        {"folder change", [] {
             // The flag is global, so the row lowers it again after the call.
             dialog_options_folder_change_reload = 1;
             app_after_options_dialog(page_dir_location);
             dialog_options_folder_change_reload = 0;
         }},
    };
    for (const save_case &c : cases) {
        SCOPED_TRACE(c.what);
        safe_file = saved_files;
        node_total = 0;
        app_interaction.mode = 1;
        sys_null_reset();
        sys_null_quit_posted = 0;
        snprintf(scene_page_file_name, sizeof scene_page_file_name, "page.pelm");
        add_node(NODE_OBJECT, 0, 0, "Edited");
        scene_stack_depth = 1;   // Back and Home have somewhere to go
        scene_changed = 1;
        // Comes last in the preparation, so that the failure hits the command and not the set-up.
        refuse_writes();
        c.act();
        EXPECT_EQ(boxes_with(("The page could not be saved.\n\n" + page_path("page.pelm")).c_str()), 1);
        // Looks at the last box, since a question can come before the error.
        EXPECT_EQ(sys_null_boxes[sys_null_box_total - 1].flags, SYS_MB_OK | SYS_MB_ICONSTOP);
        // From here to the quit flag, a failed save must lose nothing: the page stays marked
        // changed and open for editing, and neither the change of page nor the closing goes ahead.
        EXPECT_EQ(scene_changed, 1);
        EXPECT_EQ(app_interaction.mode, 1);
        EXPECT_EQ(node_total, 1);
        EXPECT_STREQ(node[0].name, "Edited");
        EXPECT_EQ(scene_stack_depth, 1);
        EXPECT_EQ(sys_null_quit_posted, 0);

        // Once the disk takes the write again, the page is still there to be saved.
        safe_file = saved_files;
        sys_null_reset();
        scene_stack_depth = 0;
        app_command(MENU_ID_FINISH_EDITING);
        EXPECT_EQ(scene_changed, 0);
        EXPECT_EQ(app_interaction.mode, 0);
        EXPECT_NE(read_text(page_path("page.pelm")).find("Edited"), std::string::npos);
        // Removed so that the next row's check for "Edited" cannot be met by this row's file.
        unlink(page_path("page.pelm").c_str());
    }
}

// ---- the Applications pages ----------------------------------------------------------------

TEST_F(EditCommands, UpdateApplicationsImportsAgainAndShowsThePageWhereTheViewStands)
{
    test_env env;
    // Both XDG paths lead into the test folder, so the import sees the entries installed here and
    // not those of the machine.
    env.set("XDG_DATA_HOME", folder.file("data-home"));
    env.set("XDG_DATA_DIRS", folder.file("share"));
    env.unset("XDG_CURRENT_DESKTOP");
    // Writes an entry where the desktop standard expects it, in applications under a data folder.
    // The Utility category is what brings it onto applications-utility.pelm.
    auto install = [&](const char *id, const char *name) {
        write_text(folder.file(std::string("share/applications/") + id),
                   std::string("[Desktop Entry]\nType=Application\nExec=sh\nCategories=Utility;\nName=") + name + "\n");
    };
    install("one.desktop", "One");
    // The first import creates the page files; without it there would be no page to load.
    ASSERT_EQ(app_import_applications(page_dir_location), 0);
    app_interaction.mode = 0;
    ASSERT_EQ(scene_load_page("applications-utility.pelm", "Accessories"), PAGE_READ_OK);
    ASSERT_EQ(node_total, 1);
    // Moves the view, to show that reloading the page after the import leaves it where it stands.
    scene_floor.x = 5;
    scene_floor.y = -3;

    install("two.desktop", "Two");
    app_command(MENU_ID_UPDATE_APPLICATIONS);
    ASSERT_EQ(node_total, 2);
    EXPECT_STREQ(node[0].name, "One");
    EXPECT_STREQ(node[1].name, "Two");
    EXPECT_EQ(scene_floor.x, 5);
    EXPECT_EQ(scene_floor.y, -3);
    EXPECT_STREQ(scene_page_title, "Accessories");
    EXPECT_EQ(sys_null_box_total, 0);

    // While the page is edited the tables hold the user's edits: nothing is imported.
    install("three.desktop", "Three");
    app_interaction.mode = 1;
    app_command(MENU_ID_UPDATE_APPLICATIONS);
    EXPECT_EQ(node_total, 2);
    // Reads the file as well, since an unchanged node count alone would not show whether the
    // import had written the page.
    EXPECT_EQ(read_text(folder.file("applications-utility.pelm")).find("Three"), std::string::npos);
}

}   // namespace
