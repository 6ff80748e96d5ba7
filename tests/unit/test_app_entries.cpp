// The installed applications as the freedesktop rules read them: ids from sub-folders, the
// earlier folder shadowing the later (also when the earlier entry is left out), the
// filters (NoDisplay, Hidden, Type, OnlyShowIn, NotShowIn, TryExec), the localisation
// order, the main category, [Desktop Action]s, and every malformed entry skipped.
#include "commands/app_entries.h"
#include "test_env.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <sys/stat.h>

// Gives the text of an entry that is kept as it stands: its Exec= names "present", which SetUp
// makes an executable on PATH. extra lands after Exec= in the same group, so it must bring its own
// line ends.
static std::string test_entry(const std::string &name, const std::string &extra = "")
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=present %U\n" +
           extra;
}

// A test lays entry files into the home, local and system folders with put, then calls
// app_entries_read, which fills app_entries and app_entry_total. ids and the expectations read
// that shared table, so they count for the last read.
class AppEntries : public ::testing::Test
{
  protected:
    test_temp_folder dir;
    test_env env;
    void SetUp() override
    {
        env.set("XDG_DATA_HOME", dir.file("home"));
        // With the data home before these, the order of precedence is home, local, system.
        env.set("XDG_DATA_DIRS", dir.file("local") + ":" + dir.file("system"));
        // PATH holds nothing but the test's own bin folder, so a program installed on the machine
        // cannot decide whether an entry is kept.
        env.set("PATH", dir.file("bin"));
        write_text(dir.file("bin/present"), "#!/bin/sh\n");
        chmod(dir.file("bin/present").c_str(), 0755);
        // On PATH but without the execute bit, for the rows where being found is not enough.
        write_text(dir.file("bin/not-executable"), "");
        // The programs named by entries that tests write out in full instead of through
        // test_entry.
        for (const char *program : {"a", "c-app"}) {
            write_text(dir.file(std::string("bin/") + program), "#!/bin/sh\n");
            chmod(dir.file(std::string("bin/") + program).c_str(), 0755);
        }
    }
    void put(const std::string &where, const std::string &text)
    {
        write_text(dir.file(where), text);
    }
    // Joins the ids in table order, so one comparison checks both which entries were kept and how
    // they were sorted.
    std::string ids()
    {
        std::string all;
        for (int i = 0; i < app_entry_total; i++)
            all += (all.empty() ? "" : " ") + app_entries[i].id;
        return all;
    }
};

TEST_F(AppEntries, IdsShadowingAndSorting)
{
    put("system/applications/zed.desktop", test_entry("Zed"));
    put("system/applications/kde4/konsole.desktop", test_entry("Konsole"));
    // The id is the path below applications with each slash turned into a dash:
    // kde4/sub/deep.desktop becomes kde4-sub-deep.desktop.
    put("system/applications/kde4/sub/deep.desktop", test_entry("deep"));
    put("system/applications/gimp.desktop", test_entry("GIMP from the system"));
    put("local/applications/gimp.desktop", test_entry("GIMP local"));
    put("home/applications/gimp.desktop", test_entry("Gimp of the user"));
    // A left-out entry in an earlier folder still hides the later one of its id.
    put("home/applications/zed.desktop", test_entry("Zed", "Hidden=true\n"));
    put("system/applications/notes.txt", "not an entry");
    put("system/applications/.hidden.desktop", test_entry("Dot"));
    // Nine files leave three entries: the three gimp files share one id, the hidden zed takes the
    // system's zed with it, and notes.txt and the dot file are passed over.
    ASSERT_EQ(app_entries_read(nullptr, nullptr), 3);
    // The order is by name, not by id, and ignores case: "deep" comes before "Gimp", while a plain
    // byte comparison would put its small letter last.
    EXPECT_EQ(ids(),
              "kde4-sub-deep.desktop gimp.desktop kde4-konsole.desktop"); // deep, Gimp, Konsole
    EXPECT_EQ(app_entries_find("gimp.desktop")->name, "Gimp of the user");
    EXPECT_EQ(app_entries_find("gimp.desktop")->path, dir.file("home/applications/gimp.desktop"));
    EXPECT_EQ(app_entries_find("zed.desktop"), nullptr);
}

// One row of the filter test: the text of a single entry file and whether reading it leaves an
// entry in the table.
struct entry_case {
    const char *what;
    const char *text; // appended to a valid entry, or the whole entry when whole is set
    // Passed on as the current desktop, which may be several names joined by colons as in
    // "ubuntu:GNOME"; null stands for no desktop.
    const char *desktop;
    // Compared with app_entry_total, so it is 0 or 1, as a row has a single entry file.
    int kept;
    // Needed where a key must be absent or the group header itself is tested, which text added to
    // a valid entry cannot show.
    int whole;
};

