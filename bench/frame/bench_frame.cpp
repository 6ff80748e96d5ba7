// Frame cost of the scene under the real GL window: the template home page and full pages
// of library objects with reflections, with and without 4x multisampling, the same drawn
// with whole models and no view culling (side by side), and picking.
// Needs a display (xvfb-run); reported per frame (glFinish so the work is counted).
#include "gl/vorn_gl.h"
#include "models/model.h"
#include "models/model_draw.h"
#include "models/object_files.h"
#include "page/node.h"
#include "platform/event_queue.h"
#include "platform/folders.h"
#include "platform/watch.h"
#include "platform/sys.h"
#include "platform/window.h"
#include "app/drop.h"
#include "app/editing.h"
#include "app/interaction.h"
#include "app/page_watch.h"
#include "app/pelmora.h"
#include "scene/scene_draw.h"
#include "scene/scene_text.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"
#include "support/timer.h"
#include <GL/gl.h>
#include <QImage>
#include <QPixmapCache>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static int bench_samples = -1;

static void bench_window(int samples)
{
    if (bench_samples == samples)
        return;
    gl_destroy_window();
    options_set_defaults();
    pelmora_options.anti_aliasing = samples > 0;
    scene_floor.window_width = 1280;
    scene_floor.window_height = 980;
    screen_size_x = 1920;
    screen_size_y = 1080;
    gl_create_window("Pelmora frame benchmark", 1280, 980, screen_size_x, screen_size_y);
    gl_window_show();
    uint32_t start = timer_get_time_ms(&frame_timer);
    while (!gl_window_is_exposed() && timer_get_time_ms(&frame_timer) - start < 3000)
        sys_process_events(10);
    gl_window_make_current();
    model_init();
    node_init_nodes();
    scene_init();
    scene_resize(1280, 980);
    bench_samples = samples;
}

// A page of count library objects in a grid across the visible floor.
static void bench_fill_page(int count)
{
    node_total = 0;
    line_total = 0;
    object_files_load();
    int columns = 15;
    for (int i = 0; i < count; i++) {
        int id = node_total;
        node_init_node(id);
        node[id].type = NODE_OBJECT;
        const char *file = object_files[1 + i % (object_files_total - 1)].file_name;
        node[id].model_id = model_return_model_id(file);
        node[id].x = -56.0f + 8.0f * (i % columns);
        node[id].y = 40.0f - 5.0f * (i / columns);
        node_set_model_dimensions(id);
        node_total++;
    }
    scene_floor.x = scene_floor.y = 0;
    scene_floor.zoom_level = 0;
    scene_floor.z = -70;
}

static void bench_home_page()
{
    char templates[300];
    snprintf(page_dir_location, sizeof page_dir_location, "%spages/", exe_location);
    (void)templates;
    scene_load_page("home.pelm", "Home");
    scene_floor_init();
}

static void bench_frames(benchmark::State &state)
{
    scene_invalidate_floor();
    scene_floor.depth = 0;
    scene_draw_frame();
    for (auto _ : state) {
        scene_draw_frame();
        glFinish();
    }
    state.counters["objects"] = node_total;
    state.counters["samples"] = gl_window_samples();
}

static void BM_HomePage(benchmark::State &state)
{
    bench_window((int)state.range(0));
    bench_home_page();
    bench_frames(state);
}
BENCHMARK(BM_HomePage)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

static void BM_HomePageWholeModels(benchmark::State &state)
{
    bench_window(0);
    bench_home_page();
    scene_draw_lean = 0;
    bench_frames(state);
    scene_draw_lean = 1;
}
BENCHMARK(BM_HomePageWholeModels)->Unit(benchmark::kMillisecond);

static void BM_FullPage(benchmark::State &state)
{
    bench_window((int)state.range(1));
    bench_fill_page((int)state.range(0));
    bench_frames(state);
}
BENCHMARK(BM_FullPage)->ArgsProduct({{50, 100, 150, 200, 255}, {0, 4}})->Unit(benchmark::kMillisecond);

