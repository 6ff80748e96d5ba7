// The node, link and action tables: deleting with renumbering, link creation and its
// refusals, name lookup, and the deep copies of nodes and actions.
#include <gtest/gtest.h>
#include <string>
#include <cstddef>
#include <cstring>
#include "models/model.h"
#include "page/node.h"
#include "page/node_motion.h"
#include "support/paths.h"

namespace {

// The node, link and model tables are global, so the fixture has to empty them before each test.
// After SetUp the first add_node returns 0, the next 1 and so on; the tests write those ids as
// plain numbers in their links and expectations.
class NodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fresh tables: the records of earlier tests give their action slots back first.
        node_free_nodes();
        node_init_nodes();
        node_total = 0;
        node_label_total = 0;
        line_init();
    }

    // Appends a node the way every creator does: init at node_total, fill, count.
    static int add_node(const char *name, int type = NODE_OBJECT, int actions = 0)
    {
        // The id is the record's index, taken before node_total goes up, so it equals the number
        // of nodes already present.
        int id = node_total;
        // This resets run-time state only and leaves type, model, texts and position as they were,
        // so the lines below set each of those. It has to come first because it also zeroes
        // action_total and the box.
        node_init_node(id);
        node[id].type = type;
        node[id].model_id = 0;
        node[id].model_file[0] = 0;
        // There is no length check here, so test names must fit the name field.
        strcpy(node[id].name, name);
        snprintf(node[id].description, sizeof node[id].description, "about %s", name);
        // Each node gets its own position: node 2 stands at (2, -2).
        node[id].x = (float)id;
        node[id].y = -(float)id;
        for (int i = 0; i < actions; i++) {
            // The slot's address is passed so that the call can store a record in it; the pointer
            // may be read only afterwards.
            action_allocate_action(&node[id].actions[i]);
            action_record *a = node[id].actions[i];
            a->type = ACTION_COMMAND;
            a->owner = 0;
            snprintf(a->name, sizeof a->name, "%s action %d", name, i);
            // The text names both node and slot, so "run-c-1" proves that action 1 of node "c"
            // arrived and not a neighbour's.
            a->command = "run-" + std::string(name) + "-" + std::to_string(i);
            a->icon.clear();
            a->tree_id = i;
        }
        // Set after node_init_node, which would have put it back to 0.
        node[id].action_total = actions;
        node_total++;
        return id;
    }
};

// Link 0-1 touches the deleted node and goes. Link 1-2 survives, but both its ends move down by
// one with their nodes, so it must read 0-1 afterwards. Types and actions have to travel with the
// names.
TEST_F(NodeTest, DeletingFirstOfThreeRenumbersNodesAndLinks)
{
    add_node("a");
    add_node("b", NODE_PAGE, 1);
    add_node("c", NODE_OBJECT, 2);
    ASSERT_EQ(line_create_from_ids(0, 1), 0);
    ASSERT_EQ(line_create_from_ids(1, 2), 0);

    node_delete_node(0);

    ASSERT_EQ(node_total, 2);
    EXPECT_STREQ(node[0].name, "b");
    EXPECT_EQ(node[0].type, NODE_PAGE);
    EXPECT_STREQ(node[0].actions[0]->command.c_str(), "run-b-0");
    EXPECT_STREQ(node[1].name, "c");
    EXPECT_EQ(node[1].action_total, 2);
    EXPECT_STREQ(node[1].actions[1]->command.c_str(), "run-c-1");
    ASSERT_EQ(line_total, 1);
    EXPECT_EQ(line[0].from_id, 0);
    EXPECT_EQ(line[0].to_id, 1);
}

