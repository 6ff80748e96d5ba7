// Tests of running actions: page commands opening a page one level down, "$NAME" put into
// commands, start failures, page objects, a page that does not load and a full page stack,
// the action menu's entries with the options that end the program after an action (and
// Shift keeping it open), and a real start in which a name with shell characters arrives
// as plain words.
#include <gtest/gtest.h>

#include "app/actions.h"
#include "app/commands.h"
#include "app/input.h"
#include "app/menus.h"
#include "app/pelmora.h"
#include "commands/run_program.h"
#include "menus/menu_build.h"
#include "page/node.h"
#include "platform/null/menus_null.h"
#include "platform/null/process_null.h"
#include "platform/null/sys_null.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "support/paths.h"
#include "test_files.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Loading this leaves node_total at 0, which the tests use to tell a reloaded page from an
// untouched one.
const char EMPTY_PAGE[] = "<page>\n<pffv>004</pffv>\n</page>\n";
const char START_FAILED[] =
    "Pelmora failed to execute the action.\n\nMake sure that you have specified the full path to the executable.";

// Holds a pick_name, not a node index; -1 stands for nothing under the mouse.
int fake_pick_result = -1;
int fake_pick(int, int) { return fake_pick_result; }
int fake_node_in_box(int, int) { return -1; }

// Each test starts on the page "Home", loaded from a folder of its own, with processes, message
// boxes and menus faked. Tests add objects with add_node and add_action, run them, and compare the
// text forms of what was started and what was shown.
class Actions : public ::testing::Test {
protected:
    test_temp_folder folder{"pelmora-actions"};
    // Copied once, at construction. Tests that call SetUp again for each case therefore still
    // restore the original services, not the fakes.
    app_input_services saved = app_input_gl;
    // Table-driven tests call this again before each case, so it must reset everything a case can
    // change: page, stack depth, recorded starts and boxes, options, run and Shift.
    void SetUp() override
    {
        ASSERT_FALSE(folder.path.empty());
        snprintf(page_dir_location, sizeof page_dir_location, "%s/", folder.path.c_str());
        write_text(folder.file("home.pelm"), EMPTY_PAGE);
        write_text(folder.file("sub.pelm"), EMPTY_PAGE);
        options_set_defaults();
        sys_null_reset();
        process_null_reset();
        menus_null_reset();
        scene_unattended = 1;
        scene_stack_depth = 0;
        // Needs the folder setting and the file written above. It also empties the node list, so
        // the first add_node of a test gets index 0.
        ASSERT_EQ(scene_load_page("home.pelm", "Home"), 0);
        run = 1;
        app_interaction.keys[VK_SHIFT] = 0;
        app_input_gl.pick = fake_pick;
        app_input_gl.node_in_box = fake_node_in_box;
        fake_pick_result = -1;
    }
    void TearDown() override
    {
        app_input_gl = saved;
        scene_unattended = 0;
        scene_stack_depth = 0;
        node_total = line_total = 0;
        run = 1;
    }
    int add_node(int type, const char *name)
    {
        int id = node_total++;
        node_init_node(id);
        node[id].type = type;
        // Offset from the index so that code confusing the two fails: node 0 is picked with 40,
        // not 0.
        node[id].pick_name = 40 + id;
        node[id].action_total = 0;
        snprintf(node[id].name, sizeof node[id].name, "%s", name);
        return id;
    }
    void add_action(int n, const char *command, const char *name = "")
    {
        node_record *r = &node[n];
        action_allocate_action(&r->actions[r->action_total]);
        action_record *a = r->actions[r->action_total++];
        a->type = ACTION_COMMAND;
        a->owner = 0;
        snprintf(a->name, sizeof a->name, "%s", name);
        a->command = command;
    }
    // Writes each recorded call as "start" or "open", its arguments after single spaces, and a
    // semicolon. The joining hides where one argument ends and the next begins;
    // ANameWithShellCharactersArrivesAsPlainWords checks that with a real process.
    std::string started()
    {
        std::string s;
        for (int i = 0; i < process_null_call_total; i++) {
            const process_null_call &c = process_null_calls[i];
            s += c.kind == PROCESS_NULL_START ? "start" : "open";
            for (int a = 0; a < c.argc; a++)
                s += std::string(" ") + c.argv[a];
            s += ";";
        }
        return s;
    }
    // Every box is followed by "|", so two boxes read "a|b|" and an empty string means none was
    // shown.
    std::string boxes()
    {
        std::string s;
        for (int i = 0; i < sys_null_box_total; i++)
            s += std::string(sys_null_boxes[i].text) + "|";
        return s;
    }
};