TEST_F(AppEntries, FiltersAndMalformedEntries)
{
    const std::string valid = test_entry("App");
    static const entry_case cases[] = {
        {"plain", "", nullptr, 1, 0},
        {"NoDisplay", "NoDisplay=true\n", nullptr, 0, 0},
        {"NoDisplay false", "NoDisplay=false\n", nullptr, 1, 0},
        {"Hidden", "Hidden=true\n", nullptr, 0, 0},
        {"OnlyShowIn met", "OnlyShowIn=KDE;GNOME;\n", "ubuntu:GNOME", 1, 0},
        {"OnlyShowIn not met", "OnlyShowIn=KDE;\n", "GNOME", 0, 0},
        {"OnlyShowIn without desktop", "OnlyShowIn=KDE;\n", nullptr, 0, 0},
        {"NotShowIn met", "NotShowIn=GNOME;\n", "ubuntu:GNOME", 0, 0},
        {"NotShowIn other", "NotShowIn=KDE;\n", "GNOME", 1, 0},
        {"TryExec on PATH", "TryExec=present\n", nullptr, 1, 0},
        {"TryExec missing", "TryExec=absent\n", nullptr, 0, 0},
        {"TryExec not executable", "TryExec=not-executable\n", nullptr, 0, 0},
        {"TryExec absolute", "TryExec=/bin/sh\n", nullptr, 1, 0},
        {"program not installed", "[Desktop Entry]\nType=Application\nName=A\nExec=absent %U\n", nullptr, 0, 1},
        {"program not executable", "[Desktop Entry]\nType=Application\nName=A\nExec=not-executable\n", nullptr, 0, 1},
        {"program by path", "[Desktop Entry]\nType=Application\nName=A\nExec=/bin/sh -c x\n", nullptr, 1, 1},
        {"program by missing path", "[Desktop Entry]\nType=Application\nName=A\nExec=/no/such/program\n", nullptr, 0, 1},
        {"a link", "[Desktop Entry]\nType=Link\nName=A\nURL=https://x\n", nullptr, 0, 1},
        {"no type", "[Desktop Entry]\nName=A\nExec=a\n", nullptr, 0, 1},
        {"no name", "[Desktop Entry]\nType=Application\nExec=a\n", nullptr, 0, 1},
        {"no exec", "[Desktop Entry]\nType=Application\nName=A\n", nullptr, 0, 1},
        {"no entry group", "[Something]\nType=Application\nName=A\nExec=a\n", nullptr, 0, 1},
        {"another group first", "[X]\nA=b\n[Desktop Entry]\nType=Application\nName=A\nExec=a\n",
         nullptr, 0, 1},
        {"comments first", "# about\n\n[Desktop Entry]\nType=Application\nName=A\nExec=a\n",
         nullptr, 1, 1},
        {"bad escape", "Comment=a\\qb\n", nullptr, 0, 0},
        {"escape at the end", "Comment=ab\\\n", nullptr, 0, 0},
        {"good escapes", "Comment=a\\sb\\nc\\\\d\n", nullptr, 1, 0},
        {"invalid UTF-8", "Comment=caf\xc3\n", nullptr, 0, 0},
        {"empty", "", nullptr, 0, 1},
    };
    // Every row overwrites the same file and reads again, so a table that kept entries from the
    // previous read would fail the next row that expects 0.
    for (const entry_case &c : cases) {
        put("system/applications/app.desktop", c.whole ? std::string(c.text) : valid + c.text);
        app_entries_read(c.desktop, nullptr);
        EXPECT_EQ(app_entry_total, c.kept) << c.what;
    }
    // A NUL byte is no text.
    put("system/applications/app.desktop", valid + std::string("Comment=a\0b\n", 12));
    EXPECT_EQ(app_entries_read(nullptr, nullptr), 0);
    // Larger than the reader takes: skipped, never read whole.
    put("system/applications/app.desktop", valid + "Comment=" + std::string(10 << 20, 'x') + "\n");
    EXPECT_EQ(app_entries_read(nullptr, nullptr), 0);
    // A folder or FIFO named like an entry is no entry.
    std::filesystem::remove(dir.file("system/applications/app.desktop"));
    // app.desktop is gone by now, so an entry counted below could come from nothing but the folder
    // or the FIFO.
    std::filesystem::create_directories(dir.file("system/applications/folder.desktop"));
    // Opening a FIFO to read normally waits for a writer, and none comes here, so a reader that
    // did not check the file's kind first could hang.
    mkfifo(dir.file("system/applications/fifo.desktop").c_str(), 0600);
    EXPECT_EQ(app_entries_read(nullptr, nullptr), 0);
}

