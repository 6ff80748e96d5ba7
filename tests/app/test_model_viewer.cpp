// The model preview's arithmetic and the dialogs' placement without a window: the scale cap,
// turning, fling with its limit and fade, a still release, rotation switched off; centring
// kept on the screen; where Browse starts and what it writes.
#include <gtest/gtest.h>
#include <string>
#include "dialogs/dialog_object.h"
#include "dialogs/dialog_ui.h"
#include "dialogs/model_viewer.h"
#include "storage/options.h"
#include "support/paths.h"
#include "test_env.h"
#include "test_files.h"
#include <filesystem>

namespace {

TEST(ModelViewer, ScaleFitsTheHeightToEightUnitsAtMostTwice)
{
    struct row { float min_y, max_y, scale; };
    const row rows[] = {{0, 2, 2.0f}, {-1, 1, 2.0f}, {0, 16, 0.5f}, {-4, 4, 1.0f}, {0, 0, 2.0f}};
    for (const row &r : rows)
        EXPECT_FLOAT_EQ(model_viewer_scale(r.min_y, r.max_y), r.scale) << r.max_y;
}

model_viewer_motion fresh()
{
    model_viewer_motion m;
    model_viewer_reset(&m);
    return m;
}

TEST(ModelViewer, TurnsSlowlyAndWrapsRound)
{
    options_set_defaults();
    model_viewer_motion m = fresh();
    EXPECT_FLOAT_EQ(m.angle, 45);
    model_viewer_step(&m);
    EXPECT_FLOAT_EQ(m.angle, 45 - 0.55f);
    m.angle = 0.2f;
    model_viewer_step(&m);
    EXPECT_FLOAT_EQ(m.angle, 359);
    m.speed = 0.55f;
    m.angle = 358.9f;
    model_viewer_step(&m);
    EXPECT_FLOAT_EQ(m.angle, 0);
    // Without rotation it stands still.
    pelmora_options.object_rotation = 0;
    m.angle = 100;
    model_viewer_step(&m);
    EXPECT_FLOAT_EQ(m.angle, 100);
    EXPECT_EQ(model_viewer_turns(), 0);
    options_set_defaults();
}

TEST(ModelViewer, DragFlingAndStillRelease)
{
    options_set_defaults();
    // Moves come 5 ms apart from 1000 ms on; the release comes release_after ms after the last.
    struct row { int moves[4]; int move_total; int step_before_release; uint32_t release_after; float speed; float inertia; };
    const row rows[] = {
        {{110, 130, 160, 0}, 3, 0, 0, 0.55f, 6.5f},     // quick to the right: capped at 6.5
        {{98, 95, 0, 0}, 2, 0, 0, -0.55f, -3.0f},       // to the left
        {{104, 0, 0, 0}, 1, 1, 40, 0.0f, 0.0f},         // no move since the last frame, and long after it: stops
        // A frame came between the last move and the release: within one frame it flings,
        // with the last move's speed.
        {{104, 108, 0, 0}, 2, 1, 10, 0.55f, 4.0f},
        {{97, 0, 0, 0}, 1, 1, 16, -0.55f, -3.0f},
        {{104, 108, 0, 0}, 2, 1, 17, 0.0f, 0.0f},
        {{104, 108, 0, 0}, 2, 0, 17, 0.55f, 4.0f},      // moved since the last frame: flings however late
    };
    for (const row &r : rows) {
        model_viewer_motion m = fresh();
        model_viewer_press(&m, 100);
        uint32_t t = 1000;
        for (int i = 0; i < r.move_total; i++, t += 5)
            model_viewer_move(&m, r.moves[i], 1, t);
        if (r.step_before_release) {   // a frame drawn while held: the drag turns it a degree a pixel
            model_viewer_step(&m);
            EXPECT_FLOAT_EQ(m.angle, 45 + (float)(r.moves[r.move_total - 1] - 100));
        }
        model_viewer_release(&m, t - 5 + r.release_after);
        EXPECT_FLOAT_EQ(m.speed, r.speed) << r.moves[0] << " after " << r.release_after;
        EXPECT_FLOAT_EQ(m.inertia, r.inertia) << r.moves[0] << " after " << r.release_after;
    }
    // A second grab held still: its release soon after the first drag's last move stops it.
    {
        model_viewer_motion m = fresh();
        model_viewer_press(&m, 100);
        model_viewer_move(&m, 110, 1, 1000);
        model_viewer_release(&m, 1000);
        model_viewer_step(&m);
        model_viewer_press(&m, 110);
        model_viewer_step(&m);
        model_viewer_release(&m, 1005);
        EXPECT_FLOAT_EQ(m.speed, 0);
        EXPECT_FLOAT_EQ(m.inertia, 0);
    }
    // The fling fades by 0.035 a frame and stops at 0.
    model_viewer_motion m = fresh();
    m.inertia = 0.05f;
    model_viewer_step(&m);
    EXPECT_NEAR(m.inertia, 0.015f, 1e-6);
    model_viewer_step(&m);
    EXPECT_FLOAT_EQ(m.inertia, 0);
    // Without floor inertia a moving release stops the model too.
    pelmora_options.floor_inertia = 0;
    m = fresh();
    model_viewer_press(&m, 100);
    model_viewer_move(&m, 120, 1, 1000);
    model_viewer_release(&m, 1000);
    EXPECT_FLOAT_EQ(m.speed, 0);
    // A release without a press changes nothing.
    m = fresh();
    model_viewer_release(&m, 1000);
    EXPECT_FLOAT_EQ(m.speed, -0.55f);
    options_set_defaults();
}

TEST(DialogPlacement, CentredOnTheMainWindowAndKeptOnScreen)
{
    struct row { int px, py, pw, ph, w, h; int x, y; };
    const row rows[] = {
        {100, 100, 800, 600, 400, 300, 300, 250},      // centred
        {1700, 100, 800, 600, 400, 300, 1920 - 400 - 50, 250},   // the window hangs off the right edge
        {-700, -500, 800, 600, 400, 300, 50, 50},      // off the left and top
        {100, 900, 800, 600, 400, 300, 300, 1080 - 300 - 50},
    };
    for (const row &r : rows) {
        int x, y;
        dialog_center_position(r.px, r.py, r.pw, r.ph, r.w, r.h, 1920, 1080, &x, &y);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
    }
}

TEST(ObjectBrowse, StartsOnTheProgramAndKeepsItsArguments)
{
    test_temp_folder dir{"pelmora-browse"};
    write_text(dir.file("tool.sh"), "#!/bin/sh\n");
    std::filesystem::create_directories(dir.path + "/bin");
    std::filesystem::create_directories(dir.path + "/home");
    write_text(dir.path + "/bin/viewer", "#!/bin/sh\n");
    std::filesystem::permissions(dir.path + "/bin/viewer", std::filesystem::perms::owner_all);
    write_text(dir.path + "/bin/plain", "not a program\n");
    // The program's own folder, where the chooser must not start.
    str_copy(exe_location, (dir.path + "/lib/pelmora/").c_str(), sizeof exe_location);
    const std::string home = dir.path + "/home";
    test_env path_env;
    path_env.set("PATH", dir.path + "/bin");
    struct row { int has_home; std::string home, command, start, arguments; };
    const row rows[] = {
        {1, home, dir.file("tool.sh") + " --fast x", dir.file("tool.sh"), "--fast x"},
        {1, home, dir.file("tool.sh"), dir.file("tool.sh"), ""},
        {1, home, "viewer --page 2", dir.path + "/bin/viewer", "--page 2"},   // found in PATH
        {1, home, "plain x", home + "/", ""},                                 // in PATH, no program
        {1, home, "missing --fast", home + "/", ""},
        {1, home, dir.path + "/gone/tool --x", home + "/", ""},
        {1, home, "", home + "/", ""},
        {1, home + "/", "", home + "/", ""},
        {0, "", "missing", "/", ""},                        // no home: the root
        {1, "relative/home", "missing", "/", ""},
        {1, dir.path + "/none", "missing", "/", ""},        // a home that is not there
    };
    for (const row &r : rows) {
        test_env home_env;
        if (r.has_home)
            home_env.set("HOME", r.home);
        else
            home_env.unset("HOME");
        char start[261], arguments[261];
        dialog_object_browse_start(r.command.c_str(), start, arguments);
        EXPECT_EQ(std::string(start), r.start) << r.command << " home " << r.home;
        EXPECT_EQ(std::string(arguments), r.arguments) << r.command;
    }
    char out[261];
    dialog_object_browse_result("/usr/bin/env", "--fast x", out);
    EXPECT_STREQ(out, "/usr/bin/env --fast x");
    dialog_object_browse_result("/usr/bin/env", "", out);
    EXPECT_STREQ(out, "/usr/bin/env");
}

}  // namespace