// Node 2 is the "from" end of one link and the "to" end of another, and both must go. Nothing
// stands after it, so link 0-1 keeps its numbers.
TEST_F(NodeTest, DeletingLastNodeRemovesItsLinksAndRenumbersNothing)
{
    add_node("a");
    add_node("b");
    add_node("c");
    line_create_from_ids(0, 1);
    line_create_from_ids(2, 1);
    line_create_from_ids(0, 2);

    node_delete_node(2);

    ASSERT_EQ(node_total, 2);
    EXPECT_STREQ(node[1].name, "b");
    ASSERT_EQ(line_total, 1);
    EXPECT_EQ(line[0].from_id, 0);
    EXPECT_EQ(line[0].to_id, 1);
}

TEST_F(NodeTest, DeletingTheOnlyNodeLeavesAnEmptyPage)
{
    add_node("only");
    // Both ends are the same node. The return value is not checked; what counts is that no link is
    // left once the node is gone.
    line_create_from_ids(0, 0);
    node_delete_node(0);
    EXPECT_EQ(node_total, 0);
    EXPECT_EQ(line_total, 0);
}

TEST_F(NodeTest, RemovingLinksKeepsTheOthersInOrder)
{
    for (int i = 0; i < 5; i++)
        add_node("n");
    line_create_from_ids(0, 1);
    line_create_from_ids(2, 3);
    line_create_from_ids(1, 4);
    line_create_from_ids(3, 4);
    line_create_from_ids(4, 0);

    // Links 1-4, 3-4 and 4-0 sit next to each other at indexes 2 to 4. A loop that closes the gap
    // and then steps on would skip the link that has just moved into the freed place.
    node_remove_lines(4);

    ASSERT_EQ(line_total, 2);
    EXPECT_EQ(line[0].from_id, 0);
    EXPECT_EQ(line[0].to_id, 1);
    EXPECT_EQ(line[1].from_id, 2);
    EXPECT_EQ(line[1].to_id, 3);
}

