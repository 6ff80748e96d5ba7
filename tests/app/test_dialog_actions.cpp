// The object dialog's working copy of the action tree without a window: owners through
// opening and OK, every move rule, placement of new actions, the 50-action limit, type
// rules, deleting a filled submenu, and Test's name substitution.
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>
#include "dialogs/action_tree.h"
#include "dialogs/dialog_object.h"
#include "platform/null/process_null.h"
#include "platform/null/sys_null.h"
#include "platform/sys.h"
#include "test_files.h"

namespace {

// One action of a fixture: type, owner as a node stores it (1-based submenu or 0), name.
struct fixture_action { int type; int owner; const char *name; };

void fill_node(node_record *n, const std::vector<fixture_action> &actions)
{
    node_init_node_actions(n);
    for (size_t i = 0; i < actions.size(); i++) {
        action_allocate_action(&n->actions[i]);
        *n->actions[i] = action_record();
        n->actions[i]->type = actions[i].type;
        n->actions[i]->owner = actions[i].owner;
        snprintf(n->actions[i]->name, sizeof n->actions[i]->name, "%s", actions[i].name);
    }
    n->action_total = (int)actions.size();
}

// The tree as text, rows in display order: an item of a submenu is written ">name".
std::string tree_text(const action_tree &t)
{
    std::string out;
    for (int p = 0; p < t.total; p++) {
        const action_record *a = &t.action[action_tree_index(&t, t.order[p])];
        if (!out.empty())
            out += " ";
        if (a->owner != -1)
            out += ">";
        out += a->name;
    }
    return out;
}

// Builds a tree from the same text: "A" followed by ">x" rows makes A a submenu holding x;
// a name starting with "S" is a submenu even when empty.
void tree_from_text(action_tree *t, const std::string &text)
{
    std::vector<fixture_action> actions;
    int submenus = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        static std::deque<std::string> names;   // keeps every name where it was
        names.push_back(word[0] == '>' ? word.substr(1) : word);
        const char *name = names.back().c_str();
        if (word[0] == '>')
            actions.push_back({ACTION_COMMAND, submenus, name});
        else if (word[0] == 'S')
            actions.push_back({ACTION_SUBMENU, 0, name}), submenus++;
        else
            actions.push_back({ACTION_COMMAND, 0, name});
    }
    node_record n;
    fill_node(&n, actions);
    action_tree_load(t, &n);
    node_free_node_actions(&n);
}

int id_named(const action_tree &t, const char *name)
{
    for (int i = 0; i < t.total; i++)
        if (strcmp(t.action[i].name, name) == 0)
            return t.action[i].tree_id;
    return -1;
}

TEST(ActionTree, OwnersSurviveOpeningAndOk)
{
    struct row { std::vector<fixture_action> in; std::vector<int> owners_after; };
    const row rows[] = {
        // [submenu A, command in A, separator, command]: order and owner 1 kept.
        {{{ACTION_SUBMENU, 0, "A"}, {ACTION_COMMAND, 1, "in A"}, {ACTION_SEPARATOR, 0, ""}, {ACTION_COMMAND, 0, "c"}},
         {0, 1, 0, 0}},
        // Two submenus: items keep the second one; an owner naming no submenu goes to the top.
        {{{ACTION_SUBMENU, 0, "A"}, {ACTION_SUBMENU, 0, "B"}, {ACTION_COMMAND, 2, "in B"}, {ACTION_COMMAND, 5, "lost"}},
         {0, 0, 2, 0}},
    };
    for (const row &r : rows) {
        node_record n;
        fill_node(&n, r.in);
        action_tree t;
        action_tree_load(&t, &n);
        EXPECT_EQ(t.selected, t.order[0]);
        node_record out;
        node_init_node_actions(&out);
        action_tree_save(&t, &out);
        ASSERT_EQ(out.action_total, (int)r.in.size());
        // The display order puts "in B" under B, which it already follows.
        for (size_t i = 0; i < r.in.size(); i++) {
            EXPECT_STREQ(out.actions[i]->name, r.in[i].name) << i;
            EXPECT_EQ(out.actions[i]->type, r.in[i].type) << i;
            EXPECT_EQ(out.actions[i]->owner, r.owners_after[i]) << i;
        }
        node_free_node_actions(&n);
        node_free_node_actions(&out);
    }
}