TEST_F(Actions, CommandsOfObjects)
{
    struct {
        const char *name, *command, *action_name;
        // 0 also covers a page that was recognised but could not be opened, which has its own box;
        // 1 means the action was not carried out as a page or a start.
        int result;
        const char *started;   // the starts and opens recorded
        const char *title;     // the page on screen afterwards
        int depth;
        const char *boxes;   // "*": the start failure, naming the command as run
    } cases[] = {
        {"Todo", "notes $NAME.txt", "", 0, "start notes Todo.txt;", "Home", 0, ""},
        {"Todo", "notes $name ${NAME} ${name} $NAME", "", 0, "start notes Todo Todo Todo Todo;", "Home", 0, ""},
        {"Box", "sub.pelm", "Below", 0, "", "Below", 1, ""},
        {"Box", "sub.pelm x", "Below", 1, "", "Home", 0, "*"},
        {"Box", "missing.pelm", "Gone", 0, "", "Home", 0, "Failed to open page file.|"},
        {"Box", "/nonexistent/program --flag", "", 1, "start /nonexistent/program --flag;", "Home", 0, "*"},
        // The page test looks at the substituted text but opens the stored one.
        {"sub", "$NAME.pelm", "Named", 0, "", "Home", 0, "Failed to open page file.|"},
        // Nothing but the suffix names no page, and a command with it is never started.
        {"Box", ".pelm", "Dot", 1, "", "Home", 0, "*"},
        {"", "$NAME.pelm", "Dot", 1, "", "Home", 0, "*"},
        // The name is one argument, and the failure names the command with the name in it.
        {"-rf My \"Files\"", "/nonexistent/program $NAME", "", 1, "start /nonexistent/program -rf My \"Files\";",
         "Home", 0, "*"},
    };
    for (auto &c : cases) {
        SetUp();
        // Comes after SetUp, which resets the process fake.
        process_null_add_startable("notes");
        const int n = add_node(NODE_OBJECT, c.name);
        add_action(n, c.command, c.action_name);
        EXPECT_EQ(run_action(n, 0), c.result) << c.command;
        EXPECT_EQ(started(), c.started) << c.command;
        EXPECT_STREQ(scene_page_title, c.title) << c.command;
        EXPECT_EQ(scene_stack_depth, c.depth) << c.command;
        // Builds the command the failure box should name, replacing the five characters of
        // "$NAME": an empty name turns "$NAME.pelm" into ".pelm". The search restarts from the
        // beginning each time, so a case's name must not itself contain "$NAME", or the loop would
        // not end.
        std::string as_run = c.command;
        for (size_t at; (at = as_run.find("$NAME")) != std::string::npos;)
            as_run.replace(at, 5, c.name);
        EXPECT_EQ(boxes(), strcmp(c.boxes, "*") == 0 ? std::string(START_FAILED) + "\n\n" + as_run + "|" : c.boxes)
            << c.command;
        if (c.depth == 1) {
            // The stack entry holds the page that was left, while scene_page_title already names
            // the new one.
            EXPECT_STREQ(scene_stack[0].title, "Home");
        }
    }
}

TEST_F(Actions, PageObjectsLabelsAndIndicesOutOfRange)
{
    // All objects are added before anything runs, and this one is run last: its failed open
    // reloads the home page and so drops every node.
    const int missing = add_node(NODE_PAGE, "Gone");
    add_action(missing, "missing.pelm");
    const int label = add_node(NODE_LABEL, "Note");
    add_action(label, "notes");
    const int object = add_node(NODE_OBJECT, "Obj");
    add_action(object, "notes");

    // A slot one past the list that still holds a startable action (as a shortened list
    // leaves it) is not part of the list.
    const int shortened = add_node(NODE_OBJECT, "Short");
    add_action(shortened, "notes kept");
    add_action(shortened, "notes beyond");
    node[shortened].action_total = 1;
    // With "notes" startable, the refusals below can only come from the index and type checks, not
    // from a failed start.
    process_null_add_startable("notes");
    const int shortened_page = add_node(NODE_PAGE, "Short page");
    add_action(shortened_page, "sub.pelm");
    node[shortened_page].action_total = 0;

    EXPECT_EQ(run_action(shortened, 1), 1);
    EXPECT_EQ(run_action(shortened_page, 0), 1);
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_EQ(run_action(label, 0), 1);
    EXPECT_EQ(run_action(object, 1), 1);
    EXPECT_EQ(run_action(object, -1), 1);
    // One past the last node, the nearest index that is out of range.
    EXPECT_EQ(run_action(node_total, 0), 1);
    EXPECT_EQ(run_action(-1, 0), 1);
    EXPECT_EQ(started(), "");
    EXPECT_EQ(sys_null_box_total, 0);

    EXPECT_EQ(run_action(missing, 0), 0);
    EXPECT_EQ(boxes(), "Failed to open page file.|");
    EXPECT_STREQ(scene_page_title, "Home");
    EXPECT_EQ(scene_stack_depth, 0);
    EXPECT_EQ(node_total, 0);   // the page came back from its file

    // Added anew because the reload removed the earlier objects. The action has no name here, and
    // the page takes its title from the object: "Games".
    const int page_again = add_node(NODE_PAGE, "Games");
    add_action(page_again, "sub.pelm");
    EXPECT_EQ(run_action(page_again, 0), 0);
    EXPECT_STREQ(scene_page_title, "Games");
    EXPECT_EQ(scene_stack_depth, 1);
}