TEST_F(NodeTest, LinkCreationRefusesDuplicatesEitherWayAndAFullTable)
{
    // No nodes exist in this test: creation by id accepts 5 and 3 without looking them up in the
    // node table. The result is 0 for success and 1 for a refusal.
    ASSERT_EQ(line_create_from_ids(5, 3), 0);
    EXPECT_EQ(line_create_from_ids(3, 5), 1);
    EXPECT_EQ(line_create_from_ids(5, 3), 1);
    EXPECT_EQ(line_total, 1);
    EXPECT_FLOAT_EQ(line[0].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(line[0].colour[1], 0.5f);
    EXPECT_FLOAT_EQ(line[0].colour[2], 0.0f);
    EXPECT_FLOAT_EQ(line[0].colour[3], 1.0f);
    EXPECT_FLOAT_EQ(line[0].depth, 99.0f);

    // One link is already stored, so the loop starts at 1 and adds MAX_LINKS - 1 more. Ids 1000 +
    // i and 2000 + i never repeat a pair in either direction, so none is refused as a duplicate.
    for (int i = 1; i < MAX_LINKS; i++)
        ASSERT_EQ(line_create_from_ids(1000 + i, 2000 + i), 0);
    EXPECT_EQ(line_total, MAX_LINKS);
    // The pair 7-8 is new, so only the full table can be the reason for this refusal.
    EXPECT_EQ(line_create_from_ids(7, 8), 1);
    EXPECT_EQ(line_total, MAX_LINKS);
}

TEST_F(NodeTest, LinkCreationByName)
{
    add_node("Mail");
    add_node("Docs");
    // The cases share one link table and run in order. The first creates the link, and the others
    // expect the total to stay at 1.
    struct { const char *from, *to; int result; int total_after; } cases[] = {
        {"Mail", "Docs", 0, 1},
        {"Docs", "Mail", 1, 1},     // the same pair the other way round
        {"Mail", "Nobody", 1, 1},
        {"mail", "Docs", 1, 1},     // names are case-sensitive
    };
    for (const auto &c : cases) {
        EXPECT_EQ(line_create(c.from, c.to), c.result) << c.from << " - " << c.to;
        EXPECT_EQ(line_total, c.total_after) << c.from << " - " << c.to;
    }
    // The link stores the ids the names resolved to, in the order they were given: Mail is 0 and
    // Docs is 1.
    EXPECT_EQ(line[0].from_id, 0);
    EXPECT_EQ(line[0].to_id, 1);
}

TEST_F(NodeTest, ReturnIdFindsTheLowestExactMatch)
{
    EXPECT_EQ(node_return_id("Template"), -1);   // empty table
    add_node("Editor");
    add_node("Template");
    add_node("Template");
    // "Template" stands at 1 and 2, and the lower id wins. "Edit" is only the beginning of
    // "Editor" and must not match, nor may an empty name.
    struct { const char *name; int id; } cases[] = {
        {"Template", 1}, {"template", -1}, {"Editor", 0}, {"Edit", -1}, {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(node_return_id(c.name), c.id) << c.name;
}

// The answer is inverted: 0 means the node has at least one link, 1 means it has none. Callers
// must compare with 0 and not use the result as a truth value. Either end of a link counts, as
// nodes 0 and 2 show.
TEST_F(NodeTest, LineDoesNodeHaveLinesAnswersZeroForYes)
{
    add_node("a");
    add_node("b");
    add_node("c");
    line_create_from_ids(0, 2);
    EXPECT_EQ(line_does_node_have_lines(0), 0);
    EXPECT_EQ(line_does_node_have_lines(2), 0);
    EXPECT_EQ(line_does_node_have_lines(1), 1);
}

TEST_F(NodeTest, DeleteLineMovesTheRestDown)
{
    line_create_from_ids(0, 1);
    line_create_from_ids(1, 2);
    line_create_from_ids(2, 3);
    line_delete_line(0);
    ASSERT_EQ(line_total, 2);
    EXPECT_EQ(line[0].from_id, 1);
    EXPECT_EQ(line[1].from_id, 2);
    // The destination comes first: link 0 is overwritten with link 1, which is 2-3 after the
    // deletion.
    line_copy_line(0, 1);
    EXPECT_EQ(line[0].from_id, 2);
    EXPECT_EQ(line[0].to_id, 3);
}

TEST_F(NodeTest, CopyingFewerActionsKeepsTheDestinationsFurtherSlots)
{
    int dst = add_node("five", NODE_OBJECT, 5);
    int src = add_node("three", NODE_OBJECT, 3);
    // The pointers are remembered before the copy so that the checks below can tell a kept record
    // from a newly allocated one.
    action_record *slot3 = node[dst].actions[3];
    action_record *slot4 = node[dst].actions[4];

    node_copy_node(dst, src);

    EXPECT_EQ(node[dst].action_total, 3);
    EXPECT_STREQ(node[dst].name, "three");
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(node[dst].actions[i], node[src].actions[i]);   // deep copy
        EXPECT_STREQ(node[dst].actions[i]->command.c_str(), node[src].actions[i]->command.c_str());
    }
    // Only action_total shrinks from 5 to 3. The records in slots 3 and 4 stay allocated with
    // their old contents, so slots past action_total may be non-null and still belong to the node.
    EXPECT_EQ(node[dst].actions[3], slot3);
    EXPECT_EQ(node[dst].actions[4], slot4);
    EXPECT_STREQ(slot4->command.c_str(), "run-five-4");
}

TEST_F(NodeTest, CopyKeepsTheDestinationsPickNameAndCopiesTheRest)
{
    int src = add_node("source", NODE_PAGE, 1);
    int dst = add_node("dest");
    // node_init_node gave both nodes the same pick name, -2, so two different values are needed to
    // show which one survives.
    node[src].pick_name = 7;
    node[dst].pick_name = 42;
    node[src].model_id = 3;
    strcpy(node[src].model_file, "rocket.obj");
    node[src].x = 12.5f;
    node[src].alpha = 0.25f;
    node[src].max_z = 4.5f;
    node[src].fade_state = 2;

    node_copy_node(dst, src);

    EXPECT_EQ(node[dst].pick_name, 42);
    EXPECT_EQ(node[dst].type, NODE_PAGE);
    EXPECT_EQ(node[dst].model_id, 3);
    EXPECT_STREQ(node[dst].model_file, "rocket.obj");
    EXPECT_FLOAT_EQ(node[dst].x, 12.5f);
    EXPECT_FLOAT_EQ(node[dst].alpha, 0.25f);
    EXPECT_FLOAT_EQ(node[dst].max_z, 4.5f);
    EXPECT_EQ(node[dst].fade_state, 2);
    EXPECT_STREQ(node[dst].description, "about source");
}

// Every byte of the record outside the action slots and the pick name arrives: a field
// added to node_record later cannot be forgotten by the copy.
TEST_F(NodeTest, CopyTakesEveryPlainField)
{
    int src = add_node("source", NODE_OBJECT, 1);
    int dst = add_node("dest", NODE_OBJECT, 2);
    node_record &s = node[src];
    // The fill below wipes the slot pointers as well, so the one real record is saved here and put
    // back afterwards; otherwise it would be lost.
    action_record *src_slot = s.actions[0];
    // After this fill, a field the copy forgets keeps the destination's own bytes and differs from
    // the source in the comparison.
    memset(&s, 0x5A, sizeof s);
    // The filled slots would be wild pointers, so they become null before the real one returns.
    memset(s.actions, 0, sizeof s.actions);
    s.actions[0] = src_slot;
    // The fill left a huge count here, which would send the copy far beyond the slots.
    s.action_total = 1;
    // The filled text fields have no terminator, so each needs a proper string before it is
    // copied.
    strcpy(s.name, "source");
    strcpy(s.description, "about source");
    strcpy(s.model_file, "rocket.obj");
    action_record *dst_slots[2] = {node[dst].actions[0], node[dst].actions[1]};
    node[dst].pick_name = 42;

    node_copy_node(dst, src);

    // The records are compared as raw bytes in three stretches: before pick_name, from there to
    // the action slots, and after the slots. This relies on pick_name lying before actions; the
    // other way round, the unsigned length of the middle stretch would wrap. Bytes behind a
    // string's terminator count too, so copying texts only up to their end would fail here.
    const char *a = (const char *)&node[dst], *b = (const char *)&s;
    size_t pick = offsetof(node_record, pick_name), slots = offsetof(node_record, actions);
    EXPECT_EQ(memcmp(a, b, pick), 0);
    EXPECT_EQ(memcmp(a + pick + sizeof s.pick_name, b + pick + sizeof s.pick_name,
                     slots - pick - sizeof s.pick_name), 0);
    size_t after = slots + sizeof s.actions;
    EXPECT_EQ(memcmp(a + after, b + after, sizeof s - after), 0);
    EXPECT_EQ(node[dst].pick_name, 42);
    EXPECT_EQ(node[dst].actions[0], dst_slots[0]);   // the destination's own records
    EXPECT_EQ(node[dst].actions[1], dst_slots[1]);
    EXPECT_STREQ(node[dst].actions[0]->name, "source action 0");
}

TEST_F(NodeTest, CopyCutsTextsToTheirLimits)
{
    int src = add_node("source");
    int dst = add_node("dest");
    // Both texts fill their buffers up to the terminator, which memset does not write. The letters
    // are one byte each, so strlen also counts characters.
    memset(node[src].description, 'd', sizeof node[src].description - 1);
    node[src].description[sizeof node[src].description - 1] = 0;
    memset(node[src].name, 'n', sizeof node[src].name - 1);
    node[src].name[sizeof node[src].name - 1] = 0;

    node_copy_node(dst, src);

    EXPECT_EQ(strlen(node[dst].description), (size_t)NODE_DESCRIPTION_MAX);
    EXPECT_EQ(strlen(node[dst].name), (size_t)NODE_NAME_MAX);
}

// The description's two spare bytes can hold more than its limit: the copy's cut keeps whole
// characters.
TEST_F(NodeTest, CopyCutsTextsOnCharacterBoundaries)
{
    // Descriptions hold 50 characters whatever their bytes (kept: bytes of the copy).
    struct { size_t filler; const char *tail; size_t kept; } cases[] = {
        {49, "\xC3\xA9" "x", 51}, {49, "\xE2\x82\xAC", 52}, {48, "\xF0\x9F\x98\x80", 52},
        {48, "\xC3\xA9" "x", 51}, {50, "xy", 50},
        {49, "e\xCC\x81", 49},   // the 50th character's accent would be the 51st: both go
        {0, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
            "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
            "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
            "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
            "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
         200},   // 50 four-byte characters kept whole
    };
    int src = add_node("source");
    int dst = add_node("dest");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tail);
        // For example, 49 letters, a two-byte character and "x" make 51 characters in 52 bytes.
        // The copy keeps 50 characters, which is 51 bytes. With 48 letters and one four-byte
        // character there are only 49 characters, so all 52 bytes stay.
        std::string text = std::string(c.filler, 'd') + c.tail;
        // The memcpy below also writes the terminator, so the text must be strictly shorter than
        // the buffer.
        ASSERT_LT(text.size(), sizeof node[src].description);
        memcpy(node[src].description, text.c_str(), text.size() + 1);
        node_copy_node(dst, src);
        EXPECT_EQ(std::string(node[dst].description), text.substr(0, c.kept));
    }
}

