// Page files: the line scanner, the fenced forward searches, the page reader with its
// versions and results, the writer's exact text, and the create, delete and writability
// helpers. Every test works in its own temporary page and models folder.
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "test_files.h"
#include "test_special_files.h"
#include <sys/stat.h>
#include <vector>
#include "models/model.h"
#include "page/node.h"
#include "support/utf8.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/read_file.h"
#include "support/safe_file.h"

namespace {

namespace fs = std::filesystem;

// SetUp stores this text as cube.obj, so a node naming that file gets a model id other than 0. The
// eight vertices span -1 to 1 on each axis, while the two faces use just vertices 5 to 8, and each
// corner is written as vertex//normal with the one normal given.
const char *const CUBE_OBJ =
    "# a cube from -1 to 1\n"
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "vn 0 0 1\n"
    "f 5//1 6//1 7//1\nf 5//1 7//1 8//1\n";


std::string fixture(const char *name)
{
    // The result holds slashes, so the page loader takes it as it stands instead of looking in the
    // test's own page folder. A test that must compare bytes reads the same path with read_text.
    return std::string(PELMORA_FIXTURES) + "/pages/" + name;
}

// A page of the newest version around the given node blocks.
std::string v4_page(const std::string &body)
{
    // The body goes in unchanged, so its line breaks are what the scanner sees: a line that does
    // not start with a tag would be dropped. The version text 004 reads as the number 4.
    return "<page>\n<pffv>004</pffv>\n" + body + "</page>\n";
}

std::string label_block(const std::string &text, float x, float y)
{
    // The fixed tags take 95 characters, which leaves about 90 for the text once both numbers are
    // in. A longer text would be cut by snprintf together with its closing tags, and the block
    // would no longer be a whole node. Longer labels therefore have to be built by hand, as the
    // 5000-character case does.
    char b[200];
    snprintf(b, sizeof b,
             "<node><type>label</type><text>%s</text><x_position>%.2f</x_position>"
             "<y_position>%.2f</y_position></node>\n",
             text.c_str(), x, y);
    return b;
}

std::string link_block(int from, int to)
{
    // The ids count the nodes of the page from 0 in file order, so link_block(0, 1) joins the
    // first two. Nothing is checked here, which lets tests name nodes that do not exist, such as 3
    // or -1.
    return "<node><type>link</type><from_id>" + std::to_string(from) + "</from_id><to_id>" +
           std::to_string(to) + "</to_id></node>\n";
}

// Tests reach a loaded page in two ways: load_text writes page text to disk and reads it through
// the real loader, while add_node, add_action and build_sample_page fill the global tables
// directly so that the writer can be tested. Since those tables, the settings and the save
// functions are globals, SetUp has to put each one the tests rely on back into a known state.
class PageTest : public ::testing::Test {
protected:
    // Both folder paths end in a slash, because file names are appended to them directly. They
    // stay empty if the temporary folder cannot be made.
    std::string root, pages, objects;

    void SetUp() override
    {
        // Fresh tables and template: earlier tests give their action slots back first.
        node_free_nodes();
        // This runs before the template's actions are given back and the template is built again,
        // and before the test adds nodes. Skipping the freeing calls would keep the previous
        // test's action slots in use.
        node_init_nodes();
        node_free_node_actions(&template_object.node);
        template_object_init();
        // mkdtemp replaces the six X characters in place, so it needs a writable array and not a
        // string literal. If it fails, the assertion leaves SetUp and the test body does not run.
        char tmpl[] = "/tmp/pelmora_page_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        pages = root + "/pages/";
        objects = root + "/models/";
        fs::create_directories(pages);
        fs::create_directories(objects);
        write_text(objects + "cube.obj", CUBE_OBJ);
        // Bare page names such as test.pelm are resolved against this global, so it must point at
        // the scratch folder before a test loads or saves. Otherwise a test would work on whatever
        // folder an earlier one left there.
        str_copy(page_dir_location, pages.c_str(), sizeof page_dir_location);
        str_copy(object_dir_location, objects.c_str(), sizeof object_dir_location);
        model_init();
        options_set_defaults();
        // Tests can replace single file operations in this table to make a save fail. It is reset
        // here and again in TearDown, so a test that stops halfway through cannot pass its failing
        // operation on.
        safe_file = safe_file_default;
        node_total = 0;
        line_init();
        scene_floor.colour_default = 0;
        // These components differ from one another and the default flag is off, so a colour that a
        // page did not set can be recognised after loading.
        set_colour(0.1f, 0.2f, 0.3f);
        scene_floor.home_x = scene_floor.home_y = 0.0f;
        scene_floor.x = scene_floor.y = 0.0f;
    }