// An open returns success at once and its outcome is known only later, through action_watch_poll.
// That call returns 1 when it reports a failure, and the next one returns 0, so a failure is told
// once.
TEST_F(Actions, AnOpenThatFailsLaterIsReportedWithItsCommand)
{
    struct {
        const char *command;
        int exit;
        const char *boxes;
    } cases[] = {
        {"mailto:$NAME", 4, "mailto:Ann"},
        {"mailto:$NAME", 0, ""},
    };
    for (auto &c : cases) {
        SetUp();
        // Keeps a watch left by the previous case from being reported in this one.
        run_watch_reset();
        process_null_open_exit = c.exit;
        const int n = add_node(NODE_OBJECT, "Ann");
        add_action(n, c.command);
        EXPECT_EQ(run_action(n, 0), 0);
        EXPECT_EQ(sys_null_box_total, 0);   // nothing is said before the handler has answered
        EXPECT_EQ(action_watch_poll(), c.boxes[0] ? 1 : 0);
        EXPECT_EQ(action_watch_poll(), 0);
        EXPECT_EQ(boxes(), c.boxes[0] ? std::string(START_FAILED) + "\n\n" + c.boxes + "|" : "") << c.exit;
    }
}

TEST_F(Actions, AFullPageStackKeepsThePage)
{
    // Set after SetUp has loaded the home page, so only the load_page below meets the full stack.
    scene_stack_depth = SCENE_STACK_MAX;
    const int page = add_node(NODE_PAGE, "Games");
    add_action(page, "sub.pelm");
    EXPECT_EQ(load_page("sub.pelm", "Games"), 1);
    EXPECT_EQ(boxes(), "The maximum number of page levels has been reached.|");
    EXPECT_STREQ(scene_page_title, "Home");
    EXPECT_EQ(scene_stack_depth, SCENE_STACK_MAX);
    // The object is still there, so the page was neither replaced nor reloaded; a reload would
    // have left 0 nodes.
    EXPECT_EQ(node_total, 1);
}

// Each case picks an action through app_command, as a menu choice would, and looks at run, which
// becomes 0 when the program is to end. A start that fails never ends it, so the user can still
// read the failure. exit_first alone ends it for entry 0 and entry 1 alike.
TEST_F(Actions, MenuEntriesAndTheOptionsThatEndTheProgram)
{
    struct {
        // Shift can come from two places: shift is the key state the program tracks, shift_in_menu
        // what the menu fake reports. Either one alone is enough to keep the program open.
        int exit_any, exit_first, entry, shift, shift_in_menu;
        int ends;
    } cases[] = {
        {0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0},
        {1, 0, 1, 0, 0, 1}, {1, 0, 2, 0, 0, 0},   // entry 2 fails to start
        {0, 1, 0, 0, 0, 1}, {0, 1, 1, 0, 0, 1},
        {1, 1, 0, 1, 0, 0}, {1, 0, 0, 0, 1, 0},   // Shift held keeps it open
    };
    for (auto &c : cases) {
        SetUp();
        process_null_add_startable("good");
        const int n = add_node(NODE_OBJECT, "Obj");
        add_action(n, "good one");
        add_action(n, "good two");
        add_action(n, "/nonexistent/bad");
        pelmora_options.action_exit_any = c.exit_any;
        pelmora_options.action_exit_action_1 = c.exit_first;
        app_interaction.keys[VK_SHIFT] = c.shift;
        menus_null_shift = c.shift_in_menu;
        // app_command is given no node; it finds the object through the pick, so this must match
        // its pick_name.
        fake_pick_result = node[n].pick_name;
        app_command(MENU_ID_ACTION_FIRST + c.entry);
        EXPECT_EQ(run == 0, c.ends == 1) << c.exit_any << c.exit_first << " entry " << c.entry << " shift "
                                          << c.shift << c.shift_in_menu;
        // Holds for the failing entry too, since the fake records a start that was tried and
        // refused.
        EXPECT_EQ(process_null_call_total, 1);
        // The tracked Shift is cleared by the command, so it does not carry over to the next
        // action.
        EXPECT_EQ(app_interaction.keys[VK_SHIFT], 0);
    }
}