TEST_F(NodeTest, CopyIntoAFreeRecordAllocatesItsSlots)
{
    int src = add_node("source", NODE_OBJECT, 2);
    node_record outside;
    memset(&outside, 0, sizeof outside);
    // The record lies outside the node table, so no table function prepares it; its slots must be
    // in their empty state before the copy looks at them.
    node_init_node_actions(&outside);
    node_copy_node2(&outside, &node[src]);
    ASSERT_EQ(outside.action_total, 2);
    ASSERT_NE(outside.actions[1], nullptr);
    EXPECT_STREQ(outside.actions[1]->name, "source action 1");
    // Slots are allocated only for the two actions copied; the third stays null.
    EXPECT_EQ(outside.actions[2], nullptr);
    // The fixture cannot reach a local record, so the test has to release its actions itself.
    node_free_node_actions(&outside);
}

TEST_F(NodeTest, ActionCopyKeepsOnlyTheTextsItsTypeUses)
{
    struct { int type; const char *name, *command, *icon; } cases[] = {
        {ACTION_COMMAND, "Edit", "gedit", "edit.png"},
        {ACTION_SEPARATOR, "", "", ""},
        {ACTION_SUBMENU, "More", "", ""},
    };
    // The source carries a command and an icon whatever its type, so the type alone decides what
    // arrives: all three texts for a command, the name for a submenu, none for a separator. Owner
    // and tree_id are copied for each of them.
    for (const auto &c : cases) {
        action_record src = {};
        src.type = c.type;
        src.owner = 2;
        strcpy(src.name, c.type == ACTION_SUBMENU ? "More" : "Edit");
        src.command = "gedit";
        src.icon = "edit.png";
        src.tree_id = 77;
        action_record dst;
        // Old contents, here even without a terminator, show that unused texts are actively
        // emptied and not just skipped.
        memset(dst.name, 'x', sizeof dst.name);
        dst.command = "old command";
        dst.icon = "old icon";
        action_copy_action(&dst, &src);
        EXPECT_EQ(dst.type, c.type);
        EXPECT_EQ(dst.owner, 2);
        EXPECT_STREQ(dst.name, c.name) << c.type;
        EXPECT_STREQ(dst.command.c_str(), c.command) << c.type;
        EXPECT_STREQ(dst.icon.c_str(), c.icon) << c.type;
        EXPECT_EQ(dst.tree_id, 77);
    }
}