TEST(ActionTree, ItemsListedBeforeTheirSubmenuStandUnderIt)
{
    node_record n;
    fill_node(&n, {{ACTION_COMMAND, 0, "top"}, {ACTION_SUBMENU, 0, "S"}, {ACTION_COMMAND, 1, "x"}, {ACTION_COMMAND, 0, "end"}});
    action_tree t;
    action_tree_load(&t, &n);
    EXPECT_EQ(tree_text(t), "top S >x end");
    node_free_node_actions(&n);
}

TEST(ActionTree, MovesFollowTheRules)
{
    struct row { const char *before; const char *selected; int down; const char *after; };
    const row rows[] = {
        {"S >x >y", "y", 1, "S >x y"},      // last of a submenu down: out, just after it
        {"S >x y", "y", 0, "S >x >y"},      // just below a submenu up: in, as its last item
        {"S y", "y", 0, "S >y"},            // into an empty submenu
        {"S >x >y", "x", 0, "x S >y"},      // first of a submenu up: out, just before it
        {"x S >y", "x", 1, "S >x >y"},      // just above a submenu down: in, as its first item
        {"S >x >y", "y", 0, "S >y >x"},     // neighbours inside a submenu change places
        {"S >x >y", "x", 1, "S >y >x"},
        {"x y z", "z", 0, "x z y"},         // neighbours at the top level
        {"x y z", "x", 1, "y x z"},
        {"x Sa >y", "Sa", 0, "Sa >y x"},    // a submenu moves as a block
        {"Sa >a Sb >b c", "Sa", 1, "Sb >b Sa >a c"},
        {"Sa >a Sb >b", "Sb", 0, "Sb >b Sa >a"},
        {"c Sa >a >b", "c", 1, "Sa >c >a >b"},
    };
    for (const row &r : rows) {
        action_tree t;
        tree_from_text(&t, r.before);
        t.selected = id_named(t, r.selected);
        ASSERT_GE(t.selected, 0) << r.before;
        EXPECT_EQ(r.down ? action_tree_move_down(&t) : action_tree_move_up(&t), 0) << r.before;
        EXPECT_EQ(tree_text(t), r.after) << r.before << " moving " << r.selected;
        EXPECT_EQ(t.selected, id_named(t, r.selected));
        // The owners follow the rows: written back and read again, the tree is the same.
        node_record n;
        node_init_node_actions(&n);
        action_tree_save(&t, &n);
        action_tree again;
        action_tree_load(&again, &n);
        EXPECT_EQ(tree_text(again), r.after) << "after saving " << r.before;
        node_free_node_actions(&n);
    }
}

TEST(ActionTree, UpAndDownAreOffAtTheEnds)
{
    struct row { const char *tree; const char *selected; int up; int down; };
    const row rows[] = {
        {"x y", "x", 0, 1},
        {"x y", "y", 1, 0},             // last row at the top level
        {"x Sa >a", "Sa", 1, 0},        // a filled submenu that is the last of its level
        {"x Sa", "Sa", 1, 0},
        {"x Sa >a", "a", 1, 1},         // the last row inside a submenu can still leave it
        {"Sa >a x", "Sa", 0, 1},
    };
    for (const row &r : rows) {
        action_tree t;
        tree_from_text(&t, r.tree);
        t.selected = id_named(t, r.selected);
        action_tree_controls c;
        action_tree_get_controls(&t, &c);
        EXPECT_EQ(c.up_enabled, r.up) << r.tree << " " << r.selected;
        EXPECT_EQ(c.down_enabled, r.down) << r.tree << " " << r.selected;
        EXPECT_EQ(action_tree_move_up(&t) == 0, r.up == 1);
    }
}

TEST(ActionTree, NewActionsArePlacedByTheSelection)
{
    struct row { const char *tree; const char *selected; const char *after; };
    const row rows[] = {
        {"", nullptr, "New_action"},
        {"Sa >a", "Sa", "Sa >New_action >a"},   // into a selected submenu as its first item
        {"Sa >a >b", "a", "Sa >a >New_action >b"},
        {"x Sa >a", "x", "x New_action Sa >a"},
    };
    for (const row &r : rows) {
        action_tree t;
        tree_from_text(&t, r.tree);
        t.selected = r.selected ? id_named(t, r.selected) : -1;
        int id = action_tree_new(&t);
        ASSERT_GE(id, 0);
        EXPECT_EQ(t.selected, id);
        action_record *a = action_tree_find(&t, id);
        EXPECT_EQ(a->type, ACTION_COMMAND);
        EXPECT_STREQ(a->command.c_str(), "");
        EXPECT_STREQ(a->name, "New action");
        std::string text = tree_text(t);
        for (size_t k = text.find("New action"); k != std::string::npos; k = text.find("New action"))
            text[k + 3] = '_';
        EXPECT_EQ(text, r.after);
    }
}

