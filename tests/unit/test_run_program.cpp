// Tests of command execution: word splitting, addresses, program/argument splitting, the
// "$NAME" substitution, the folder search, every branch of run_program and desktop
// entries against the recording platform, and real starts of a script that records its
// working folder and arguments.
#include <gtest/gtest.h>

#include "commands/default_apps.h"
#include "commands/run_program.h"
#include "platform/null/process_null.h"
#include "support/key_file.h"
#include "support/spawn.h"
#include "support/utf8.h"
#include "test_env.h"
#include "test_files.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using words_t = std::vector<std::string>;

// Follows a command from its text to a started program: splitting it into words, putting in a
// name, searching folders, choosing between a start and the desktop's open, reading desktop
// entries and reporting failures. Most tests set the recording platform's globals, run a command
// and compare the recorded calls in order. RunProgram resets those globals and sets the search
// roots before a test, and the fixtures for watching, desktop entries and real starts build on it.
// Real starts use a script that writes down its folder and arguments, so the test can read what
// truly arrived.
words_t split(const char *command)
{
    run_words w;
    EXPECT_EQ(run_split_command(command, &w), 0) << command;
    words_t out(w.word, w.word + w.total);
    // The table ends in a null pointer after the last word, the form that an argv needs.
    EXPECT_EQ(w.word[w.total], nullptr);
    return out;
}

// A start or open that a case expects: its kind and words.
struct run_test_call {
    int kind;
    words_t words;
};

// The words of recorded call i, and its kind.
words_t call_words(int i)
{
    // There is no range check, so callers first assert the number of calls and stop the test when
    // it is wrong.
    const process_null_call &c = process_null_calls[i];
    return words_t(c.argv, c.argv + c.argc);
}

void make_program(const std::string &path, const std::string &text = "#!/bin/sh\nexit 0\n")
{
    write_text(path, text);
    // Without the execute bits the system would refuse to run the script directly.
    chmod(path.c_str(), 0755);
}

// ---- words ------------------------------------------------------------------------------