// The option to end after any action is on, yet opening a page leaves run at 1, because the
// program is needed to show that page.
TEST_F(Actions, MenuEntryOfAPageObjectOpensItsPageAndNeverEnds)
{
    pelmora_options.action_exit_any = 1;
    const int page = add_node(NODE_PAGE, "Games");
    add_action(page, "sub.pelm");
    fake_pick_result = node[page].pick_name;
    app_command(MENU_ID_ACTION_FIRST);
    EXPECT_STREQ(scene_page_title, "Games");
    EXPECT_EQ(run, 1);
    // Nothing under the mouse: nothing happens.
    fake_pick_result = -1;
    app_command(MENU_ID_ACTION_FIRST);
    // Still 1 from the first command: the second one opened no further level.
    EXPECT_EQ(scene_stack_depth, 1);
}

TEST_F(Actions, ChoosingAnActionMenuEntryRunsIt)
{
    process_null_add_startable("tool");
    const int n = add_node(NODE_OBJECT, "Obj");
    add_action(n, "tool first");
    add_action(n, "tool second");
    fake_pick_result = node[n].pick_name;
    // The menu fake answers with this entry. The offset counts from 0, so +1 is "tool second", and
    // menu_show_menu both runs it and returns its id.
    menus_null_choice = MENU_ID_ACTION_FIRST + 1;
    EXPECT_EQ(menu_show_menu(MENU_ACTIONS, n), MENU_ID_ACTION_FIRST + 1);
    EXPECT_EQ(started(), "start tool second;");
}

TEST_F(Actions, ANameWithShellCharactersArrivesAsPlainWords)
{
    namespace fs = std::filesystem;
    const std::string script = folder.file("record.sh"), out = folder.file("args.txt");
    // The script writes each argument in brackets on its own line, so a split name would show as
    // several lines. It fills a ".part" file and then renames it, so the wait below never sees
    // args.txt half written.
    write_text(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + out + ".part\"\nmv \"" +
                           out + ".part\" \"" + out + "\"\n");
    chmod(script.c_str(), 0755);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // Were a shell to read the name, its "touch PWNED" and ">x" would create files in the current
    // folder; moving there puts them where the checks below look.
    ASSERT_EQ(chdir(folder.path.c_str()), 0);
    // Makes the process fake start the program for real instead of only recording the call.
    process_null_real = 1;
    const int n = add_node(NODE_OBJECT, "a;touch PWNED|`id`>x");
    add_action(n, (script + " $NAME").c_str());
    EXPECT_EQ(run_action(n, 0), 0);
    // run_action returns without waiting for the script, so the file is polled for up to about ten
    // seconds. If it never appears, the comparison below fails.
    for (int i = 0; i < 1000 && !fs::exists(out); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_text(out), "[a;touch PWNED|`id`>x]\n");   // one argument, read by no shell
    EXPECT_FALSE(fs::exists(folder.file("PWNED")));
    EXPECT_FALSE(fs::exists(folder.file("x")));
    // The working folder belongs to the whole process, so later tests need the old one back.
    ASSERT_EQ(chdir(cwd), 0);
}

}   // namespace

// A page file's commands past the old 260-character field: a 300-character one runs whole
// (a cut one would name a parent folder of the file it names), one over the 4,096 the
// program runs is refused and starts nothing.
TEST_F(Actions, LongCommandsFromAPageRunWholeOrAreRefused)
{
    const std::string path = std::string(PELMORA_FIXTURES) + "/cli/long_texts.pelm";
    ASSERT_EQ(scene_load_page(path.c_str(), "Long"), 0);
    // Actions 0 and 2 are used below, so the list must hold at least three.
    ASSERT_GE(node[0].action_total, 3);
    // Without room for the longest command, the recorder itself could cut the text, and the test
    // would blame or miss a cut made by the program.
    static_assert(PROCESS_NULL_ARG_SIZE >= (int)utf8_field_size(ACTION_COMMAND_MAX), "records hold whole commands");
    const std::string whole = node[0].actions[0]->command;
    // Guards the fixture: a command of 260 characters or fewer would pass even with the old limit.
    ASSERT_EQ(whole.size(), 300u);
    process_null_add_startable("/usr/bin/printf");
    EXPECT_EQ(run_action(0, 0), 0);
    // The recorded arguments joined by single spaces must give back the full 300 characters.
    EXPECT_EQ(started(), "start " + whole + ";");
    EXPECT_EQ(sys_null_box_total, 0);

    // Forgets the first start, so the empty string below speaks for the second command alone.
    process_null_reset();
    EXPECT_EQ(run_action(0, 2), 1);
    EXPECT_EQ(started(), "");
    // Looks for part of the message only, so the rest of its wording may change.
    EXPECT_NE(boxes().find("too long"), std::string::npos) << boxes();
}
