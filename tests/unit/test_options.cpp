// Tests of the options record and "options.xml": defaults, the writer's exact bytes, the
// reader's acceptance rules, the older copy beside the program, bad files and failed writes.
#include <gtest/gtest.h>

#include "platform/null/sys_null.h"
#include "storage/options.h"
#include "support/paths.h"
#include "support/safe_file.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include "test_files.h"
#include "test_special_files.h"
#include "support/read_file.h"
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes a bare file name such as "defaults.xml" and returns the whole file as one string, so a
// test can compare it byte for byte with what the writer gives.
std::string fixture(const char *name)
{
    return read_text(std::string(PELMORA_FIXTURES) + "/options/" + name);
}

// Runs the writer into memory only, with no file involved. A negative result becomes a marker
// text, because a negative length cast to size_t would ask for an enormous string; the comparison
// in the calling test then fails with a readable message.
std::string formatted()
{
    // Must hold the longest text a test produces plus its terminating zero. options_format refuses
    // a buffer that is too small, so a record that outgrows this shows up as the marker text and
    // not as a cut one.
    char text[4096];
    int n = options_format(text, sizeof text);
    return n < 0 ? std::string("<format failed>") : std::string(text, (size_t)n);
}

// An options file of the given version around body (one element a line).
std::string options_file(const char *version, const std::string &body)
{
    // The version is pasted in as text, not as a number, so callers can pass "002", "2", "two" or
    // a run of digits too large for an integer. The body goes in unescaped and has to bring its
    // own tabs and line ends.
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<pelmora_options>\n\t<pffv>" +
           std::string(version) + "</pffv>\n" + body + "</pelmora_options>\n";
}

// Ties the tag in the file to the member of the record, so one loop can set, read or compare every
// flag. The list is kept by hand apart from options_fields, and
// FieldTableDrivesDefaultsWriterAndReader checks that the two agree.
struct flag_field {
    const char *tag;
    // A pointer to member, not an address: it works on the global record and on a local copy
    // alike, as in a.*f.field.
    int32_t options_record::*field;
    int32_t fallback;   // the default
};

// Every flag of the record in the order the file holds them.
const flag_field flag_fields[] = {
    {"show_home_page_title", &options_record::show_home_page_title, 1},
    {"maintain_zoom_level", &options_record::maintain_zoom_level, 0},
    {"action_double_click_run", &options_record::action_double_click_run, 1},
    {"action_exit_action_1", &options_record::action_exit_action_1, 0},
    {"action_exit_any", &options_record::action_exit_any, 0},
    {"action_menu_icons", &options_record::action_menu_icons, 1},
    {"action_menu_title", &options_record::action_menu_title, 0},
    {"splash_screen", &options_record::splash_screen, 1},
    {"confirm_page_file_delete", &options_record::confirm_page_file_delete, 1},
    {"confirm_object_delete", &options_record::confirm_object_delete, 0},
    {"remember_last_model", &options_record::remember_last_model, 1},
    {"disable_graphics_card_warning", &options_record::disable_graphics_card_warning, 0},
    {"good_graphics_card", &options_record::good_graphics_card, 1},
    {"reflections", &options_record::reflections, 1},
    {"object_rotation", &options_record::object_rotation, 1},
    {"zoom_transition", &options_record::zoom_transition, 1},
    {"object_transitions", &options_record::object_transitions, 1},
    {"floor_inertia", &options_record::floor_inertia, 1},
    {"object_inertia", &options_record::object_inertia, 1},
    {"anti_aliasing", &options_record::anti_aliasing, 1},
    {"text_shadows", &options_record::text_shadows, 1},
    {"check_for_updates", &options_record::check_for_updates, 1},
};
constexpr int FLAG_FIELD_TOTAL = (int)(sizeof flag_fields / sizeof flag_fields[0]);
// Stops the build when a row is added or lost. A new flag needs a row above, this number, and an
// entry in options_fields, since the flags there are counted against the same total.
static_assert(FLAG_FIELD_TOTAL == 22);

// Every field away from its default, with the custom colour and the largest update time.
void set_non_defaults()
{
    // Starting from the defaults gives the fields not named below, such as the update server
    // settings and type_to_find, a known value, whatever an earlier step left in the record.
    options_set_defaults();
    // Flags hold 0 or 1, so 1 - fallback is the other legal value: 1 becomes 0 and 0 becomes 1.
    for (const flag_field &f : flag_fields)
        pelmora_options.*f.field = 1 - f.fallback;
    // Differs from the default 4 and lies inside 0 to 8, so the reader has to give it back as it
    // is and not clamped.
    pelmora_options.initial_zoom_level = 7;
    // With exactly this name the writer adds the red, green and blue elements. The 20 is the size
    // of the name field, its terminating zero included.
    str_copy(pelmora_options.default_page_colour.name, "Custom", 20);
    pelmora_options.default_page_colour.red = 0.5f;
    // Above 1 on purpose, as blue is below 0: a reader or writer that limited custom colours to 0
    // to 1 would change both.
    pelmora_options.default_page_colour.green = 1.7f;
    pelmora_options.default_page_colour.blue = -0.25f;
    // The "&amp;" stands in the record as these five characters. Neither side translates entities,
    // so writing and reading must hand the text back unchanged; escaping on one side alone would
    // break the round trip.
    str_copy(pelmora_options.page_folder, "/home/user/My Pages &amp; more/", 261);
    pelmora_options.check_for_updates_next = UINT32_MAX;
}

// Compares the fields that set_non_defaults changes. The update server settings and type_to_find
// are not among them; their own tests compare those, so a field added to the record needs a line
// here or a test of its own.
void expect_same_record(const options_record &a, const options_record &b)
{
    for (const flag_field &f : flag_fields)
        EXPECT_EQ(a.*f.field, b.*f.field) << f.tag;
    EXPECT_EQ(a.initial_zoom_level, b.initial_zoom_level);
    EXPECT_STREQ(a.default_page_colour.name, b.default_page_colour.name);
    // The colour passes through decimal text on its way to the file and back, so it is compared
    // within half a step of the second decimal and not for equality.
    EXPECT_NEAR(a.default_page_colour.red, b.default_page_colour.red, 0.005);
    EXPECT_NEAR(a.default_page_colour.green, b.default_page_colour.green, 0.005);
    EXPECT_NEAR(a.default_page_colour.blue, b.default_page_colour.blue, 0.005);
    EXPECT_STREQ(a.page_folder, b.page_folder);
    EXPECT_EQ(a.check_for_updates_next, b.check_for_updates_next);
}

