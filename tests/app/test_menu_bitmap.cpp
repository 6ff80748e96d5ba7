// Tests of the menu pictures: the grey and colour-replacement pixel rules, the icon cache
// keys, what is looked up and cached (and what is asked again), and the full cache.
#include <gtest/gtest.h>

#include "menus/menu_bitmap.h"
#include "platform/null/icons_null.h"
#include "platform/null/process_null.h"
#include "test_env.h"
#include "test_files.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The execute bits matter: the tests below expect a plain file such as letter.odt to be asked
// about without a theme name, a program with one.
void make_program(const std::string &path)
{
    write_text(path, "#!/bin/sh\n");
    chmod(path.c_str(), 0755);
}

// One row of pixels through an operation; the result as a vector.
template <typename Op>
std::vector<uint32_t> through(std::vector<uint32_t> pixels, Op op)
{
    // The bitmap borrows the vector's memory, which is this function's own copy, so it is not to
    // be deleted like the result.
    menu_bitmap in = {(int)pixels.size(), 1, pixels.data()};
    menu_bitmap *out = op(&in);
    EXPECT_NE(out, nullptr);
    // A function that returns a value cannot use ASSERT, so the failure is recorded above and an
    // empty vector keeps the null pointer from being read.
    if (!out)
        return {};
    // The pixels are copied out before the bitmap that owns them is deleted.
    std::vector<uint32_t> result(out->pixels, out->pixels + out->width);
    EXPECT_NE(out->pixels, in.pixels);   // a new bitmap; the source is untouched
    menu_bitmap_delete(out);
    return result;
}

// A pixel becomes the average of its three channels plus 64, at most 190, in all three channels.
// For (30, 60, 90) that is 180 / 3 = 60, then 124, or 0x7C. Alpha passes through, and the key
// colour is left alone so that it can still be replaced later.
TEST(MenuBitmap, FadeRule)
{
    struct {
        uint32_t in, out;
    } cases[] = {
        {0xFF1E3C5A, 0xFF7C7C7C},   // (30, 60, 90) -> 124
        {0xFFFFFFFF, 0xFFBEBEBE},   // white -> 190
        {0xFF000000, 0xFF404040},   // black -> 64
        {0xFF00FF00, 0xFF00FF00},   // the key colour stays
        {0x0000FF00, 0x0000FF00},   // whatever its alpha
        {0xFF00FF01, 0xFF959595},   // (0, 255, 1): (256 / 3 = 85) + 64 = 149
        {0x80808080, 0x80BEBEBE},   // 128 + 64 = 192, capped; alpha kept
        {0xFF7F7F7F, 0xFFBEBEBE},   // 127 + 64 = 191, capped
        {0xFF7E7E7E, 0xFFBEBEBE},   // 126 + 64 = 190 exactly
        {0xFF7D7D7D, 0xFFBDBDBD},   // 125 + 64 = 189
    };
    // All cases go through as one row of pixels, so a result written to the wrong position fails
    // as well.
    std::vector<uint32_t> in, expected;
    for (auto &c : cases) {
        in.push_back(c.in);
        expected.push_back(c.out);
    }
    EXPECT_EQ(through(in, menu_bitmap_fade_color), expected);
}

// The comparison ignores alpha, and the new colour replaces the low 24 bits while the pixel keeps
// its own alpha: 0x0000FF00 becomes 0x00D4D0C8. Colours one step away in a single channel must not
// match.
TEST(MenuBitmap, ReplaceRuleExactColourOnly)
{
    std::vector<uint32_t> in = {0xFF00FF00, 0x0000FF00, 0xFF00FF01, 0xFF01FF00, 0xFF123456, 0xFF00FE00};
    std::vector<uint32_t> expected = {0xFFD4D0C8, 0x00D4D0C8, 0xFF00FF01, 0xFF01FF00, 0xFF123456, 0xFF00FE00};
    // The helper passes the operation one argument, so the lambda supplies the two colours.
    EXPECT_EQ(through(in, [](const menu_bitmap *b) { return menu_bitmap_replace_color(b, 0x00FF00, 0xD4D0C8); }),
              expected);
    // Faded, then the key replaced: the disabled picture on the menu colour.
    std::vector<uint32_t> faded = through({0xFF00FF00, 0xFFFFFFFF}, menu_bitmap_fade_color);
    // The order matters. Replacing first would let the fade turn 0x102030 into grey: (16 + 32 +
    // 48) / 3 + 64 = 96, or 0x606060, and the background would no longer match the menu.
    EXPECT_EQ(through(faded, [](const menu_bitmap *b) { return menu_bitmap_replace_color(b, 0x00FF00, 0x102030); }),
              (std::vector<uint32_t>{0xFF102030, 0xFFBEBEBE}));
}