TEST(ActionTree, TheFiftiethActionDisablesNew)
{
    action_tree t;
    action_tree_load(&t, nullptr);
    action_tree_controls c;
    for (int i = 0; i < MAX_ACTIONS; i++) {
        action_tree_get_controls(&t, &c);
        ASSERT_EQ(c.new_enabled, 1) << i;
        ASSERT_GE(action_tree_new(&t), 0);
    }
    action_tree_get_controls(&t, &c);
    EXPECT_EQ(c.new_enabled, 0);
    EXPECT_EQ(action_tree_new(&t), -1);
    EXPECT_EQ(t.total, MAX_ACTIONS);
    // Deleting one makes room again.
    EXPECT_EQ(action_tree_delete_selected(&t), 0);
    action_tree_get_controls(&t, &c);
    EXPECT_EQ(c.new_enabled, 1);
}

TEST(ActionTree, TypesAndControlsFollowTheSelection)
{
    action_tree t;
    tree_from_text(&t, "Sa >a Sb c");
    action_tree_controls c;
    // A submenu holding items keeps its type and its type list is off.
    t.selected = id_named(t, "Sa");
    action_tree_get_controls(&t, &c);
    EXPECT_EQ(c.type_enabled, 0);
    EXPECT_EQ(c.command_enabled, 0);
    EXPECT_EQ(action_tree_set_type(&t, ACTION_COMMAND), 1);
    // A command inside a submenu has no "Submenu" entry and cannot become one.
    t.selected = id_named(t, "a");
    action_tree_get_controls(&t, &c);
    EXPECT_EQ(c.type_choice_total, 2);
    EXPECT_EQ(c.command_enabled, 1);
    EXPECT_EQ(c.command_label_grey, 0);
    EXPECT_EQ(action_tree_set_type(&t, ACTION_SUBMENU), 1);
    EXPECT_EQ(action_tree_set_type(&t, ACTION_SEPARATOR), 0);
    action_tree_get_controls(&t, &c);
    EXPECT_EQ(c.command_enabled, 0);
    EXPECT_EQ(c.command_label_grey, 1);
    // An empty submenu may become a command; a top-level command a submenu.
    t.selected = id_named(t, "Sb");
    EXPECT_EQ(action_tree_set_type(&t, ACTION_COMMAND), 0);
    t.selected = id_named(t, "c");
    action_tree_get_controls(&t, &c);
    EXPECT_EQ(c.type_choice_total, 3);
    EXPECT_EQ(action_tree_set_type(&t, ACTION_SUBMENU), 0);
    EXPECT_STREQ(action_tree_item_text(action_tree_find(&t, t.selected)), "c");
    // Keeping a separator's edits empties its name and command.
    t.selected = id_named(t, "a");
    action_tree_keep_edits(&t, ACTION_SEPARATOR, "ignored");
    EXPECT_STREQ(action_tree_find(&t, t.selected)->name, "");
    EXPECT_STREQ(action_tree_find(&t, t.selected)->command.c_str(), "");
    EXPECT_STREQ(action_tree_item_text(action_tree_find(&t, t.selected)), "<Separator>");
    EXPECT_EQ(action_tree_set_name(&t, t.selected, "named"), 1);
    // No selection: everything but New is off.
    t.selected = -1;
    action_tree_get_controls(&t, &c);
    EXPECT_EQ(c.tree_enabled + c.delete_enabled + c.up_enabled + c.down_enabled + c.command_enabled, 0);
    EXPECT_EQ(c.new_enabled, 1);
}

TEST(ActionTree, NamesAreCutToSixtyWholeCharacters)
{
    action_tree t;
    tree_from_text(&t, "x");
    std::string longer(59, 'a');
    longer += "\xc3\xa9\xc3\xa9";   // 61 characters: the second letter goes
    EXPECT_EQ(action_tree_set_name(&t, t.selected, longer.c_str()), 0);
    EXPECT_EQ(std::string(action_tree_find(&t, t.selected)->name), longer.substr(0, 61));
    action_record r = *action_tree_find(&t, t.selected);
    r.name[0] = 0;
    r.type = ACTION_SUBMENU;
    EXPECT_STREQ(action_tree_item_text(&r), "Unnamed Menu");
    r.type = ACTION_COMMAND;
    EXPECT_STREQ(action_tree_item_text(&r), "Unnamed Action");
}