TEST(RunSplitCommand, QuotesGroupAndNothingElseIsSpecial)
{
    // The table fixes the quoting rules. Two quotes in a row add nothing, three leave one literal
    // quote, and a quote left open runs to the end of the text. A word that is just an empty pair
    // of quotes is dropped. Single quotes and shell signs are ordinary characters.
    struct {
        const char *command;
        words_t words;
    } cases[] = {
        {"a b", {"a", "b"}},
        {"  a\t b  ", {"a", "b"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"\"\"y", {"x\"y"}},
        {"a\"\"b", {"ab"}},
        {"\"\"", {}},
        {"\"open ended", {"open ended"}},
        {"'a b'", {"'a", "b'"}},
        {"prog a;b|c>d", {"prog", "a;b|c>d"}},
        {"prog $(touch x) `id` &", {"prog", "$(touch", "x)", "`id`", "&"}},
        {"", {}},
    };
    for (auto &c : cases)
        EXPECT_EQ(split(c.command), c.words) << c.command;
}

// The limit is exact: one word more than RUN_MAX_WORDS is refused with 1, and RUN_MAX_WORDS itself
// is accepted with 0.
TEST(RunSplitCommand, RefusesMoreWordsThanTheTableHolds)
{
    std::string many;
    for (int i = 0; i < RUN_MAX_WORDS + 1; i++)
        many += "w ";
    run_words w;
    EXPECT_EQ(run_split_command(many.c_str(), &w), 1);
    many.resize(many.size() - 2);   // RUN_MAX_WORDS words
    EXPECT_EQ(run_split_command(many.c_str(), &w), 0);
    EXPECT_EQ(w.total, RUN_MAX_WORDS);
}

// ---- addresses, splitting, substitution -------------------------------------------------

TEST(RunIsUrl, OnlyTheFourPrefixesAtTheStart)
{
    struct {
        const char *text;
        int result;
    } cases[] = {
        {"http://host/x", 0}, {"HTTP://HOST", 0}, {"https:", 0}, {"HTTPS://host", 0},
        {"Http://host", 1},   {"hTTps://h", 1},   {" http://x", 1}, {"ftp://x", 1},
        {"http", 1},          {"", 1},
    };
    for (auto &c : cases)
        EXPECT_EQ(is_url(c.text), c.result) << c.text;
}

TEST(RunCommandLineSeperate, ProgramAndArguments)
{
    test_temp_folder tmp;
    write_text(tmp.file("My Letter.odt"), "x");
    std::string letter = tmp.file("My Letter.odt");
    std::string long_command(300, 'a');
    // The rows depend on the order of the checks. The whole text is taken when it is an existing
    // path, so the letter with a blank in its name stays in one piece. With " more" added no such
    // file exists and no program extension helps, so the text is cut at its first blank. Looking
    // for ".com" before ".exe" would cut "/opt/a.com/tool.exe x" inside the folder name.
    struct {
        std::string command, program, arguments;
    } cases[] = {
        {"notepad readme.txt", "notepad", "readme.txt"},
        {"notepad", "notepad", ""},
        {"bare.exe a b", "bare.exe", "a b"},
        {"/opt/My Editor/edit.exe -n file.txt", "/opt/My Editor/edit.exe", "-n file.txt"},
        {"/opt/My Tools/run.sh --go now", "/opt/My Tools/run.sh", "--go now"},
        {"/home/u/Apps/Big App.AppImage --x", "/home/u/Apps/Big App.AppImage", "--x"},
        {"/usr/bin/gedit /tmp/x.txt", "/usr/bin/gedit", "/tmp/x.txt"},
        {"/opt/app.exe", "/opt/app.exe", ""},
        {"/opt/a.com/tool.exe x", "/opt/a.com/tool.exe", "x"},   // ".exe" is looked for first
        {letter, letter, ""},                                    // an existing path stays whole
        {letter + " more", tmp.path + "/My", "Letter.odt more"},
        {long_command, std::string(260, 'a'), ""},
    };
    for (auto &c : cases) {
        // Both buffers hold 260 bytes and a terminator, which is why the command of 300 letters
        // comes back as 260.
        char program[261], arguments[261];
        command_line_seperate(c.command.c_str(), program, arguments);
        EXPECT_EQ(program, c.program) << c.command;
        EXPECT_EQ(arguments, c.arguments) << c.command;
    }
}

TEST(RunVariableSubstitute, ReplacesEveryOccurrenceOnce)
{
    // The size counts the terminator. With size 6, replacing twice by "1234" leaves "12341", five
    // bytes and the end. With size 4 "Gr" is kept, because the two bytes of the next letter would
    // leave no room for the terminator. An inserted value is not searched again, so a value that
    // contains the name cannot loop.
    struct {
        const char *text, *name, *value;
        int size;
        const char *result;
    } cases[] = {
        {"edit $NAME.txt $NAME", "$NAME", "notes", 260, "edit notes.txt notes"},
        {"$NAME", "$NAME", "x$NAMEy", 260, "x$NAMEy"},
        {"no name here", "$NAME", "v", 260, "no name here"},
        {"a$NAMEb", "$NAME", "", 260, "ab"},
        {"$NAME$NAME", "$NAME", "1234", 6, "12341"},
        {"${NAME}", "${NAME}", "Grüße", 260, "Grüße"},
        {"$NAME", "$NAME", "Grüße", 4, "Gr"},   // never half a character
        {"keep", "", "x", 260, "keep"},
    };
    for (auto &c : cases) {
        char text[300];
        snprintf(text, sizeof text, "%s", c.text);
        variable_substitute(text, c.name, c.value, c.size);
        EXPECT_STREQ(text, c.result) << c.text << " / " << c.value;
    }
}

// ---- the name variable --------------------------------------------------------------------

words_t split_named(const std::string &command, const std::string &name)
{
    run_words *w = new run_words;
    EXPECT_EQ(run_split_command_named(command.c_str(), name.c_str(), w), 0) << command << " / " << name;
    // The words are copied into strings before the delete, since the pointer table goes with the
    // structure.
    words_t out(w->word, w->word + w->total);
    delete w;
    return out;
}

TEST(RunSplitCommandNamed, TheNameIsOneWordOrJoinsItsWordAndIsNeverSplit)
{
    // These names would go wrong if they were put in before the split: blanks and quotes would
    // make new words or vanish, and the empty name would lose its word. The one that spells the
    // variable itself shows that inserted text is not substituted again.
    const std::string names[] = {
        "a b \"c d\" $(x) ;e", "--delete", "-rf /", "O'Brien & \"\"\"Sons\"", "", "$NAME ${name}", "tab\there", "Grüße",
    };
    for (const std::string &name : names) {
        // No word boundary is looked for after the variable, so "$NAMES" is the name followed by
        // "S". The empty name still makes a word of its own after "prog", whereas a typed pair of
        // empty quotes makes none.
        struct {
            std::string command;
            words_t words;
        } cases[] = {
            {"prog $NAME", {"prog", name}},
            {"prog $name --x ${NAME} ${name}", {"prog", name, "--x", name, name}},
            {"prog --to=$NAME", {"prog", "--to=" + name}},
            {"prog \"$NAME.txt\" \"my $NAME\"", {"prog", name + ".txt", "my " + name}},
            {"prog $NAMES", {"prog", name + "S"}},
            {"$NAME", {name}},
            {"prog $NAME$NAME", {"prog", name + name}},
            {"prog \"\" $NAME", {"prog", name}},   // an empty quoted word is still dropped
        };
        for (auto &c : cases)
            EXPECT_EQ(split_named(c.command, name), c.words) << c.command << " / " << name;
    }
    // Without a name the variable is plain text.
    EXPECT_EQ(split_named("prog $NAME", "$NAME"), (words_t{"prog", "$NAME"}));
    // A null name is not the same as an empty one: null leaves "$NAME" standing as text, while an
    // empty name replaces it with an empty word.
    run_words *w = new run_words;
    ASSERT_EQ(run_split_command_named("prog $NAME", nullptr, w), 0);
    EXPECT_EQ(words_t(w->word, w->word + w->total), (words_t{"prog", "$NAME"}));
    delete w;
}

TEST(RunPutName, OnePassAndNeverCut)
{
    // The cap counts the terminator, so "a b" fits in 4 and is refused in 3. The text is walked
    // once: with the name "$name", the first variable becomes "$name" and that insertion is not
    // replaced again.
    struct {
        const char *command, *name;
        int cap, result;
        const char *text;
    } cases[] = {
        {"notes $NAME.txt", "Todo", 64, 0, "notes Todo.txt"},
        {"a $name ${NAME} ${name} $NAMEx", "n", 64, 0, "a n n n nx"},
        {"$NAME $name", "$name", 64, 0, "$name $name"},   // an inserted spelling stays
        {"$NAME", "a b", 4, 0, "a b"},
        {"$NAME", "a b", 3, 1, ""},   // does not fit: nothing, never a cut command
        {"plain", nullptr, 64, 0, "plain"},
        {"$NAME", nullptr, 64, 0, "$NAME"},
    };
    for (auto &c : cases) {
        // The junk shows that a refused command empties the buffer instead of leaving old text in
        // it.
        char out[64] = "junk";
        EXPECT_EQ(run_put_name(c.command, c.name, out, c.cap), c.result) << c.command;
        EXPECT_STREQ(out, c.text) << c.command;
    }
}

// ---- folder search ----------------------------------------------------------------------

struct RunFinder : ::testing::Test {
    test_temp_folder tmp;
    void SetUp() override
    {
        // The files lie at growing depth, and each one that must not be found sits behind a
        // different obstacle: a hidden folder, a link to a folder, or being a folder itself.
        make_program(tmp.file("root/top.bin"));
        make_program(tmp.file("root/a/b/Level3.bin"));
        make_program(tmp.file("root/a/b/c/level4.bin"));
        make_program(tmp.file("root/.hidden/secret.bin"));
        make_program(tmp.file("elsewhere/linked.bin"));
        fs::create_directories(tmp.file("root/folder.bin"));
        fs::create_directory_symlink(tmp.file("elsewhere"), tmp.file("root/link"));
    }
};

TEST_F(RunFinder, DepthCaseHiddenAndLinks)
{
    std::string root = tmp.file("root");
    // A limit counts folder levels with the root as the first. Level3.bin lies in root/a/b, so
    // limit 3 finds it and limit 2 does not; level4.bin is one level deeper and needs 4. A limit
    // of 0 means no limit, and with recurse 0 just the root itself is searched. Letter case is
    // ignored in the comparison.
    struct {
        const char *name;
        int recurse, limit;
        std::string found;   // "" not found
    } cases[] = {
        {"top.bin", 0, 3, root + "/top.bin"},
        {"TOP.BIN", 0, 3, root + "/top.bin"},
        {"level3.bin", 1, 3, root + "/a/b/Level3.bin"},   // the name as stored
        {"level3.bin", 0, 3, ""},
        {"level3.bin", 1, 2, ""},
        {"level4.bin", 1, 3, ""},
        {"level4.bin", 1, 4, root + "/a/b/c/level4.bin"},
        {"level4.bin", 1, 0, root + "/a/b/c/level4.bin"},
        {"secret.bin", 1, 0, ""},   // hidden folders are not entered
        {"linked.bin", 1, 0, ""},   // nor links to folders
        {"folder.bin", 1, 0, ""},   // a folder is no match
        {"", 1, 0, ""},
    };
    for (auto &c : cases) {
        char out[261] = "";
        int result = finder_find(root.c_str(), c.name, c.recurse, c.limit, out);
        EXPECT_EQ(result, c.found.empty() ? 1 : 0) << c.name << " limit " << c.limit;
        if (!c.found.empty()) {
            EXPECT_EQ(out, c.found) << c.name;
        }
    }
}

// ---- run_program against the recording platform ------------------------------------------

struct RunProgram : ::testing::Test {
    test_temp_folder tmp;
    run_search_root roots[2];
    // These strings own the text that roots points into, so they must live as long as the roots
    // are in use and must not be changed after SetUp.
    std::string root_a, root_b;
    void SetUp() override
    {
        process_null_reset();
        root_a = tmp.file("roots/a");
        root_b = tmp.file("roots/b");
        fs::create_directories(root_a);
        fs::create_directories(root_b);
        roots[0] = {root_a.c_str(), 3};
        roots[1] = {root_b.c_str(), 3};
        run_program_roots = roots;
        run_program_root_total = 2;
    }
    void TearDown() override
    {
        process_null_reset();
        // The root array is a member of the fixture and dies with it; a total of 0 keeps later
        // code from reading it.
        run_program_root_total = 0;
    }
};

TEST_F(RunProgram, EveryBranch)
{
    make_program(tmp.file("roots/b/vendor/app/Tool"));
    write_text(tmp.file("docs/letter.odt"), "x");
    write_text(tmp.file("docs/My Letter.odt"), "x");
    std::string tool = tmp.file("roots/b/vendor/app/Tool");
    std::string letter = tmp.file("docs/letter.odt");
    std::string spaced = tmp.file("docs/My Letter.odt");
    const int S = PROCESS_NULL_START, O = PROCESS_NULL_OPEN;
    using call = run_test_call;
    // A command may need several attempts, and the calls list them in order. For "tool -a ..." the
    // bare name is refused, the search finds Tool under the second root, and the full path is
    // started with the same arguments. A program ending in ".pelm" is refused before any call even
    // though it is startable. A failed open gives 1 for an existing file but 0 for an https
    // address.
    struct {
        std::string command;
        std::vector<std::string> startable;
        int open_result;
        int result;
        std::vector<call> calls;
    } cases[] = {
        {"", {}, 0, 0, {}},
        {"https://host/x", {}, 1, 0, {{O, {"https://host/x"}}}},   // counted as started
        {"HTTP://HOST", {}, 0, 0, {{O, {"HTTP://HOST"}}}},
        {"Http://host", {}, 0, 0, {{S, {"Http://host"}}, {O, {"Http://host"}}}},
        {"pages/other.pelm x", {"pages/other.pelm"}, 0, 1, {}},
        {"editor file.txt", {"editor"}, 0, 0, {{S, {"editor", "file.txt"}}}},
        {"tool -a \"b c\"", {tool}, 0, 0, {{S, {"tool", "-a", "b c"}}, {S, {tool, "-a", "b c"}}}},
        {"tool", {tool}, 0, 0, {{S, {"tool"}}, {S, {tool}}}},
        // Found but not startable: the shell gets the text, which names no file.
        {"tool x", {}, 0, 1, {{S, {"tool", "x"}}, {S, {tool, "x"}}}},
        {"missing x", {}, 0, 1, {{S, {"missing", "x"}}}},
        {"mailto:someone", {}, 0, 0, {{S, {"mailto:someone"}}, {O, {"mailto:someone"}}}},
        {letter, {}, 0, 0, {{S, {letter}}, {O, {letter}}}},
        {letter, {}, 1, 1, {{S, {letter}}, {O, {letter}}}},
        {spaced, {}, 0, 0, {{S, {tmp.file("docs/My"), "Letter.odt"}}, {O, {spaced}}}},
        {"\"" + spaced + "\"", {}, 0, 0, {{S, {spaced}}, {O, {spaced}}}},
        {tmp.file("docs/none.odt"), {}, 0, 1, {{S, {tmp.file("docs/none.odt")}}}},
        {"file://" + letter, {}, 0, 0, {{S, {"file://" + letter}}, {O, {"file://" + letter}}}},
        {"file://" + tmp.file("docs/My%20Letter.odt"), {}, 0, 0,
         {{S, {"file://" + tmp.file("docs/My%20Letter.odt")}}, {O, {"file://" + tmp.file("docs/My%20Letter.odt")}}}},
        {"file://" + tmp.file("docs/none.odt"), {}, 0, 1, {{S, {"file://" + tmp.file("docs/none.odt")}}}},
        // Text that a shell would read as several commands is one program's arguments.
        {"editor a;b && rm -rf x | y > z", {"editor"}, 0, 0,
         {{S, {"editor", "a;b", "&&", "rm", "-rf", "x", "|", "y", ">", "z"}}}},
    };
    for (auto &c : cases) {
        process_null_reset();
        for (auto &name : c.startable)
            process_null_add_startable(name.c_str());
        // This sets what the recorded open returns; a value other than 0 makes it fail.
        process_null_open_result = c.open_result;
        EXPECT_EQ(run_program(c.command.c_str()), c.result) << c.command;
        // An ASSERT, because the loop below indexes the recorded calls by the expected number.
        ASSERT_EQ(process_null_call_total, (int)c.calls.size()) << c.command;
        for (size_t i = 0; i < c.calls.size(); i++) {
            EXPECT_EQ(process_null_calls[i].kind, c.calls[i].kind) << c.command << " call " << i;
            EXPECT_EQ(call_words((int)i), c.calls[i].words) << c.command << " call " << i;
            // A plain command asks for no working folder of its own, which is recorded as an empty
            // text.
            EXPECT_STREQ(process_null_calls[i].folder, "") << c.command;
        }
    }
}

TEST_F(RunProgram, RootsAreSearchedInOrderAndHomeIsExpanded)
{
    // The copy in the first root lies one folder deeper than the one in the second, so finding it
    // shows that root order counts before depth.
    make_program(tmp.file("roots/a/one/prog"));
    make_program(tmp.file("roots/b/prog"));
    make_program(tmp.file("home/.local/bin/homeprog"));
    test_env env;
    env.set("HOME", tmp.file("home"));
    // The global keeps a pointer to this local array. TearDown sets the total to 0, so the array
    // is not read after the test body ends.
    run_search_root with_home[] = {{root_a.c_str(), 3}, {root_b.c_str(), 3}, {"~/.local", 3}};
    run_program_roots = with_home;
    run_program_root_total = 3;
    struct {
        const char *command;
        std::string found;
    } cases[] = {
        {"prog", tmp.file("roots/a/one/prog")},
        {"homeprog", tmp.file("home/.local/bin/homeprog")},
    };
    for (auto &c : cases) {
        process_null_reset();
        process_null_add_startable(c.found.c_str());
        EXPECT_EQ(run_program(c.command), 0) << c.command;
        // The first call is the bare name, which is not startable here; the second is the path
        // found by the search.
        ASSERT_EQ(process_null_call_total, 2);
        EXPECT_STREQ(process_null_calls[1].argv[0], c.found.c_str());
    }
}

TEST_F(RunProgram, TheNameArrivesAsOneArgumentOnEveryPath)
{
    make_program(tmp.file("roots/b/vendor/app/Tool"));
    std::string tool = tmp.file("roots/b/vendor/app/Tool");
    std::string entry = tmp.file("apps/edit.desktop");
    write_text(entry, "[Desktop Entry]\nType=Application\nExec=editor %F --new\n");
    const std::string names[] = {"a b \"c d\" $(x) ;e", "--delete", "-", "x;rm -rf ~"};
    const int S = PROCESS_NULL_START, O = PROCESS_NULL_OPEN;
    for (const std::string &name : names) {
        using call = run_test_call;
        // The name must stay one argument through every stage: the first start, the second start
        // after the folder search, and the "%F" of a desktop entry, where it lands before "--new".
        // For the desktop's open it becomes part of the address text.
        struct {
            std::string command;
            std::vector<std::string> startable;
            int result;
            std::vector<call> calls;
        } cases[] = {
            {"editor $NAME", {"editor"}, 0, {{S, {"editor", name}}}},
            {"editor -o \"${NAME}.txt\"", {"editor"}, 0, {{S, {"editor", "-o", name + ".txt"}}}},
            {"tool $name", {tool}, 0, {{S, {"tool", name}}, {S, {tool, name}}}},
            {entry + " $NAME", {"editor"}, 0, {{S, {"editor", name, "--new"}}}},
            // The desktop's open gets the text as given, with the name in it.
            {"mailto:$NAME", {}, 0, {{S, {"mailto:" + name}}, {O, {"mailto:" + name}}}},
            {"https://host/?q=$NAME", {}, 0, {{O, {"https://host/?q=" + name}}}},
        };
        for (auto &c : cases) {
            process_null_reset();
            for (auto &startable : c.startable)
                process_null_add_startable(startable.c_str());
            EXPECT_EQ(run_program_named(c.command.c_str(), name.c_str()), c.result) << c.command << " / " << name;
            ASSERT_EQ(process_null_call_total, (int)c.calls.size()) << c.command << " / " << name;
            for (size_t i = 0; i < c.calls.size(); i++) {
                EXPECT_EQ(process_null_calls[i].kind, c.calls[i].kind) << c.command << " call " << i;
                EXPECT_EQ(call_words((int)i), c.calls[i].words) << c.command << " / " << name << " call " << i;
            }
        }
    }
}

// A command of n characters: "editor " and an argument of two-byte letters.
std::string run_command_of(int n)
{
    std::string command = "editor ";
    // The 7 is the length of "editor ", and each pass adds one letter of two bytes. For n = 10 it
    // adds three letters, giving 10 characters in 13 bytes.
    while ((int)command.size() - 7 < 2 * (n - 7))
        command += "\xc3\xa9";
    return command;
}

TEST_F(RunProgram, ACommandTooLongIsRefusedNeverCut)
{
    process_null_add_startable("editor");
    // The limit is measured in characters. A command of exactly ACTION_COMMAND_MAX characters
    // takes far more bytes than that and must still start, while one character more is refused
    // before any call is made.
    struct {
        int characters;
        int result;
        int calls;
    } cases[] = {
        {ACTION_COMMAND_MAX + 1, RUN_TOO_LONG, 0},
        {ACTION_COMMAND_MAX + 500, RUN_TOO_LONG, 0},
        {ACTION_COMMAND_MAX, RUN_STARTED, 1},
        {300, RUN_STARTED, 1},
    };
    for (auto &c : cases) {
        // Just the call count is cleared, because a full reset would also forget that "editor" is
        // startable.
        process_null_call_total = 0;
        std::string command = run_command_of(c.characters);
        EXPECT_EQ(run_program(command.c_str()), c.result) << c.characters;
        EXPECT_EQ(process_null_call_total, c.calls) << c.characters;
    }
    // Too long is too long with a name too, and an address is no exception.
    process_null_call_total = 0;
    std::string address = "https://host/" + std::string(ACTION_COMMAND_MAX, 'a');
    EXPECT_EQ(run_program_named(address.c_str(), "x"), RUN_TOO_LONG);
    EXPECT_EQ(process_null_call_total, 0);
}

TEST(RunFailureMessage, TheTextThenTheCommand)
{
    const std::string failed = RUN_FAILED_TEXT;
    // The four letters of "tail" lie beyond the shown length, so they must be replaced by the
    // ellipsis.
    const std::string long_command = std::string(RUN_SHOWN_MAX, 'x') + "tail";
    // Four characters above the limit of 4096 give the 4100 that the expected message spells out.
    // The number reported is characters, not bytes.
    const std::string too_long = run_command_of(ACTION_COMMAND_MAX + 4);
    // The shown part is cut by characters too. For the long command that is 7 one-byte characters
    // and then two bytes for each remaining letter, hence the length passed to substr. A byte
    // count of RUN_SHOWN_MAX would show too little and could split a letter.
    struct {
        std::string command;
        int result;
        std::string message;
    } cases[] = {
        {"gnome-calculator", RUN_FAILED, failed + "\n\ngnome-calculator"},
        {"notes Grüße.txt", RUN_FAILED, failed + "\n\nnotes Grüße.txt"},
        {long_command, RUN_FAILED, failed + "\n\n" + std::string(RUN_SHOWN_MAX, 'x') + "\xe2\x80\xa6"},
        {too_long, RUN_TOO_LONG,
         "Pelmora failed to execute the action.\n\nThe command is too long: 4100 characters, and at most 4096 can be "
         "run.\n\n" +
             too_long.substr(0, 7 + 2 * (RUN_SHOWN_MAX - 7)) + "\xe2\x80\xa6"},
    };
    for (auto &c : cases) {
        char out[RUN_SHOWN_SIZE + 512];
        run_failure_message(c.command.c_str(), c.result, out, sizeof out);
        EXPECT_EQ(std::string(out), c.message) << c.command.substr(0, 40);
    }
    // The rows above use the macro itself and would follow any change to it; this line pins the
    // actual words.
    EXPECT_EQ(failed, "Pelmora failed to execute the action.\n\nMake sure that you have specified the full path to the "
                      "executable.");
}

// ---- watching the desktop's open ------------------------------------------------------------

uint32_t run_test_clock_ms = 0;
// Time moves when a test adds to run_test_clock_ms, so the ten-second limit is tested without
// waiting.
uint32_t run_test_clock() { return run_test_clock_ms; }

struct RunWatch : RunProgram {
    void SetUp() override
    {
        // The base must come first, since it resets the platform and sets the roots. The clock is
        // replaced last, after the watch state has been cleared.
        RunProgram::SetUp();
        run_watch_reset();
        run_test_clock_ms = 5000;
        run_watch_clock = run_test_clock;
    }
    void TearDown() override
    {
        run_watch_reset();
        run_watch_clock = saved_clock;
        RunProgram::TearDown();
    }
    // The initialiser runs when the fixture is constructed, before SetUp replaces the clock, so it
    // holds the real one for TearDown.
    uint32_t (*saved_clock)() = run_watch_clock;
    // An empty string stands for nothing to report, which lets tests compare the outcome and the
    // command in one step.
    std::string poll()
    {
        char command[RUN_SHOWN_SIZE];
        return run_watch_poll(command, sizeof command) ? command : "";
    }
};

TEST_F(RunWatch, AHandlerThatFailsWithinTenSecondsIsReportedWithItsCommand)
{
    // A failure counts when the handler ends inside the window. At RUN_WATCH_MS - 1 after the
    // start, status 4 is reported; at RUN_WATCH_MS + 1 the same status is ignored. Status 0 is a
    // success and is not reported at any time.
    struct {
        const char *command;
        int exit;         // the handler's status; -1 still running
        uint32_t ended;   // ms after the start when a running one ends (with status 4)
        std::string reported;
    } cases[] = {
        {"mailto:someone", 4, 0, "mailto:someone"},
        {"https://host/x", 3, 0, "https://host/x"},
        {"mailto:someone", 0, 0, ""},
        {"mailto:someone", -1, RUN_WATCH_MS - 1, "mailto:someone"},
        {"mailto:someone", -1, RUN_WATCH_MS + 1, ""},
    };
    for (auto &c : cases) {
        process_null_reset();
        run_test_clock_ms = 5000;
        process_null_open_exit = c.exit;
        EXPECT_EQ(run_program(c.command), 0) << c.command;
        ASSERT_EQ(process_null_watches_in_use(), 1) << c.command;
        if (c.exit < 0) {
            EXPECT_EQ(poll(), "") << c.command;   // running: nothing yet
            run_test_clock_ms += c.ended;
            process_null_end_watches(4);
        }
        EXPECT_EQ(poll(), c.reported) << c.command << " " << c.exit << " " << c.ended;
        EXPECT_EQ(poll(), "") << c.command;   // said once
        // The watch must be given back in every row, also where nothing was reported, or the table
        // would slowly fill.
        EXPECT_EQ(process_null_watches_in_use(), 0) << c.command;
    }
}

TEST_F(RunWatch, AHandlerStillRunningAfterTenSecondsIsLetGo)
{
    process_null_open_exit = -1;
    ASSERT_EQ(run_program("mailto:a"), 0);
    // Exactly at the limit the watch is already let go, although the handler still runs.
    run_test_clock_ms += RUN_WATCH_MS;
    EXPECT_EQ(poll(), "");
    EXPECT_EQ(process_null_watches_in_use(), 0);
    // More opens than watches: the oldest are let go, the newest still report.
    for (int i = 0; i < RUN_WATCH_MAX + 3; i++) {
        // Each open gets a later start time, so it is clear which watches are the oldest.
        run_test_clock_ms += 10;
        ASSERT_EQ(run_program(("mailto:" + std::to_string(i)).c_str()), 0);
    }
    EXPECT_EQ(process_null_watches_in_use(), RUN_WATCH_MAX);
    process_null_end_watches(2);
    std::vector<std::string> reported;
    // A poll hands out one failed command at a time, so it is repeated until it returns an empty
    // text.
    for (std::string r; !(r = poll()).empty();)
        reported.push_back(r);
    ASSERT_EQ((int)reported.size(), RUN_WATCH_MAX);
    std::sort(reported.begin(), reported.end());
    // Three more opens than watches push out the first three, and "mailto:0" is one of those.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), "mailto:0"), 0);
    EXPECT_EQ(std::count(reported.begin(), reported.end(), "mailto:10"), 1);
}

TEST_F(RunWatch, AnOpenThatCouldNotStartFailsAtOnceAndIsNotWatched)
{
    write_text(tmp.file("docs/letter.odt"), "x");
    process_null_open_result = 1;
    // The exit status is set as well, so a watch taken by mistake would have a failure to report.
    // The failure must come through the return value alone, or the user would be told twice.
    process_null_open_exit = 4;
    EXPECT_EQ(run_program(tmp.file("docs/letter.odt").c_str()), 1);
    EXPECT_EQ(process_null_watches_in_use(), 0);
    EXPECT_EQ(poll(), "");
}

// ---- desktop entries ---------------------------------------------------------------------

struct RunDesktopEntry : RunProgram {
    std::string entry(const std::string &name, const std::string &body)
    {
        std::string path = tmp.file("apps/" + name);
        // The body is placed between a comment line and an action group with its own Exec. A
        // reader that ignored the group headings would pick up "wrong" from the last group.
        write_text(path, "# an entry\n[Desktop Entry]\n" + body + "\n[Desktop Action New]\nExec=wrong\n");
        return path;
    }
};

TEST_F(RunDesktopEntry, StartsAsTheDesktopWould)
{
    make_program(tmp.file("bin/present"));
    std::string present = tmp.file("bin/present");
    // Codes without words to take vanish, so "%U" leaves no empty argument. As a word of its own,
    // "%f" takes the extra words at its place, ahead of "--x"; inside "--file=%f" it expands to
    // nothing. "%%" gives one percent sign. Escapes are undone twice: the doubled backslash of the
    // file first becomes a single one, which then protects the quote, giving say "hi" as one
    // argument.
    struct {
        std::string body;
        std::string extra;   // words after the entry in the command
        // An entry with Terminal=true is started through this program with "-e" in front of its
        // own words. When it is empty there is no terminal and the entry fails.
        std::string terminal;
        int result;
        words_t words;
        std::string folder;
    } cases[] = {
        {"Type=Application\nExec=editor %U --new-window\nPath=/srv/work", "", "", 0,
         {"editor", "--new-window"}, "/srv/work"},
        {"Type=Application\nExec=editor %f --x", "/tmp/a.txt \"b c\"", "", 0, {"editor", "/tmp/a.txt", "b c", "--x"}, ""},
        {"Type=Application\nExec=editor --file=%f %i %c %k 100%%", "/tmp/a", "", 0, {"editor", "--file=", "100%"}, ""},
        {"Type=Application\nExec=\"/opt/My App/run\" \"say \\\\\"hi\\\\\"\" \"$HOME\"", "", "", 0,
         {"/opt/My App/run", "say \"hi\"", "$HOME"}, ""},
        {"Type = Application\nExec = tool\\sname", "", "", 0, {"tool", "name"}, ""},
        {"Type=Application\nExec=top\nTerminal=true", "", "/usr/bin/x-terminal-emulator", 0,
         {"/usr/bin/x-terminal-emulator", "-e", "top"}, ""},
        {"Type=Application\nExec=top\nTerminal=true", "", "", 1, {}, ""},   // no terminal
        {"Type=Application\nExec=tool\nTryExec=" + present, "", "", 0, {"tool"}, ""},
        {"Type=Application\nExec=tool\nTryExec=" + tmp.file("bin/absent"), "", "", 1, {}, ""},
        {"Type=Application\nExec=tool\nHidden=true", "", "", 1, {}, ""},
        {"Type=Application\nExec=tool\nNoDisplay=true", "", "", 1, {}, ""},
        {"Type=Application\nExec=tool\nHidden=false", "", "", 0, {"tool"}, ""},
        {"Type=Application", "", "", 1, {}, ""},
        {"Type=Application\nExec=%U", "", "", 1, {}, ""},
        {"Type=Application\nExec=\"unterminated", "", "", 1, {}, ""},
        {"Type=Directory\nExec=tool", "", "", 1, {}, ""},
        {"Exec=tool", "", "", 1, {}, ""},
    };
    for (auto &c : cases) {
        process_null_reset();
        // The startable name is the first expected word, so a terminal entry needs the terminal to
        // be startable and not its own program.
        process_null_add_startable(c.words.empty() ? "" : c.words[0].c_str());
        snprintf(process_null_terminal, sizeof process_null_terminal, "%s", c.terminal.c_str());
        std::string path = entry("app.desktop", c.body);
        std::string command = path + (c.extra.empty() ? "" : " " + c.extra);
        EXPECT_EQ(run_program(command.c_str()), c.result) << c.body;
        if (c.result != 0) {
            // The refusal must come before any attempt to start or open; an entry is not handed to
            // the desktop as a second try.
            EXPECT_EQ(process_null_call_total, 0) << c.body;   // a broken entry starts nothing
            continue;
        }
        ASSERT_EQ(process_null_call_total, 1) << c.body;
        EXPECT_EQ(process_null_calls[0].kind, PROCESS_NULL_START);
        EXPECT_EQ(call_words(0), c.words) << c.body;
        // The working folder comes from the entry's Path key and is empty when the key is absent.
        EXPECT_EQ(process_null_calls[0].folder, c.folder) << c.body;
    }
}

TEST_F(RunDesktopEntry, LinksOpenTheirAddressAndUnreadableEntriesFail)
{
    std::string link = entry("site.desktop", "Type=Link\nURL=https://example.org/");
    EXPECT_EQ(run_program(link.c_str()), 0);
    ASSERT_EQ(process_null_call_total, 1);
    EXPECT_EQ(process_null_calls[0].kind, PROCESS_NULL_OPEN);
    EXPECT_STREQ(process_null_calls[0].argv[0], "https://example.org/");

    process_null_reset();
    std::string fifo = tmp.file("apps/pipe.desktop");
    // Opening a pipe for reading normally blocks until a writer comes. Nothing writes to this one,
    // so the test would hang if the entry were opened that way.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(tmp.file("apps/folder.desktop"));
    std::string big = tmp.file("apps/big.desktop");
    // The file begins as a valid entry and passes the cap through its padding. Reading just the
    // first part would find a usable Exec, so the whole file has to be refused.
    write_text(big, "[Desktop Entry]\nType=Application\nExec=tool\n" + std::string(KEY_FILE_CAP, '#'));
    for (const std::string &path : {fifo, tmp.file("apps/folder.desktop"), big, tmp.file("apps/none.desktop")})
        EXPECT_EQ(run_program(path.c_str()), 1) << path;
    EXPECT_EQ(process_null_call_total, 0);
}

// The applications pages name entries by their desktop-file id, and actions after a "#".
TEST_F(RunDesktopEntry, InstalledEntriesByIdAndTheirActions)
{
    test_env env;
    // Both variables point below the test's folder, so entries installed on the machine cannot
    // affect the result.
    env.set("XDG_DATA_HOME", tmp.file("data-home"));
    env.set("XDG_DATA_DIRS", tmp.file("data"));
    write_text(tmp.file("data/applications/web.desktop"),
               "[Desktop Entry]\nType=Application\nExec=web %U\nPath=/srv\nActions=new;\n"
               "[Desktop Action new]\nName=New\nExec=web --new-window\n");
    // In an id the folder separator becomes a dash. The dash inside the file name must stay a
    // dash, so "kde4-kon-sole.desktop" cannot be resolved by turning every dash into a folder.
    write_text(tmp.file("data/applications/kde4/kon-sole.desktop"), "[Desktop Entry]\nType=Application\nExec=konsole\n");
    // The user's copy shadows the system's.
    write_text(tmp.file("data-home/applications/mine.desktop"), "[Desktop Entry]\nType=Application\nExec=mine\n");
    write_text(tmp.file("data/applications/mine.desktop"), "[Desktop Entry]\nType=Application\nExec=theirs\n");
    // The part after "#" chooses an action group, whose Exec replaces the main one. An action that
    // the entry does not have fails and does not fall back to the main program.
    struct {
        const char *command;
        int result;
        words_t words;
    } cases[] = {
        {"web.desktop", 0, {"web"}},
        {"web.desktop https://example.org", 0, {"web", "https://example.org"}},
        {"web.desktop#new", 0, {"web", "--new-window"}},
        {"kde4-kon-sole.desktop", 0, {"konsole"}},
        {"mine.desktop", 0, {"mine"}},
        {"web.desktop#gone", 1, {}},
        {"absent.desktop", 1, {}},
    };
    for (auto &c : cases) {
        process_null_reset();
        process_null_add_startable(c.words.empty() ? "" : c.words[0].c_str());
        EXPECT_EQ(run_program(c.command), c.result) << c.command;
        if (c.result != 0) {
            EXPECT_EQ(process_null_call_total, 0) << c.command;
            continue;
        }
        ASSERT_EQ(process_null_call_total, 1) << c.command;
        EXPECT_EQ(call_words(0), c.words) << c.command;
    }
    EXPECT_EQ(process_null_calls[0].folder, std::string(""));
}

TEST_F(RunDesktopEntry, DefaultBrowserProgram)
{
    std::string firefox = entry("browser.desktop", "Type=Application\nExec=\"/usr/lib/my browser/browser\" %u");
    // The setting may be the path of an entry or a command line. Either way just the program is
    // returned: quotes are removed, a blank inside them is kept, and arguments such as "--new %s"
    // are dropped.
    struct {
        std::string browser;
        int result;
        std::string program;
    } cases[] = {
        {firefox, 0, "/usr/lib/my browser/browser"},
        {"\"/opt/b/browser\" --new %s", 0, "/opt/b/browser"},
        {"\"/opt/my browser/run\" %s", 0, "/opt/my browser/run"},
        {"/opt/b/run --new %s", 0, "/opt/b/run"},
        {"/usr/bin/x-www-browser", 0, "/usr/bin/x-www-browser"},
        {tmp.file("apps/none.desktop"), 1, ""},
        {"", 1, ""},
    };
    for (auto &c : cases) {
        snprintf(process_null_browser, sizeof process_null_browser, "%s", c.browser.c_str());
        char out[261] = "";
        EXPECT_EQ(get_default_browser_exe(out), c.result) << c.browser;
        // The buffer is compared on success alone; nothing is expected of it after a failure.
        if (c.result == 0) {
            EXPECT_EQ(out, c.program) << c.browser;
        }
    }
}

// ---- real starts ---------------------------------------------------------------------------

// A script that writes its working folder and each argument in brackets to marker, whole
// or not at all.
struct RunReal : RunProgram {
    std::string marker;
    void SetUp() override
    {
        RunProgram::SetUp();
        // Set after the base SetUp, because the reset in there would otherwise come later than
        // this switch to real starts.
        process_null_real = 1;
        marker = tmp.file("marker");
    }
    std::string recorder(const std::string &path)
    {
        // The output goes to a second file that is then renamed, so a reader who sees the marker
        // sees all of it. The path of mv is written out because one test points PATH at a folder
        // without programs.
        make_program(path, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" + marker +
                               ".part'\n/bin/mv '" + marker + ".part' '" + marker + "'\n");
        return path;
    }
    // What the script wrote, once it has; "" when it did not within ten seconds.
    std::string wait_marker()
    {
        for (int i = 0; i < 1000 && !fs::exists(marker); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(marker) ? read_text(marker) : "";
    }
};

TEST_F(RunReal, ScriptRunsWithItsArguments)
{
    std::string script = recorder(tmp.file("bin/record.sh"));
    // If a shell read this text, the semicolon would end the command and touch would create the
    // file. Here ";touch" and the path have to arrive as two plain arguments, and the single
    // quotes stay part of 'three'.
    std::string command = script + " one \"two words\" 'three' ;touch " + tmp.file("pwned");
    ASSERT_EQ(run_program(command.c_str()), 0);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(wait_marker(), std::string(cwd) + "\n[one]\n[two words]\n['three']\n[;touch]\n[" + tmp.file("pwned") + "]\n");
    // Checked after the marker has appeared, when the script has already handled its arguments.
    EXPECT_FALSE(fs::exists(tmp.file("pwned")));
}

TEST_F(RunReal, ALongCommandAndANameArriveWhole)
{
    std::string script = recorder(tmp.file("bin/record.sh"));
    std::string command = script + " ";
    std::string argument;
    // The 6 stands for the characters of " $NAME" that are added afterwards. With a script part of
    // 40 characters, the loop adds ACTION_COMMAND_MAX - 46 letters, so the command lands exactly
    // on the limit.
    for (size_t i = command.size() + 6; i < (size_t)ACTION_COMMAND_MAX; i++)
        argument += "\xc3\xa9";   // 2 bytes, one character
    command += argument + " $NAME";
    ASSERT_EQ((int)utf8_count(command.c_str(), command.size()), ACTION_COMMAND_MAX);
    ASSERT_GT(command.size(), (size_t)ACTION_COMMAND_MAX);
    // The name is longer than the variable it replaces, so the text with the name in it exceeds
    // the limit. The start succeeds all the same: the limit applies to the command as given.
    ASSERT_EQ(run_program_named(command.c_str(), "-rf \"a b\" $(x) ;c"), 0);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(wait_marker(), std::string(cwd) + "\n[" + argument + "]\n[-rf \"a b\" $(x) ;c]\n");
}

TEST_F(RunReal, BareNameFoundUnderARoot)
{
    recorder(root_a + "/vendor/Recorder");
    test_env env;
    // With no program reachable through PATH the first start fails, and the search below the roots
    // has to find the file, whose name differs in its first letter's case.
    env.set("PATH", tmp.file("empty-path"));
    ASSERT_EQ(run_program("recorder --flag"), 0);
    EXPECT_NE(wait_marker().find("\n[--flag]\n"), std::string::npos);
}

TEST_F(RunReal, DesktopEntryWithFieldCodesAndPath)
{
    std::string script = recorder(tmp.file("bin/record.sh"));
    fs::create_directories(tmp.file("work place"));
    std::string entry = tmp.file("apps/record.desktop");
    // "%F" and "%i" have nothing to stand for and must leave no empty arguments. The blank in the
    // Path value belongs to the folder and is not a separator.
    write_text(entry, "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script +
                          " %F alpha \"beta gamma\" %i\nPath=" + tmp.file("work place") + "\n");
    ASSERT_EQ(run_program(entry.c_str()), 0);
    EXPECT_EQ(wait_marker(), tmp.file("work place") + "\n[alpha]\n[beta gamma]\n");
}

// The status of a watched child, waited for at most ten seconds; -1 when it did not end.
int run_test_wait(int watch)
{
    for (int i = 0; i < 1000; i++) {
        // A status of -1 means the child is still running, so the loop goes on. Any other value is
        // returned at once, including the -2 of a watch that is no longer held.
        int status = spawn_watch_status(watch);
        if (status != -1)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

TEST(SpawnWatched, StatusesSignalsAndMoreChildrenThanWatches)
{
    // A child ended by a signal is reported as 128 plus the signal number, so SIGTERM gives 143.
    struct {
        const char *script;
        int status;
    } cases[] = {{"exit 4", 4}, {"exit 0", 0}, {"kill -TERM $$", 128 + 15}};
    for (auto &c : cases) {
        const char *argv[] = {"/bin/sh", "-c", c.script, nullptr};
        int watch = -1;
        ASSERT_EQ(spawn_watched(argv, nullptr, &watch), 0);
        ASSERT_GE(watch, 0);
        EXPECT_EQ(run_test_wait(watch), c.status) << c.script;
        // Reading the final status frees the watch, so it can be read once; a second question gets
        // -2.
        EXPECT_EQ(spawn_watch_status(watch), -2) << c.script;   // given back
    }
    const char *missing[] = {"/nonexistent/program", nullptr};
    // The 7 shows that a failed start writes -1 itself and does not leave the old value standing.
    int watch = 7;
    EXPECT_EQ(spawn_watched(missing, nullptr, &watch), 1);
    EXPECT_EQ(watch, -1);
    // Every watch taken: one more child still starts, unwatched. A forgotten watch is
    // free again once its child has ended.
    const char *sleeper[] = {"/bin/sh", "-c", "sleep 0.3", nullptr};
    int watches[SPAWN_WATCH_MAX];
    for (int &w : watches) {
        ASSERT_EQ(spawn_watched(sleeper, nullptr, &w), 0);
        ASSERT_GE(w, 0);
        // The children sleep for 0.3 seconds, so at this point they are still running and hold all
        // the watches.
        EXPECT_EQ(spawn_watch_status(w), -1);
    }
    // A full table is no reason to refuse the start: the result is 0 and just the watch is
    // missing.
    EXPECT_EQ(spawn_watched(sleeper, nullptr, &watch), 0);
    EXPECT_EQ(watch, -1);
    for (int w : watches)
        spawn_watch_forget(w);
    for (int w : watches)
        EXPECT_EQ(spawn_watch_status(w), -2);   // nothing to tell, running or not
    const char *quick[] = {"/bin/sh", "-c", "exit 6", nullptr};
    // A forgotten watch becomes free when its child ends, so the first attempts may still start
    // without one. The loop tries again every 10 ms until a watch is given, for at most about ten
    // seconds.
    for (int i = 0; i < 1000 && watch < 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(spawn_watched(quick, nullptr, &watch), 0);
    }
    ASSERT_GE(watch, 0);
    // Status 6 belongs to the new child. A sleeper's status left in the reused place would give 0.
    EXPECT_EQ(run_test_wait(watch), 6);
}

TEST_F(RunReal, MissingProgramOrFolderFailsAtOnce)
{
    std::string script = recorder(tmp.file("bin/record.sh"));
    std::string plain = tmp.file("bin/plain.txt");
    write_text(plain, "not a program");
    std::string no_folder = tmp.file("no such folder");
    // Failures that happen when the program is about to run must still reach the caller as 1: an
    // unknown path, a name not on PATH, a file without execute bits and a missing working folder.
    // The last row starts the script for real.
    struct {
        std::vector<const char *> argv;
        const char *folder;
        int result;
    } cases[] = {
        {{"/nonexistent/program", nullptr}, nullptr, 1},
        {{"pelmora-no-such-program", nullptr}, nullptr, 1},
        {{plain.c_str(), nullptr}, nullptr, 1},
        {{script.c_str(), nullptr}, no_folder.c_str(), 1},
        {{script.c_str(), nullptr}, tmp.path.c_str(), 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(spawn_detached(c.argv.data(), c.folder), c.result) << c.argv[0];
    // The first line is the folder that was asked for, and no bracketed lines follow because the
    // script got no arguments.
    EXPECT_EQ(wait_marker(), tmp.path + "\n");
}

}  // namespace
