// Tests of the desktop-entry reader: values of the entry and action groups, localised
// keys by locale, the listed actions, Exec= field codes, and the order of the
// applications folders in which installed entries are found.
#include <gtest/gtest.h>

#include "commands/desktop_entry.h"
#include "test_env.h"
#include "test_files.h"

#include <string>
#include <vector>

namespace {

using words_t = std::vector<std::string>;

// Several lines are there for what they lack: "missing" is listed without a group, NoDisplay has a
// capital T, and Serbian has names with @latin alone. The doubled backslash puts \s into the file,
// the escape for a space.
const char desktop_entry_sample[] =
    "# comment\n"
    "[Desktop Entry]\n"
    "Type=Application\n"
    "Name=Editor\n"
    "Name[de]=Bearbeiter\n"
    "Name[de_AT]=Editor AT\n"
    "Name[sr@latin]=Urednik\n"
    "Name[sr_RS@latin]=Urednik RS\n"
    "Comment=Edits\\stext\n"
    "Terminal=true\n"
    "NoDisplay=True\n"
    "Actions=new-window;missing;private;\n"
    "Exec=editor %U\n"
    "\n"
    "[Desktop Action new-window]\n"
    "Name=New Window\n"
    "Name[de]=Neues Fenster\n"
    "Exec=editor --new-window %U\n"
    "\n"
    "[Desktop Action private]\n"
    "Name=Private Window\n"
    "Exec=editor --private\n";

// SetUp writes the sample to a file and reads it into entry, which the tests then query; TearDown
// frees it.
struct DesktopEntry : ::testing::Test {
    test_temp_folder tmp;
    // Zeroed because TearDown runs even when the read in SetUp fails, and desktop_entry_free must
    // not get an indeterminate struct.
    desktop_entry entry{};
    void SetUp() override
    {
        write_text(tmp.file("editor.desktop"), desktop_entry_sample);
        ASSERT_EQ(desktop_entry_read(tmp.file("editor.desktop").c_str(), &entry), 0);
    }
    void TearDown() override { desktop_entry_free(&entry); }
};

TEST_F(DesktopEntry, ValuesOfTheEntryAndItsActions)
{
    // Result 0 is a value found and 1 a key or group that is absent. The private action has no
    // Type although the entry has one: a lookup stays in the group it is given.
    struct {
        const char *group, *key;
        int result;
        const char *value;
    } cases[] = {
        {DESKTOP_ENTRY_GROUP, "Name", 0, "Editor"},
        {DESKTOP_ENTRY_GROUP, "Comment", 0, "Edits text"},
        {DESKTOP_ENTRY_GROUP, "Exec", 0, "editor %U"},
        {DESKTOP_ENTRY_GROUP, "Icon", 1, ""},
        {"Desktop Action new-window", "Exec", 0, "editor --new-window %U"},
        {"Desktop Action private", "Name", 0, "Private Window"},
        {"Desktop Action private", "Type", 1, ""},
        {"Desktop Action missing", "Name", 1, ""},
    };
    for (auto &c : cases) {
        char out[256];
        EXPECT_EQ(desktop_entry_get(&entry, c.group, c.key, out, sizeof out), c.result) << c.group << " " << c.key;
        if (c.result == 0) {
            EXPECT_STREQ(out, c.value) << c.group << " " << c.key;
        }
    }
    char small[4];
    // "Editor" needs seven bytes with its end, so four are too few. The answer is 2, which a
    // caller can tell from the 1 of an absent key.
    EXPECT_EQ(desktop_entry_get(&entry, DESKTOP_ENTRY_GROUP, "Name", small, sizeof small), 2);
    // Only the exact "true" is true.
    EXPECT_EQ(desktop_entry_flag(&entry, DESKTOP_ENTRY_GROUP, "Terminal"), 1);
    EXPECT_EQ(desktop_entry_flag(&entry, DESKTOP_ENTRY_GROUP, "NoDisplay"), 0);
    // Hidden is not in the sample at all: an absent flag reads as 0, like a false one.
    EXPECT_EQ(desktop_entry_flag(&entry, DESKTOP_ENTRY_GROUP, "Hidden"), 0);
}

TEST_F(DesktopEntry, LocalisedKeysByLocale)
{
    // The encoding is dropped and the match widens step by step: sr_ME@latin finds no key for the
    // country and takes sr@latin. de_AT@euro has no key with that modifier and takes de_AT.
    struct {
        const char *group, *locale, *value;
    } cases[] = {
        {DESKTOP_ENTRY_GROUP, "de_AT.UTF-8", "Editor AT"},
        {DESKTOP_ENTRY_GROUP, "de_DE.UTF-8", "Bearbeiter"},
        {DESKTOP_ENTRY_GROUP, "de", "Bearbeiter"},
        {DESKTOP_ENTRY_GROUP, "de_AT@euro", "Editor AT"},
        {DESKTOP_ENTRY_GROUP, "sr_RS.UTF-8@latin", "Urednik RS"},
        {DESKTOP_ENTRY_GROUP, "sr_ME@latin", "Urednik"},
        {DESKTOP_ENTRY_GROUP, "sr_RS", "Editor"},   // no plain "sr" or "sr_RS"
        {DESKTOP_ENTRY_GROUP, "fr_FR.UTF-8", "Editor"},
        {DESKTOP_ENTRY_GROUP, "", "Editor"},
        {DESKTOP_ENTRY_GROUP, nullptr, "Editor"},
        {"Desktop Action new-window", "de_CH.UTF-8", "Neues Fenster"},
        {"Desktop Action private", "de_CH.UTF-8", "Private Window"},
    };
    for (auto &c : cases) {
        char out[256];
        // The result is 0 in every row, as both the entry and the two actions have a plain Name to
        // fall back on.
        EXPECT_EQ(desktop_entry_get_localised(&entry, c.group, "Name", c.locale, out, sizeof out), 0)
            << (c.locale ? c.locale : "(null)");
        EXPECT_STREQ(out, c.value) << (c.locale ? c.locale : "(null)");
    }
}

TEST(DesktopEntryLocale, FirstSetVariableCountsAndCMeansNone)
{
    // An empty variable counts as unset and the next one is asked, but C or POSIX ends the search
    // with an empty locale: "C" in LC_ALL hides the fr_FR after it.
    struct {
        const char *all, *messages, *lang, *locale;
    } cases[] = {
        {"de_DE.UTF-8", "fr_FR", "it_IT", "de_DE.UTF-8"},
        {"", "fr_FR", "it_IT", "fr_FR"},
        {nullptr, nullptr, "it_IT.UTF-8", "it_IT.UTF-8"},
        {"C", "fr_FR", "it_IT", ""},
        {nullptr, "POSIX", "it_IT", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (auto &c : cases) {
        test_env env;
        const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        const char *values[] = {c.all, c.messages, c.lang};
        // All three variables are set or unset in each row, so neither the previous row nor the
        // machine's own locale plays a part.
        for (int i = 0; i < 3; i++) {
            if (values[i])
                env.set(names[i], values[i]);
            else
                env.unset(names[i]);
        }
        // Starts as "x" so that a call which writes nothing fails the rows that expect an empty
        // locale.
        char out[64] = "x";
        desktop_entry_locale(out, sizeof out);
        EXPECT_STREQ(out, c.locale);
    }
}

TEST_F(DesktopEntry, ListedActionsThatHaveAGroup)
{
    std::vector<std::string> ids;
    char id[64];
    // The index counts the usable actions, not the listed ones: 0 is new-window, 1 is private.
    // Were "missing" to take up index 1 with a failure, this loop would stop before private.
    for (int i = 0; desktop_entry_action_id(&entry, i, id, sizeof id) == 0; i++)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::string>{"new-window", "private"}));
    EXPECT_EQ(desktop_entry_action_id(&entry, -1, id, sizeof id), 1);
    char group[64];
    ASSERT_EQ(desktop_entry_action_group("private", group, sizeof group), 0);
    EXPECT_STREQ(group, "Desktop Action private");
    // "Desktop Action private" takes 23 bytes with its end, so a buffer of 16 is refused.
    EXPECT_EQ(desktop_entry_action_group("private", group, 16), 1);
}

// Copies the split words into strings, as w ends with this function. When the split fails, the
// list stays empty and w is not looked at.
words_t desktop_exec_words(const char *exec, const desktop_exec_fields *fields, int *result)
{
    run_words w;
    *result = desktop_entry_split_exec(exec, fields, &w);
    words_t words;
    for (int i = 0; *result == 0 && i < w.total; i++)
        words.push_back(w.word[i]);
    return words;
}

TEST(DesktopEntryExec, FieldCodes)
{
    const char *files[] = {"/tmp/a b.txt", "/tmp/c"};
    // In order: the files and their number, then what %i, %c and %k stand for.
    const desktop_exec_fields all = {files, 2, "editor-icon", "Editor", "/apps/editor.desktop"};
    // An empty icon and null name and path: their codes then vanish from the command instead of
    // leaving empty words.
    const desktop_exec_fields no_icon = {files, 1, "", nullptr, nullptr};
    // The files are given once: after %F, the later %U adds nothing. A file code inside a longer
    // word is dropped, leaving "--file=", while %k is filled in there. In quotes "%f" stays as
    // written, and an unclosed quote fails.
    struct {
        const char *exec;
        const desktop_exec_fields *fields;
        int result;
        words_t words;
    } cases[] = {
        {"editor %F --x %U", &all, 0, {"editor", "/tmp/a b.txt", "/tmp/c", "--x"}},
        {"editor --file=%f", &all, 0, {"editor", "--file="}},
        {"editor %i -T %c --from=%k", &all, 0,
         {"editor", "--icon", "editor-icon", "-T", "Editor", "--from=/apps/editor.desktop"}},
        {"editor %i %c %k", &no_icon, 0, {"editor"}},
        {"editor %u", &no_icon, 0, {"editor", "/tmp/a b.txt"}},
        {"editor %i %c %k %f", nullptr, 0, {"editor"}},
        {"editor 100%% \"%f\"", &all, 0, {"editor", "100%", "%f"}},
        {"\"/opt/My App/run\" \"a \\\"b\\\" \\$x\"", nullptr, 0, {"/opt/My App/run", "a \"b\" $x"}},
        {"editor \"open", &all, 1, {}},
    };
    for (auto &c : cases) {
        int result = -1;
        words_t words = desktop_exec_words(c.exec, c.fields, &result);
        EXPECT_EQ(result, c.result) << c.exec;
        EXPECT_EQ(words, c.words) << c.exec;
    }
}

TEST(DesktopEntryFolders, DataHomeFirstThenDataDirsAndTheFirstHolderWins)
{
    test_temp_folder tmp;
    write_text(tmp.file("home/apps/applications/both.desktop"), "[Desktop Entry]\n");
    write_text(tmp.file("dirs/one/applications/both.desktop"), "[Desktop Entry]\n");
    write_text(tmp.file("dirs/two/applications/two.desktop"), "[Desktop Entry]\n");
    // A folder with an entry's name, which desktop_entry_locate must not take for an entry.
    std::filesystem::create_directories(tmp.file("dirs/two/applications/folder.desktop"));
    test_env env;
    env.set("XDG_DATA_HOME", tmp.file("home/apps"));
    // The double colon leaves an empty element in the list; it must give no folder and no gap in
    // the numbering, or the loop below would end early.
    env.set("XDG_DATA_DIRS", tmp.file("dirs/one") + "::" + tmp.file("dirs/two"));
    std::vector<std::string> folders;
    char folder[4096];
    for (int i = 0; desktop_entry_folder(i, folder, sizeof folder) == 0; i++)
        folders.push_back(folder);
    EXPECT_EQ(folders, (std::vector<std::string>{tmp.file("home/apps/applications"),
                                                 tmp.file("dirs/one/applications"),
                                                 tmp.file("dirs/two/applications")}));
    // From dirs/two/applications, "../applications/two.desktop" would lead to a real file, so its
    // refusal shows that the id is rejected for its form and not because nothing is there.
    struct {
        const char *id;
        int result;
        std::string path;
    } cases[] = {
        {"both.desktop", 0, tmp.file("home/apps/applications/both.desktop")},
        {"two.desktop", 0, tmp.file("dirs/two/applications/two.desktop")},
        {"folder.desktop", 1, ""},
        {"none.desktop", 1, ""},
        {"../applications/two.desktop", 1, ""},
        {"", 1, ""},
    };
    for (auto &c : cases) {
        char out[4096] = "";
        EXPECT_EQ(desktop_entry_locate(c.id, out, sizeof out), c.result) << c.id;
        if (c.result == 0) {
            EXPECT_EQ(out, c.path) << c.id;
        }
    }
    // Without XDG_DATA_HOME the home's ~/.local/share comes first.
    env.unset("XDG_DATA_HOME");
    // HOME is pointed into the test's folder, so the expected path does not depend on who runs the
    // test.
    env.set("HOME", tmp.file("h"));
    ASSERT_EQ(desktop_entry_folder(0, folder, sizeof folder), 0);
    EXPECT_EQ(std::string(folder), tmp.file("h/.local/share/applications"));
}

} // namespace