// What must hold after any read, whatever the file held.
void expect_record_sane()
{
    for (const flag_field &f : flag_fields) {
        int32_t v = pelmora_options.*f.field;
        // Holds whether the reader took the value or not: a flag it refuses keeps what it had
        // before, which was also 0 or 1.
        EXPECT_TRUE(v == 0 || v == 1) << f.tag << " = " << v;
    }
    EXPECT_GE(pelmora_options.initial_zoom_level, 0);
    EXPECT_LE(pelmora_options.initial_zoom_level, 8);
    // Looks for the terminator only within the field's own 20 bytes. A string function would run
    // on past the field if an overlong name had filled it completely, and the check could then
    // pass by accident.
    EXPECT_NE(memchr(pelmora_options.default_page_colour.name, 0, 20), nullptr);
    EXPECT_NE(memchr(pelmora_options.page_folder, 0, 261), nullptr);
    // Text such as "1e999" or "nan" would give an infinity or a NaN when converted plainly.
    // PageColourRules pins the exact replacements; here it only matters that nothing of the kind
    // gets into the record.
    EXPECT_TRUE(std::isfinite(pelmora_options.default_page_colour.red));
    EXPECT_TRUE(std::isfinite(pelmora_options.default_page_colour.green));
    EXPECT_TRUE(std::isfinite(pelmora_options.default_page_colour.blue));
}

// Gives each test an empty folder tree of its own and points the program's global paths into it.
// The options record, the two locations and the safe_file functions are shared by the whole
// process, so SetUp puts all of them into a known state and TearDown restores the paths and
// functions.
class OptionsFile : public ::testing::Test {
protected:
    std::string root;
    // The sizes of these two arrays decide how much is saved and put back, so they have to match
    // the length of the globals.
    char saved_local[261];
    char saved_exe[261];

    void SetUp() override
    {
        // mkdtemp writes the unique name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/pelmora_options_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        memcpy(saved_local, local_data_location, sizeof saved_local);
        memcpy(saved_exe, exe_location, sizeof saved_exe);
        // Only the name is set; the folder is not created. OlderCopyIsReadAndMoved relies on its
        // absence, and the other tests leave it to write_text or to the writer. This location has
        // no slash at its end, while exe_location below has one.
        str_copy(local_data_location, (root + "/data").c_str(), sizeof local_data_location);
        str_copy(exe_location, (root + "/exe/").c_str(), sizeof exe_location);
        std::filesystem::create_directories(root + "/exe");
        // Set here and again in TearDown, so a failing function put in by one test cannot reach
        // the next, even if that test stopped at a fatal assertion.
        safe_file = safe_file_default;
        options_set_defaults();
        sys_null_reset();
    }

    void TearDown() override
    {
        safe_file = safe_file_default;
        memcpy(local_data_location, saved_local, sizeof saved_local);
        memcpy(exe_location, saved_exe, sizeof saved_exe);
        std::error_code ec;
        // The form with an error code does not throw, so trouble while clearing up does not fail a
        // test that has passed.
        std::filesystem::remove_all(root, ec);
    }

    std::string options_path() const { return root + "/data/Pelmora/options.xml"; }
    std::string older_path() const { return root + "/exe/options.xml"; }

    // Goes through a real file and the public reader, so opening and size checks run as well as
    // the parsing. It does not reset the record: elements absent from the text leave their fields
    // alone, so callers set the starting values they want to see kept or replaced.
    int load_text(const std::string &text)
    {
        write_text(options_path(), text);
        return xml_load_options();
    }

    // Names in the Pelmora folder other than options.xml (left-over temporary files).
    int stray_files() const
    {
        // Iterating over a folder that does not exist throws, so call this only after a save or
        // write_text has made the Pelmora folder.
        int total = 0;
        for (auto &e : std::filesystem::directory_iterator(root + "/data/Pelmora"))
            if (e.path().filename() != "options.xml")
                total++;
        return total;
    }
};

// ---- defaults and writer ---------------------------------------------------------------

TEST_F(OptionsFile, DefaultsMatchTheTable)
{
    // Fills every byte with a pattern that is no default. A field that options_set_defaults forgot
    // would then hold 0x5a5a5a5a, instead of passing because SetUp had already put the right value
    // there.
    memset(&pelmora_options, 0x5a, sizeof pelmora_options);
    options_set_defaults();
    for (const flag_field &f : flag_fields)
        EXPECT_EQ(pelmora_options.*f.field, f.fallback) << f.tag;
    EXPECT_EQ(pelmora_options.initial_zoom_level, 4);
    EXPECT_STREQ(pelmora_options.default_page_colour.name, "Blue");
    EXPECT_FLOAT_EQ(pelmora_options.default_page_colour.red, 0.07f);
    EXPECT_FLOAT_EQ(pelmora_options.default_page_colour.green, 0.13f);
    EXPECT_FLOAT_EQ(pelmora_options.default_page_colour.blue, 0.19f);
    EXPECT_STREQ(pelmora_options.page_folder, "");
    EXPECT_EQ(pelmora_options.check_for_updates_next, 0u);
}

TEST_F(OptionsFile, WriterBytesMatchFixtures)
{
    // Each case pairs a fixture with the function that brings the record into the matching state.
    struct {
        const char *fixture;
        std::function<void()> set;
    } cases[] = {
        {"defaults.xml", [] { options_set_defaults(); }},
        {"custom.xml", [] { set_non_defaults(); }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.fixture);
        c.set();
        std::string expected = fixture(c.fixture);
        // Stops with a clear reason when the fixture gave no text, before the comparisons print a
        // long difference.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(formatted(), expected);
        ASSERT_EQ(xml_save_options(), 0);
        // The bytes on disk must equal those in memory, so nothing on the way to the file may
        // convert line ends or add anything.
        EXPECT_EQ(read_text(options_path()), expected);
        EXPECT_EQ(stray_files(), 0);
    }
}

TEST_F(OptionsFile, ColourLinesOnlyForCustom)
{
    for (int i = 0; i < PAGE_COLOUR_TOTAL; i++) {
        options_set_defaults();
        // Only the name changes while the numbers stay those of the default colour. The writer
        // therefore decides by the name alone whether red, green and blue are written.
        str_copy(pelmora_options.default_page_colour.name, page_colours[i].name, 20);
        std::string text = formatted();
        EXPECT_NE(text.find("\t\t<name>" + std::string(page_colours[i].name) + "</name>\n"), std::string::npos);
        EXPECT_EQ(text.find("<red>"), std::string::npos) << page_colours[i].name;
    }
    str_copy(pelmora_options.default_page_colour.name, "custom", 20);   // the test is exact
    EXPECT_EQ(formatted().find("<red>"), std::string::npos);
}