// Three ways of having no picture: a null pointer, a width of zero with valid pixels, and a size
// without pixels. All give a null result rather than an empty bitmap.
TEST(MenuBitmap, NoBitmapGivesNone)
{
    uint32_t pixel = 0;
    menu_bitmap empty = {0, 4, &pixel}, no_pixels = {1, 1, nullptr};
    // The casts give the list one element type, which a bare nullptr would not.
    for (const menu_bitmap *b : {(const menu_bitmap *)nullptr, (const menu_bitmap *)&empty, (const menu_bitmap *)&no_pixels}) {
        EXPECT_EQ(menu_bitmap_fade_color(b), nullptr);
        EXPECT_EQ(menu_bitmap_replace_color(b, 0, 1), nullptr);
    }
}

// ---- icon cache -----------------------------------------------------------------------

struct MenuIconCache : ::testing::Test {
    test_temp_folder tmp;
    test_env env;
    void SetUp() override
    {
        // The cache is global, so an icon left by an earlier test would be a hit here and the
        // request counts would be wrong. It is reset again on the way out for the same reason.
        menu_icon_cache_reset();
        icons_null_reset();
        process_null_reset();
        // The search path and the data folders point into the temporary folder, so programs and
        // desktop entries installed on the machine cannot change the results.
        env.set("PATH", tmp.file("bin"));
        env.set("HOME", tmp.file("home"));
        env.set("XDG_DATA_HOME", tmp.file("data"));
        env.set("XDG_DATA_DIRS", tmp.file("system"));
    }
    void TearDown() override
    {
        menu_icon_cache_reset();
        icons_null_reset();
        process_null_reset();
    }
};

// The key is the command's program part. Quoted text runs to the closing quote, or to the end if
// there is none; unquoted text stops at the first space, so "/opt/My App/app -x" gives "/opt/My".
// Web addresses share one key, but the mixed case "Http" is not recognised and is treated as a
// program name.
TEST_F(MenuIconCache, Keys)
{
    make_program(tmp.file("bin/tool"));
    struct {
        std::string command;
        const char *key;   // null: no key
    } cases[] = {
        {"http://host/x", "_HTTP_"},
        {"https://host", "_HTTP_"},
        {"HTTPS://HOST/a b", "_HTTP_"},
        {"Http://host", "Http://host"},
        {"\"/opt/My App/app\" -x \"y\"", "/opt/My App/app"},
        {"\"/opt/My App/app", "/opt/My App/app"},
        {"/opt/My App/app -x", "/opt/My"},
        {"/opt/edit.exe -n a.txt", "/opt/edit.exe"},
        {"notepad readme.txt", "notepad"},
        {"\"\" x", nullptr},
        {"", nullptr},
    };
    for (auto &c : cases) {
        // One byte more than the longest key, for the terminator.
        char key[MENU_ICON_KEY_MAX + 1] = "";
        // The function returns 0 with a key and 1 without; an empty name inside quotes counts as
        // none.
        EXPECT_EQ(menu_icon_cache_key(c.command.c_str(), key), c.key ? 0 : 1) << c.command;
        if (c.key) {
            EXPECT_STREQ(key, c.key) << c.command;
        }
    }
}