TEST(ActionTree, DeletingSelectsTheRowThatTakesItsPlace)
{
    struct row { const char *before, *deleted, *after, *selected_after; };
    const row rows[] = {
        {"a b c", "c", "a b", "b"},            // the last row: the one above it
        {"a b c", "a", "b c", "b"},
        {"a b c", "b", "a c", "c"},
        {"Sa >a >b x", "x", "Sa >a >b", "b"},   // the last row below a submenu
        {"Sa >a >b", "b", "Sa >a", "a"},        // the last row inside the last submenu
        {"a Sb >c", "Sb", "a", "a"},            // the last block, a submenu with its items
        {"x", "x", "", nullptr},                // the only row: nothing left to select
    };
    for (const row &r : rows) {
        action_tree t;
        tree_from_text(&t, r.before);
        t.selected = id_named(t, r.deleted);
        ASSERT_EQ(action_tree_delete_selected(&t), 0) << r.before << " - " << r.deleted;
        EXPECT_EQ(tree_text(t), r.after) << r.before << " - " << r.deleted;
        if (r.selected_after) {
            EXPECT_EQ(t.selected, id_named(t, r.selected_after)) << r.before << " - " << r.deleted;
        } else {
            EXPECT_EQ(t.selected, -1) << r.before << " - " << r.deleted;
        }
        action_tree_controls c;
        action_tree_get_controls(&t, &c);
        EXPECT_EQ(c.delete_enabled, r.selected_after ? 1 : 0) << r.before << " - " << r.deleted;
    }
}

TEST(ActionTree, DeletingAFilledSubmenuAsksOnce)
{
    struct row { int answer; int boxes; const char *after; };
    const row rows[] = {{SYS_IDNO, 1, "Sa >a >b x"}, {SYS_IDYES, 1, "x"}};
    for (const row &r : rows) {
        sys_null_reset();
        sys_null_queue_answer(r.answer);
        dialog_object_state s;
        tree_from_text(&s.actions, "Sa >a >b x");
        s.actions.selected = id_named(s.actions, "Sa");
        dialog_object_delete_selected(&s);
        EXPECT_EQ(sys_null_box_total, r.boxes);
        EXPECT_EQ(tree_text(s.actions), r.after);
        if (r.answer == SYS_IDYES) {
            EXPECT_EQ(s.actions.selected, id_named(s.actions, "x"));
        }
    }
    // An empty submenu or a command goes without a question.
    sys_null_reset();
    dialog_object_state s;
    tree_from_text(&s.actions, "Sa x");
    s.actions.selected = id_named(s.actions, "Sa");
    dialog_object_delete_selected(&s);
    EXPECT_EQ(sys_null_box_total, 0);
    EXPECT_EQ(tree_text(s.actions), "x");
    dialog_object_delete_selected(&s);
    EXPECT_EQ(s.actions.total, 0);
    EXPECT_EQ(s.actions.selected, -1);
}

TEST(ActionTest, SubstitutesTheTypedName)
{
    struct row { const char *command; const char *name; const char *expected; };
    const row rows[] = {
        {"echo $NAME", "Mail", "echo Mail"},
        {"a $name ${NAME} ${name}", "x", "a x x x"},
        {"no variable", "x", "no variable"},
        {"$NAME", "a name far longer than thirty characters", "a name far longer than thirty "},
    };
    for (const row &r : rows) {
        char out[261];
        dialog_object_test_text(r.command, r.name, out);
        EXPECT_STREQ(out, r.expected);
    }
}

TEST(ActionTest, StartsTheCommandWithTheNameOrSaysItFailed)
{
    test_temp_folder dir{"pelmora-action-test"};
    sys_null_reset();
    process_null_reset();
    process_null_real = 1;
    std::string command = "/usr/bin/touch " + dir.path + "/$NAME";
    EXPECT_EQ(dialog_object_test(command.c_str(), "typed"), 0);
    bool made = false;
    for (int i = 0; i < 200 && !made; i++) {
        made = std::filesystem::exists(dir.file("typed"));
        if (!made)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(made);
    EXPECT_EQ(sys_null_box_total, 0);
    EXPECT_EQ(dialog_object_test("", "typed"), 0);   // nothing to start, nothing said
    EXPECT_EQ(sys_null_box_total, 0);
    EXPECT_EQ(dialog_object_test((dir.path + "/missing/program").c_str(), "typed"), 1);
    ASSERT_EQ(sys_null_box_total, 1);
    EXPECT_NE(strstr(sys_null_boxes[0].text, "failed to execute the action"), nullptr);
    EXPECT_NE(strstr(sys_null_boxes[0].text, (dir.path + "/missing/program").c_str()), nullptr);
    process_null_reset();
}

}  // namespace
