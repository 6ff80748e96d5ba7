// Drops onto the window on the null platform: what each dropped file, folder, desktop entry
// and address becomes (name, model, opening command), the drop as one undo step at the drop
// point, edit mode entered first, the refusals of a read-only and of a full page, a drop
// larger than the room left, and the drop record through the input ring.
#include "editing_fixture.h"
#include <cmath>
#include <sys/stat.h>
#include "app/actions.h"
#include "app/drop.h"
#include "platform/event_queue.h"
#include "platform/null/icons_null.h"
#include "platform/null/process_null.h"

using namespace editing_test;

namespace {

// One sample stands for each case that the describing test tells apart: known and unknown endings,
// a dot file, a name with a space, a folder with a dot in its name, and desktop entries that are
// whole, lack Icon or cannot be parsed. Icon lookup, process log and event ring are global state,
// so SetUp resets them.
class Drop : public EditingPage {
protected:
    test_temp_folder files{"pelmora-dropped"};
    void SetUp() override
    {
        EditingPage::SetUp();
        icons_null_reset();
        process_null_reset();
        evq_reset();
        write_text(files.file("notes.final.txt"), "notes");
        write_text(files.file("photo.png"), "png");
        write_text(files.file("manual.pdf"), "pdf");
        write_text(files.file("data.bin"), "bin");
        write_text(files.file(".profile"), "profile");
        write_text(files.file("two words.txt"), "two");
        std::filesystem::create_directories(files.file("My Folder.d"));
        // The localised Name[de] is here to show that the plain Name is used under the C locale,
        // which the describing test sets.
        write_text(files.file("editor.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Text Editor\nName[de]=Texteditor\nIcon=accessories-text-editor\nExec=gedit %U\n");
        write_text(files.file("plain.desktop"), "[Desktop Entry]\nType=Application\nName=Plain\nExec=plain\n");
        write_text(files.file("broken.desktop"), "not an entry at all\n");
    }
    void TearDown() override
    {
        icons_null_reset();
        evq_reset();
        EditingPage::TearDown();
    }
    std::string in(const char *name) const { return files.file(name); }
    // Puts the current page on disk, so that its permissions can be changed. A failing ASSERT
    // returns from this helper alone; the calling test goes on and still counts as failed.
    void write_page() { ASSERT_EQ(scene_save_page(scene_page_file_name), 0); }
};

// ---- describing one item ------------------------------------------------------------------------

struct describe_case {
    const char *what;
    const char *item;          // "@name" is a file of the fixture
    int icons;                 // the theme has icons
    int result;
    int kind;
    const char *name;
    const char *model;
    const char *command;       // "@name" the fixture's path, "\"@name\"" quoted
};

TEST_F(Drop, EachItemIsNamedModelledAndOpened)
{
    setenv("LANG", "C", 1);
    // Rows that share an item with icons on and off show the two sources of a model: the theme
    // icon first, and a .obj model chosen by type when there is none. The refused rows at the end
    // also demand an empty object, with kind DROP_KIND_NONE and empty strings.
    static const describe_case cases[] = {
        {"a file by its type's icon", "@notes.final.txt", 1, 0, DROP_KIND_PATH, "notes.final", "icon:text-plain", "@notes.final.txt"},
        {"a file without an icon: its type's model", "@notes.final.txt", 0, 0, DROP_KIND_PATH, "notes.final", "document.obj", "@notes.final.txt"},
        {"a picture without an icon", "@photo.png", 0, 0, DROP_KIND_PATH, "photo", "picture.obj", "@photo.png"},
        {"a PDF without an icon", "@manual.pdf", 0, 0, DROP_KIND_PATH, "manual", "book.obj", "@manual.pdf"},
        {"an unknown type", "@data.bin", 0, 0, DROP_KIND_PATH, "data", "document.obj", "@data.bin"},
        {"a name that is all ending", "@.profile", 0, 0, DROP_KIND_PATH, ".profile", "document.obj", "@.profile"},
        {"a path with a space is quoted", "@two words.txt", 1, 0, DROP_KIND_PATH, "two words", "icon:text-plain", "\"@two words.txt\""},
        {"a folder keeps its dot", "@My Folder.d", 1, 0, DROP_KIND_PATH, "My Folder.d", "icon:folder", "\"@My Folder.d\""},
        {"a folder without an icon", "@My Folder.d", 0, 0, DROP_KIND_PATH, "My Folder.d", "folder.obj", "\"@My Folder.d\""},
        {"a desktop entry by its Name and Icon", "@editor.desktop", 1, 0, DROP_KIND_ENTRY, "Text Editor", "icon:accessories-text-editor", "@editor.desktop"},
        {"a desktop entry whose icon is missing", "@editor.desktop", 0, 0, DROP_KIND_ENTRY, "Text Editor", "computer.obj", "@editor.desktop"},
        {"a desktop entry without Icon", "@plain.desktop", 1, 0, DROP_KIND_ENTRY, "Plain", "computer.obj", "@plain.desktop"},
        {"a file named .desktop that is no entry", "@broken.desktop", 1, 0, DROP_KIND_PATH, "broken", "icon:application-x-desktop", "@broken.desktop"},
        {"a web address by its host", "https://www.debian.org/doc/index.html", 1, 0, DROP_KIND_ADDRESS, "www.debian.org", "globe.obj", "https://www.debian.org/doc/index.html"},
        {"a host after a user and before a port", "http://me@example.org:8080/x?y#z", 1, 0, DROP_KIND_ADDRESS, "example.org", "globe.obj", "http://me@example.org:8080/x?y#z"},
        {"an IPv6 host", "http://[::1]:631/", 1, 0, DROP_KIND_ADDRESS, "[::1]", "globe.obj", "http://[::1]:631/"},
        {"a mail address has no host", "mailto:someone@example.org", 1, 0, DROP_KIND_ADDRESS, "someone@example.org", "envelope.obj", "mailto:someone@example.org"},
        {"a missing file", "@gone.txt", 1, 1, DROP_KIND_NONE, "", "", ""},
        {"text that is no address", "just some words", 1, 1, DROP_KIND_NONE, "", "", ""},
        {"a relative name", "notes.txt", 1, 1, DROP_KIND_NONE, "", "", ""},
        {"a scheme without anything after it", "https:", 1, 1, DROP_KIND_NONE, "", "", ""},
        {"an address with a host-less scheme part", "https:///path", 1, 1, DROP_KIND_NONE, "", "", ""},
    };
    // Turns "@name" into a path in the fixture folder. An @ counts as the marker at the start or
    // straight after an opening quote, so the one inside a mail address or before a host stays as
    // written.
    auto expand = [&](const char *text) {
        std::string s = text;
        const size_t at = s.find('@');
        if (at != std::string::npos && (at == 0 || (at == 1 && s[0] == '"'))) {
            // For a quoted text the closing quote is kept out of the name and put back after it.
            // The quoted "@My Folder.d" has 14 characters, so end is 13, the name is the 11
            // characters from index 2, and substr(13) is the quote.
            const size_t end = s[0] == '"' ? s.size() - 1 : s.size();
            s = s.substr(0, at) + in(s.substr(at + 1, end - at - 1).c_str()) + s.substr(end);
        }
        return s;
    };
    for (const describe_case &c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is turned round, because this is a return code: 0 finds an icon, 1 fails.
        icons_null_result = c.icons ? 0 : 1;
        // A fresh object for each row, so that a refused item is not judged by what the row before
        // it left.
        drop_object o;
        ASSERT_EQ(drop_describe(expand(c.item).c_str(), &o), c.result);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_STREQ(o.name, c.name);
        EXPECT_EQ(o.model, c.model);
        EXPECT_EQ(o.command, expand(c.command));
    }
    unsetenv("LANG");
}

TEST_F(Drop, NamesAreCutToTheNameField)
{
    // The stem has 40 letters, and NODE_NAME_MAX must be no more than that: with a larger limit
    // the expected string would be longer than the file's own name.
    const std::string long_name = std::string(40, 'n') + ".txt";
    write_text(in(long_name.c_str()), "x");
    drop_object o;
    ASSERT_EQ(drop_describe(in(long_name.c_str()).c_str(), &o), 0);
    EXPECT_EQ(std::string(o.name), std::string(NODE_NAME_MAX, 'n'));
}

TEST_F(Drop, QuotesInsideAQuotedPathAreWrittenAsThree)
{
    EXPECT_EQ(drop_path_command("/a/plain"), "/a/plain");
    EXPECT_EQ(drop_path_command("/a/b c"), "\"/a/b c\"");
    // The space makes the path quoted, and each inner quote then becomes three. The four quotes at
    // the end are the three for the quote after hi plus the closing one.
    EXPECT_EQ(drop_path_command("/a/say \"hi\""), "\"/a/say \"\"\"hi\"\"\"\"");
}

// ---- the drop ---------------------------------------------------------------------------------------

TEST_F(Drop, OneFileStandsAtTheDropPointAndOpensIt)
{
    // The view's offset is added to the drop point: 200 pixels are 20 units, plus 10 gives 30.
    // Pixel rows count downwards and floor units upwards, so -100 becomes 10, less 4 gives 6.
    scene_floor.x = 10;
    scene_floor.y = -4;
    ASSERT_EQ(app_drop(200, -100, in("notes.final.txt").c_str()), 1);
    ASSERT_EQ(node_total, 1);
    const node_record &n = node[0];
    EXPECT_EQ(n.type, NODE_OBJECT);
    EXPECT_STREQ(n.name, "notes.final");
    EXPECT_STREQ(n.model_file, "icon:text-plain");
    EXPECT_FLOAT_EQ(n.x, 20.0f + 10.0f);   // the fake view: a pixel is a tenth of a unit
    EXPECT_FLOAT_EQ(n.y, 10.0f - 4.0f);
    ASSERT_EQ(n.action_total, 1);
    EXPECT_STREQ(n.actions[0]->name, "Open notes.final");
    EXPECT_EQ(n.actions[0]->command, in("notes.final.txt"));
    EXPECT_EQ(scene_changed, 1);
    EXPECT_EQ(sys_null_box_total, 0);

    // Its first action hands the file to the desktop, as any document action does.
    EXPECT_EQ(run_action(0, 0), 0);
    // Guards the index below, which would be -1 with an empty log.
    ASSERT_GE(process_null_call_total, 1);
    const process_null_call &last = process_null_calls[process_null_call_total - 1];
    EXPECT_EQ(last.kind, PROCESS_NULL_OPEN);
    EXPECT_EQ(std::string(last.argv[0]), in("notes.final.txt"));
}

TEST_F(Drop, ADropOfSeveralIsOneUndoStep)
{
    add_node(NODE_OBJECT, -60, 0, "Already there");
    // Seven lines that make four objects. The comment, the blank line and the words at the end are
    // passed over, and the carriage return after the folder must not become part of its name.
    const std::string items = in("photo.png") + "\n" + in("My Folder.d") + "\r\n# a comment line\n\nhttps://example.org/\n" +
                              in("editor.desktop") + "\nnot an address\n";
    ASSERT_EQ(app_drop(0, 0, items.c_str()), 4);
    ASSERT_EQ(node_total, 5);
    EXPECT_EQ(undo_total, 1);
    const char *names[] = {"Already there", "photo", "My Folder.d", "example.org", "Text Editor"};
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(node[i].name, names[i]) << i;
    // They stand apart, around the drop point.
    for (int i = 1; i < 5; i++)
        for (int j = i + 1; j < 5; j++)
            EXPECT_GE(std::hypot(node[i].x - node[j].x, node[i].y - node[j].y), DROP_SPACING - 0.01f) << i << " " << j;
    undo_pop();
    ASSERT_EQ(node_total, 1);
    EXPECT_STREQ(node[0].name, "Already there");
    // undo_available() answers like a return code: 1 means that no step is left, 0 that there is
    // one.
    EXPECT_EQ(undo_available(), 1);
    redo_pop();
    EXPECT_EQ(node_total, 5);
}

struct mode_case {
    const char *what;
    int mode;          // before the drop
    mode_t page_mode;  // of the page file
    int nodes;         // on the page before the drop
    // Also the expected number of undo steps, and the changed flag as 0 or 1: a refused drop must
    // leave neither.
    int made;
    int mode_after;
    const char *box;   // the last message, "" none
};

TEST_F(Drop, EditModeFirstAndTheRefusals)
{
    // The rows fix the order of the checks. A read-only page stops the drop before the mode
    // changes, while a full page is noticed after edit mode was entered, so that row ends with
    // mode 1 although nothing was made.
    static const mode_case cases[] = {
        {"normal mode enters edit mode", 0, 0644, 0, 1, 1, ""},
        {"a read-only page refuses", 0, 0444, 0, 0, 0, "This page is read-only and cannot be edited."},
        {"a full page refuses", 1, 0644, MAX_NODES, 0, 1, "The maximum number of items has been reached on this page."},
        {"a full page in normal mode refuses in edit mode", 0, 0644, MAX_NODES, 0, 1, "The maximum number of items has been reached on this page."},
        {"one place left takes the drop", 1, 0644, MAX_NODES - 1, 1, 1, ""},
    };
    for (const mode_case &c : cases) {
        SCOPED_TRACE(c.what);
        sys_null_reset();
        undo_reset();
        scene_changed = 0;
        node_total = 0;
        app_interaction.mode = 0;
        // An earlier row may have left the file read-only, and the page has to be written before
        // this row's permissions are put on it.
        chmod(page_path("page.pelm").c_str(), 0644);
        write_page();
        chmod(page_path("page.pelm").c_str(), c.page_mode);
        // Spreads the old nodes on a grid of 16 to a row, 14 units apart: index 17 stands at x -96
        // and y -96.
        for (int i = 0; i < c.nodes; i++)
            add_node(NODE_OBJECT, (float)(i % 16) * 14 - 110, (float)(i / 16) * 14 - 110, "old");
        app_interaction.mode = c.mode;
        EXPECT_EQ(app_drop(0, 0, "https://example.org/"), c.made);
        EXPECT_EQ(node_total, c.nodes + c.made);
        EXPECT_EQ(app_interaction.mode, c.mode_after);
        EXPECT_EQ(undo_total, c.made);
        EXPECT_EQ(scene_changed, c.made ? 1 : 0);
        EXPECT_EQ(last_box(), c.box);
        EXPECT_EQ(sys_null_box_total, c.box[0] ? 1 : 0);
    }
    chmod(page_path("page.pelm").c_str(), 0644);
}

TEST_F(Drop, ThreeHundredFilesFillThePageAndSayHowManyWereLeftOut)
{
    // This node takes one of the MAX_NODES places. With 46 of 300 items left out, 254 were made,
    // so the message checked below holds for a limit of 255 and must change with it.
    add_node(NODE_OBJECT, 0, 0, "Already there");
    std::string items;
    for (int i = 0; i < 300; i++) {
        const std::string name = in(("file " + std::to_string(i) + ".txt").c_str());
        write_text(name, "x");
        items += name + "\n";
    }
    ASSERT_EQ(app_drop(0, 0, items.c_str()), MAX_NODES - 1);
    EXPECT_EQ(node_total, MAX_NODES);
    EXPECT_STREQ(node[1].name, "file 0");
    // The files start at index 1, so with a limit of 255 the last place, index 254, holds file
    // 253.
    EXPECT_STREQ(node[MAX_NODES - 1].name, ("file " + std::to_string(MAX_NODES - 2)).c_str());
    ASSERT_EQ(sys_null_box_total, 1);
    EXPECT_EQ(last_box(), "The maximum number of items has been reached on this page.\n\n"
                          "46 of the dropped items were left out.");
    EXPECT_EQ(sys_null_boxes[0].flags, SYS_MB_OK | SYS_MB_ICONEXCLAMATION);
    EXPECT_EQ(undo_total, 1);
    undo_pop();
    EXPECT_EQ(node_total, 1);
}

TEST_F(Drop, NothingThatOpensChangesNothing)
{
    app_interaction.mode = 0;
    // The page is on disk and not made read-only, so a refusal is not what keeps the mode at 0: a
    // drop without a usable item must not enter edit mode at all.
    write_page();
    EXPECT_EQ(app_drop(0, 0, "some words\nmore words\n"), 0);
    EXPECT_EQ(app_interaction.mode, 0);
    EXPECT_EQ(node_total, 0);
    EXPECT_EQ(undo_total, 0);
    EXPECT_EQ(sys_null_box_total, 0);
}

TEST_F(Drop, TheDropRecordCarriesItsItemsThroughTheRing)
{
    const std::string first = in("photo.png"), second = in("manual.pdf") + "\n" + in("data.bin");
    ASSERT_EQ(evq_push_drop(100, 0, first.c_str()), EVQ_QUEUED);
    ASSERT_EQ(evq_push_drop(-100, 0, second.c_str()), EVQ_QUEUED);
    EXPECT_EQ(evq_drain(app_window_proc), 2);
    ASSERT_EQ(node_total, 3);
    EXPECT_STREQ(node[0].name, "photo");
    // Position and items must stay paired: if the texts of the two records were swapped, photo
    // would not come first at x 10.
    EXPECT_FLOAT_EQ(node[0].x, 10.0f);
    EXPECT_STREQ(node[1].name, "manual");
    EXPECT_STREQ(node[2].name, "data");
    EXPECT_LT(node[1].x, 0.0f);
    EXPECT_EQ(undo_total, 2);   // one step a drop
    std::string left;
    // Handling a record takes its items out, so nothing may be left waiting for a later drop.
    EXPECT_EQ(evq_take_drop(&left), 0);
}

}   // namespace