TEST_F(NodeTest, ActionCopyCutsOverlongNamesAndKeepsCommandsWhole)
{
    action_record src = {};
    src.type = ACTION_COMMAND;
    memset(src.name, 'n', sizeof src.name);         // no terminator at all
    src.command = std::string(5000, 'c');           // past the limit: a cut copy would run
    src.icon = std::string(300, 'i');
    action_record dst = {};
    action_copy_action(&dst, &src);
    EXPECT_EQ(strlen(dst.name), 60u);
    EXPECT_EQ(dst.command, src.command);
    EXPECT_EQ(dst.icon, src.icon);
    // Names count characters: 60 of two bytes each fit, the 61st does not.
    std::string wide;
    for (int i = 0; i < 61; i++)
        wide += "\xD0\x98";
    str_copy(src.name, wide.c_str(), sizeof src.name);
    action_copy_action(&dst, &src);
    // The 61 characters take 122 bytes; the 60 that are kept take 120.
    EXPECT_EQ(std::string(dst.name), wide.substr(0, 120));
}

TEST_F(NodeTest, InitNodeResetsRunTimeStateOnly)
{
    // The record is used directly, without add_node. Each run-time value set below differs from
    // its reset value, so a field that is not reset shows up.
    node_record &n = node[0];
    n.type = NODE_LABEL;
    n.model_id = 9;
    strcpy(n.name, "keep");
    strcpy(n.description, "kept");
    n.x = 3.0f;
    n.y = 4.0f;
    n.mouse_state = 2;
    n.effect_state = 3;
    n.height = 55.0f;
    n.scale = 2.0f;
    n.pushed_by = 5;
    n.min_x = -8.0f;
    n.alpha = 0.1f;
    n.action_total = 4;

    node_init_node(0);

    EXPECT_EQ(n.type, NODE_LABEL);
    EXPECT_EQ(n.model_id, 9);
    EXPECT_STREQ(n.name, "keep");
    EXPECT_STREQ(n.description, "kept");
    // The last position is taken from the current x and y, so a position assigned after
    // node_init_node does not reach it.
    EXPECT_FLOAT_EQ(n.last_x, 3.0f);
    EXPECT_FLOAT_EQ(n.last_y, 4.0f);
    EXPECT_EQ(n.mouse_state, 0);
    EXPECT_EQ(n.pick_name, -2);
    EXPECT_EQ(n.effect_state, 0);
    EXPECT_FLOAT_EQ(n.height, 10.0f);
    EXPECT_FLOAT_EQ(n.scale, 1.0f);
    EXPECT_EQ(n.pushed_by, -1);
    EXPECT_FLOAT_EQ(n.min_x, 0.0f);
    EXPECT_FLOAT_EQ(n.alpha, 1.0f);
    EXPECT_EQ(n.action_total, 0);
}