struct locale_case {
    const char *locale;
    const char *name;
};

TEST_F(AppEntries, NamesAndCommentsFollowTheLocale)
{
    // Name has a modifier, a country and plain language variants, while GenericName has no
    // variant, so it must fall back to the plain key even under ru_RU.
    put("system/applications/app.desktop",
        "[Desktop "
        "Entry]\nType=Application\nExec=a\nName=Plain\nName[sr@latin]=SrLatin\nName[sr]=Sr\n"
        "Name[pt_BR]=PtBr\nName[pt]=Pt\nName[ru]=Игры\nComment=About\nComment[ru]=Об игре\n"
        "GenericName=Game\nKeywords=play;fun;\nIcon=app-icon\nCategories=GTK;Game;Utility;\n");
    // The closest key wins: sr_RS@latin takes sr@latin before sr, pt_PT has no key of its own and
    // takes pt, and the ".UTF-8" is ignored. An empty and a null locale both give the plain name.
    static const locale_case cases[] = {
        {"sr_RS@latin", "SrLatin"}, {"sr_RS", "Sr"},    {"pt_BR.UTF-8", "PtBr"}, {"pt_PT", "Pt"},
        {"ru_RU.UTF-8", "Игры"},    {"de_DE", "Plain"}, {"", "Plain"},           {nullptr, "Plain"},
    };
    for (const locale_case &c : cases) {
        // The assertion guards the index below: with an empty table there would be no
        // app_entries[0] to look at.
        ASSERT_EQ(app_entries_read(nullptr, c.locale), 1);
        EXPECT_EQ(app_entries[0].name, c.name) << (c.locale ? c.locale : "(none)");
    }
    app_entries_read(nullptr, "ru_RU");
    // Taken after the last read, because a read fills the table anew.
    const app_entry &e = app_entries[0];
    EXPECT_EQ(e.comment, "Об игре");
    EXPECT_EQ(e.generic_name, "Game");
    EXPECT_EQ(e.keywords, "play;fun;");
    EXPECT_EQ(e.icon, "app-icon");
    EXPECT_EQ(e.program, "a");
    EXPECT_EQ(e.category, APP_CATEGORY_GAME); // the first main category listed
}

TEST_F(AppEntries, MainCategoriesAndActions)
{
    // Neither Qt nor KDE is a main category, so this entry falls to APP_CATEGORY_OTHER.
    put("system/applications/a.desktop", test_entry("A", "Categories=Qt;KDE;\n"));
    put("system/applications/b.desktop", test_entry("B", "Categories=AudioVideo;Player;\n"));
    // Lists four actions, two of them unusable, to show that a bad action is dropped while its
    // entry stays.
    put("system/applications/c.desktop",
        "[Desktop Entry]\nType=Application\nName=C\nExec=c-app "
        "--x\nActions=new;private;gone;noname;\n"
        "[Desktop Action new]\nName=New Window\nName[de]=Neues Fenster\nExec=c-app "
        "--new\nIcon=c-new\n"
        "[Desktop Action private]\nName=Private\nExec=c-app --private\n"
        "[Desktop Action noname]\nExec=c-app --noname\n");
    ASSERT_EQ(app_entries_read(nullptr, "de_DE"), 3);
    EXPECT_EQ(app_entries_find("a.desktop")->category, APP_CATEGORY_OTHER);
    EXPECT_EQ(app_entries_find("b.desktop")->category, APP_CATEGORY_AUDIO_VIDEO);
    const app_entry *c = app_entries_find("c.desktop");
    EXPECT_EQ(c->program, "c-app");
    ASSERT_EQ(c->action_total, 2); // "gone" has no group, "noname" no name
    EXPECT_EQ(c->actions[0].id, "new");
    // Read under de_DE, so Name[de] wins; the private action has no German name and keeps its
    // plain one.
    EXPECT_EQ(c->actions[0].name, "Neues Fenster");
    EXPECT_EQ(c->actions[0].icon, "c-new");
    EXPECT_EQ(c->actions[1].name, "Private");
    EXPECT_STREQ(app_category_key(APP_CATEGORY_UTILITY), "Utility");
    EXPECT_STREQ(app_category_key(APP_CATEGORY_OTHER), "Other");
}