TEST_F(OptionsFile, FormatRefusesASmallBuffer)
{
    set_non_defaults();
    std::string full = formatted();
    // One byte longer than the text, for the terminating zero, and filled with 'x' so that a
    // missing terminator shows.
    std::string buffer(full.size() + 1, 'x');
    // The text alone would fit exactly, but there is no room for the zero: n characters need n + 1
    // bytes.
    EXPECT_EQ(options_format(buffer.data(), (int)full.size()), -1);
    EXPECT_EQ(options_format(buffer.data(), 1), -1);
    EXPECT_EQ(options_format(buffer.data(), 0), -1);
    // The length returned does not count the terminator, which is why formatted can use it
    // directly as the length of its string.
    EXPECT_EQ(options_format(buffer.data(), (int)full.size() + 1), (int)full.size());
    // c_str ends at the first zero, so equality also proves that the terminator stands right
    // behind the text and not earlier.
    EXPECT_EQ(std::string(buffer.c_str()), full);
}

// ---- reading --------------------------------------------------------------------------

TEST_F(OptionsFile, RoundTripKeepsEveryField)
{
    set_non_defaults();
    options_record written = pelmora_options;
    ASSERT_EQ(xml_save_options(), 0);
    // Wipes the record between writing and reading; otherwise values that never reached the file
    // would still compare equal.
    options_set_defaults();
    ASSERT_EQ(xml_load_options(), 0);
    expect_same_record(pelmora_options, written);
    // Tighter than the 0.005 allowed in expect_same_record.
    EXPECT_FLOAT_EQ(pelmora_options.default_page_colour.green, 1.7f);   // custom stays unclamped
}

TEST_F(OptionsFile, RoundTripOfEachFlagAlone)
{
    // Changes one flag at a time and checks all of them after each round trip. When every flag is
    // flipped at once, two tags bound to each other's fields go unnoticed if their defaults are
    // equal; here the wrong field would stand out.
    for (const flag_field &f : flag_fields) {
        SCOPED_TRACE(f.tag);
        options_set_defaults();
        pelmora_options.*f.field = 1 - f.fallback;
        ASSERT_EQ(xml_save_options(), 0);
        options_set_defaults();
        ASSERT_EQ(xml_load_options(), 0);
        // Comparing addresses tells whether g is the changed entry. That works only because both
        // loops take references into the same array; copies would have addresses of their own.
        for (const flag_field &g : flag_fields)
            EXPECT_EQ(pelmora_options.*g.field, &g == &f ? 1 - g.fallback : g.fallback) << g.tag;
    }
}

TEST_F(OptionsFile, FlagsTakeOnlyZeroOrOne)
{
    // Text without digits converts to 0, a legal flag, so "abc" and "" are taken as 0, and "1abc"
    // counts as 1 because conversion stops at the letter. "2" is a number but no flag and is
    // ignored. "-4294967295" belongs to the wrapping cases too: cut to 32 bits it would be 1.
    struct {
        const char *text;
        int taken;   // -1: the field keeps its value
    } cases[] = {
        {"0", 0}, {"1", 1}, {" 1", 1}, {"+1", 1}, {"1abc", 1}, {"01", 1},
        {"2", -1}, {"-1", -1}, {"abc", 0}, {"", 0},
        // 2^32 + 1 and 2^32 must not wrap to 1 and 0.
        {"4294967297", -1}, {"4294967296", -1}, {"-4294967295", -1},
        {"99999999999999999999999999", -1},
    };
    for (const flag_field &f : flag_fields) {
        for (auto &c : cases) {
            SCOPED_TRACE(std::string(f.tag) + " = '" + c.text + "'");
            // Both starting values are needed to tell a kept flag from a stored one. With "2" the
            // result must be 0 after 0 and 1 after 1; a reader that stored a fixed value would
            // pass only one of the two.
            for (int before = 0; before <= 1; before++) {
                options_set_defaults();
                pelmora_options.*f.field = before;
                std::string body = "\t<" + std::string(f.tag) + ">" + c.text + "</" + f.tag + ">\n";
                ASSERT_EQ(load_text(options_file("002", body)), 0);
                EXPECT_EQ(pelmora_options.*f.field, c.taken < 0 ? before : c.taken);
            }
        }
    }
}