    // GoogleTest runs this after a failed assertion in the test body too. The page buffer and
    // models are released before the folder is deleted, and remove_all gets an error code so that
    // a failed deletion does not throw out of the tear-down.
    void TearDown() override
    {
        safe_file = safe_file_default;
        xml_unload_file();
        model_unload_models();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Takes only red, green and blue. The fourth component is fixed at 0.8, the value the tests
    // also expect after a page has been loaded.
    static void set_colour(float r, float g, float b)
    {
        scene_floor.colour[0] = r;
        scene_floor.colour[1] = g;
        scene_floor.colour[2] = b;
        scene_floor.colour[3] = 0.8f;
    }

    // Returns the loader's result: 0 for a page that was read, 1 for a file that cannot be opened,
    // 2 for a newer version, 3 for something that is no page, 4 for a syntax error and 5 for too
    // many nodes. The default name is reused, so each call replaces the file of the call before.
    int load_text(const std::string &text, const char *name = "test.pelm")
    {
        write_text(pages + name, text);
        return scene_load_page(name, "Test");
    }

    // Scans text as a file and returns the kept buffer.
    std::string scan(const std::string &text)
    {
        // The text goes through a real file because the scanner's input is a path. The copy made
        // from the buffer stops at the first NUL, so comparing its size plus one with xml_length
        // also proves that no NUL byte stayed inside the kept text.
        std::string path = root + "/scan.txt";
        write_text(path, text);
        EXPECT_EQ(xml_load_file(path.c_str()), 0);
        std::string kept(xml ? xml : "");
        EXPECT_EQ(xml_length, (int)kept.size() + 1);
        EXPECT_EQ(xml_pointer, 0);
        return kept;
    }

    static int add_node(int type, const char *name, const char *description, float x, float y,
                        const char *model)
    {
        // The new node takes the slot just past the current ones, and node_total grows only after
        // the slot is filled. The returned id is therefore the node's position, which lines and
        // add_action use.
        int id = node_total;
        node_init_node(id);
        node_record &n = node[id];
        n.type = type;
        str_copy(n.name, name, sizeof n.name);
        // The limit of 51 bytes gives 50 characters of ASCII and the terminating NUL.
        str_copy(n.description, description, 51);
        n.x = n.last_x = x;
        n.y = n.last_y = y;
        // The model's name is kept beside its id because the two can disagree: a file that cannot
        // be loaded gives id 0, yet its name must still be written back. A null model, as labels
        // have, skips the lookup, while an empty string goes through it.
        n.model_id = model ? model_return_model_id(model) : 0;
        str_copy(n.model_file, model ? model : "", sizeof n.model_file);
        node_set_model_dimensions(id);
        n.action_total = 0;
        node_total++;
        return id;
    }

    // Appends to the node's action list, so the order of the calls is the order in which the
    // writer stores the actions. The node must come from add_node first, which sets its action
    // count to 0.
    static void add_action(int id, int type, int owner, const char *name, const char *command,
                           const char *icon)
    {
        node_record &n = node[id];
        // The address of the slot is passed, since the call has to put the new record's pointer
        // there. The fields are filled only afterwards through that pointer, and the count is
        // raised last.
        action_allocate_action(&n.actions[n.action_total]);
        action_record *a = n.actions[n.action_total];
        a->type = type;
        a->owner = owner;
        str_copy(a->name, name, sizeof a->name);
        a->command = command;
        a->icon = icon;
        a->tree_id = 0;
        n.action_total++;
    }

    // The tables that tests/fixtures/pages/written.pelm stores.
    static void build_sample_page()
    {
        // Clearing the count first makes the ids predictable: Editor is 0, Games 1, the label 2
        // and Plain 3, so the two lines are stored as 0 to 1 and 2 to 0. Changing the order of
        // these calls, or any text or number in them, breaks each comparison with written.pelm.
        node_total = 0;
        line_init();
        scene_floor.home_x = 12.5f;
        scene_floor.home_y = -3.25f;
        scene_floor.colour_default = 0;
        set_colour(0.25f, 0.5f, 0.75f);
        int editor = add_node(NODE_OBJECT, "Editor", "Text editor", 10.0f, -20.5f, "cube.obj");
        add_action(editor, ACTION_COMMAND, 0, "Edit", "gedit $NAME", "");
        add_action(editor, ACTION_SEPARATOR, 0, "", "", "");
        add_action(editor, ACTION_SUBMENU, 0, "More", "", "");
        add_action(editor, ACTION_COMMAND, 1, "Help", "https://example.org/?a=1&b=2",
                   "/usr/share/icons/help.png");
        int games = add_node(NODE_PAGE, "Games", "", -30.0f, 40.0f, "missing.obj");
        add_action(games, ACTION_COMMAND, 0, "", "games.pelm", "");
        int label = add_node(NODE_LABEL, "_lbl0lbl_", "Hello & welcome", 0.0f, 7.0f, nullptr);
        add_node(NODE_OBJECT, "Plain", "No model file", -0.5f, 100.0f, "");
        line_create_from_ids(editor, games);
        line_create_from_ids(label, editor);
    }
};

// ---------------------------------------------------------------------------------------
// Scanner

TEST_F(PageTest, ScannerKeepsOnlyElementLines)
{
    // A line is kept when its first character after blanks is "<" and the next is neither "?" nor
    // "!". NUL and CR bytes are removed before that test, so "<", NUL, "!-- c -->" still counts as
    // a comment. Trailing blanks are trimmed even with removed bytes among them. The two strings
    // with NULs need explicit lengths, 30 and 19, because a plain literal would end at the first
    // NUL.
    struct { const char *what; std::string in; std::string kept; } cases[] = {
        {"declaration and comment", "<?xml version=\"1.0\" ?>\n<!-- note -->\n<page>\n</page>\n",
         "<page></page>"},
        {"leading and trailing blanks", "  \t<a>x</a> \t \n", "<a>x</a>"},
        {"text line dropped", "<a>\ncontinued text\n</a>\n", "<a></a>"},
        {"carriage returns", "<a>1</a>\r\n<b>2</b>\r\n", "<a>1</a><b>2</b>"},
        {"no final line end", "<a>\n</a>", "<a></a>"},
        {"tabs inside a line stay", "<a>x\ty</a>\n", "<a>x\ty</a>"},
        {"blank lines", "\n\n   \n<a>\n\t\n", "<a>"},
        {"empty file", "", ""},
        {"lone angle bracket", "<\n<!\n<?\n", "<"},
        {"NUL bytes count as absent", std::string("<a>x\0y</a>\n\0\0<b>\n <\0!-- c -->\n", 30),
         "<a>xy</a><b>"},
        {"CR alone inside a line", "<a>1\r2</a>\n", "<a>12</a>"},
        {"blanks among dropped bytes at the end", std::string("<a>x \r\t\0 \r\n<b> \0y\0\n", 19), "<a>x<b> y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scan(c.in), c.kept) << c.what;
}

TEST_F(PageTest, ScannerKeepsLongLinesWhole)
{
    // A line is kept whole whatever its length: nothing of it is dropped or taken for a
    // line of its own, so a long value is never cut where the line would have been split.
    std::string head = "<a>" + std::string(995, 'x');
    // The head is 998 characters long, so what follows it crosses the 1000-character mark: first a
    // very long value, then a tag inside the same line, then a real line end. The last two must
    // give the same kind of result, with the tag whole in both.
    EXPECT_EQ(scan(head + std::string(70000, 'y') + "</a>\n<b>\n"), head + std::string(70000, 'y') + "</a><b>");
    EXPECT_EQ(scan(head + "<c>tail</c>\n"), head + "<c>tail</c>");
    EXPECT_EQ(scan(head + "\n<d>\n"), head + "<d>");
    // An item far longer than the index's span field is found whole.
    scan("<a>" + std::string(70000, 'z') + "</a><b>1</b>\n");
    char item[XML_ITEM_SIZE];
    // The value is 70000 characters, more than the item buffer holds. The copy is cut to the
    // buffer, but the pointer must still move to the real end of the value, 3 characters of tag
    // plus 70000, or the search for the next element would start inside it.
    ASSERT_EQ(xml_get_item("<a>", "</a>", item), 0);
    EXPECT_EQ(xml_pointer, 3 + 70000);
    ASSERT_EQ(xml_get_item("<b>", "</b>", item), 0);
    EXPECT_STREQ(item, "1");
}

TEST_F(PageTest, ScannerRefusesWhatIsNoFile)
{
    // Both a missing path and a folder give 1, and the buffer pointer stays null, so callers can
    // tell from it that nothing is loaded.
    EXPECT_EQ(xml_load_file((root + "/missing.pelm").c_str()), 1);
    EXPECT_EQ(xml_load_file(root.c_str()), 1);   // a folder
    EXPECT_EQ(xml, nullptr);
}

// ---------------------------------------------------------------------------------------
// Searches

TEST_F(PageTest, ElementSearchesAreFencedAndForwardOnly)
{
    scan("<page><node><name>A</name></node><node><type>x</type></node></page>");
    char item[XML_ITEM_SIZE] = "untouched";

    // A found element leaves the pointer just behind its open tag: "<page>" fills positions 0 to 5
    // and "<node>" 6 to 11, so the pointer is 12. The second argument is the fence that the open
    // tag must come before.
    ASSERT_EQ(xml_get_element("<node>", "</page>"), 0);
    EXPECT_EQ(xml_pointer, 12);
    // <type> exists further on, but behind the fence of this node.
    EXPECT_EQ(xml_get_item("<type>", "</node>", item), 1);
    // A failed search changes neither the item nor the pointer. That is why the name can be found
    // next from the same place, and why a caller can keep a default value in its buffer while it
    // tries an optional element.
    EXPECT_STREQ(item, "untouched");
    EXPECT_EQ(xml_pointer, 12);
    ASSERT_EQ(xml_get_item("<name>", "</node>", item), 0);
    EXPECT_STREQ(item, "A");
    // After a successful item the pointer rests on the "<" that ended the value, so the following
    // search sees the closing tag and all that comes after it, but not the value's own open tag.
    EXPECT_EQ(xml[xml_pointer], '<');
    // Forward only: the name lies behind the pointer now.
    EXPECT_EQ(xml_get_item("<name>", "</page>", item), 1);

    // The fence is </page> here because the current node is finished. With </node> as the fence,
    // the closing tag of the first node would come before the second node and the search would
    // fail.
    ASSERT_EQ(xml_get_element("<node>", "</page>"), 0);
    ASSERT_EQ(xml_get_item("<type>", "</node>", item), 0);
    EXPECT_STREQ(item, "x");
    EXPECT_EQ(xml_get_element("<node>", "</page>"), 1);

    // Moving the pointer back finds the first element again.
    xml_pointer = 0;
    ASSERT_EQ(xml_get_item("<name>", "</page>", item), 0);
    EXPECT_STREQ(item, "A");

    // xml_length counts the terminating NUL, so this position lies just past the whole buffer. The
    // search must report nothing found instead of looking beyond the end.
    xml_pointer = xml_length;
    EXPECT_EQ(xml_get_element("<page>", "</page>"), 1);
}

TEST_F(PageTest, ItemRunsToTheNextTagOrTheEnd)
{
    // A value ends at the next "<" of whatever tag, while the close tag only decides whether the
    // search may succeed. In "</a><a>x" the close tag is found at 0 and the open tag at 4, so the
    // search fails. The dash put into the item beforehand shows that failed searches leave it
    // alone, and entities such as &amp; come through undecoded.
    struct { const char *text; const char *open; const char *close; int result; const char *item; } cases[] = {
        {"<a>one</a>", "<a>", "</a>", 0, "one"},
        {"<a> spaced & raw &amp; </a>", "<a>", "</a>", 0, " spaced & raw &amp; "},
        {"<a></a>", "<a>", "</a>", 0, ""},
        {"<a>tail", "<a>", "<a>", 1, "-"},     // the close tag must come after the open tag
        {"<a>tail<z>", "<a>", "<z>", 0, "tail"},
        {"</a><a>x", "<a>", "</a>", 1, "-"},   // close tag before the open tag
        {"<b>x</b>", "<a>", "</b>", 1, "-"},
    };
    for (const auto &c : cases) {
        scan(c.text);
        char item[XML_ITEM_SIZE] = "-";
        EXPECT_EQ(xml_get_item(c.open, c.close, item), c.result) << c.text;
        EXPECT_STREQ(item, c.item) << c.text;
    }
}

// What a fresh search of the kept text gives for xml_get_item: both tags at or after the
// pointer and the open tag first; the item runs to the next "<" and is cut to 999 characters.
static int reference_item(const std::string &kept, int *pointer, const std::string &open,
                          const std::string &close, std::string *item)
{
    // A pointer equal to the text's size is allowed and simply finds nothing. Beyond that, the
    // string search would not be comparable with the scanner's own bounds.
    if (*pointer < 0 || *pointer > (int)kept.size())
        return 1;
    size_t open_at = kept.find(open, (size_t)*pointer);
    size_t close_at = kept.find(close, (size_t)*pointer);
    // The comparison includes equality, so using one tag as both open and close tag fails: both
    // searches then find the same position. The caller's pointer is left alone on each of these
    // failures.
    if (open_at == std::string::npos || close_at == std::string::npos || open_at >= close_at)
        return 1;
    // The end is taken from the full value and not from the shortened copy, so a value over 999
    // characters still moves the pointer to the next tag.
    size_t from = open_at + open.size();
    size_t end = kept.find('<', from);
    if (end == std::string::npos)
        end = kept.size();
    *item = kept.substr(from, std::min(end - from, (size_t)XML_ITEM_SIZE - 1));
    *pointer = (int)end;
    return 0;
}

TEST_F(PageTest, SearchesAnswerAsAFreshSearchOfTheKeptText)
{
    // Texts the tag index holds, and texts too dense with tags or with too many different
    // ones for it, which are searched in the text instead; the answers must not differ.
    std::string page = "<page><pffv>004</pffv>\n";
    // The forty nodes differ in length and carry 0 to 3 actions each, so the same tags recur at
    // uneven distances. The overlong tag and the broken ones such as "<<name>>" and "</name >"
    // check that tags are matched character for character, not by a guess at their structure.
    for (int i = 0; i < 40; i++) {
        page += "\t<node>\n\t\t<type>object</type><name>N" + std::to_string(i) + "</name>\n";
        for (int j = 0; j < i % 4; j++)
            page += "\t\t<action>\r\n\t\t\t<name>a" + std::to_string(j) + "</name><icon>i</icon>\n\t\t</action>\n";
        page += "\t\t<a_tag_longer_than_forty_characters_in_all_of_it>x</a_tag_longer_than_forty_characters_in_all_of_it>\n";
        page += "\t\t<<name>>trap</name ><na<name>q\n\t</node>\n";
    }
    page += "</page>\n";
    // The first text has 700 different tags and the second repeats two tags 3000 times, 6000 in a
    // row. Joined with the ordinary page before or after them, they also test searches that pass
    // from one kind of text into the other.
    std::string many;
    for (int i = 0; i < 700; i++)
        many += "<t" + std::to_string(i) + ">";
    std::string dense;
    for (int i = 0; i < 3000; i++)
        dense += "<a><b>";
    const std::string texts[] = {page, many + "\n" + page, page + dense + "\n" + page, dense};
    // The list mixes ordinary tags with strings that are only pieces of a tag, such as "name>" and
    // "<na", or two tags at once, as in "<a><b>". Searches must find these as plain text too.
    // "<missing>" appears in none of the texts.
    const char *tags[] = {
        "<page>", "</page>", "<node>", "</node>", "<type>", "<name>", "</name>", "<action>", "</action>",
        "<icon>", "</icon>", "<a>", "<b>", "<t5>", "<t699>", "<<name>", "</name >", "name>", "<na", "<a><b>",
        "<a_tag_longer_than_forty_characters_in_all_of_it>", "</a_tag_longer_than_forty_characters_in_all_of_it>",
        "<missing>",
    };
    const int tag_total = (int)(sizeof tags / sizeof tags[0]);
    for (const std::string &text : texts) {
        std::string kept = scan(text);
        int pointer = 0;
        // A fixed seed repeats the same 3000 queries on each run, so a failure can be reproduced.
        // The multiplication wraps, which is defined for unsigned numbers, and the lowest eight
        // bits are shifted out because they repeat after short cycles in this kind of generator.
        unsigned seed = 12345;
        for (int q = 0; q < 3000; q++) {
            seed = seed * 1103515245u + 12345u;
            unsigned pick = seed >> 8;
            // Successful searches only move the pointer forward, so without these jumps, about one
            // query in fifty, it would soon sit near the end where nothing is found. Adding 1 to
            // the size lets a jump land exactly on the end as well.
            if (pick % 50 == 0) {   // jump anywhere, backwards too
                pointer = (int)((pick / 50) % (kept.size() + 1));
                xml_pointer = pointer;
            }
            // Open and close tag are taken from different parts of the same random number, so they
            // are often unrelated and sometimes equal. Both kinds have to fail or succeed just as
            // the plain search does.
            const char *open = tags[pick % tag_total];
            const char *close = tags[(pick / 7) % tag_total];
            std::string expected;
            // The reference gets its own copy of the starting position and moves it only on
            // success. The comparison therefore also shows that a failed search left xml_pointer
            // where it was.
            int expected_pointer = pointer;
            int expected_result = reference_item(kept, &expected_pointer, open, close, &expected);
            char item[XML_ITEM_SIZE] = "-";
            ASSERT_EQ(xml_get_item(open, close, item), expected_result) << open << " " << close << " at " << pointer;
            ASSERT_EQ(xml_pointer, expected_pointer) << open << " " << close << " at " << pointer;
            if (expected_result == 0) {
                ASSERT_EQ(std::string(item), expected) << open << " " << close << " at " << pointer;
            }
            pointer = xml_pointer;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Numbers

TEST_F(PageTest, NumbersConvertLikeTheCLibraryAndSaturate)
{
    // Leading blanks and a sign are accepted and reading stops at the first other character, so "
    // -17x" gives -17, and text without digits gives 0. Values outside the range stop at INT_MAX
    // or INT_MIN instead of wrapping.
    struct { const char *text; int value; } ints[] = {
        {"42", 42}, {"  -17x", -17}, {"+5", 5}, {"004", 4}, {"", 0}, {"abc", 0},
        {"2147483647", INT_MAX}, {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN}, {"-99999999999999999999999", INT_MIN},
    };
    for (const auto &c : ints)
        EXPECT_EQ(xml_atoi(c.text), c.value) << c.text;
    // "1e39" fits a double but is above the largest float, about 3.4e38, so the limit has to be
    // applied to the float range. Infinity becomes the largest finite value with its sign, and NaN
    // becomes 0, which keeps coordinates finite.
    struct { const char *text; float value; } floats[] = {
        {"12.50", 12.5f}, {" -3.25", -3.25f}, {"1e3", 1000.0f}, {"", 0.0f}, {"x", 0.0f},
        {"1e999", FLT_MAX}, {"-1e999", -FLT_MAX}, {"1e39", FLT_MAX}, {"nan", 0.0f},
        {"-inf", -FLT_MAX},
    };
    for (const auto &c : floats)
        EXPECT_EQ(xml_atof(c.text), c.value) << c.text;
}

// ---------------------------------------------------------------------------------------
// Writer

TEST_F(PageTest, WriterProducesTheExactText)
{
    build_sample_page();
    std::string expected = read_text(fixture("written.pelm"));
    // The buffer has exactly one byte more than the text, for the NUL, so success here and -1 with
    // one byte less pin down the smallest size that works. The returned length does not count the
    // NUL.
    std::vector<char> text(expected.size() + 1);
    page_properties props = scene_page_properties();
    long length = xml_format_page(&props, text.data(), (long)text.size());
    ASSERT_EQ(length, (long)expected.size());
    EXPECT_EQ(std::string(text.data(), (size_t)length), expected);
    EXPECT_EQ(xml_format_page(&props, text.data(), (long)expected.size()), -1);   // no room for the NUL

    ASSERT_EQ(scene_save_page("sample.pelm"), 0);
    EXPECT_EQ(read_text(pages + "sample.pelm"), expected);
}

TEST_F(PageTest, WriterUsesADecimalPointInAnyLocale)
{
    // setlocale and getenv return pointers to storage that later calls may change, so both texts
    // are copied before anything is set. The original LOCPATH pointer is used afterwards only to
    // tell whether the variable existed.
    const char *previous = setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    const char *path_before = getenv("LOCPATH");
    std::string saved_path = path_before ? path_before : "";
    // The locale and the environment belong to the whole process, so each way out of this test has
    // to run this first. A variable that was not set before is removed, not left empty.
    auto restore = [&] {
        setlocale(LC_ALL, saved.c_str());
        if (path_before)
            setenv("LOCPATH", saved_path.c_str(), 1);
        else
            unsetenv("LOCPATH");
    };
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) {
        // Not installed: build it into the scratch folder when the locale sources are there.
        std::string folder = root + "/locale";
        fs::create_directories(folder);
        // The output is discarded because failing is acceptable here: a machine without the tool
        // or the locale sources just leads to a skip. LOCPATH makes the C library look in the
        // scratch folder for the locale that was built.
        std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (system(command.c_str()) == 0) {
            setenv("LOCPATH", folder.c_str(), 1);
            setlocale(LC_ALL, "de_DE.UTF-8");
        }
    }
    char comma[16];
    // Printing 12.5 shows whether a decimal comma is really in force, whichever way the locale was
    // obtained. With "12.50" the test would pass without testing anything, so it is skipped.
    snprintf(comma, sizeof comma, "%0.2f", 12.5);
    if (strcmp(comma, "12,50") != 0) {
        restore();
        GTEST_SKIP() << "no locale with a decimal comma can be set up";
    }
    build_sample_page();
    // Both calls run under the comma locale, but their results are only checked after restore. A
    // failing ASSERT returns from the test at once and would otherwise leave the comma locale to
    // the tests that follow.
    int saved_result = scene_save_page("sample.pelm");
    int result = scene_load_page("sample.pelm", "Sample");
    restore();
    ASSERT_EQ(saved_result, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_text(pages + "sample.pelm"), read_text(fixture("written.pelm")));
    // A reader that followed the locale would stop at the point in "-20.50" and give -20, so this
    // value shows that reading, like writing, uses the decimal point.
    EXPECT_FLOAT_EQ(node[0].y, -20.5f);
}

TEST_F(PageTest, SavedPageReadsBackTheSame)
{
    build_sample_page();
    ASSERT_EQ(scene_save_page("sample.pelm"), 0);
    // The tables and the floor are overwritten with other values first. Without that, a load that
    // did nothing would still pass the comparisons below.
    node_total = 0;
    line_init();
    set_colour(0.9f, 0.9f, 0.9f);
    scene_floor.home_x = scene_floor.home_y = 77.0f;

    ASSERT_EQ(scene_load_page("sample.pelm", "Sample"), 0);

    EXPECT_FLOAT_EQ(scene_floor.home_x, 12.5f);
    EXPECT_FLOAT_EQ(scene_floor.home_y, -3.25f);
    // The view position starts at the page's home position, so one stored pair has to show up in
    // both places.
    EXPECT_FLOAT_EQ(scene_floor.x, 12.5f);
    EXPECT_FLOAT_EQ(scene_floor.y, -3.25f);
    EXPECT_EQ(scene_floor.colour_default, 0);
    EXPECT_FLOAT_EQ(scene_floor.colour[0], 0.25f);
    EXPECT_FLOAT_EQ(scene_floor.colour[1], 0.5f);
    EXPECT_FLOAT_EQ(scene_floor.colour[2], 0.75f);
    EXPECT_FLOAT_EQ(scene_floor.colour[3], 0.8f);

    ASSERT_EQ(node_total, 4);
    // The label's null model means that its model file is not compared. For Plain the empty string
    // is compared, since an object without a model must stay without one.
    struct { int type; const char *name, *description; float x, y; const char *model; int actions; } want[] = {
        {NODE_OBJECT, "Editor", "Text editor", 10.0f, -20.5f, "cube.obj", 4},
        {NODE_PAGE, "Games", "", -30.0f, 40.0f, "missing.obj", 1},
        {NODE_LABEL, "_lbl0lbl_", "Hello & welcome", 0.0f, 7.0f, nullptr, 0},
        {NODE_OBJECT, "Plain", "No model file", -0.5f, 100.0f, "", 0},
    };
    for (int i = 0; i < 4; i++) {
        const node_record &n = node[i];
        EXPECT_EQ(n.type, want[i].type) << i;
        EXPECT_STREQ(n.name, want[i].name) << i;
        EXPECT_STREQ(n.description, want[i].description) << i;
        EXPECT_FLOAT_EQ(n.x, want[i].x) << i;
        EXPECT_FLOAT_EQ(n.y, want[i].y) << i;
        EXPECT_FLOAT_EQ(n.last_x, want[i].x) << i;
        EXPECT_EQ(n.action_total, want[i].actions) << i;
        if (want[i].model) {
            EXPECT_STREQ(n.model_file, want[i].model) << i;
        }
    }
    // model_id is an index into the models table, and the node's bounds come from the model it
    // points to. A missing file and an empty name both end at id 0, while model_file still holds
    // what the page said.
    EXPECT_STREQ(models[node[0].model_id].file_name, "cube.obj");
    EXPECT_FLOAT_EQ(node[0].min_x, models[node[0].model_id].min_x);
    EXPECT_EQ(node[1].model_id, 0);
    EXPECT_EQ(node[3].model_id, 0);

    struct { int type, owner; const char *name, *command, *icon; } acts[] = {
        {ACTION_COMMAND, 0, "Edit", "gedit $NAME", ""},
        {ACTION_SEPARATOR, 0, "", "", ""},
        {ACTION_SUBMENU, 0, "More", "", ""},
        {ACTION_COMMAND, 1, "Help", "https://example.org/?a=1&b=2", "/usr/share/icons/help.png"},
    };
    for (int j = 0; j < 4; j++) {
        const action_record *a = node[0].actions[j];
        EXPECT_EQ(a->type, acts[j].type) << j;
        EXPECT_EQ(a->owner, acts[j].owner) << j;
        EXPECT_STREQ(a->name, acts[j].name) << j;
        EXPECT_STREQ(a->command.c_str(), acts[j].command) << j;
        EXPECT_STREQ(a->icon.c_str(), acts[j].icon) << j;
    }
    // A page node keeps its target as the command of its first action, so the file name in the
    // page's target element has to come back here with the other fields empty.
    const action_record *target = node[1].actions[0];
    EXPECT_EQ(target->type, ACTION_COMMAND);
    EXPECT_EQ(target->owner, 0);
    EXPECT_STREQ(target->name, "");
    EXPECT_STREQ(target->command.c_str(), "games.pelm");
    EXPECT_STREQ(target->icon.c_str(), "");

    ASSERT_EQ(line_total, 2);
    EXPECT_EQ(line[0].from_id, 0);
    EXPECT_EQ(line[0].to_id, 1);
    EXPECT_EQ(line[1].from_id, 2);
    EXPECT_EQ(line[1].to_id, 0);
    EXPECT_STREQ(scene_page_file_name, "sample.pelm");
    EXPECT_STREQ(scene_page_title, "Sample");

    // Saving what was read gives the same file again.
    ASSERT_EQ(scene_save_page("again.pelm"), 0);
    // The first comparison could miss a field that it does not name. Writing the loaded tables
    // again and comparing the files covers whatever the writer stores.
    EXPECT_EQ(read_text(pages + "again.pelm"), read_text(pages + "sample.pelm"));
}

TEST_F(PageTest, DefaultColourIsStoredAsMinusOneAndTakenFromTheOptionsOnReading)
{
    build_sample_page();
    // The floor still holds the sample's 0.25, 0.50 and 0.75 at this point. The flag alone must
    // make the writer store -1.00 three times instead of those numbers.
    scene_floor.colour_default = 1;
    ASSERT_EQ(scene_save_page("default.pelm"), 0);
    std::string text = read_text(pages + "default.pelm");
    EXPECT_NE(text.find("\t\t\t<red>-1.00</red>\n\t\t\t<green>-1.00</green>\n\t\t\t<blue>-1.00</blue>\n"),
              std::string::npos);

    // The new option values are what must appear after loading, which shows that a
    // default-coloured page follows the current options and not the colour in force when it was
    // saved.
    pelmora_options.default_page_colour.red = 0.3f;   // the options changed in between
    pelmora_options.default_page_colour.green = 0.6f;
    pelmora_options.default_page_colour.blue = 0.9f;
    scene_floor.colour_default = 0;
    ASSERT_EQ(scene_load_page("default.pelm", "Default"), 0);
    EXPECT_EQ(scene_floor.colour_default, 1);
    EXPECT_FLOAT_EQ(scene_floor.colour[0], 0.3f);
    EXPECT_FLOAT_EQ(scene_floor.colour[1], 0.6f);
    EXPECT_FLOAT_EQ(scene_floor.colour[2], 0.9f);
}

TEST_F(PageTest, NamesAreCutAtAnAngleBracketAndOtherCharactersPass)
{
    // The writer stores values without escaping, and the reader ends a value at the next "<", so
    // "a<b" comes back as "a" and "cmd --a=<b>" as "cmd --a=". The fields after a cut value are
    // still found, because the rest of it lies before the closing tag. "&amp;" stays five
    // characters in both directions.
    int id = add_node(NODE_OBJECT, "a<b", "x & y \"quoted\" > z", 0, 0, "cube.obj");
    add_action(id, ACTION_COMMAND, 0, "run<it", "cmd --a=<b>", "&amp;");
    ASSERT_EQ(scene_save_page("cut.pelm"), 0);
    ASSERT_EQ(scene_load_page("cut.pelm", "Cut"), 0);
    ASSERT_EQ(node_total, 1);
    EXPECT_STREQ(node[0].name, "a");
    EXPECT_STREQ(node[0].description, "x & y \"quoted\" > z");
    EXPECT_STREQ(node[0].actions[0]->name, "run");
    EXPECT_STREQ(node[0].actions[0]->command.c_str(), "cmd --a=");
    EXPECT_STREQ(node[0].actions[0]->icon.c_str(), "&amp;");
}

// ---------------------------------------------------------------------------------------
// Reader: versions and properties

TEST_F(PageTest, Version0PageWithHostsActionPairsAndNamedLines)
{
    // Home and view are moved away from 0 beforehand, so the zeros expected below can only come
    // from the load.
    scene_floor.home_x = 50.0f;
    scene_floor.x = 50.0f;
    ASSERT_EQ(scene_load_page(fixture("v0_host.xml").c_str(), "Old"), 0);
    EXPECT_EQ(scene_floor.colour_default, 1);
    EXPECT_FLOAT_EQ(scene_floor.colour[0], pelmora_options.default_page_colour.red);
    EXPECT_FLOAT_EQ(scene_floor.colour[1], pelmora_options.default_page_colour.green);
    EXPECT_FLOAT_EQ(scene_floor.colour[2], pelmora_options.default_page_colour.blue);
    EXPECT_FLOAT_EQ(scene_floor.colour[3], 0.8f);
    EXPECT_FLOAT_EQ(scene_floor.home_x, 0.0f);
    EXPECT_FLOAT_EQ(scene_floor.x, 0.0f);

    ASSERT_EQ(node_total, 2);   // the "object" node is not a version 0 word
    EXPECT_EQ(node[0].type, NODE_OBJECT);
    EXPECT_STREQ(node[0].name, "Mail");
    EXPECT_FLOAT_EQ(node[0].y, -5.0f);
    EXPECT_STREQ(models[node[0].model_id].file_name, "cube.obj");
    ASSERT_EQ(node[0].action_total, 2);
    EXPECT_STREQ(node[0].actions[0]->name, "Open");
    EXPECT_STREQ(node[0].actions[0]->command.c_str(), "thunderbird");
    // A pair with a command but no name still makes an action, with an empty name. It is the empty
    // command that drops a pair.
    EXPECT_STREQ(node[0].actions[1]->name, "");
    EXPECT_STREQ(node[0].actions[1]->command.c_str(), "thunderbird -compose");
    for (int j = 0; j < 2; j++) {
        EXPECT_EQ(node[0].actions[j]->type, ACTION_COMMAND);
        EXPECT_EQ(node[0].actions[j]->owner, 0);
        EXPECT_STREQ(node[0].actions[j]->icon.c_str(), "");
    }
    EXPECT_EQ(node[1].type, NODE_PAGE);
    ASSERT_EQ(node[1].action_total, 1);
    EXPECT_STREQ(node[1].actions[0]->command.c_str(), "docs.xml");
    ASSERT_EQ(line_total, 1);
    EXPECT_EQ(line[0].from_id, 0);
    EXPECT_EQ(line[0].to_id, 1);
}

TEST_F(PageTest, Version3PageWithPropertiesLabelsAndNoFinalLineEnd)
{
    ASSERT_EQ(scene_load_page(fixture("v3_legacy.pelm").c_str(), "Tools"), 0);
    EXPECT_FLOAT_EQ(scene_floor.home_x, -12.5f);
    EXPECT_FLOAT_EQ(scene_floor.home_y, 30.0f);
    EXPECT_EQ(scene_floor.colour_default, 0);
    EXPECT_FLOAT_EQ(scene_floor.colour[0], 1.0f);   // 1.50 clamped
    EXPECT_FLOAT_EQ(scene_floor.colour[1], 0.0f);   // -0.30 clamped
    EXPECT_FLOAT_EQ(scene_floor.colour[2], 0.4f);

    ASSERT_EQ(node_total, 3);   // the "host" node is skipped in a version 3 file
    EXPECT_STREQ(node[0].name, "Terminal");
    ASSERT_EQ(node[0].action_total, 2);
    EXPECT_STREQ(node[0].actions[0]->name, "Run");
    EXPECT_STREQ(node[0].actions[0]->command.c_str(), "xterm");
    EXPECT_STREQ(node[0].actions[1]->name, "Root");
    EXPECT_STREQ(node[0].actions[1]->command.c_str(), "xterm -e su");
    EXPECT_EQ(node[1].type, NODE_LABEL);
    // A label has no name in the file. It gets one from a running count, "_lbl", the number,
    // "lbl_", and its visible text goes into the description field.
    EXPECT_STREQ(node[1].name, "_lbl0lbl_");
    EXPECT_STREQ(node[1].description, "Tools");
    EXPECT_STREQ(node[2].name, "_lbl1lbl_");
    EXPECT_STREQ(node[2].description, "More tools");
    EXPECT_FLOAT_EQ(node[2].y, -20.0f);
    EXPECT_EQ(node_label_total, 2);
    ASSERT_EQ(line_total, 1);

    // Reading again starts the label names from 0 again.
    ASSERT_EQ(scene_load_page(fixture("v3_legacy.pelm").c_str(), "Tools"), 0);
    EXPECT_STREQ(node[1].name, "_lbl0lbl_");
}

TEST_F(PageTest, ColourComponentsAreClampedAndMinusOneRedMeansDefault)
{
    pelmora_options.default_page_colour.red = 0.11f;
    pelmora_options.default_page_colour.green = 0.22f;
    pelmora_options.default_page_colour.blue = 0.33f;
    // Red alone decides: exactly -1 means the default colour, whatever green and blue say. A red
    // of -1.001 is an ordinary value clamped to 0, and so are a green and blue of -1 beside a
    // normal red.
    struct { const char *red, *green, *blue; int is_default; float r, g, b; } cases[] = {
        {"1.50", "0.50", "0.20", 0, 1.0f, 0.5f, 0.2f},
        {"-0.30", "2", "0.5", 0, 0.0f, 1.0f, 0.5f},
        {"-1.00", "-1.00", "-1.00", 1, 0.11f, 0.22f, 0.33f},
        {"-1", "0.9", "0.9", 1, 0.11f, 0.22f, 0.33f},
        {"0.5", "-1.00", "-1.00", 0, 0.5f, 0.0f, 0.0f},
        {"-1.001", "0.5", "0.5", 0, 0.0f, 0.5f, 0.5f},
    };
    for (const auto &c : cases) {
        std::string page = v4_page(std::string("<properties><x_position>1</x_position>") +
                                   "<y_position>2</y_position><colour><red>" + c.red +
                                   "</red><green>" + c.green + "</green><blue>" + c.blue +
                                   "</blue></colour></properties>\n");
        ASSERT_EQ(load_text(page), 0) << c.red;
        EXPECT_EQ(scene_floor.colour_default, c.is_default) << c.red;
        EXPECT_FLOAT_EQ(scene_floor.colour[0], c.r) << c.red;
        EXPECT_FLOAT_EQ(scene_floor.colour[1], c.g) << c.red;
        EXPECT_FLOAT_EQ(scene_floor.colour[2], c.b) << c.red;
        EXPECT_FLOAT_EQ(scene_floor.colour[3], 0.8f) << c.red;
    }
}

TEST_F(PageTest, MissingPropertiesKeepThePreviousPagesValues)
{
    // Elements are optional one by one. With only green given, red and blue stay 0.1 and 0.3 and
    // the home position stays 5, 6, so the page is a mix of its own values and those already in
    // the scene.
    struct { const char *what; std::string properties; float home_x, home_y, r, g, b; } cases[] = {
        {"no properties", "", 5.0f, 6.0f, 0.1f, 0.2f, 0.3f},
        {"no colour", "<properties><x_position>1</x_position><y_position>2</y_position></properties>",
         1.0f, 2.0f, 0.1f, 0.2f, 0.3f},
        {"only green", "<properties><colour><green>0.7</green></colour></properties>",
         5.0f, 6.0f, 0.1f, 0.7f, 0.3f},
        {"y only", "<properties><y_position>-4</y_position></properties>", 5.0f, -4.0f, 0.1f, 0.2f, 0.3f},
    };
    for (const auto &c : cases) {
        // Each case changes these globals, so they are set again in each round. Otherwise the
        // second case's home position of 1, 2 would be inherited by the third.
        scene_floor.home_x = 5.0f;
        scene_floor.home_y = 6.0f;
        scene_floor.colour_default = 0;
        set_colour(0.1f, 0.2f, 0.3f);
        ASSERT_EQ(load_text(v4_page(c.properties + "\n")), 0) << c.what;
        EXPECT_FLOAT_EQ(scene_floor.home_x, c.home_x) << c.what;
        EXPECT_FLOAT_EQ(scene_floor.home_y, c.home_y) << c.what;
        EXPECT_FLOAT_EQ(scene_floor.colour[0], c.r) << c.what;
        EXPECT_FLOAT_EQ(scene_floor.colour[1], c.g) << c.what;
        EXPECT_FLOAT_EQ(scene_floor.colour[2], c.b) << c.what;
        // The colour in force before the load is kept separately, so it reads 0.1 even in rows
        // where other parts of the colour were replaced.
        EXPECT_FLOAT_EQ(scene_floor.previous_colour[0], 0.1f) << c.what;
        EXPECT_EQ(scene_floor.previous_colour_default, 0) << c.what;
    }
}

TEST_F(PageTest, Version0And1PagesAlwaysOpenCentredInTheDefaultColour)
{
    // The text "001" is read as the number 1. The pages do contain a position of 50 and a red of
    // 0.9, and the checks show that versions 0 and 1 ignore both.
    for (const char *version : {"0", "1", "001"}) {
        scene_floor.colour_default = 0;
        set_colour(0.5f, 0.5f, 0.5f);
        std::string page = std::string("<page><pffv>") + version + "</pffv>" +
                           "<properties><x_position>50</x_position><y_position>50</y_position>"
                           "<colour><red>0.9</red></colour></properties></page>";
        ASSERT_EQ(load_text(page), 0) << version;
        EXPECT_FLOAT_EQ(scene_floor.home_x, 0.0f) << version;
        EXPECT_FLOAT_EQ(scene_floor.y, 0.0f) << version;
        EXPECT_EQ(scene_floor.colour_default, 1) << version;
        EXPECT_FLOAT_EQ(scene_floor.colour[0], pelmora_options.default_page_colour.red) << version;
        EXPECT_FLOAT_EQ(scene_floor.previous_colour[0], 0.5f) << version;
    }
}

TEST_F(PageTest, ObjectTypeWordDependsOnTheVersion)
{
    // The numbered action pairs are there because an object in a version before 4 must have all
    // three, even if they are empty. In the version 4 rows the type word is refused first, so the
    // pairs do not matter.
    const char *object_body =
        "<name>n</name><description>d</description><x_position>1</x_position>"
        "<y_position>2</y_position><model>cube.obj</model>"
        "<action_1_name></action_1_name><action_1>a</action_1><action_2_name></action_2_name>"
        "<action_2></action_2><action_3_name></action_3_name><action_3></action_3>";
    // Version 0 knows an object as "host" and later versions as "object", and the match respects
    // upper and lower case. A node with a word its version does not know is skipped, and the page
    // still loads with result 0.
    struct { const char *version, *word; int nodes; } cases[] = {
        {"0", "host", 1}, {"0", "object", 0}, {"1", "object", 1}, {"1", "host", 0},
        {"3", "object", 1}, {"3", "host", 0}, {"4", "host", 0}, {"4", "Object", 0},
    };
    for (const auto &c : cases) {
        std::string page = std::string("<page><pffv>") + c.version + "</pffv><node><type>" +
                           c.word + "</type>" + object_body + "</node></page>";
        ASSERT_EQ(load_text(page), 0) << c.version << " " << c.word;
        EXPECT_EQ(node_total, c.nodes) << c.version << " " << c.word;
    }
}

// ---------------------------------------------------------------------------------------
// Reader: actions

TEST_F(PageTest, Version4ObjectKeepsAtMost50Actions)
{
    std::string body = "<node><type>object</type><name>Many</name><description></description>"
                       "<x_position>0</x_position><y_position>0</y_position><model>cube.obj</model>\n";
    // The numbered names and commands show which actions survive: the first fifty, a0 to a49. The
    // ten after them are passed over without an error.
    for (int i = 0; i < 60; i++)
        body += "<action><type>command</type><owner>0</owner><name>a" + std::to_string(i) +
                "</name><command>c" + std::to_string(i) + "</command><icon></icon></action>\n";
    body += "</node>\n" + label_block("after", 1, 1);
    ASSERT_EQ(load_text(v4_page(body)), 0);
    ASSERT_EQ(node_total, 2);   // the node after the dropped actions is still read
    ASSERT_EQ(node[0].action_total, 50);
    EXPECT_STREQ(node[0].actions[49]->name, "a49");
    EXPECT_STREQ(node[0].actions[49]->command.c_str(), "c49");
    EXPECT_STREQ(node[1].description, "after");
}

TEST_F(PageTest, Version4ActionFieldsAreReadByType)
{
    std::string body =
        "<node><type>object</type><name>A</name><description></description>"
        "<x_position>0</x_position><y_position>0</y_position><model>cube.obj</model>\n"
        "<action><type>command</type><owner>2</owner><name>Run</name><command>run</command>"
        "<icon>run.png</icon></action>\n"
        "<action><type>separator</type><owner>1</owner><name>ignored</name></action>\n"
        "<action><type>submenu</type><owner>3</owner><name>Sub</name><command>x</command></action>\n"
        "<action><type>command</type><name>No owner</name><icon>i.png</icon></action>\n"
        "<action><type>shortcut</type><name>Unknown</name></action>\n"
        "<action><name>No type</name></action>\n"
        "</node>\n";
    ASSERT_EQ(load_text(v4_page(body)), 0);
    ASSERT_EQ(node[0].action_total, 6);
    // Which fields are taken depends on the type: a separator keeps its owner but not its name,
    // and a submenu always ends with owner 0 and no command, although the file says 3 and "x". A
    // command without an owner gets 0.
    struct { int type, owner; const char *name, *command, *icon; } want[] = {
        {ACTION_COMMAND, 2, "Run", "run", "run.png"},
        {ACTION_SEPARATOR, 1, "", "", ""},
        {ACTION_SUBMENU, 0, "Sub", "", ""},
        {ACTION_COMMAND, 0, "No owner", "", "i.png"},
        {ACTION_COMMAND, 0, "", "", ""},   // unknown and missing types still take a slot
        {ACTION_COMMAND, 0, "", "", ""},
    };
    for (int j = 0; j < 6; j++) {
        const action_record *a = node[0].actions[j];
        EXPECT_EQ(a->type, want[j].type) << j;
        EXPECT_EQ(a->owner, want[j].owner) << j;
        EXPECT_STREQ(a->name, want[j].name) << j;
        EXPECT_STREQ(a->command.c_str(), want[j].command) << j;
        EXPECT_STREQ(a->icon.c_str(), want[j].icon) << j;
    }
}

TEST_F(PageTest, IconIsFencedOnlyByItsOwnCloseTag)
{
    // A command without <icon> takes the icon of the next block, and that block with it,
    // because only "</icon>" fences the icon search; the writer always writes <icon>.
    std::string body =
        "<node><type>object</type><name>A</name><description></description>"
        "<x_position>0</x_position><y_position>0</y_position><model>cube.obj</model>\n"
        "<action><type>command</type><owner>0</owner><name>First</name><command>one</command></action>\n"
        "<action><type>command</type><owner>0</owner><name>Second</name><command>two</command>"
        "<icon>two.png</icon></action>\n"
        "<action><type>separator</type><owner>0</owner></action>\n"
        "</node>\n";
    ASSERT_EQ(load_text(v4_page(body)), 0);
    // Three blocks give two actions. The first icon search runs past its own </action> into the
    // second block and leaves the pointer there, so the next <action> found is the separator.
    ASSERT_EQ(node[0].action_total, 2);
    EXPECT_STREQ(node[0].actions[0]->name, "First");
    EXPECT_STREQ(node[0].actions[0]->icon.c_str(), "two.png");
    EXPECT_EQ(node[0].actions[1]->type, ACTION_SEPARATOR);
}

TEST_F(PageTest, LegacyPairsDropEmptyCommands)
{
    struct { const char *pairs; int total; const char *first, *second; } cases[] = {
        {"<action_1_name>A</action_1_name><action_1>a</action_1><action_2_name>B</action_2_name>"
         "<action_2></action_2><action_3_name>C</action_3_name><action_3>c</action_3>", 2, "c", nullptr},
        {"<action_1_name></action_1_name><action_1></action_1><action_2_name></action_2_name>"
         "<action_2></action_2><action_3_name></action_3_name><action_3></action_3>", 0, nullptr, nullptr},
        {"<action_1_name>A</action_1_name><action_1>a</action_1><action_2_name>B</action_2_name>"
         "<action_2>b</action_2><action_3_name>C</action_3_name><action_3>c</action_3>", 3, "b", "c"},
    };
    for (const auto &c : cases) {
        std::string page = std::string("<page><pffv>2</pffv><node><type>object</type><name>n</name>") +
                           "<description></description><x_position>0</x_position>"
                           "<y_position>0</y_position><model>cube.obj</model>" + c.pairs +
                           "</node></page>";
        ASSERT_EQ(load_text(page), 0) << c.pairs;
        ASSERT_EQ(node[0].action_total, c.total) << c.pairs;
        // The expected texts start at index 1, not 0. In the first row the empty middle pair is
        // dropped and "c" moves up to index 1, so there is no gap in the list.
        if (c.first) {
            EXPECT_STREQ(node[0].actions[1]->command.c_str(), c.first);
        }
        if (c.second) {
            EXPECT_STREQ(node[0].actions[2]->command.c_str(), c.second);
        }
    }
    // The pair that was dropped does not lend its name to the next one.
    std::string page = "<page><pffv>3</pffv><node><type>object</type><name>n</name>"
                       "<description></description><x_position>0</x_position>"
                       "<y_position>0</y_position><model>cube.obj</model>"
                       "<action_1_name>Lost</action_1_name><action_1></action_1>"
                       "<action_2_name></action_2_name><action_2>b</action_2>"
                       "<action_3_name></action_3_name><action_3></action_3></node></page>";
    ASSERT_EQ(load_text(page), 0);
    ASSERT_EQ(node[0].action_total, 1);
    // The first pair has the name "Lost" but no command. The second has a command and no name, so
    // an empty name here shows that nothing was carried over.
    EXPECT_STREQ(node[0].actions[0]->name, "");
    EXPECT_STREQ(node[0].actions[0]->command.c_str(), "b");
}

TEST_F(PageTest, LongValuesAreCutToTheirFields)
{
    // Each value is longer than its field and uses one repeated letter, so the kept length can be
    // read off directly: 30 for names, 50 for descriptions and label texts, 60 for action names.
    std::string n40(40, 'n'), d70(70, 'd'), a90(90, 'a'), c400(400, 'c'), t60(60, 't');
    std::string body = "<node><type>object</type><name>" + n40 + "</name><description>" + d70 +
                       "</description><x_position>0</x_position><y_position>0</y_position>"
                       "<model>cube.obj</model><action><type>command</type><owner>0</owner>\n<name>" +
                       a90 + "</name>\n<command>" + c400 + "</command>\n<icon>" + c400 +
                       "</icon></action></node>\n" + label_block(t60, 0, 0);
    ASSERT_EQ(load_text(v4_page(body)), 0);
    EXPECT_EQ(std::string(node[0].name), n40.substr(0, 30));
    EXPECT_EQ(std::string(node[0].description), d70.substr(0, 50));
    EXPECT_EQ(std::string(node[0].actions[0]->name), a90.substr(0, 60));
    EXPECT_EQ(node[0].actions[0]->command, c400);   // commands and icons are kept whole
    EXPECT_EQ(node[0].actions[0]->icon, c400);
    EXPECT_EQ(std::string(node[1].description), t60.substr(0, 50));

    std::string title(60, 'T');
    ASSERT_EQ(scene_load_page("test.pelm", title.c_str()), 0);
    EXPECT_EQ(std::string(scene_page_title), title.substr(0, 40));
}

// Fields count characters: values whose multi-byte characters pass the old byte sizes are
// kept whole, and a value over its limit loses whole characters only. Commands, icons and
// page files are kept whole.
TEST_F(PageTest, CutsKeepWholeUtf8Sequences)
{
    ASSERT_EQ(scene_load_page(fixture("utf8_cuts.pelm").c_str(), "Cuts"), 0);
    ASSERT_EQ(node_total, 6);
    enum { NAME, DESCRIPTION, ACTION_NAME, COMMAND, ICON };
    // Each row says how many filler letters come first and which characters must follow them
    // whole. In the first row 29 letters and a two-byte character make 30 characters in 31 bytes,
    // so a limit counted in bytes would have lost the last one. The fourth makes a command of 257
    // + 4 = 261 bytes.
    struct { int node; int field; char filler; int kept; const char *whole; } cases[] = {
        {0, NAME, 'A', 29, "\xC3\xA9"},   // 31 characters: the last one is cut
        {0, DESCRIPTION, 'B', 48, "\xE2\x82\xAC" "z"}, {0, ACTION_NAME, 'E', 58, "\xF0\x9F\x98\x80"},
        {0, COMMAND, 'C', 257, "\xF0\x9D\x84\x9E"},  {0, ICON, 'I', 259, "\xC3\xA9"},
        {1, NAME, 'F', 28, "\xE2\x82\xAC"},        {1, DESCRIPTION, 'G', 47, "\xF0\x9D\x84\x9E"},
        {1, ACTION_NAME, 'J', 59, "\xC3\xA9"},      {1, COMMAND, 'H', 259, "\xC3\xA9"},
        {1, ICON, 'K', 258, "\xE2\x82\xAC"},
        {2, NAME, 'L', 27, "\xF0\x9F\x98\x80"},    {2, DESCRIPTION, 'M', 49, "\xC3\xBC"},
        {2, ACTION_NAME, 'O', 58, "\xE2\x82\xAC"}, {2, COMMAND, 'N', 258, "\xE2\x82\xAC"},
        {2, ICON, 'P', 257, "\xF0\x9D\x84\x9E"},
        {3, NAME, 'Q', 28, "\xC3\xA9"},              {3, DESCRIPTION, 'R', 47, "\xE2\x82\xAC"},
        {3, ACTION_NAME, 'S', 56, "\xF0\x9F\x98\x80"}, {3, COMMAND, 'T', 256, "\xF0\x9D\x84\x9E"},
        {3, ICON, 'W', 257, "\xE2\x82\xAC"},
        {4, NAME, 'X', 29, "\xE2\x82\xAC"},        {4, DESCRIPTION, 'Y', 49, "\xF0\x9D\x84\x9E"},
        {4, COMMAND, 'Z', 257, "\xF0\x9D\x84\x9E"},
        {5, DESCRIPTION, 'V', 48, "\xF0\x9D\x84\x9E"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "node " << c.node << " field " << c.field);
        const node_record &n = node[c.node];
        const char *value = c.field == NAME ? n.name
                          : c.field == DESCRIPTION ? n.description
                          : c.field == ACTION_NAME ? n.actions[0]->name
                          : c.field == COMMAND ? n.actions[0]->command.c_str() : n.actions[0]->icon.c_str();
        EXPECT_EQ(std::string(value), std::string((size_t)c.kept, c.filler) + c.whole);
    }
}

TEST_F(PageTest, OlderActionPairsAndTitlesAreCutOnCharacterBoundaries)
{
    std::string name = std::string(59, 'n') + "\xE2\x82\xAC\xE2\x82\xAC";   // 61 characters
    std::string command = std::string(258, 'c') + "\xF0\x9D\x84\x9E";   // crosses 260
    // The same long command is tried on both older forms: the second half of a numbered pair for
    // the object, and the <action> element that holds the target of a page node before version 4.
    std::string body = "<node><type>object</type><name>o</name><description></description>"
                       "<x_position>0</x_position><y_position>0</y_position><model>cube.obj</model>"
                       "<action_1_name>" + name + "</action_1_name><action_1>" + command +
                       "</action_1><action_2_name></action_2_name><action_2></action_2>"
                       "<action_3_name></action_3_name><action_3></action_3></node>\n"
                       "<node><type>page</type><name>p</name><description></description>"
                       "<x_position>0</x_position><y_position>0</y_position><model>cube.obj</model>"
                       "<action>" + command + "</action></node>\n";
    ASSERT_EQ(load_text("<page>\n<pffv>003</pffv>\n" + body + "</page>\n"), 0);
    ASSERT_EQ(node_total, 2);
    EXPECT_EQ(std::string(node[0].actions[0]->name), std::string(59, 'n') + "\xE2\x82\xAC");
    EXPECT_EQ(node[0].actions[0]->command, command);   // kept whole
    EXPECT_EQ(node[1].actions[0]->command, command);

    // The third title is 37 letters and four emoji, 41 characters, so just one emoji goes. The
    // last also has 41, but cutting after 40 would leave an "e" without its accent, so the letter
    // goes too and 39 remain.
    struct { std::string title; std::string kept; } titles[] = {
        // Titles hold 40 characters whatever their bytes.
        {std::string(39, 't') + "\xC3\xA9x", std::string(39, 't') + "\xC3\xA9"},
        {std::string(38, 't') + "\xE2\x82\xAC\xE2\x82\xAC", std::string(38, 't') + "\xE2\x82\xAC\xE2\x82\xAC"},
        {std::string(37, 't') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
         std::string(37, 't') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        {std::string(39, 't') + "e\xCC\x81", std::string(39, 't')},   // the accent keeps its letter
    };
    for (const auto &t : titles) {
        ASSERT_EQ(scene_load_page("test.pelm", t.title.c_str()), 0);
        EXPECT_EQ(std::string(scene_page_title), t.kept);
    }
}

// ---------------------------------------------------------------------------------------
// Reader: results

TEST_F(PageTest, RequiredElementsMissingGiveASyntaxError)
{
    const std::string model_fields =
        "<name>n</name><description>d</description><x_position>1</x_position>"
        "<y_position>2</y_position><model>cube.obj</model>";
    // Fields are searched forward in a fixed order, so a required one that is missing or stands
    // too early gives 4. The target of a page node is <page_file> in version 4 and <action> in
    // version 3, and neither accepts the other's. A node with a missing or unknown type is skipped
    // and is no error.
    struct { const char *what; const char *version; std::string body; int result; } cases[] = {
        {"complete object", "4", "<type>object</type>" + model_fields, 0},
        {"object without name", "4", "<type>object</type><description>d</description>"
         "<x_position>1</x_position><y_position>2</y_position><model>m</model>", 4},
        {"object without model", "4", "<type>object</type><name>n</name><description>d</description>"
         "<x_position>1</x_position><y_position>2</y_position>", 4},
        {"model before name", "4", "<type>object</type><model>cube.obj</model><name>n</name>"
         "<description>d</description><x_position>1</x_position><y_position>2</y_position>", 4},
        {"page with target", "4", "<type>page</type>" + model_fields + "<page_file>p.pelm</page_file>", 0},
        {"page without page_file", "4", "<type>page</type>" + model_fields, 4},
        {"version 4 page with only <action>", "4", "<type>page</type>" + model_fields +
         "<action>p.pelm</action>", 4},
        {"version 3 page with <action>", "3", "<type>page</type>" + model_fields +
         "<action>p.pelm</action>", 0},
        {"version 3 page with <page_file>", "3", "<type>page</type>" + model_fields +
         "<page_file>p.pelm</page_file>", 4},
        {"legacy object without pairs", "3", "<type>object</type>" + model_fields, 4},
        {"legacy object without action_3", "2", "<type>object</type>" + model_fields +
         "<action_1_name></action_1_name><action_1></action_1><action_2_name></action_2_name>"
         "<action_2></action_2><action_3_name></action_3_name>", 4},
        {"label without text", "4", "<type>label</type><x_position>1</x_position><y_position>2</y_position>", 4},
        {"label without y", "4", "<type>label</type><text>t</text><x_position>1</x_position>", 4},
        {"link without to_id", "4", "<type>link</type><from_id>0</from_id>", 4},
        {"line without from", "4", "<type>line</type><to>n</to>", 4},
        {"node without type", "4", "<name>n</name>", 0},
        {"unknown type", "4", "<type>sphere</type>", 0},
    };
    for (const auto &c : cases) {
        // A good label stands before the tested node and a link after it. When the node is broken,
        // the label has already been read, so the zero counts below show that a partly read page
        // is thrown away. The link names a second node that some rows do not have, which is no
        // error either.
        std::string page = std::string("<page><pffv>") + c.version + "</pffv>" +
                           label_block("before", 0, 0) + "<node>" + c.body + "</node>" +
                           link_block(0, 1) + "</page>";
        // A count left over from other work is imitated here, so the 0 expected after a failure
        // must come from the loader.
        node_label_total = 9;
        EXPECT_EQ(load_text(page), c.result) << c.what;
        if (c.result == 4) {
            EXPECT_EQ(node_total, 0) << c.what;
            EXPECT_EQ(line_total, 0) << c.what;
            EXPECT_EQ(node_label_total, 0) << c.what;
        } else {
            EXPECT_GE(node_total, 1) << c.what;
        }
        EXPECT_EQ(xml, nullptr) << c.what;   // the buffer is released on every path
    }
}

TEST_F(PageTest, BadFilesGiveTheirResultWithoutHarm)
{
    std::string sample = read_text(fixture("written.pelm"));
    std::string binary;
    unsigned seed = 12345;
    // The fixed seed makes the same 4096 bytes on each run. They contain no "<", so no line of
    // them can be kept by the scanner.
    for (int i = 0; i < 4096; i++) {
        seed = seed * 1103515245u + 12345u;
        char c = (char)(seed >> 16);
        binary += c == '<' ? '>' : c;   // no element can start
    }
    using namespace std::string_literals;
    // NUL bytes between elements, inside a tag and inside a value are all ignored.
    std::string with_nuls = "<page>\n<pffv>4</p\0\0ffv>\0\0<node>\0"
                            "<type>label</type><text>t\0ext</text><x_position>1</x_position>"
                            "<y_position>2</y_position></node>\n</page>\n"s;
    std::string long_text = v4_page("<node>\n<type>label</type>\n<text>" + std::string(5000, 'x') +
                                    "</text>\n<x_position>1</x_position><y_position>2</y_position></node>\n");
    // A page needs <page>, then <pffv>, then </page>, or the result is 3. A version that overflows
    // stops at the largest integer and counts as newer, result 2, while a huge negative one stops
    // at the smallest and is read as an old page. Cutting 8 bytes from the sample removes
    // "</page>" and its line end. The line break after the first noise lets the sample start on a
    // line of its own.
    struct { const char *what; std::string text; int result; int nodes; } cases[] = {
        {"empty file", "", 3, 0},
        {"binary data", binary, 3, 0},
        {"binary around a page", binary + "\n" + sample + binary, 0, 4},
        {"NUL bytes", with_nuls, 0, 1},
        {"5000-character line", long_text, 0, 1},
        {"truncated in a node", sample.substr(0, sample.size() / 2), 3, 0},
        {"truncated before </page>", sample.substr(0, sample.size() - 8), 3, 0},
        {"no <page>", "<pffv>4</pffv>\n</page>\n", 3, 0},
        {"no </page>", "<page>\n<pffv>4</pffv>\n", 3, 0},
        {"no <pffv>", "<page>\n<node></node>\n</page>\n", 3, 0},
        {"<pffv> after </page>", "<page>\n</page>\n<pffv>4</pffv>\n", 3, 0},
        {"newer version", "<page><pffv>5</pffv></page>", 2, 0},
        {"huge version", "<page><pffv>99999999999999999999999</pffv></page>", 2, 0},
        {"huge negative version", "<page><pffv>-99999999999999999999999</pffv></page>", 0, 0},
        {"elements out of order", v4_page("<node><type>label</type><x_position>1</x_position>"
                                          "<text>t</text><y_position>2</y_position></node>"), 4, 0},
        {"only angle brackets", std::string(3000, '<'), 3, 0},
        {"nested pages", "<page><page><pffv>4</pffv></page></page>", 0, 0},
    };
    for (const auto &c : cases) {
        int result = load_text(c.text);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(node_total, c.nodes) << c.what;
        EXPECT_EQ(xml, nullptr) << c.what;
    }
    // Loading these two again checks the stored text and not only the result: the long label is
    // cut to 50 characters, and the NUL inside "t", NUL, "ext" leaves no trace.
    ASSERT_EQ(load_text(long_text), 0);
    EXPECT_EQ(std::string(node[0].description), std::string(50, 'x'));
    ASSERT_EQ(load_text(with_nuls), 0);
    EXPECT_STREQ(node[0].description, "text");
}

TEST_F(PageTest, HugeNumbersSaturate)
{
    // Positions beyond the float range end at the largest float of either sign. The second link's
    // ids stop at the integer limits, which still name no node, so that link is dropped while the
    // page loads.
    std::string body = "<node><type>label</type><text>far</text><x_position>1e999</x_position>"
                       "<y_position>-99999999999999999999999999999999999999999999</y_position></node>\n"
                       "<node><type>label</type><text>nan</text><x_position>nan</x_position>"
                       "<y_position>2</y_position></node>\n" +
                       link_block(0, 1) +
                       "<node><type>link</type><from_id>99999999999999999999</from_id>"
                       "<to_id>-99999999999999999999</to_id></node>\n";
    ASSERT_EQ(load_text(v4_page(body)), 0);
    EXPECT_EQ(node[0].x, FLT_MAX);
    EXPECT_EQ(node[0].y, -FLT_MAX);
    EXPECT_EQ(node[1].x, 0.0f);
    ASSERT_EQ(line_total, 1);   // the link to no node is not kept
    EXPECT_EQ(line[0].to_id, 1);
}

TEST_F(PageTest, LinksMustJoinNodesOfThePage)
{
    // The first link stands before its nodes, so links can only be checked once the whole page has
    // been read. With nodes 0 to 2, the links to 3 and from -1 are dropped. 0 to 2 repeats 2 to 0,
    // since direction does not make a pair different, and the direction read first is kept.
    std::string body = link_block(1, 2) +   // names nodes that come later in the file
                       label_block("a", 0, 0) + label_block("b", 1, 1) + label_block("c", 2, 2) +
                       link_block(0, 3) + link_block(-1, 0) + link_block(2, 0) + link_block(0, 2) +
                       link_block(1, 0);
    ASSERT_EQ(load_text(v4_page(body)), 0);
    ASSERT_EQ(line_total, 3);
    EXPECT_EQ(line[0].from_id, 1);
    EXPECT_EQ(line[0].to_id, 2);
    EXPECT_EQ(line[1].from_id, 2);   // the duplicate 0-2 was refused
    EXPECT_EQ(line[1].to_id, 0);
    EXPECT_EQ(line[2].from_id, 1);
    EXPECT_EQ(line[2].to_id, 0);
}

TEST_F(PageTest, FullPageReadsAndOneMoreNodeIsTooMany)
{
    std::string body;
    for (int i = 0; i < MAX_NODES; i++)
        body += label_block("n" + std::to_string(i), (float)i, 0);
    // The links form a ring, 0 to 1, 1 to 2 and so on, with the last node joined back to 0. No
    // pair occurs twice, so none of the 255 is refused as a duplicate.
    for (int i = 0; i < MAX_LINKS; i++)
        body += link_block(i, (i + 1) % MAX_NODES);
    ASSERT_EQ(load_text(v4_page(body)), 0);
    EXPECT_EQ(node_total, 255);
    EXPECT_EQ(line_total, 255);
    EXPECT_STREQ(node[254].name, "_lbl254lbl_");

    // Unlike a syntax error, too many nodes leaves the 255 that were read in the table, and just
    // the result tells the caller that the page is not complete.
    ASSERT_EQ(load_text(v4_page(body + label_block("one more", 0, 0))), 5);
    EXPECT_EQ(node_total, 255);
    EXPECT_EQ(xml, nullptr);
    // A 256th link is dropped silently.
    ASSERT_EQ(load_text(v4_page(body + link_block(0, 2))), 0);
    EXPECT_EQ(line_total, 255);
}

TEST_F(PageTest, UnreadablePagesAndTheXmlToPelmRetry)
{
    // When neither the .xml name nor the .pelm name tried after it can be read, the result is 1
    // and the name that was asked for stays recorded.
    EXPECT_EQ(scene_load_page("nowhere.pelm", "Nowhere"), 1);
    EXPECT_EQ(node_total, 0);
    EXPECT_EQ(scene_load_page("nowhere.xml", "Nowhere"), 1);
    EXPECT_STREQ(scene_page_file_name, "nowhere.xml");

    // Only the .pelm file exists, so asking for old.xml must fail first and then succeed under the
    // other ending. The recorded name has to be the file that was really read, or the next save
    // would go to a different one. The full path below follows the same rule.
    write_text(pages + "old.pelm", v4_page(label_block("moved", 0, 0)));
    ASSERT_EQ(scene_load_page("old.xml", "Old"), 0);
    EXPECT_STREQ(scene_page_file_name, "old.pelm");
    EXPECT_EQ(node_total, 1);

    std::string full = pages + "old.xml";
    ASSERT_EQ(scene_load_page(full.c_str(), "Old"), 0);
    EXPECT_EQ(std::string(scene_page_file_name), pages + "old.pelm");

    // An existing ".xml" file is read under its own name.
    write_text(pages + "kept.xml", v4_page(""));
    ASSERT_EQ(scene_load_page("kept.xml", "Kept"), 0);
    EXPECT_STREQ(scene_page_file_name, "kept.xml");
}

// A path too long for the page-name field is refused, never cut into the name of another
// page (here the page its first 259 characters name).
TEST_F(PageTest, APathLongerThanTheFieldIsRefused)
{
    // The padding makes the path exactly 259 characters: the folder, the letters and 5 for
    // ".pelm". The longer path begins with the same 259 characters and both files exist, so a
    // loader that cut the name would open a valid page and report success.
    std::string shorter = pages + std::string(259 - pages.size() - 5, 'p') + ".pelm";
    ASSERT_EQ(shorter.size(), 259u);
    write_text(shorter, v4_page(label_block("the wrong page", 0, 0)));
    std::string longer = shorter + "-other.pelm";
    write_text(longer, v4_page(label_block("the right page", 0, 0)));
    EXPECT_EQ(scene_load_page(longer.c_str(), "Long"), 1);
    EXPECT_NE(std::string(scene_page_file_name), shorter);
    ASSERT_EQ(scene_load_page(shorter.c_str(), "Short"), 0);   // a name that fits still loads
    EXPECT_EQ(std::string(scene_page_file_name), shorter);
}

// The count lives outside the test because the hook is a plain function without arguments and has
// nowhere else to keep it. It is set to 0 before use.
int page_settled_calls;
void count_page_settled() { page_settled_calls++; }

TEST_F(PageTest, SuccessfulReadSettlesTheSceneAndRefreshesTheTemplate)
{
    // The unsaved-edit mark is the application's: the scene tells it that a page was read.
    scene_page_settled = count_page_settled;
    page_settled_calls = 0;
    // These values stand for a scene still moving from the page before. A successful load must
    // stop it, or the new page would drift away from its home position.
    scene_floor.inertia_x = 3.0f;
    scene_floor.inertia_y = -2.0f;
    scene_floor.inertia_frames = 12;
    // Marking the template as absent first makes it visible that the load has filled it: the flag
    // is cleared, and the description and action come from the object in the page.
    template_object.absent = 1;
    std::string body = "<node><type>object</type><name>Template</name><description>from template"
                       "</description><x_position>0</x_position><y_position>0</y_position>"
                       "<model>cube.obj</model><action><type>command</type><owner>0</owner>"
                       "<name>Open</name><command>xdg-open $NAME</command><icon></icon></action></node>\n";
    ASSERT_EQ(load_text(v4_page(body)), 0);
    EXPECT_EQ(page_settled_calls, 1);
    EXPECT_EQ(scene_floor.inertia_x, 0.0f);
    EXPECT_EQ(scene_floor.inertia_y, 0.0f);
    EXPECT_EQ(scene_floor.inertia_frames, 0);
    EXPECT_EQ(template_object.absent, 0);
    EXPECT_STREQ(template_object.node.description, "from template");
    ASSERT_EQ(template_object.node.action_total, 1);
    EXPECT_STREQ(template_object.node.actions[0]->command.c_str(), "xdg-open $NAME");

    EXPECT_EQ(load_text("<page></page>"), 3);
    EXPECT_EQ(page_settled_calls, 1);   // a failed read changes no scene state
    // The hook is a global, so it is taken out again before other tests load pages.
    scene_page_settled = nullptr;
}

// ---------------------------------------------------------------------------------------
// Saving: failures and model names

TEST_F(PageTest, FailedSaveLeavesTheOldFileUntouched)
{
    const std::string old_text = "old page text\n";
    // Each function replaces one file operation and leaves the others real, so the save fails at a
    // different stage in each row. The lambdas capture nothing, which is what lets them be stored
    // as plain function pointers.
    struct { const char *what; void (*break_it)(); } cases[] = {
        {"open", [] { safe_file.open = [](const char *, const char *) -> FILE * { return nullptr; }; }},
        {"write", [] { safe_file.write = [](const void *, size_t, size_t, FILE *) -> size_t { return 0; }; }},
        {"flush", [] { safe_file.flush = [](FILE *) { return 1; }; }},
        {"rename", [] { safe_file.rename = [](const char *, const char *) { return -1; }; }},
    };
    build_sample_page();
    for (const auto &c : cases) {
        write_text(pages + "kept.pelm", old_text);
        safe_file = safe_file_default;
        c.break_it();
        EXPECT_EQ(scene_save_page("kept.pelm"), 1) << c.what;
        // The real operations come back before the checks, since a failure in them should not
        // leave the table broken for the next row.
        safe_file = safe_file_default;
        EXPECT_EQ(read_text(pages + "kept.pelm"), old_text) << c.what;
        // The folder must hold just kept.pelm. In the write, flush and rename rows the failure
        // comes after a file could have been opened, so this count shows that the save cleans up
        // after itself.
        int files = 0;
        for (const auto &entry : fs::directory_iterator(pages)) {
            (void)entry;
            files++;
        }
        EXPECT_EQ(files, 1) << c.what << ": a temporary file was left behind";
    }
    EXPECT_EQ(scene_save_page((root + "/no/such/folder/page.pelm").c_str()), 1);
    // With the operations restored, the same tables save correctly, so the failed attempts have
    // changed nothing in memory either.
    ASSERT_EQ(scene_save_page("kept.pelm"), 0);
    EXPECT_EQ(read_text(pages + "kept.pelm"), read_text(fixture("written.pelm")));
}

TEST_F(PageTest, ModelThatCannotLoadKeepsItsFileNameOnSaving)
{
    std::string body;
    // The four names are a missing file, a real one, none at all, and a missing file in a
    // subfolder. Only the second can give a model id other than 0.
    for (const char *model : {"nothere.obj", "cube.obj", "", "sub/also-missing.obj"})
        body += std::string("<node><type>object</type><name>n</name><description></description>"
                            "<x_position>0</x_position><y_position>0</y_position><model>") +
                model + "</model></node>\n";
    ASSERT_EQ(load_text(v4_page(body)), 0);
    ASSERT_EQ(node_total, 4);
    EXPECT_EQ(node[0].model_id, 0);   // the default object stands in
    EXPECT_FLOAT_EQ(node[0].max_x, models[0].max_x);
    EXPECT_NE(node[1].model_id, 0);
    EXPECT_EQ(node[3].model_id, 0);

    ASSERT_EQ(scene_save_page("again.pelm"), 0);
    // The names must come from each node's own model_file. Taking them from the model shown would
    // replace both missing names with the default object's and lose what the page asked for.
    std::string text = read_text(pages + "again.pelm");
    EXPECT_NE(text.find("\t\t<model>nothere.obj</model>\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t<model>cube.obj</model>\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t<model></model>\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t<model>sub/also-missing.obj</model>\n"), std::string::npos);

    // Once the file is there, the next read shows the real model.
    write_text(objects + "nothere.obj", CUBE_OBJ);
    ASSERT_EQ(scene_load_page("again.pelm", "Again"), 0);
    EXPECT_NE(node[0].model_id, 0);
    EXPECT_STREQ(models[node[0].model_id].file_name, "nothere.obj");
}

// ---------------------------------------------------------------------------------------
// Creating, deleting and testing page files

TEST_F(PageTest, CreatedPageIsTheEmptyPageAndIsNeverOverwritten)
{
    // A new page stores its colour as -1.00 and so starts in the default colour. Tabs stand where
    // the later writer puts line breaks, which makes no difference to the reader because the tags
    // are searched for in the text.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<page>\n\t<pffv>004</pffv>\n"
        "\t<properties>\t<x_position>0.00</x_position>\t<y_position>0.00</y_position>\t<colour>"
        "\t\t<red>-1.00</red>\t\t<green>-1.00</green>\t\t<blue>-1.00</blue>\t</colour>"
        "\t</properties></page>\n";
    ASSERT_EQ(xml_create_page("new.pelm"), 0);
    EXPECT_EQ(read_text(pages + "new.pelm"), expected);

    // Home, colour flag and node count are given leftover values, so reading the empty page has to
    // reset each of them.
    scene_floor.home_x = 40.0f;
    scene_floor.colour_default = 0;
    node_total = 3;
    ASSERT_EQ(scene_load_page("new.pelm", "New"), 0);
    EXPECT_EQ(node_total, 0);
    EXPECT_EQ(line_total, 0);
    EXPECT_FLOAT_EQ(scene_floor.home_x, 0.0f);
    EXPECT_FLOAT_EQ(scene_floor.home_y, 0.0f);
    EXPECT_EQ(scene_floor.colour_default, 1);
    EXPECT_FLOAT_EQ(scene_floor.colour[2], pelmora_options.default_page_colour.blue);

    write_text(pages + "new.pelm", "mine");
    EXPECT_EQ(xml_create_page("new.pelm"), 1);
    EXPECT_EQ(read_text(pages + "new.pelm"), "mine");
    // Without any permissions the file cannot be read by an ordinary user, but it still exists,
    // and that alone must stop the creation. The mode is put back so that the content can be
    // compared.
    chmod((pages + "new.pelm").c_str(), 0);
    EXPECT_EQ(xml_create_page("new.pelm"), 1);
    chmod((pages + "new.pelm").c_str(), 0644);
    EXPECT_EQ(read_text(pages + "new.pelm"), "mine");

    // A result of 2 means that the page could not be created, as opposed to 1 for a name that is
    // already taken.
    EXPECT_EQ(xml_create_page((root + "/no/such/folder/p.pelm").c_str()), 2);
}

TEST_F(PageTest, DeletingAndWritabilityReportAsTheirCallersExpect)
{
    // Deleting a page that is not there counts as success, because the state the caller wants is
    // already reached. Only a file that remains gives 1, here a folder with something in it.
    EXPECT_EQ(xml_delete_page("absent.pelm"), 0);
    write_text(pages + "gone.pelm", "x");
    EXPECT_EQ(xml_delete_page("gone.pelm"), 0);
    EXPECT_FALSE(fs::exists(pages + "gone.pelm"));
    fs::create_directories(pages + "busy.pelm/inside");   // exists, but cannot be removed
    EXPECT_EQ(xml_delete_page("busy.pelm"), 1);

    // The result 0 means writable. The test is done by opening the page, so a missing one is left
    // behind as an empty file, while an existing one must keep its content and not be emptied.
    EXPECT_EQ(xml_is_page_writable("fresh.pelm"), 0);
    EXPECT_TRUE(fs::exists(pages + "fresh.pelm"));
    EXPECT_EQ(fs::file_size(pages + "fresh.pelm"), 0u);
    write_text(pages + "full.pelm", "content");
    EXPECT_EQ(xml_is_page_writable("full.pelm"), 0);
    EXPECT_EQ(read_text(pages + "full.pelm"), "content");
    EXPECT_EQ(xml_is_page_writable("busy.pelm"), 1);
    EXPECT_EQ(xml_is_page_writable((root + "/no/such/folder/p.pelm").c_str()), 1);
}

TEST_F(PageTest, NamesResolveInThePageFolderUnlessTheyHoldASlash)
{
    // A slash anywhere in the name makes it a path that is copied unchanged, even a relative one
    // such as sub/home.pelm. Only bare names get the page folder put in front.
    char out[XML_PATH_SIZE];
    xml_resolve_page_name("home.pelm", out, sizeof out);
    EXPECT_EQ(std::string(out), pages + "home.pelm");
    xml_resolve_page_name("/elsewhere/home.pelm", out, sizeof out);
    EXPECT_STREQ(out, "/elsewhere/home.pelm");
    xml_resolve_page_name("sub/home.pelm", out, sizeof out);
    EXPECT_STREQ(out, "sub/home.pelm");
    // Eight bytes hold seven characters and the NUL, so "/a/very" is what fits. The copy must end
    // there and stay terminated.
    char small[8];
    xml_resolve_page_name("/a/very/long/name.pelm", small, sizeof small);
    EXPECT_STREQ(small, "/a/very");
}

TEST_F(PageTest, ResultMessages)
{
    // The numbers are the load results. One without a text of its own, such as 6 or -1, gets the
    // general message, so a caller always has something to show.
    struct { int result; const char *text; } cases[] = {
        {1, "Failed to open page file."},
        {2, "Failed to load page file.  It apears to be from a newer version of Pelmora."},
        {3, "Failed to load page file.  It does not apear to be a valid Pelmora file."},
        {4, "The page file contains syntax errors and will not be loaded."},
        {5, "The page file contains too many items and cannot be loaded."},
        {6, "Failed to load page file."},
        {-1, "Failed to load page file."},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(xml_page_result_message(c.result), c.text) << c.result;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Files that are no page

// A page that names a FIFO, a device, a socket or a folder is refused at once with
// "unreadable", never waited on; so is the ".pelm" tried for a ".xml" name.
TEST_F(PageTest, SpecialFilesAreRefusedWithoutWaiting)
{
    for (const special_file_kind &k : SPECIAL_FILE_KINDS) {
        SCOPED_TRACE(k.label);
        std::string name = std::string(k.label) + ".pelm";
        ASSERT_EQ(k.make(pages + name), 0);
        std::string full = pages + name;
        // No file with this .xml name exists, so loading it goes on to the .pelm name and meets
        // the special file there.
        std::string old_name = std::string(k.label) + ".xml";
        // Opening a FIFO for reading normally waits until a writer comes, so the calls run under a
        // limit of five seconds. The different return values tell which of the three steps failed.
        int rc = run_within_seconds(5, [&] {
            if (xml_load_file(full.c_str()) != 1 || xml != nullptr)
                return 1;
            if (scene_load_page(full.c_str(), "Special") != 1 || node_total != 0)
                return 2;
            if (scene_load_page(old_name.c_str(), "Special") != 1)
                return 3;
            return 0;
        });
        EXPECT_EQ(rc, 0);
    }
}

// Pages larger than the cap are refused without being read: a sparse file of 1 GB
// takes no time and no memory. One byte under the cap is still a page.
TEST_F(PageTest, PagesLargerThanTheCapAreRefusedUnread)
{
    std::string page = v4_page(label_block("big", 0, 0));
    // The limit itself is still accepted and one byte more is not. The sizes are calculated as
    // off_t, so the additions are done in the type that truncate takes.
    struct row {
        const char *label;
        off_t size;
        int result;
    } rows[] = {
        {"1 GB", (off_t)1 << 30, 1},
        {"cap and one byte", (off_t)READ_FILE_PAGE_CAP + 1, 1},
        {"at the cap", (off_t)READ_FILE_PAGE_CAP, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.label);
        // The page is written anew for each row because the row before stretched the file. Growing
        // it with truncate fills the rest with NUL bytes, which the scanner ignores, so the row at
        // the cap still gives its one node.
        write_text(pages + "big.pelm", page);
        ASSERT_EQ(truncate((pages + "big.pelm").c_str(), r.size), 0);
        EXPECT_EQ(scene_load_page("big.pelm", "Big"), r.result);
        EXPECT_EQ(node_total, r.result == 0 ? 1 : 0);
        EXPECT_EQ(xml, nullptr);
    }
}

// Texts at their character limits in several scripts and commands past the old 260-byte
// field: every one is read whole, and the page is saved back byte for byte. A command
// longer than the program runs is kept as it is (running it is refused), never cut into
// a shorter command.
TEST_F(PageTest, LongTextsAndCommandsAreReadAndSavedWhole)
{
    const std::string path = std::string(PELMORA_FIXTURES) + "/cli/long_texts.pelm";
    ASSERT_EQ(scene_load_page(path.c_str(), "Long"), 0);
    ASSERT_EQ(node_total, 3);
    // The counts are exactly the field limits of 30, 50 and 60 characters, measured in characters
    // because many of these take three or four bytes. One character lost anywhere would show.
    const struct { const char *text; size_t chars; } fields[] = {
        {node[0].name, 30}, {node[0].description, 50}, {node[0].actions[0]->name, 60},
        {node[1].name, 30}, {node[2].description, 30},   // thirty 4-byte emoji
    };
    for (const auto &f : fields)
        EXPECT_EQ(utf8_count(f.text, strlen(f.text)), f.chars) << f.text;
    EXPECT_EQ(std::string(node[1].name, 3), "\xe6\xbc\xa2");
    ASSERT_EQ(node[0].action_total, 3);
    const action_record *a = node[0].actions[0];
    EXPECT_EQ(a->command.size(), 300u);
    // The end of the command is compared as well as its size. A command cut short could still run
    // and do something wider than what was written, so the last 14 characters must be there.
    EXPECT_EQ(a->command.substr(a->command.size() - 14), "only-this-file");
    EXPECT_EQ(a->icon.size(), 300u);
    // The second action is exactly as long as the longest command the program runs, and the third
    // is longer. Both must be stored whole, since the limit applies to running a command and not
    // to keeping it.
    const std::string &four_k = node[0].actions[1]->command;
    EXPECT_EQ(utf8_count(four_k.data(), four_k.size()), (size_t)ACTION_COMMAND_MAX);
    const std::string &over = node[0].actions[2]->command;
    EXPECT_EQ(over.size(), 5000u);
    EXPECT_GT(utf8_count(over.data(), over.size()), (size_t)ACTION_COMMAND_MAX);

    // Copies (clipboard, undo, dialogs) keep them whole too.
    node_copy_node(3, 0);
    // Slot 3 is the first one behind the page's three nodes, and node_total is not raised for it.
    // The copy is therefore not part of the page, and the save below still writes three nodes.
    EXPECT_EQ(node[3].actions[0]->command, a->command);
    EXPECT_EQ(node[3].actions[2]->command, over);

    ASSERT_EQ(scene_save_page("long.pelm"), 0);
    EXPECT_EQ(read_text(pages + "long.pelm"), read_text(path));
}