TEST_F(NodeTest, ModelDimensionsComeFromTheNodesModel)
{
    model_init();
    int id = add_node("boxed");
    node[id].model_id = 0;
    node_set_model_dimensions(id);
    EXPECT_FLOAT_EQ(node[id].min_x, models[0].min_x);
    EXPECT_FLOAT_EQ(node[id].max_x, models[0].max_x);
    EXPECT_FLOAT_EQ(node[id].min_z, models[0].min_z);
    EXPECT_FLOAT_EQ(node[id].max_z, models[0].max_z);
    // A freshly reset box is all zeros; this makes sure a real extent was read and not zeros
    // compared with zeros.
    EXPECT_LT(node[id].min_x, node[id].max_x);

    node[id].model_id = -4;   // a damaged record reads the default object, not past the table
    // A value no longer equal to the model's, so the check below passes only if the second call
    // really writes the box.
    node[id].min_x = 99.0f;
    node_set_model_dimensions(id);
    EXPECT_FLOAT_EQ(node[id].min_x, models[0].min_x);
    // SetUp does not touch the models, so they are unloaded here. The checks above are EXPECTs,
    // which do not end the test, so this line is reached even when one fails.
    model_unload_models();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Alignment: whether a node can move into another's row or column, and which the mouse
// picks when both are possible.

namespace {

struct align_node { float x, y; int type; };
// Node "from" is the mover and "to" the target. Expected is 1 for a move into the target's column,
// 2 for a move into its row and 0 for neither. Only the first node_count entries of nodes are
// used.
struct align_case {
    const char *what;
    align_node nodes[3];
    int node_count;
    int from, to;
    float mouse_x, mouse_y;
    int expected;
};

// With the mover at (0, 0) and the target at (10, 10), the column move ends at (10, 0) and the row
// move at (0, 10). Boxes reach 1 each way, so a target at (0.5, 10) would overlap a mover put at
// (0, 10), which leaves only the column move. Mouse (5.2, 5) is nearer to (10, 0), squared
// distance 48.04 against 52.04: a label target gives 1, while the lean of an object target turns
// the same mouse into 2.
const align_case align_cases[] = {
    {"mouse under the target's column", {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}}, 2, 0, 1, 10, 0, 1},
    {"mouse in the target's row", {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}}, 2, 0, 1, 0, 10, 2},
    {"columns overlap: only the column move", {{0, 0, NODE_OBJECT}, {0.5f, 10, NODE_OBJECT}}, 2, 0, 1, 0, 10, 1},
    {"rows overlap: only the row move", {{0, 0, NODE_OBJECT}, {10, 0.5f, NODE_OBJECT}}, 2, 0, 1, 10, 0, 2},
    {"overlapping both ways", {{0, 0, NODE_OBJECT}, {0.5f, 0.5f, NODE_OBJECT}}, 2, 0, 1, 10, 0, 0},
    {"a node to itself", {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}}, 2, 1, 1, 0, 0, 0},
    {"no target", {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}}, 2, 0, -1, 0, 0, 0},
    {"target beyond the table", {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}}, 2, 0, 2, 0, 0, 0},
    {"a node in the row blocks the column move",
     {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}, {5, 0, NODE_OBJECT}}, 3, 0, 1, 10, 0, 2},
    {"a node in the column blocks the row move",
     {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}, {0, 5, NODE_OBJECT}}, 3, 0, 1, 0, 10, 1},
    {"a node behind the mover blocks nothing",
     {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}, {-5, 0, NODE_OBJECT}}, 3, 0, 1, 10, 0, 1},
    {"an object target leans to its row", {{0, 0, NODE_OBJECT}, {10, 10, NODE_OBJECT}}, 2, 0, 1, 5.2f, 5, 2},
    {"a label target has no lean", {{0, 0, NODE_OBJECT}, {10, 10, NODE_LABEL}}, 2, 0, 1, 5.2f, 5, 1},
    {"a tie goes to the row", {{0, 0, NODE_OBJECT}, {10, 10, NODE_LABEL}}, 2, 0, 1, 5, 5, 2},
};

void align_place(const align_case &c)
{
    // SetUp runs once for the whole table of cases, so each case restarts the count itself; a
    // third node from an earlier case then lies beyond node_total.
    node_total = 0;
    for (int i = 0; i < c.node_count; i++) {
        node_init_node(i);
        node[i].type = c.nodes[i].type;
        node[i].x = c.nodes[i].x;
        node[i].y = c.nodes[i].y;
        // Set after node_init_node, which zeroes the box. Each node becomes a square of side 2
        // around its position, with no model involved.
        node[i].min_x = node[i].min_y = -1;
        node[i].max_x = node[i].max_y = 1;
        node_total++;
    }
}

}   // namespace

TEST_F(NodeTest, AlignmentCases)
{
    for (const align_case &c : align_cases) {
        align_place(c);
        // A target of -1 or one equal to node_total must give 0. The case's text is printed on
        // failure, since all cases share this line.
        EXPECT_EQ(node_align_node_at(c.from, c.to, c.mouse_x, c.mouse_y), c.expected) << c.what;
    }
}