TEST_F(OptionsFile, NumbersAreConverted)
{
    // The zoom level is clamped to 0 to 8, so 12 gives 8 and -3 gives 0; 4294967298 is 2^32 + 2
    // and must give 8, not the 2 left after wrapping. The update time accepts hexadecimal and
    // octal prefixes, so "0x10" is 16 and "010" is 8. It stops at 4294967295 when too large, yet
    // small negative numbers wrap: -2 becomes 4294967294.
    struct {
        const char *body;
        std::function<void()> check;
    } cases[] = {
        {"<initial_zoom_level>12</initial_zoom_level>", [] { EXPECT_EQ(pelmora_options.initial_zoom_level, 8); }},
        {"<initial_zoom_level>-3</initial_zoom_level>", [] { EXPECT_EQ(pelmora_options.initial_zoom_level, 0); }},
        {"<initial_zoom_level>6</initial_zoom_level>", [] { EXPECT_EQ(pelmora_options.initial_zoom_level, 6); }},
        {"<initial_zoom_level>x</initial_zoom_level>", [] { EXPECT_EQ(pelmora_options.initial_zoom_level, 0); }},
        {"<initial_zoom_level>99999999999999999999</initial_zoom_level>", [] { EXPECT_EQ(pelmora_options.initial_zoom_level, 8); }},
        {"<initial_zoom_level>-99999999999999999999</initial_zoom_level>", [] { EXPECT_EQ(pelmora_options.initial_zoom_level, 0); }},
        {"<initial_zoom_level>4294967298</initial_zoom_level>", [] { EXPECT_EQ(pelmora_options.initial_zoom_level, 8); }},
        {"<check_for_updates_next>1700000000</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 1700000000u); }},
        {"<check_for_updates_next>0x10</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 16u); }},
        {"<check_for_updates_next>010</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 8u); }},
        {"<check_for_updates_next>4294967295</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 4294967295u); }},
        {"<check_for_updates_next>4294967296</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 4294967295u); }},
        {"<check_for_updates_next>99999999999999999999999</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 4294967295u); }},
        {"<check_for_updates_next>-1</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 4294967295u); }},
        {"<check_for_updates_next>-2</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 4294967294u); }},
        {"<check_for_updates_next>later</check_for_updates_next>", [] { EXPECT_EQ(pelmora_options.check_for_updates_next, 0u); }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.body);
        options_set_defaults();
        // No case expects 77, so a result of 0 for "later" shows that the element was converted
        // and stored, not skipped. The default zoom level 4 serves the zoom cases in the same way.
        pelmora_options.check_for_updates_next = 77;
        ASSERT_EQ(load_text(options_file("002", std::string("\t") + c.body + "\n")), 0);
        c.check();
    }
}

// Puts the elements of one case inside a default_page_colour element. An empty inner text gives a
// block without a name, which leaves the colour as it was.
const char *colour_block(const char *inner)
{
    // Static so that the returned pointer outlives the call. The next call overwrites the text, so
    // a caller must copy it first, as options_file does by taking its body as a string.
    static std::string s;
    s = std::string("\t<default_page_colour>\n") + inner + "\t</default_page_colour>\n";
    return s.c_str();
}

TEST_F(OptionsFile, PageColourRules)
{
    // A known name brings its own three numbers. "Custom" without all three falls back to 0.07,
    // 0.13, 0.19, the numbers of Blue, while an unknown name leaves the old ones. For the cut, 18
    // letters plus a two-byte character make 20 bytes, so the character goes entirely; with 17
    // letters the sum is 19 and it stays.
    struct {
        const char *version;
        const char *inner;
        const char *name;
        float red, green, blue;
    } cases[] = {
        {"002", "\t\t<name>Orange</name>\n", "Orange", 0.25f, 0.13f, 0.00f},
        {"002", "\t\t<name>Turquoise</name>\n", "Turquoise", 0.05f, 0.19f, 0.18f},
        {"002", "\t\t<name>Purple</name>\n", "Purple", 0.11f, 0.09f, 0.19f},
        {"002", "\t\t<name>Black</name>\n", "Black", 0.0f, 0.0f, 0.0f},
        {"002", "\t\t<name>Blue</name>\n", "Blue", 0.07f, 0.13f, 0.19f},
        // Custom takes its values only when all three are there, unclamped.
        {"002", "\t\t<name>Custom</name>\n\t\t<red>0.30</red>\n\t\t<green>1.70</green>\n\t\t<blue>-0.5</blue>\n",
         "Custom", 0.30f, 1.70f, -0.5f},
        {"002", "\t\t<name>Custom</name>\n\t\t<red>0.30</red>\n\t\t<green>0.40</green>\n", "Custom", 0.07f, 0.13f, 0.19f},
        {"002", "\t\t<name>Custom</name>\n", "Custom", 0.07f, 0.13f, 0.19f},
        // Out of the float range, or not a number: kept finite.
        {"002", "\t\t<name>Custom</name>\n\t\t<red>1e999</red>\n\t\t<green>-1e999</green>\n\t\t<blue>nan</blue>\n",
         "Custom", FLT_MAX, -FLT_MAX, 0.0f},
        // An unknown name is kept as text; the colour stays as it was (Gray here).
        {"002", "\t\t<name>Pink</name>\n", "Pink", 0.14f, 0.14f, 0.14f},
        {"002", "\t\t<name>blue</name>\n", "blue", 0.14f, 0.14f, 0.14f},
        {"002", "\t\t<name>ABCDEFGHIJKLMNOPQRSTUVWXYZ</name>\n", "ABCDEFGHIJKLMNOPQRS", 0.14f, 0.14f, 0.14f},
        // The cut to 19 bytes keeps whole characters of 2, 3 and 4 bytes.
        {"002", "\t\t<name>ABCDEFGHIJKLMNOPQR\xC3\xA9</name>\n", "ABCDEFGHIJKLMNOPQR", 0.14f, 0.14f, 0.14f},
        {"002", "\t\t<name>ABCDEFGHIJKLMNOPQ\xE2\x82\xAC</name>\n", "ABCDEFGHIJKLMNOPQ", 0.14f, 0.14f, 0.14f},
        {"002", "\t\t<name>ABCDEFGHIJKLMNOP\xF0\x9F\x98\x80</name>\n", "ABCDEFGHIJKLMNOP", 0.14f, 0.14f, 0.14f},
        {"002", "\t\t<name>ABCDEFGHIJKLMNOPQ\xC3\xA9</name>\n", "ABCDEFGHIJKLMNOPQ\xC3\xA9", 0.14f, 0.14f, 0.14f},
        {"002", "", "Gray", 0.14f, 0.14f, 0.14f},
        // Version 1 reads the colour, version 0 files have none.
        {"001", "\t\t<name>Orange</name>\n", "Orange", 0.25f, 0.13f, 0.00f},
        {"000", "\t\t<name>Orange</name>\n", "Gray", 0.14f, 0.14f, 0.14f},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.version) + ": " + c.inner);
        options_set_defaults();
        // Gray is neither the default nor the fallback for an incomplete "Custom". A colour left
        // untouched can therefore be told from one that was reset.
        pelmora_options.default_page_colour = {"Gray", 0.14f, 0.14f, 0.14f};
        ASSERT_EQ(load_text(options_file(c.version, colour_block(c.inner))), 0);
        EXPECT_STREQ(pelmora_options.default_page_colour.name, c.name);
        EXPECT_FLOAT_EQ(pelmora_options.default_page_colour.red, c.red);
        EXPECT_FLOAT_EQ(pelmora_options.default_page_colour.green, c.green);
        EXPECT_FLOAT_EQ(pelmora_options.default_page_colour.blue, c.blue);
    }
}

TEST_F(OptionsFile, PageFolderNeedsVersionTwo)
{
    std::string long_folder = "/" + std::string(299, 'p');
    // 260 characters with the slash, the most that fits in the 261 bytes of page_folder with its
    // terminator. One more character, as in longest + "/", is already refused.
    std::string longest = "/" + std::string(259, 'q');
    // The result belongs to the whole file: an overlong folder makes the reader return 1, but only
    // where the version lets it look at the folder at all. An empty element is a valid value and
    // clears the folder.
    struct {
        const char *version;
        std::string folder;
        std::string expected;
        int result;
    } cases[] = {
        {"002", "/home/u/Pages/", "/home/u/Pages/", 0},
        {"2", "/x y/&amp;/", "/x y/&amp;/", 0},
        {"001", "/home/u/Pages/", "/kept/", 0},
        {"000", "/home/u/Pages/", "/kept/", 0},
        {"002", longest, longest, 0},
        // Cut to 260 characters it would name another folder: the file is refused and
        // nothing in it is taken over.
        {"002", longest + "/", "/kept/", 1},
        {"002", long_folder, "/kept/", 1},
        {"001", long_folder, "/kept/", 0},   // not read at all before version 2
        {"002", "", "", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.folder);
        options_set_defaults();
        // Differs from the default, so a folder left alone can be told from one that was emptied
        // or reset.
        str_copy(pelmora_options.page_folder, "/kept/", 261);
        // One flag stands before the folder and one behind it. The first has been passed by the
        // time an overlong folder is found, so its unchanged value shows that the reader touches
        // the global record only once the whole file has been accepted.
        std::string body = "\t<show_home_page_title>0</show_home_page_title>\n\t<page_folder>" + c.folder +
                           "</page_folder>\n\t<reflections>0</reflections>\n";
        ASSERT_EQ(load_text(options_file(c.version, body)), c.result);
        EXPECT_EQ(std::string(pelmora_options.page_folder), c.expected);
        // Reading goes on behind an accepted folder; a refused file changes nothing.
        EXPECT_EQ(pelmora_options.reflections, c.result == 0 ? 0 : 1);
        EXPECT_EQ(pelmora_options.show_home_page_title, c.result == 0 ? 0 : 1);
    }
}

TEST_F(OptionsFile, ElementsAreReadInTheWritersOrderOnly)
{
    // Once the reader has passed an element, one that stands before it is not found:
    // text_shadows before show_home_page_title, check_for_updates_next before reflections.
    std::string body = "\t<text_shadows>0</text_shadows>\n\t<show_home_page_title>0</show_home_page_title>\n"
                       "\t<check_for_updates_next>5</check_for_updates_next>\n\t<reflections>0</reflections>\n";
    // Not the default 0 and not the 5 in the file, so a skipped element, a stored one and a reset
    // field give three different values.
    pelmora_options.check_for_updates_next = 77;
    // The search for each element runs forward from the last one found, and an absent element does
    // not move that point. show_home_page_title is found behind text_shadows, then reflections at
    // the end; from there neither text_shadows nor check_for_updates_next lies ahead, so both keep
    // their values and the file still counts as read.
    ASSERT_EQ(load_text(options_file("002", body)), 0);
    EXPECT_EQ(pelmora_options.show_home_page_title, 0);
    EXPECT_EQ(pelmora_options.text_shadows, 1);
    EXPECT_EQ(pelmora_options.reflections, 0);
    EXPECT_EQ(pelmora_options.check_for_updates_next, 77u);
}

TEST_F(OptionsFile, LegacyVersionOneWithWindowsLineEnds)
{
    std::string text = fixture("legacy_v1_crlf.xml");
    // Guards the fixture itself: if a tool had converted its line ends, the test would pass
    // without trying what it is for.
    ASSERT_NE(text.find("\r\n"), std::string::npos);
    ASSERT_EQ(load_text(text), 0);
    EXPECT_EQ(pelmora_options.show_home_page_title, 0);
    EXPECT_STREQ(pelmora_options.default_page_colour.name, "Gray");
    EXPECT_FLOAT_EQ(pelmora_options.default_page_colour.red, 0.14f);
    EXPECT_EQ(pelmora_options.maintain_zoom_level, 1);
    EXPECT_EQ(pelmora_options.initial_zoom_level, 2);
    // The folder stays at its default because a version 1 file is not searched for one.
    EXPECT_STREQ(pelmora_options.page_folder, "");
    EXPECT_EQ(pelmora_options.action_double_click_run, 0);
    EXPECT_EQ(pelmora_options.reflections, 0);
    EXPECT_EQ(pelmora_options.check_for_updates_next, 1234567890u);
}

TEST_F(OptionsFile, ResultCodes)
{
    // The root element needs its opening tag first and its closing tag behind it, or the result is
    // 3. A root without a version gives 1, and a version above 2 gives 4 even when its digits
    // overflow an integer. "two" converts to 0, so that file is read by the rules for version 0.
    struct {
        const char *name;
        std::string text;
        int result;
    } cases[] = {
        {"empty file", "", 3},
        {"no root", "<?xml version=\"1.0\" ?>\n<options>\n\t<pffv>002</pffv>\n</options>\n", 3},
        {"root never closed", "<pelmora_options>\n\t<pffv>002</pffv>\n", 3},
        {"close before open", "</pelmora_options>\n<pelmora_options>\n<pffv>2</pffv>\n", 3},
        {"root without version", "<pelmora_options>\n\t<reflections>0</reflections>\n</pelmora_options>\n", 1},
        {"newer version", options_file("003", "\t<reflections>0</reflections>\n"), 4},
        {"much newer version", options_file("99999999999999", "\t<reflections>0</reflections>\n"), 4},
        {"version two", options_file("002", "\t<reflections>0</reflections>\n"), 0},
        {"text version", options_file("two", "\t<reflections>0</reflections>\n"), 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Brings reflections back to 1, so a 0 afterwards can only have come from the file of this
        // case.
        options_set_defaults();
        EXPECT_EQ(load_text(c.text), c.result);
        // Nothing is taken over unless the file was read.
        EXPECT_EQ(pelmora_options.reflections, c.result == 0 ? 0 : 1);
    }
    // The caller turns results into messages; reading itself shows nothing.
    EXPECT_EQ(sys_null_box_total, 0);
}

TEST_F(OptionsFile, NoFileAnywhereKeepsDefaults)
{
    // Starts away from the defaults: a reader that reset the record when it finds no file would
    // pass unnoticed if the record held the defaults already.
    set_non_defaults();
    options_record before = pelmora_options;
    EXPECT_EQ(xml_load_options(), 1);
    EXPECT_EQ(memcmp(&before, &pelmora_options, sizeof before), 0);
    // A failed search must not create a file either. Only an older copy that was really read leads
    // to one being written, as OlderCopyIsReadAndMoved shows.
    EXPECT_FALSE(std::filesystem::exists(options_path()));
}

TEST_F(OptionsFile, UnknownDataFolderReadsAndWritesNothing)
{
    // A readable older copy is put in place on purpose. Without a data folder the reader must not
    // turn to it, so the result is 1 although there is something to read.
    write_text(older_path(), options_file("002", "\t<reflections>0</reflections>\n"));
    // An empty location stands for an unknown one. Used as a prefix, it would turn the path into
    // one at the root of the file system.
    local_data_location[0] = 0;
    EXPECT_EQ(xml_load_options(), 1);
    EXPECT_EQ(pelmora_options.reflections, 1);
    EXPECT_EQ(xml_save_options(), 1);
}

TEST_F(OptionsFile, OlderCopyIsReadAndMoved)
{
    std::string older = options_file("002", "\t<reflections>0</reflections>\n\t<text_shadows>0</text_shadows>\n");
    write_text(older_path(), older);
    // Confirms the starting point: with no data folder at all, the reader has to have the missing
    // folders made before it can store the per-user copy.
    ASSERT_FALSE(std::filesystem::exists(root + "/data"));
    EXPECT_EQ(xml_load_options(), 0);
    EXPECT_EQ(pelmora_options.reflections, 0);
    EXPECT_EQ(pelmora_options.text_shadows, 0);
    // The per-user copy now exists, written by the writer; the older one is left alone.
    EXPECT_EQ(read_text(options_path()), formatted());
    EXPECT_EQ(read_text(older_path()), older);
}

TEST_F(OptionsFile, PerUserCopyWinsOverTheOlderOne)
{
    // Each file switches off a different flag. The two flags together tell which file was read and
    // also that the reader did not merge them.
    write_text(older_path(), options_file("002", "\t<reflections>0</reflections>\n"));
    std::string current = options_file("002", "\t<text_shadows>0</text_shadows>\n");
    write_text(options_path(), current);
    EXPECT_EQ(xml_load_options(), 0);
    EXPECT_EQ(pelmora_options.reflections, 1);
    EXPECT_EQ(pelmora_options.text_shadows, 0);
    EXPECT_EQ(read_text(options_path()), current);   // not rewritten
}

TEST_F(OptionsFile, UnknownProgramFolderIsNotLookedForInTheWorkingFolder)
{
    // If the reader simply joined an empty location and "options.xml", the result would be a
    // relative name, which the system looks up in the working folder. The file written below lies
    // there as the bait.
    exe_location[0] = 0;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    write_text(root + "/options.xml", options_file("002", "\t<reflections>0</reflections>\n"));
    ASSERT_EQ(chdir(root.c_str()), 0);
    // The working folder belongs to the whole process, so the result is kept and the old folder
    // restored before anything is checked. A failed check then cannot leave later tests standing
    // in a folder that TearDown deletes.
    int result = xml_load_options();
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pelmora_options.reflections, 1);
}

// ---- bad files ------------------------------------------------------------------------

TEST_F(OptionsFile, BadFilesNeverBreakTheRecord)
{
    std::string nul_text = options_file("002", "\t<reflections>0</reflections>\n");
    // Puts two zero bytes inside the tag, behind "<refl". The length has to be given because a
    // plain literal would end at its first zero and insert nothing.
    nul_text.insert(nul_text.find("<reflections>") + 5, std::string("\0\0", 2));
    std::string binary;
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; i++) {
        // A fixed seed and unsigned arithmetic, which wraps by definition, give the same 20000
        // bytes on every run, so a failure can be repeated. The higher bits are used because the
        // low bits of such a generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        binary += (char)(seed >> 16);
    }
    // Far longer than the 261 bytes of the field, with a valid flag behind it. By the rule in
    // PageFolderNeedsVersionTwo the whole file is refused, the flag included.
    std::string long_line = options_file("002", "\t<page_folder>" + std::string(5000, 'f') +
                                                    "</page_folder>\n\t<reflections>0</reflections>\n");
    std::string long_name = options_file("002", "\t<default_page_colour>\n\t\t<name>" + std::string(5000, 'n') +
                                                    "</name>\n\t</default_page_colour>\n");
    // The version element opens but is not closed, and what follows consists of nothing but
    // further tag starts, so a search for the next tag finds one at every step.
    std::string tags_only = "<pelmora_options><pffv>" + std::string(3000, '<') + "</pelmora_options>";
    // 900 digits exceed every integer type, so a conversion must deal with overflow and cannot get
    // by with a wider type.
    std::string huge = options_file("002",
                                    "\t<initial_zoom_level>" + std::string(900, '9') + "</initial_zoom_level>\n"
                                    "\t<reflections>" + std::string(900, '9') + "</reflections>\n"
                                    "\t<check_for_updates_next>" + std::string(900, '9') +
                                    "</check_for_updates_next>\n");
    const std::string cases[] = {nul_text, binary, long_line, long_name, tags_only, huge,
                                 std::string(1, '\0'), "<", "<pelmora_options", "\xff\xfe<\x00p"};
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        options_set_defaults();
        int result = load_text(text);
        // Which of the codes comes back is left open, since it depends on how far each text still
        // resembles an options file. What counts is that it is a defined one and that the record
        // stays usable.
        EXPECT_TRUE(result == 0 || result == 1 || result == 3 || result == 4) << result;
        expect_record_sane();
    }
    // The huge numbers saturate.
    options_set_defaults();
    ASSERT_EQ(load_text(huge), 0);
    EXPECT_EQ(pelmora_options.initial_zoom_level, 8);
    // Unlike the two numbers beside it, the flag does not stop at a limit: a value outside 0 and 1
    // is ignored, so the default 1 remains.
    EXPECT_EQ(pelmora_options.reflections, 1);
    EXPECT_EQ(pelmora_options.check_for_updates_next, UINT32_MAX);
}

TEST_F(OptionsFile, EveryTruncationOfAFileReadsSafely)
{
    std::string full = fixture("custom.xml");
    // Runs from the empty file up to and including the full length, so a cut inside every tag,
    // number and name is tried.
    for (size_t length = 0; length <= full.size(); length++) {
        SCOPED_TRACE(length);
        options_set_defaults();
        int result = load_text(full.substr(0, length));
        // 4 is missing from the list because cutting can only shorten the version's digits: the
        // beginning of a decimal number is not larger than the number itself, so no cut can make
        // the file look newer.
        EXPECT_TRUE(result == 0 || result == 1 || result == 3) << result;
        expect_record_sane();
    }
    options_set_defaults();
    ASSERT_EQ(load_text(full), 0);
    // Reading the full text and writing it again gives the same bytes, so the reader lost nothing
    // that the writer puts out.
    EXPECT_EQ(formatted(), full);
}

// ---- writing failures -----------------------------------------------------------------

static FILE *open_fails(const char *, const char *) { errno = EACCES; return nullptr; }
// Writes nothing and reports half the items, since a count below the one asked for is how fwrite
// signals a failure. A request for one item gives 0.
static size_t write_short(const void *, size_t, size_t count, FILE *) { return count / 2; }
// Any nonzero result counts as failure here, as with fflush.
static int flush_fails(FILE *) { return 1; }
// Fails at the last step, when the new text has already been written completely, so the temporary
// file exists and has to be removed by the writer.
static int rename_fails(const char *, const char *) { errno = EIO; return -1; }

TEST_F(OptionsFile, FailedWriteLeavesTheOldFile)
{
    // One case for each step of a save, from opening the temporary file to putting it in the place
    // of the old one.
    struct {
        const char *name;
        std::function<void()> fault;
    } cases[] = {
        {"open", [] { safe_file.open = open_fails; }},
        {"write", [] { safe_file.write = write_short; }},
        {"flush", [] { safe_file.flush = flush_fails; }},
        {"rename", [] { safe_file.rename = rename_fails; }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first needs a save that works, so the fault of the round before must be gone.
        safe_file = safe_file_default;
        set_non_defaults();
        ASSERT_EQ(xml_save_options(), 0);
        std::string old_text = read_text(options_path());
        // The record now differs from the one just saved. If the failing save replaced or
        // shortened the file, its text could not equal old_text any more.
        options_set_defaults();
        c.fault();
        EXPECT_EQ(xml_save_options(), 1);
        // The normal functions come back before the checks, so that looking at the result does not
        // depend on the fault.
        safe_file = safe_file_default;
        EXPECT_EQ(read_text(options_path()), old_text);
        EXPECT_EQ(stray_files(), 0);
    }
}

TEST_F(OptionsFile, FolderThatCannotBeMadeFailsTheWrite)
{
    // A plain file stands where a folder is needed. This fails for every user, whereas a folder
    // without write permission would not stop a run as root.
    write_text(root + "/plain_file", "x");
    str_copy(local_data_location, (root + "/plain_file").c_str(), sizeof local_data_location);
    EXPECT_EQ(xml_save_options(), 1);
    // Here the obstacle is higher up: the location itself does not exist, and it cannot be created
    // beneath a plain file.
    str_copy(local_data_location, (root + "/plain_file/below").c_str(), sizeof local_data_location);
    EXPECT_EQ(xml_save_options(), 1);
    // "Pelmora" itself taken by a plain file.
    str_copy(local_data_location, (root + "/data2").c_str(), sizeof local_data_location);
    write_text(root + "/data2/Pelmora", "x");
    EXPECT_EQ(xml_save_options(), 1);
}

TEST_F(OptionsFile, MissingDataFoldersAreCreated)
{
    // Several levels are missing at once, so making only the last folder would not be enough.
    str_copy(local_data_location, (root + "/fresh/home/.local/share").c_str(), sizeof local_data_location);
    ASSERT_EQ(xml_save_options(), 0);
    // The record still holds the defaults from SetUp, hence this fixture.
    EXPECT_EQ(read_text(root + "/fresh/home/.local/share/Pelmora/options.xml"), fixture("defaults.xml"));
    EXPECT_EQ(xml_load_options(), 0);
}

}  // namespace

// ---- files that are no options file ------------------------------------------------------

// An options file (or the older copy beside the program) that names a FIFO, a device, a
// socket or a folder is refused at once as unreadable and changes nothing.
TEST_F(OptionsFile, SpecialFilesAreRefusedWithoutWaiting)
{
    // k.make puts its entry straight at the given path, so the folder has to be there before the
    // first call.
    std::filesystem::create_directories(root + "/data/Pelmora");
    for (const special_file_kind &k : SPECIAL_FILE_KINDS) {
        // 0 puts the special file in the per-user place, 1 beside the program, so both ways into
        // the reader are tried with each kind.
        for (int older = 0; older < 2; older++) {
            SCOPED_TRACE(std::string(k.label) + (older ? " beside the program" : " per user"));
            std::error_code ec;
            // Both places are cleared so that only the entry under test exists. remove_all is
            // needed because the previous kind may have been a folder.
            std::filesystem::remove_all(options_path(), ec);
            std::filesystem::remove_all(older_path(), ec);
            ASSERT_EQ(k.make(older ? older_path() : options_path()), 0);
            // Opening a FIFO for reading normally waits until somebody opens it for writing.
            // Nobody does here, so without the time limit a reader that simply opened the path
            // would hang the whole run.
            int rc = run_within_seconds(5, [&] {
                options_set_defaults();
                options_record before = pelmora_options;
                // The function reports by number: 1 for a wrong result of the reader, 2 for a
                // changed record, 0 when both are right.
                if (xml_load_options() != 1)
                    return 1;
                return memcmp(&before, &pelmora_options, sizeof before) == 0 ? 0 : 2;
            });
            EXPECT_EQ(rc, 0);
        }
    }
}

TEST_F(OptionsFile, FilesLargerThanTheCapAreRefusedUnread)
{
    set_non_defaults();
    char text[4096];
    int n = options_format(text, sizeof text);
    ASSERT_GT(n, 0);
    // The first size is one byte above the cap and tests the limit itself. The second is 2^30
    // bytes, where reading the contents before checking the size would be costly.
    for (off_t size : {(off_t)READ_FILE_PAGE_CAP + 1, (off_t)1 << 30}) {
        SCOPED_TRACE(size);
        write_text(options_path(), std::string(text, (size_t)n));
        // Extends the file with zero bytes behind a valid options text. The beginning could be
        // read normally, so only the size can be the reason for the refusal; where the file system
        // supports holes, the extension takes up no disk space.
        ASSERT_EQ(truncate(options_path().c_str(), size), 0);
        options_set_defaults();
        EXPECT_EQ(xml_load_options(), 1);
        // The text in the file has reflections at 0, so the default 1 shows that nothing was taken
        // from it.
        EXPECT_EQ(pelmora_options.reflections, 1);
    }
}

// The one table: every entry's default is what options_set_defaults gives, the test's
// own list of flags agrees with it, and a record of non-defaults written and read again
// through the table gives every field back with the writer's bytes unchanged.
TEST_F(OptionsFile, FieldTableDrivesDefaultsWriterAndReader)
{
    // Counts the flags found in options_fields for the comparison with the test's own list after
    // the loop.
    int flags = 0;
    options_set_defaults();
    for (const options_field &f : options_fields) {
        SCOPED_TRACE(f.tag);
        // The table stores each field as a byte offset into the record, so the address is built on
        // a char pointer and cast to the field's type only once the kind is known.
        const char *at = reinterpret_cast<const char *>(&pelmora_options) + f.offset;
        if (f.kind == OPTIONS_FLAG) {
            bool listed = false;
            for (const flag_field &t : flag_fields)
                if (strcmp(t.tag, f.tag) == 0) {
                    listed = true;
                    EXPECT_EQ(t.fallback, f.fallback);
                    // Equal addresses prove that the tag leads to the same member in both lists.
                    // Comparing values would not, since many flags share a default.
                    EXPECT_EQ(&(pelmora_options.*t.field), reinterpret_cast<const int32_t *>(at));
                }
            EXPECT_TRUE(listed);
            flags++;
        }
        if (f.kind == OPTIONS_FLAG || f.kind == OPTIONS_ZOOM) {
            EXPECT_EQ(*reinterpret_cast<const int32_t *>(at), f.fallback);
        }
        if (f.kind == OPTIONS_TIME) {
            // The default is compared as an unsigned number because the time field covers the full
            // 32-bit range.
            EXPECT_EQ(*reinterpret_cast<const uint32_t *>(at), (uint32_t)f.fallback);
        }
    }
    // The loop has shown that each flag of the table is in the test's list; the equal count shows
    // that the list holds none beyond them.
    EXPECT_EQ(flags, FLAG_FIELD_TOTAL);

    set_non_defaults();
    options_record written = pelmora_options;
    std::string bytes = formatted();
    EXPECT_EQ(bytes, fixture("custom.xml"));
    // Every element of the table is in the text, in the table's order.
    size_t at = 0;
    // Each search begins at the previous hit, so a tag that is present but out of order is not
    // found. Elements the writer leaves out at their defaults, such as update_server and
    // type_to_find, cannot be in this table, or the assertion would fail.
    for (const options_field &f : options_fields) {
        size_t found = bytes.find("<" + std::string(f.tag) + ">", at);
        ASSERT_NE(found, std::string::npos) << f.tag;
        at = found;
    }
    options_set_defaults();
    ASSERT_EQ(load_text(bytes), 0);
    expect_same_record(pelmora_options, written);
    EXPECT_EQ(formatted(), bytes);
}

// ---- the update server settings --------------------------------------------------------

namespace {

// The last three members are the texts expected after reading, where a case that should change
// nothing names the built-in defaults.
struct update_setting_case {
    const char *name;
    std::string body;   // elements after <check_for_updates_next>
    const char *server, *server_name, *key;
};

}  // namespace

TEST_F(OptionsFile, UpdateSettingsAreReadAfterTheUpdateTime)
{
    const std::string next = "\t<check_for_updates_next>9</check_for_updates_next>\n";
    // The expectations use the program's own constants, so a changed default needs no change here.
    const char *ds = options_default_update_server;
    const char *dn = options_default_update_server_name;
    const char *dk = options_default_update_public_key;
    // An absent, empty or overlong setting falls back to its default without failing the file,
    // unlike page_folder, where an empty text is stored and an overlong one refuses everything.
    // The settings are looked for behind the update time, so one that stands before it is passed
    // over; if the time is missing, they are still found.
    update_setting_case cases[] = {
        {"none", next, ds, dn, dk},
        {"all three", next + "\t<update_server>http://127.0.0.1:8000</update_server>\n"
                             "\t<update_server_name>the test server</update_server_name>\n"
                             "\t<update_public_key>AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=</update_public_key>\n",
         "http://127.0.0.1:8000", "the test server", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="},
        {"only the name", next + "\t<update_server_name>mirror</update_server_name>\n", ds, "mirror", dk},
        {"before the update time", "\t<update_server>http://early</update_server>\n" + next, ds, dn, dk},
        {"without the update time", "\t<update_server>http://no-time</update_server>\n", "http://no-time", dn, dk},
        {"empty", next + "\t<update_server></update_server>\n", ds, dn, dk},
        {"too long", next + "\t<update_server>http://" + std::string(300, 'x') + "</update_server>\n", ds, dn, dk},
        {"longest name", next + "\t<update_server_name>" + std::string(63, 'n') + "</update_server_name>\n", ds,
         "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", dk},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        options_set_defaults();
        ASSERT_EQ(load_text(options_file("002", c.body)), 0);
        EXPECT_STREQ(pelmora_options.update_server, c.server);
        EXPECT_STREQ(pelmora_options.update_server_name, c.server_name);
        EXPECT_STREQ(pelmora_options.update_public_key, c.key);
    }
}

TEST_F(OptionsFile, UpdateSettingsAreWrittenOnlyWhenTheyDiffer)
{
    options_set_defaults();
    EXPECT_STREQ(pelmora_options.update_server, options_default_update_server);
    std::string defaults = formatted();
    // One search covers all three settings. It does not hit check_for_updates or
    // check_for_updates_next, because there an "s" stands between "update" and the underscore.
    EXPECT_EQ(defaults.find("update_"), std::string::npos);

    str_copy(pelmora_options.update_server_name, "mirror", sizeof pelmora_options.update_server_name);
    std::string one = formatted();
    // The text runs on to the closing root tag, so it fixes the place of the setting and shows
    // that nothing else follows it.
    EXPECT_NE(one.find("\t<check_for_updates_next>0</check_for_updates_next>\n"
                       "\t<update_server_name>mirror</update_server_name>\n</pelmora_options>\n"),
              std::string::npos);
    // The closing bracket matters: "<update_server" alone would also match "<update_server_name>",
    // which is in the text.
    EXPECT_EQ(one.find("<update_server>"), std::string::npos);
    EXPECT_EQ(one.find("<update_public_key>"), std::string::npos);

    str_copy(pelmora_options.update_server, "http://[::1]:8080", sizeof pelmora_options.update_server);
    str_copy(pelmora_options.update_public_key, "key", sizeof pelmora_options.update_public_key);
    options_record written = pelmora_options;
    ASSERT_EQ(xml_save_options(), 0);
    // Brings the three settings back to the defaults, so the values compared below must have come
    // from the file.
    options_set_defaults();
    ASSERT_EQ(xml_load_options(), 0);
    EXPECT_STREQ(pelmora_options.update_server, written.update_server);
    EXPECT_STREQ(pelmora_options.update_server_name, written.update_server_name);
    EXPECT_STREQ(pelmora_options.update_public_key, written.update_public_key);
}

TEST_F(OptionsFile, TypeToFindIsWrittenOnlyWhenOffAndReadAfterTheUpdateSettings)
{
    options_set_defaults();
    // On is the default, so the element appears only as 0, and its absence from a file means on.
    EXPECT_EQ(pelmora_options.type_to_find, 1);
    EXPECT_EQ(formatted().find("type_to_find"), std::string::npos);
    pelmora_options.type_to_find = 0;
    // A changed server name puts an update setting into the text, which fixes the order of the
    // two: type_to_find comes last, right before the end of the root.
    str_copy(pelmora_options.update_server_name, "mirror", sizeof pelmora_options.update_server_name);
    EXPECT_NE(formatted().find("\t<update_server_name>mirror</update_server_name>\n"
                               "\t<type_to_find>0</type_to_find>\n</pelmora_options>\n"),
              std::string::npos);
    ASSERT_EQ(xml_save_options(), 0);
    options_set_defaults();
    ASSERT_EQ(xml_load_options(), 0);
    EXPECT_EQ(pelmora_options.type_to_find, 0);

    const std::string next = "\t<check_for_updates_next>9</check_for_updates_next>\n";
    struct find_option_case {
        const char *name;
        std::string body;
        int want;
    };
    // The same rules as for the other flags: 2 is ignored and leaves 1. Placed before the update
    // time the element is passed over, so even its 0 has no effect.
    const find_option_case cases[] = {
        {"missing", next, 1},
        {"off", next + "\t<type_to_find>0</type_to_find>\n", 0},
        {"on", next + "\t<type_to_find>1</type_to_find>\n", 1},
        {"not a flag", next + "\t<type_to_find>2</type_to_find>\n", 1},
        {"off after the update settings", next + "\t<update_server_name>m</update_server_name>\n"
                                                 "\t<type_to_find>0</type_to_find>\n", 0},
        {"off before the update time", "\t<type_to_find>0</type_to_find>\n" + next, 1},
    };
    for (const find_option_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the flag back to 1, so the cases that expect 1 show a value left alone and those
        // that expect 0 show one that was read.
        options_set_defaults();
        ASSERT_EQ(load_text(options_file("002", c.body)), 0);
        EXPECT_EQ(pelmora_options.type_to_find, c.want);
    }
}