TEST_F(MenuIconCache, WebAddressesShareTheBrowsersIcon)
{
    std::string browser = tmp.file("data/applications/web.desktop");
    write_text(browser, "[Desktop Entry]\nType=Application\nExec=/usr/lib/web/web %u\nIcon=web-browser\n");
    // The browser is given as the path of its desktop entry; the Icon line in that file supplies
    // the theme name checked at the end.
    snprintf(process_null_browser, sizeof process_null_browser, "%s", browser.c_str());
    const menu_bitmap *a = menu_icon_cache_get_command_icon("http://one.example/");
    const menu_bitmap *b = menu_icon_cache_get_command_icon("https://two.example/x");
    ASSERT_NE(a, nullptr);
    // The same pointer, not merely an equal picture: the second address was answered from the
    // cache.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->width, PLATFORM_ICON_SIZE);
    EXPECT_EQ(a->pixels[0], 0xFF000001u);   // the first request's icon
    EXPECT_EQ(menu_icon_cache_total, 1);
    EXPECT_STREQ(menu_icon_cache[0].key, "_HTTP_");
    // An ASSERT, because the lines below read the first request.
    ASSERT_EQ(icons_null_request_total, 1);
    EXPECT_STREQ(icons_null_requests[0].theme_name, "web-browser");
    EXPECT_EQ(icons_null_requests[0].file_path, browser);
}

// The theme name comes from the Icon line of the desktop entry named after the program, else from
// the program's file name. A document or a folder gets an empty one, leaving just its path. A
// command that is itself a desktop entry uses its own Icon line, even when that is a file path.
TEST_F(MenuIconCache, WhatIsAskedForAProgram)
{
    make_program(tmp.file("bin/plain"));
    make_program(tmp.file("bin/entered"));
    make_program(tmp.file("opt/My App/app"));
    write_text(tmp.file("system/applications/entered.desktop"), "[Desktop Entry]\nIcon=entered-icon\n");
    write_text(tmp.file("docs/letter.odt"), "x");
    std::string entry = tmp.file("apps/game.desktop");
    write_text(entry, "[Desktop Entry]\nType=Application\nExec=game\nIcon=/usr/share/pixmaps/game.png\n");
    struct {
        std::string command;
        std::string theme_name, file_path;
    } cases[] = {
        {"plain -x", "plain", tmp.file("bin/plain")},
        {"entered", "entered-icon", tmp.file("bin/entered")},
        {"\"" + tmp.file("opt/My App/app") + "\" --go", "app", tmp.file("opt/My App/app")},
        {tmp.file("docs/letter.odt"), "", tmp.file("docs/letter.odt")},
        {tmp.file("docs"), "", tmp.file("docs")},
        {entry, "/usr/share/pixmaps/game.png", entry},
    };
    for (auto &c : cases) {
        // The count before the call is also the index of the request the call adds.
        int before = icons_null_request_total;
        EXPECT_NE(menu_icon_cache_get_command_icon(c.command.c_str()), nullptr) << c.command;
        // Exactly one new request for each command. If there were none, the index used below would
        // be past the recorded requests.
        ASSERT_EQ(icons_null_request_total, before + 1) << c.command;
        EXPECT_EQ(icons_null_requests[before].theme_name, c.theme_name) << c.command;
        EXPECT_EQ(icons_null_requests[before].file_path, c.file_path) << c.command;
    }
}