// The same pages with every model drawn whole and nothing culled at the view's side planes:
// what the facing lists and the view culling save, measured side by side.
static void BM_FullPageWholeModels(benchmark::State &state)
{
    bench_window(0);
    bench_fill_page((int)state.range(0));
    scene_draw_lean = 0;
    bench_frames(state);
    scene_draw_lean = 1;
}
BENCHMARK(BM_FullPageWholeModels)->Arg(255)->Unit(benchmark::kMillisecond);

// Icon pictures for the icon tiles: 50 different 256 x 256 PNG files in a private folder,
// made once, each a disc of its own colour on clear pixels as application icons are.
static const int BENCH_ICONS = 50;
static std::string bench_icon_folder;

static std::string bench_icon_path(int i)
{
    if (bench_icon_folder.empty()) {
        char pattern[] = "/tmp/pelmora-bench-icons-XXXXXX";
        if (!mkdtemp(pattern))
            return "";
        bench_icon_folder = pattern;
        for (int k = 0; k < BENCH_ICONS; k++) {
            QImage image(256, 256, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QRgb colour = qRgb(40 + 4 * k, 200 - 3 * k, (90 * k) % 256);
            for (int y = 0; y < 256; y++)
                for (int x = 0; x < 256; x++)
                    if ((x - 128) * (x - 128) + (y - 128) * (y - 128) < 120 * 120)
                        image.setPixel(x, y, colour);
            image.save(QString::fromStdString(bench_icon_folder + "/icon" + std::to_string(k) + ".png"));
        }
    }
    return "icon:" + bench_icon_folder + "/icon" + std::to_string(i % BENCH_ICONS) + ".png";
}

// The full page of bench_fill_page with every object an icon tile, the icons cycled.
static void bench_fill_icon_page(int count)
{
    bench_fill_page(count);
    for (int i = 0; i < node_total; i++) {
        node[i].model_id = model_return_model_id(bench_icon_path(i).c_str());
        node_set_model_dimensions(i);
    }
}

// A full page of icon tiles with their pictures uploaded, beside BM_FullPage's library models.
static void BM_FullPageIconTiles(benchmark::State &state)
{
    bench_window(0);
    bench_fill_icon_page((int)state.range(0));
    bench_frames(state);
    state.counters["uploads"] = model_icon_uploads;
}
BENCHMARK(BM_FullPageIconTiles)->Arg(50)->Arg(255)->Unit(benchmark::kMillisecond);

// The first frame of a page of 50 icon tiles with nothing cached: every picture read from
// its file, scaled and uploaded with its mipmaps.
static void BM_IconTilesFirstFrame(benchmark::State &state)
{
    bench_window(0);
    bench_fill_icon_page(50);
    for (auto _ : state) {
        state.PauseTiming();
        model_free_display_lists();
        QPixmapCache::clear();
        scene_invalidate_floor();
        state.ResumeTiming();
        scene_draw_frame();
        glFinish();
    }
}
BENCHMARK(BM_IconTilesFirstFrame)->Unit(benchmark::kMillisecond);

// The full page in texture fonts (kind 1, 3) or bitmap fonts (kind 2, 4), every object named
// and described in Latin (1, 2) or in Latin, Cyrillic, CJK and Arabic (3, 4), or with empty
// texts (0).
static void bench_text_page(int kind, int named)
{
    bench_window(0);
    pelmora_options.text_shadows = kind != 2 && kind != 4;
    scene_fonts_init();
    bench_fill_page(255);
    bool scripts = kind >= 3;
    for (int i = 0; i < node_total; i++) {
        const char *name = !named ? "" : scripts ? "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3 \xE7\xA8\x8B\xE5\xBA\x8F "
                                                   "\xD8\xA8\xD8\xB1\xD9\x86\xD8\xA7\xD9\x85\xD8\xAC %d"
                                                 : "Program %d";
        const char *description = !named ? "" : scripts ? "Starts \xD0\xB7\xD0\xB0\xD0\xBF\xD1\x83\xD1\x81\xD0\xBA "
                                                          "\xE5\x90\xAF\xE5\x8A\xA8 \xD8\xB1\xD9\x82\xD9\x85 %d"
                                                        : "Starts program number %d";
        snprintf(node[i].name, sizeof node[i].name, name, i);
        snprintf(node[i].description, sizeof node[i].description, description, i);
    }
}

// What the names and descriptions of a full page add to its frame, side by side: kind 0
// leaves every text empty, 1 draws them in texture fonts, 2 in bitmap fonts, 3 and 4 the
// same with names in four scripts (their glyphs made in the first frame).
static void BM_FullPageText(benchmark::State &state)
{
    int kind = (int)state.range(0);
    bench_text_page(kind, kind != 0);
    bench_frames(state);
    state.counters["texture_text"] = scene_texture_text();
    pelmora_options.text_shadows = 1;
    scene_fonts_init();
}
BENCHMARK(BM_FullPageText)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The text passes alone on the same page, over a frame drawn once: where the time of the
// rows above goes (1 texture fonts, 2 bitmap fonts).
static void BM_FullPageTextPassOnly(benchmark::State &state)
{
    bench_text_page((int)state.range(0), 1);
    scene_invalidate_floor();
    scene_floor.depth = 0;
    scene_draw_frame();
    scene_draw_frame();
    for (auto _ : state) {
        scene_draw_text_and_buttons();
        glFinish();
    }
    pelmora_options.text_shadows = 1;
    scene_fonts_init();
}
BENCHMARK(BM_FullPageTextPassOnly)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// A new name on the full page of four-script names: each frame one object is renamed to
// characters never drawn before (the next six CJK ideographs and a Cyrillic and an Arabic
// letter), so its glyphs are rendered, its text composed and uploaded; kind 1 texture
// fonts, 2 bitmap fonts. Against the text pass of the same page with names already drawn
// (the row above), the difference is what making a new name's glyphs costs.
static void BM_NewNameGlyphs(benchmark::State &state)
{
    int kind = (int)state.range(0);
    bench_text_page(kind + 2, 1);
    scene_invalidate_floor();
    scene_floor.depth = 0;
    scene_draw_frame();
    scene_draw_frame();
    uint32_t next = 0x4E00;   // CJK ideographs, none drawn yet
    int object = 0;
    for (auto _ : state) {
        char *out = node[object].name;
        for (int k = 0; k < 6; k++, next++) {
            *out++ = (char)(0xE0 | (next >> 12));
            *out++ = (char)(0x80 | ((next >> 6) & 0x3F));
            *out++ = (char)(0x80 | (next & 0x3F));
        }
        uint32_t cyrillic = 0x0410 + (next % 32), arabic = 0x0628 + (next % 16);
        *out++ = ' ';
        *out++ = (char)(0xC0 | (cyrillic >> 6));
        *out++ = (char)(0x80 | (cyrillic & 0x3F));
        *out++ = (char)(0xC0 | (arabic >> 6));
        *out++ = (char)(0x80 | (arabic & 0x3F));
        *out = 0;
        object = (object + 1) % node_total;
        scene_draw_text_and_buttons();
        glFinish();
    }
    pelmora_options.text_shadows = 1;
    scene_fonts_init();
}
BENCHMARK(BM_NewNameGlyphs)->DenseRange(1, 2)->Iterations(400)->Unit(benchmark::kMillisecond);

// Making the scene's fonts, as start-up does: texture fonts and the bitmap fonts (0), the
// bitmap fonts alone (1).
static void BM_FontsInit(benchmark::State &state)
{
    bench_window(0);
    pelmora_options.text_shadows = state.range(0) == 0;
    for (auto _ : state) {
        scene_fonts_init();
        glFinish();
    }
    pelmora_options.text_shadows = 1;
    scene_fonts_init();
}
BENCHMARK(BM_FontsInit)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

static void BM_SelectionFullPage(benchmark::State &state)
{
    bench_window(0);
    bench_fill_page(255);
    scene_floor.depth = 0;
    scene_draw_frame();
    scene_draw_frame();
    int x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(selection(100 + (x % 1000), 490));
        x += 37;
    }
}
BENCHMARK(BM_SelectionFullPage)->Unit(benchmark::kMillisecond);

