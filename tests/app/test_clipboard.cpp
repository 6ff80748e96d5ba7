// The node clipboard: the copy names of page files and nodes, pasting a copied page object
// (a new page file each time) and a cut one (its own file first), the refusal when no free
// file name is left, names taken by anything at all (a dangling link too), room cleared
// around a pasted node while it is hidden, a pasted node standing still where the menu or
// the key put it, and Paste Actions.
#include "editing_fixture.h"
#include "app/commands.h"
#include "menus/menu_build.h"
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace editing_test;

namespace {

// Runs the clipboard against a page in a temporary folder and checks the node table, the files on
// disk, the undo count and the message boxes. Most tests fill the clipboard record directly and
// set clipboard_used by hand: 1 stands for a copy, 2 for a cut. A paste then appends to the node
// table, so each test knows the index at which its pasted node must appear. The last test follows
// a pasted page file through the ways of leaving edit mode, where a copy made in the session is
// kept or removed.
struct file_name_case {
    const char *file;
    int k;
    const char *want;
};

TEST(ClipboardNames, CopyFileNames)
{
    // An earlier copy suffix is replaced, not extended: work_copy_1.pelm with k = 2 gives
    // work_copy_2.pelm. The folder part and an .xml ending stay, a name without an ending gets
    // .pelm, and whatever follows .pelm is dropped, so a.pelm.bak gives a_copy_1.pelm.
    static const file_name_case cases[] = {
        {"work.pelm", 1, "work_copy_1.pelm"},
        {"work.pelm", 2, "work_copy_2.pelm"},
        {"work_copy_1.pelm", 2, "work_copy_2.pelm"},
        {"old.xml", 1, "old_copy_1.xml"},
        {"notes", 3, "notes_copy_3.pelm"},
        {"/home/u/pages/a.pelm", 7, "/home/u/pages/a_copy_7.pelm"},
        {"a.pelm.bak", 1, "a_copy_1.pelm"},
    };
    for (const file_name_case &c : cases) {
        char out[260];
        ASSERT_EQ(clipboard_copy_file_name(c.file, c.k, out, sizeof out), 0) << c.file;
        EXPECT_STREQ(out, c.want) << c.file;
    }
    // work_copy_1.pelm needs 16 characters and the terminator, so 12 bytes cannot hold it. The
    // call must then return 1, because a shortened name could point at some other file.
    char small[12];
    EXPECT_EQ(clipboard_copy_file_name("work.pelm", 1, small, sizeof small), 1) << "never a cut name";
}

struct node_name_case {
    const char *name;
    int k;
    const char *want;
};

TEST(ClipboardNames, CopyNodeNames)
{
    // The first copy carries no number and later ones do. Copy marks at the end are stripped
    // before the new one is added, even several in a row: "Work (Copy 3) (Copy)" with k = 1
    // becomes "Work (Copy)". A long name keeps its own text and loses part of the mark instead: 27
    // letters leave room for " (" only.
    static const node_name_case cases[] = {
        {"Work", 1, "Work (Copy)"},
        {"Work", 2, "Work (Copy 2)"},
        {"Work (Copy)", 2, "Work (Copy 2)"},
        {"Work (Copy 3)", 4, "Work (Copy 4)"},
        {"Work (Copy 3) (Copy)", 1, "Work (Copy)"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1 ("},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ1", 12, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1 ("},
        // 29 characters, not bytes: two-byte letters count one each.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\xc3\xa4\xc3\xa4", 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xc3\xa4\xc3\xa4 "},
        {"\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b", 2, "\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b (Copy 2)"},
        // 27 CJK characters and " (": the name is never cut inside a character.
        {"\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2"
         "\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2"
         "\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2", 1,
         "\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2"
         "\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2"
         "\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2 ("},
    };
    for (const node_name_case &c : cases) {
        char out[NODE_NAME_SIZE];
        clipboard_copy_node_name(c.name, c.k, out);
        EXPECT_STREQ(out, c.want) << c.name;
        // The limit counts characters while the buffer is sized in bytes: the CJK row has 29
        // characters but takes 27 * 3 + 2 = 83 bytes and a terminator.
        EXPECT_LE(utf8_count(out, strlen(out)), 29u);
    }
}

class Clipboard : public EditingPage {
protected:
    // Puts a page object on the clipboard as if it had been copied (used = 1) or cut (used = 2).
    // The source is the last node added, so lowering node_total removes just that one, and the
    // next paste takes over its index.
    void copy_page_object(const char *name, const char *file, int used)
    {
        int id = add_page_object(0, 0, name, file);
        node_copy_node2(&clipboard, &node[id]);
        clipboard_used = used;
        node_total--;
    }
};

TEST_F(Clipboard, CopiedPageObjectPastedTwiceGetsTwoNewPageFiles)
{
    write_text(page_path("work.pelm"), "the work page");
    copy_page_object("Work", "work.pelm", 1);
    // The floor offset is added to the place given to the paste: (1, 2) with a floor of (10, -5)
    // must land at (11, -3).
    scene_floor.x = 10;
    scene_floor.y = -5;
    ASSERT_EQ(clipboard_paste(1, 2), CLIPBOARD_PASTED);
    // The second paste goes to x = 60, well apart from the first, so that the first node's
    // position can still be compared exactly.
    ASSERT_EQ(clipboard_paste(60, 2), CLIPBOARD_PASTED);
    ASSERT_EQ(node_total, 2);
    EXPECT_STREQ(node[0].actions[0]->command.c_str(), "work_copy_1.pelm");
    EXPECT_STREQ(node[1].actions[0]->command.c_str(), "work_copy_2.pelm");
    EXPECT_STREQ(node[0].name, "Work (Copy)");
    EXPECT_STREQ(node[1].name, "Work (Copy 2)");
    EXPECT_EQ(read_text(page_path("work_copy_1.pelm")), "the work page");
    EXPECT_EQ(read_text(page_path("work_copy_2.pelm")), "the work page");
    EXPECT_EQ(node[0].x, 11.0f);
    EXPECT_EQ(node[0].y, -3.0f);
    // Pasting a copy does not use it up: the state stays 1 and the same node can be pasted again.
    EXPECT_EQ(clipboard_used, 1);
}

TEST_F(Clipboard, CutPageObjectKeepsItsFileOnTheFirstPasteOnly)
{
    write_text(page_path("work.pelm"), "the work page");
    copy_page_object("Work", "work.pelm", 2);
    ASSERT_EQ(clipboard_paste(0, 0), CLIPBOARD_PASTED);
    EXPECT_STREQ(node[0].actions[0]->command.c_str(), "work.pelm");
    EXPECT_STREQ(node[0].name, "Work");
    // The first paste of a cut node turns the clipboard into an ordinary copy, going from 2 to 1.
    // From then on the original file belongs to the pasted node, and a second node must not share
    // it.
    EXPECT_EQ(clipboard_used, 1);
    // One name in the folder shows that the first paste reused work.pelm and made no new file.
    EXPECT_EQ(names_in(folder.path).size(), 1u);
    ASSERT_EQ(clipboard_paste(50, 0), CLIPBOARD_PASTED);
    EXPECT_STREQ(node[1].actions[0]->command.c_str(), "work_copy_1.pelm");
    EXPECT_EQ(read_text(page_path("work_copy_1.pelm")), "the work page");
}

TEST_F(Clipboard, CopyOfACopyReplacesTheSuffixAndSkipsTakenNames)
{
    write_text(page_path("work_copy_1.pelm"), "first copy");
    write_text(page_path("work_copy_2.pelm"), "taken");
    // The source itself holds number 1 and another file holds number 2, so the search ends at 3.
    // The node's name takes its number from the file name that was found, which is why it reads
    // "Work (Copy 3)" and not "Work (Copy 2)".
    copy_page_object("Work (Copy)", "work_copy_1.pelm", 1);
    ASSERT_EQ(clipboard_paste(0, 0), CLIPBOARD_PASTED);
    EXPECT_STREQ(node[0].actions[0]->command.c_str(), "work_copy_3.pelm");
    EXPECT_STREQ(node[0].name, "Work (Copy 3)");
    EXPECT_EQ(read_text(page_path("work_copy_2.pelm")), "taken");
    EXPECT_EQ(read_text(page_path("work_copy_3.pelm")), "first copy");
}

// One kind of thing that can stand at a copy name. The function receives the full path to occupy
// and the page folder, which the link row needs for placing its target.
struct taken_case {
    const char *what;
    void (*occupy)(const std::string &path, const std::string &folder);
};

// Whatever stands at a copy name takes it, so the copy goes to the next name and what stood
// there is left as it was: a dangling link is neither replaced nor written through.
TEST_F(Clipboard, AnythingAtACopyNameTakesIt)
{
    static const taken_case cases[] = {
        {"a page file", [](const std::string &p, const std::string &) { write_text(p, "taken"); }},
        {"a dangling link", [](const std::string &p, const std::string &) {
             ASSERT_EQ(symlink("nowhere.pelm", p.c_str()), 0);
         }},
        {"a link to a page", [](const std::string &p, const std::string &f) {
             // The link text is relative, so it is resolved from the link's own folder; the target
             // therefore has to be written there.
             write_text(f + "/elsewhere.pelm", "taken");
             ASSERT_EQ(symlink("elsewhere.pelm", p.c_str()), 0);
         }},
        {"a folder", [](const std::string &p, const std::string &) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
    };
    for (const taken_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is set up once for the whole test, so each row empties the folder and the
        // node table itself. A leftover from the row before would take a copy name and shift the
        // expected number.
        for (const std::string &name : names_in(folder.path))
            std::filesystem::remove_all(folder.file(name));
        node_total = 0;
        write_text(page_path("work.pelm"), "the work page");
        const std::string first = page_path("work_copy_1.pelm");
        c.occupy(first, folder.path);
        struct stat before;
        // lstat looks at the entry itself. stat would follow the link and fail on the dangling
        // one.
        ASSERT_EQ(lstat(first.c_str(), &before), 0);
        copy_page_object("Work", "work.pelm", 1);
        ASSERT_EQ(clipboard_paste(0, 0), CLIPBOARD_PASTED);
        EXPECT_STREQ(node[0].actions[0]->command.c_str(), "work_copy_2.pelm");
        EXPECT_STREQ(node[0].name, "Work (Copy 2)");
        EXPECT_EQ(read_text(page_path("work_copy_2.pelm")), "the work page");
        struct stat after;
        ASSERT_EQ(lstat(first.c_str(), &after), 0);
        // The mode includes the file type, so a link turned into a regular file would show here;
        // the inode number shows whether the entry was replaced by another of the same type.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        struct stat target;
        // Opening the dangling link for writing would have created its target, so the target must
        // still be absent.
        EXPECT_NE(stat(page_path("nowhere.pelm").c_str(), &target), 0) << "nothing written through a link";
    }
}

struct paste_way_case {
    const char *what;
    int by_key;            // Ctrl+V at the mouse, else the menu's Paste at the right click
    float want_x, want_y;
};

// Copied while it bounced, spun and slid, a node is pasted standing still at the place the
// paste names: the menu's at the right click that opened it, Ctrl+V's at the mouse (which
// then becomes the place the next menu item uses).
TEST_F(Clipboard, APastedNodeStartsStillAtThePlaceItsPasteNames)
{
    // The expected places are worked out from the mouse values below: a tenth of each, with y
    // turned round, plus the floor offset of (3, -2). The menu's (100, -50) gives (10 + 3, 5 - 2)
    // = (13, 3), and the key's (-200, 0) gives (-20 + 3, 0 - 2) = (-17, -2).
    static const paste_way_case cases[] = {
        {"menu Paste", 0, 10.0f + 3, 5.0f - 2},
        {"Ctrl+V", 1, -20.0f + 3, 0.0f - 2},
    };
    for (const paste_way_case &c : cases) {
        SCOPED_TRACE(c.what);
        node_total = 0;
        undo_reset();
        scene_changed = 0;
        scene_floor.x = 3;
        scene_floor.y = -2;
        int id = add_node(NODE_OBJECT, -40, 30, "Moving");
        add_action(id, "Run", "prog");
        node_record *n = &node[id];
        // Each of these gets a value other than its resting one, so a field carried over by the
        // paste fails its own check below. For pushed_by the resting value is -1, which makes 0 a
        // value that has to be reset.
        n->effect_state = 3;
        n->effect_frame = 7;
        n->rotation_x = 20;
        n->rotation_y = 30;
        n->spin_x = 4;
        n->spin_y = 5;
        n->inertia_dx = 1.5f;
        n->inertia_dy = -1;
        n->inertia_frames = 9;
        n->move_steps = 12;
        n->pushed_by = 0;
        n->mouse_state = 1;
        // Copying acts on the node pointed at, so this comes before the copy command; -1
        // afterwards means that no node is pointed at when the paste runs.
        point_at(id);
        if (c.by_key)
            ctrl('C');
        else
            app_command(MENU_ID_COPY);
        ASSERT_EQ(clipboard_used, 1);
        point_at(-1);
        pre_dialog_mouse_x = 100;   // where the right click opened the menu
        pre_dialog_mouse_y = -50;
        mouse.x = -200;             // where the mouse is now
        mouse.y = 0;
        if (c.by_key)
            ctrl('V');
        else
            app_command(MENU_ID_PASTE);
        ASSERT_EQ(node_total, 2);
        const node_record &p = node[1];
        EXPECT_FLOAT_EQ(p.x, c.want_x);
        EXPECT_FLOAT_EQ(p.y, c.want_y);
        // The name gets no copy mark here: an ordinary object has no page file to duplicate,
        // unlike the page objects above.
        EXPECT_STREQ(p.name, "Moving");
        ASSERT_EQ(p.action_total, 1);
        EXPECT_EQ(p.actions[0]->command, "prog");
        EXPECT_EQ(p.effect_state, 0);
        EXPECT_EQ(p.effect_frame, 0);
        EXPECT_EQ(p.rotation_x, 0.0f);
        EXPECT_EQ(p.rotation_y, 0.0f);
        EXPECT_EQ(p.spin_x, 0.0f);
        EXPECT_EQ(p.spin_y, 0.0f);
        EXPECT_EQ(p.inertia_dx, 0.0f);
        EXPECT_EQ(p.inertia_dy, 0.0f);
        EXPECT_EQ(p.inertia_frames, 0);
        EXPECT_EQ(p.move_steps, 0);
        EXPECT_EQ(p.pushed_by, -1);
        EXPECT_EQ(p.mouse_state, 0);
        EXPECT_EQ(p.scale, 1.0f);
        // Copying must leave the undo list and the change mark alone; the single step and the mark
        // come from the paste.
        EXPECT_EQ(undo_total, 1);
        EXPECT_EQ(scene_changed, 1);
        EXPECT_EQ(pre_dialog_mouse_x, c.by_key ? -200 : 100);
        EXPECT_EQ(pre_dialog_mouse_y, c.by_key ? 0 : -50);
    }
}

TEST_F(Clipboard, NoFreeNameRefusesThePasteAndDropsItsStep)
{
    write_text(page_path("work.pelm"), "the work page");
    // Takes every number the search may try. Each file holds its own text, so overwriting the last
    // one would show in the check at the end.
    for (int k = 1; k <= CLIPBOARD_COPY_NAMES; k++)
        write_text(page_path(("work_copy_" + std::to_string(k) + ".pelm").c_str()), "old " + std::to_string(k));
    // A node that has nothing to do with the paste: a total of 1 afterwards means the refused node
    // is gone and this one remains.
    add_node(NODE_OBJECT, -40, 0, "Other");
    copy_page_object("Work", "work.pelm", 1);
    // Pasting through the menu command, and not by clipboard_paste alone, brings the undo step and
    // the message box into the test.
    app_command(MENU_ID_PASTE);
    EXPECT_EQ(node_total, 1);
    EXPECT_EQ(undo_total, 0) << "its undo step is dropped";
    EXPECT_EQ(last_box(), "No free name was found for a copy of the page file.");
    EXPECT_EQ(sys_null_boxes[sys_null_box_total - 1].flags, SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    EXPECT_EQ(scene_changed, 0);
    // The count is all the numbered copies plus work.pelm, so the refused paste left no extra file
    // behind.
    EXPECT_EQ(names_in(folder.path).size(), (size_t)CLIPBOARD_COPY_NAMES + 1);
    EXPECT_EQ(read_text(page_path("work_copy_1000.pelm")), "old 1000");
}

TEST_F(Clipboard, EmptyClipboardAndFullPagePasteNothing)
{
    EXPECT_EQ(clipboard_paste(0, 0), CLIPBOARD_NOTHING);
    EXPECT_EQ(node_total, 0);
    add_node(NODE_OBJECT, 0, 0, "A");
    node_copy_node2(&clipboard, &node[0]);
    clipboard_used = 1;
    // Only the count is raised; no nodes were added behind it. The paste has to refuse on the
    // count alone, before it looks at other nodes or writes past the last slot.
    node_total = MAX_NODES;
    EXPECT_EQ(clipboard_paste(0, 0), CLIPBOARD_NOTHING);
    EXPECT_EQ(node_total, MAX_NODES);
}

TEST_F(Clipboard, PastedNodeIsHiddenWhileRoomIsClearedThenAppears)
{
    add_node(NODE_OBJECT, 0, 0, "Standing");
    add_node(NODE_LABEL, 30, 0, "_lbl4lbl_");
    strcpy(node[1].description, "Note");
    node_copy_node2(&clipboard, &node[0]);
    clipboard_used = 1;
    // Static, so that the lambda can reach it without a capture. It keeps its value between runs
    // of the test, hence the reset on the next line.
    static int hidden_waits;
    hidden_waits = 0;
    // Runs during the waits inside the paste. The pasted node is the third, index 2, and
    // mouse_state 4 is its hidden state, so this counts the waits during which it exists but is
    // not shown.
    on_wait = [] {
        if (node_total == 3 && node[2].mouse_state == 4)
            hidden_waits++;
    };
    ASSERT_EQ(clipboard_paste(1, 0), CLIPBOARD_PASTED);   // onto the standing object
    on_wait = nullptr;
    EXPECT_GT(hidden_waits, 0);
    EXPECT_EQ(node[2].mouse_state, 0);
    EXPECT_EQ(node[2].scale, 1.0f) << "the appearing animation ran to its end";
    const node_record &a = node[0], &b = node[2];
    // The limits are relative to each node's position, so the positions are added first. The
    // comparisons are strict: areas that only touch at an edge do not overlap.
    const int overlap = a.x + a.min_x < b.x + b.max_x && b.x + b.min_x < a.x + a.max_x &&
                        a.y + a.min_y < b.y + b.max_y && b.y + b.min_y < a.y + a.max_y;
    EXPECT_EQ(overlap, 0) << "the standing object was pushed out of the new one's area";
    // Room is made by moving the standing object; the pasted node must stay exactly where it was
    // asked to go.
    EXPECT_EQ(b.x, 1.0f);
}

TEST_F(Clipboard, PastedLabelKeepsItsTextAndName)
{
    int id = add_node(NODE_LABEL, 0, 0, "_lbl4lbl_");
    strcpy(node[id].description, "Shopping");
    node_copy_node2(&clipboard, &node[id]);
    clipboard_used = 2;
    node_total = 0;
    ASSERT_EQ(clipboard_paste(5, 5), CLIPBOARD_PASTED);
    EXPECT_STREQ(node[0].description, "Shopping");
    EXPECT_STREQ(node[0].name, "_lbl4lbl_");
    // A label has no page file to hand over, so the cut state stays 2 instead of dropping to 1 as
    // it does for a page object.
    EXPECT_EQ(clipboard_used, 2);
}

TEST_F(Clipboard, PasteActionsReplacesTheList)
{
    int from = add_node(NODE_OBJECT, 0, 0, "From");
    add_action(from, "One", "one");
    add_action(from, "Two", "two");
    node_copy_node2(&clipboard, &node[from]);
    clipboard_used = 1;
    int to = add_node(NODE_OBJECT, 30, 0, "To");
    // The old list is longer than the new one, five against two, so a paste that only overwrote
    // the first entries would leave three old actions and fail the count.
    for (int k = 0; k < 5; k++)
        add_action(to, "Old", "old");
    clipboard_paste_actions(to);
    ASSERT_EQ(node[to].action_total, 2);
    EXPECT_STREQ(node[to].actions[0]->command.c_str(), "one");
    EXPECT_STREQ(node[to].actions[1]->name, "Two");
}

struct available_case {
    const char *what;
    int type;
    int actions;
    int want;
};

TEST_F(Clipboard, PasteActionsAvailableOnlyForAnObjectWithActions)
{
    // The function answers 0 for available and 1 for not. The page object is refused although it
    // has an action, since that action holds its page file and is not a command list to hand on.
    static const available_case cases[] = {
        {"object with actions", NODE_OBJECT, 2, 0},
        {"object without actions", NODE_OBJECT, 0, 1},
        {"page object", NODE_PAGE, 1, 1},
        {"label", NODE_LABEL, 0, 1},
    };
    for (const available_case &c : cases) {
        node_total = 0;
        int id = add_node(c.type, 0, 0, "N");
        for (int k = 0; k < c.actions; k++)
            add_action(id, "A", "a");
        node_copy_node2(&clipboard, &node[id]);
        EXPECT_EQ(clipboard_paste_actions_available(), c.want) << c.what;
    }
}

}   // namespace

// ---- page file copies when edit mode ends ------------------------------------------------------

enum copy_end { END_FINISH, END_UNDO_THEN_FINISH, END_REVERT, END_CANCEL, END_ESCAPE, END_QUIT_SAVED };

// One way of leaving edit mode, and whether anything must still stand at the copy's name
// afterwards.
struct copy_end_case {
    const char *what;
    copy_end end;
    int other_page_links;   // another saved page of the folder names the copy
    int replaced_by_link;   // the copy was replaced by a symbolic link meanwhile
    int kept;
};

TEST_F(Clipboard, PageFileCopiesNoSavedPageLinksToGoWhenEditingEnds)
{
    const copy_end_case cases[] = {
        {"finished and saved with the pasted object", END_FINISH, 0, 0, 1},
        {"paste undone, then finished", END_UNDO_THEN_FINISH, 0, 0, 0},
        {"reverted to saved", END_REVERT, 0, 0, 0},
        {"left without saving", END_CANCEL, 0, 0, 0},
        {"Escape saves the page", END_ESCAPE, 0, 0, 1},
        {"left without saving, another page links to it", END_CANCEL, 1, 0, 1},
        {"left without saving, a link now in its place", END_CANCEL, 0, 1, 1},
        {"quit with the page saved", END_QUIT_SAVED, 0, 0, 1},
    };
    for (const copy_end_case &c : cases) {
        // Called again for each row because the framework runs it once per test, while every row
        // needs a fresh editing session.
        SetUp();
        std::filesystem::remove_all(folder.path);
        std::filesystem::create_directories(folder.path);
        page_edit_begin();   // the page file does not exist yet: it can be written
        ASSERT_EQ(app_interaction.mode, 1) << c.what;
        // Saves the page before the paste, so a saved version without the link exists. That is the
        // version left on disk when a row reverts or cancels.
        ASSERT_EQ(scene_save_page(scene_page_file_name), 0) << c.what;
        write_text(page_path("work.pelm"), "<page>\n<pffv>004</pffv>\n</page>\n");
        // A copy name made before this session, by hand: never removed.
        write_text(page_path("work_copy_1.pelm"), "made by hand");
        copy_page_object("Work", "work.pelm", 1);
        point_at(-1);
        // With number 1 taken by the handmade file, this session's own copy gets number 2. Only
        // that one may be removed later.
        ctrl('V');
        ASSERT_EQ(node_total, 1) << c.what;
        ASSERT_EQ(node[0].actions[0]->command, "work_copy_2.pelm") << c.what;
        const std::string copy = page_path("work_copy_2.pelm");
        ASSERT_TRUE(std::filesystem::exists(copy)) << c.what;
        if (c.other_page_links)
            write_text(page_path("other.pelm"), "<page>\n<pffv>004</pffv>\n<node>\n<type>page</type>\n"
                                                "<page_file>work_copy_2.pelm</page_file>\n</node>\n</page>\n");
        if (c.replaced_by_link) {
            std::filesystem::remove(copy);
            // The link leads to work.pelm. Neither the link nor the page behind it may be removed,
            // which the last checks confirm.
            std::filesystem::create_symlink(page_path("work.pelm"), copy);
        }
        switch (c.end) {
        case END_FINISH: app_command(MENU_ID_FINISH_EDITING); break;
        case END_UNDO_THEN_FINISH:
            // The undo takes the pasted object off the page before it is saved, so the saved page
            // no longer names the copy.
            ctrl('Z');
            app_command(MENU_ID_FINISH_EDITING);
            break;
        case END_REVERT: app_command(MENU_ID_REVERT); break;
        case END_CANCEL: page_edit_cancel(); break;
        case END_ESCAPE: send_key(VK_ESCAPE); break;
        case END_QUIT_SAVED:
            // Saving has to come first: the clean-up goes by the links in saved pages, and before
            // the save no page on disk names the copy yet.
            ASSERT_EQ(page_edit_save_changes(), 0) << c.what;
            ASSERT_EQ(page_edit_remove_orphaned_copies(), 0) << c.what;
            break;
        }
        if (c.end != END_QUIT_SAVED) {
            EXPECT_EQ(app_interaction.mode, 0) << c.what;
        }
        // symlink_status does not follow links, so a link standing at the name counts as present
        // by itself, whatever it leads to.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(copy)), c.kept == 1) << c.what;
        EXPECT_EQ(read_text(page_path("work_copy_1.pelm")), "made by hand") << c.what;
        EXPECT_TRUE(std::filesystem::exists(page_path("work.pelm"))) << c.what;
        EXPECT_TRUE(std::filesystem::exists(page_path("page.pelm"))) << c.what;
    }
}