TEST_F(MenuIconCache, QuotedAndPlainPathShareOneEntry)
{
    make_program(tmp.file("bin/tool"));
    std::string tool = tmp.file("bin/tool");
    // The quotes and the arguments are not part of the key, so both spellings come down to the
    // same path.
    const menu_bitmap *a = menu_icon_cache_get_command_icon(("\"" + tool + "\" -a \"b c\"").c_str());
    const menu_bitmap *b = menu_icon_cache_get_command_icon((tool + " -z").c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(menu_icon_cache_total, 1);
    EXPECT_EQ(icons_null_request_total, 1);
}

TEST_F(MenuIconCache, MissesAreAskedAgain)
{
    make_program(tmp.file("bin/tool"));
    // From here the platform refuses each icon request but still counts it, so the count shows
    // whether it was asked.
    icons_null_result = 1;   // the platform has no icon
    EXPECT_EQ(menu_icon_cache_get_command_icon("tool"), nullptr);
    EXPECT_EQ(menu_icon_cache_get_command_icon("tool"), nullptr);
    // A failure is not stored: the second call asks again, and an icon that turns up later can
    // still be found.
    EXPECT_EQ(icons_null_request_total, 2);
    EXPECT_EQ(menu_icon_cache_total, 0);
    // No browser, an unknown program, empty text: nothing to ask the platform about.
    for (const char *command : {"http://x/", "nowhere-to-be-found", ""})
        EXPECT_EQ(menu_icon_cache_get_command_icon(command), nullptr) << command;
    // The count has not moved, so these commands were turned away before the platform was asked.
    EXPECT_EQ(icons_null_request_total, 2);
    // The same command now succeeds, and only this time is it stored.
    icons_null_result = 0;
    EXPECT_NE(menu_icon_cache_get_command_icon("tool"), nullptr);
    EXPECT_EQ(menu_icon_cache_total, 1);
}

TEST_F(MenuIconCache, FullCacheNeverGrowsNorDisplacesItsEntries)
{
    // Enough to fill the table, then the overflow ring, and then one more, which has to push
    // something out of the ring.
    const int total = MENU_ICON_CACHE_MAX + MENU_ICON_OVERFLOW_MAX + 1;
    std::vector<std::string> commands;
    for (int i = 0; i < total; i++) {
        // Each file has its own path and so its own key; otherwise some requests would be hits and
        // the table would not fill.
        commands.push_back(tmp.file("files/f" + std::to_string(i)));
        write_text(commands.back(), "x");
    }
    std::vector<const menu_bitmap *> icons;
    for (auto &c : commands)
        icons.push_back(menu_icon_cache_get_command_icon(c.c_str()));
    for (auto *icon : icons)
        ASSERT_NE(icon, nullptr);
    EXPECT_EQ(menu_icon_cache_total, MENU_ICON_CACHE_MAX);
    EXPECT_EQ(menu_icon_overflow_total, MENU_ICON_OVERFLOW_MAX);
    EXPECT_EQ(icons_null_request_total, total);
    // The table's entries and the ring's last 50 are hits; the ring's first went.
    for (int i = 0; i < total; i++) {
        // This is the icon that was pushed out. Asking for it here would be a miss and would take
        // the slot of another ring entry before the loop had checked it.
        if (i == MENU_ICON_CACHE_MAX)
            continue;
        EXPECT_EQ(menu_icon_cache_get_command_icon(commands[i].c_str()), icons[i]) << i;
    }
    // Still the old count, so every lookup in the loop was answered without the platform.
    EXPECT_EQ(icons_null_request_total, total);
    // The last icon took the ring slot of the first beyond the table: its pixels now say so.
    EXPECT_EQ(icons[total - 1], icons[MENU_ICON_CACHE_MAX]);
    // The null platform numbers its icons in the first pixel, so this one belongs to the last
    // request. A pointer to a ring icon therefore shows another picture once its slot is reused.
    EXPECT_EQ(icons[total - 1]->pixels[0], 0xFF000000u | (uint32_t)total);
    EXPECT_NE(menu_icon_cache_get_command_icon(commands[MENU_ICON_CACHE_MAX].c_str()), nullptr);
    // The displaced icon is fetched anew, costing one more request, and neither count grows.
    EXPECT_EQ(icons_null_request_total, total + 1);
    EXPECT_EQ(menu_icon_cache_total, MENU_ICON_CACHE_MAX);
    EXPECT_EQ(menu_icon_overflow_total, MENU_ICON_OVERFLOW_MAX);
}

// After the free the entry stays in the table without a picture. Asking for the command finds that
// entry and gives null, and the unchanged request count shows that the icon is not loaded again.
TEST_F(MenuIconCache, FreeReleasesHandlesAndKeepsTheCount)
{
    make_program(tmp.file("bin/tool"));
    ASSERT_NE(menu_icon_cache_get_command_icon("tool"), nullptr);
    menu_icon_cache_free();
    EXPECT_EQ(menu_icon_cache_total, 1);
    EXPECT_EQ(menu_icon_cache_get_command_icon("tool"), nullptr);
    EXPECT_EQ(icons_null_request_total, 1);
}

}  // namespace