// Dragging the floor of the template home page: one mouse move through the window procedure
// (which unprojects it at the floor's depth and refreshes the view extents), one scene step
// and the frame it asks for, shown. frames_per_second must stay at 40 or more for the floor
// to keep up with the mouse.
static void BM_FloorDragHomePage(benchmark::State &state)
{
    bench_window(0);
    bench_home_page();
    gl_window_raise();
    uint32_t start = timer_get_time_ms(&frame_timer);
    while (!gl_window_is_foreground() && timer_get_time_ms(&frame_timer) - start < 3000)
        sys_process_events(10);
    if (!gl_window_is_foreground()) {
        state.SkipWithError("the window did not become active");
        return;
    }
    scene_draw_frame();
    sys_event e{};
    e.type = SYS_EV_BUTTON_DOWN;
    e.button = SYS_BUTTON_LEFT;
    e.x = 640;
    e.y = 490;
    app_window_proc(&e);
    e.type = SYS_EV_MOUSE_MOVE;
    int step = 0, followed = 0;
    for (auto _ : state) {
        e.x = 640 + ((step++ & 1) ? 15 : -15);   // back and forth, so no edge comes near
        const float before = scene_floor.x;
        app_window_proc(&e);
        followed += scene_floor.x != before;
        scene_process_frame();
        scene_draw();
        glFinish();
    }
    e.type = SYS_EV_BUTTON_UP;
    app_window_proc(&e);
    state.counters["moves_followed"] = benchmark::Counter((double)followed / (double)state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorDragHomePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The end of the first frame drawn after a drop: the first wait of the passes in which the
// other objects make room comes right after that frame (the new object is drawn in it).
static void (*bench_real_wait)(uint32_t);
static std::chrono::steady_clock::time_point bench_first_frame;
static int bench_first_frame_seen;
static void bench_wait_after_first_frame(uint32_t deadline)
{
    if (!bench_first_frame_seen) {
        glFinish();
        bench_first_frame = std::chrono::steady_clock::now();
        bench_first_frame_seen = 1;
    }
    bench_real_wait(deadline);
}

// A file dropped onto the home page in edit mode: from the drop record entering the input
// ring to the end of the first frame that shows its object (the record drained into the
// window procedure, the object made and its icon tile looked up, the frame drawn and
// finished), whether that frame is the first pass of the others making room or, with
// nothing in the way, the next frame of the main loop. Manual time: the rest of the
// movement, which shows the object too, is not counted.
// Each drop is undone between iterations, outside the timing. Arg 1: 20 drops of 20 file
// types, each type's icon read from the theme and uploaded at its first frame; arg 0: the
// same file again and again, its icon already uploaded.
static void BM_DropFileToFrame(benchmark::State &state)
{
    bench_window(0);
    bench_home_page();
    if (!undo_stack)
        undo_init();
    app_interaction.mode = 1;
    undo_reset();
    char folder[] = "/tmp/pelmora-bench-drop-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    static const char *const endings[] = {"txt", "png", "pdf", "html", "mp3", "ogg", "odt", "zip", "sh", "c",
                                          "py", "svg", "jpg", "csv", "xml", "json", "tar", "iso", "mkv", "wav"};
    std::string files[sizeof endings / sizeof endings[0]];
    for (size_t i = 0; i < sizeof endings / sizeof endings[0]; i++) {
        files[i] = std::string(folder) + "/dropped." + endings[i];
        if (FILE *f = fopen(files[i].c_str(), "w"))
            fclose(f);
    }
    const int first_of_type = (int)state.range(0);
    bench_real_wait = scene_wait;
    scene_wait = bench_wait_after_first_frame;
    scene_draw_frame();
    size_t next = 0;
    for (auto _ : state) {
        const std::string &file = files[first_of_type ? next++ % (sizeof files / sizeof files[0]) : 0];
        bench_first_frame_seen = 0;
        const auto start = std::chrono::steady_clock::now();
        evq_push_drop(640, 490, file.c_str());
        evq_drain(app_window_proc);
        if (!bench_first_frame_seen) {
            scene_draw_frame();
            glFinish();
            bench_first_frame = std::chrono::steady_clock::now();
        }
        state.SetIterationTime(std::chrono::duration<double>(bench_first_frame - start).count());
        undo_pop();
        scene_draw_frame();
        glFinish();   // the drop comes to an idle view, as it does from outside
    }
    scene_wait = bench_real_wait;
    for (const std::string &f : files)
        unlink(f.c_str());
    rmdir(folder);
    app_interaction.mode = 0;
    undo_reset();
    state.counters["objects"] = node_total;
}
BENCHMARK(BM_DropFileToFrame)->Arg(0)->Iterations(50)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DropFileToFrame)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

// A page changed by another program, shown again: the home page copied to a temporary
// folder and shown in normal mode; each iteration another process writes it anew (a file
// renamed over it, as editors and sync tools save) with a title of its own, and the time
// runs from the writer's end to the end of the frame that shows the page read again. The
// watcher's report is taken up with the hover poll, every 100 ms on a clock of its own, as
// the main loop does.
static void BM_PageChangedOnDiskShown(benchmark::State &state)
{
    bench_window(0);
    char folder[] = "/tmp/pelmora-bench-watch-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string page = std::string(folder) + "/home.pelm", source = std::string(exe_location) + "pages/home.pelm";
    if (system(("cp '" + source + "' '" + page + "'").c_str()) != 0) {
        state.SkipWithError("no home page to copy");
        return;
    }
    void (*saved_settled)() = scene_page_settled;
    scene_page_settled = page_edit_settled;
    app_interaction.mode = 0;
    scene_load_page(page.c_str(), "Home");
    scene_floor_init();
    scene_draw_frame();
    const auto clock_start = std::chrono::steady_clock::now();
    const auto poll_gap = std::chrono::milliseconds(100);
    auto next_poll = clock_start + poll_gap;
    int k = 0, missed = 0;
    for (auto _ : state) {
        const std::string title = "Changed " + std::to_string(++k);
        const std::string command = "sed 's|Welcome to Pelmora|" + title + "|' '" + source + "' > '" + page + ".new' && mv '" +
                                    page + ".new' '" + page + "'";
        if (system(command.c_str()) != 0) {
            state.SkipWithError("the writer failed");
            break;
        }
        const auto written = std::chrono::steady_clock::now();
        int shown = 0;
        while (!shown && std::chrono::steady_clock::now() - written < std::chrono::seconds(5)) {
            sys_process_events(5);
            if (std::chrono::steady_clock::now() < next_poll)
                continue;
            while (next_poll <= std::chrono::steady_clock::now())
                next_poll += poll_gap;
            if (page_watch_poll()) {
                scene_draw_frame();
                glFinish();
                shown = 1;
            }
        }
        missed += !shown;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - written).count());
    }
    state.counters["not_shown"] = missed;
    scene_page_settled = saved_settled;
    platform_watch_file(nullptr);
    unlink(page.c_str());
    rmdir(folder);
}
BENCHMARK(BM_PageChangedOnDiskShown)->Iterations(30)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    sys_init(&argc, argv);
    sys_set_unattended(1);
    timer_init(&frame_timer);
    if (platform_exe_folder(exe_location, sizeof exe_location) != 0)
        return 1;
    // The benchmark runs from the build folder, beside models/ and pages/.
    snprintf(exe_location, sizeof exe_location, "%s", PELMORA_BUILD_DIR "/");
    snprintf(object_dir_location, sizeof object_dir_location, "%smodels/", exe_location);
    object_files_init();
    benchmark::RunSpecifiedBenchmarks();
    gl_destroy_window();
    return 0;
}
