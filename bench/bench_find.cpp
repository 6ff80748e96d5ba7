// The find: one keystroke on a page of 255 objects through the application's own find (the
// matching, the order, the dimming and the hover), the first keystroke with the page's
// texts prepared, and one keystroke over a page folder of 2,000 objects on 100 pages once
// read, beside the reading itself (which a thread does while typing goes on).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "app/find.h"
#include "app/interaction.h"
#include "find/find_folder.h"
#include "find/find_use.h"
#include "page/node.h"
#include "platform/window.h"
#include "scene/scene.h"
#include "storage/options.h"

namespace {

// Names as launcher pages hold them: programs of a few words, with descriptions.
const char *const bench_find_words[] = {"Text", "Editor", "Image", "Viewer", "Office", "Writer", "Sound",
                                        "Recorder", "Terminal", "Files", "Web", "Browser", "Mail", "Calendar",
                                        "Music", "Player", "Video", "Maps", "Notes", "Chess"};
constexpr int BENCH_FIND_WORDS = sizeof bench_find_words / sizeof bench_find_words[0];

void bench_find_name(int i, char *name, size_t name_cap, char *description, size_t description_cap)
{
    snprintf(name, name_cap, "%s %s %d", bench_find_words[i % BENCH_FIND_WORDS],
             bench_find_words[(i / BENCH_FIND_WORDS + 3 * i) % BENCH_FIND_WORDS], i);
    snprintf(description, description_cap, "Opens the %s of the %s", bench_find_words[(i * 7) % BENCH_FIND_WORDS],
             bench_find_words[(i * 11 + 5) % BENCH_FIND_WORDS]);
}

void bench_find_page()
{
    options_set_defaults();
    scene_unattended = 1;
    app_interaction.mode = 0;
    node_total = 0;
    for (int i = 0; i < MAX_NODES; i++) {
        node_init_node(i);
        node_record *n = &node[i];
        n->type = i % 10 == 0 ? NODE_PAGE : NODE_OBJECT;
        bench_find_name(i, n->name, sizeof n->name, n->description, sizeof n->description);
        n->x = (float)(i % 16) * 15.0f - 120.0f;
        n->y = (float)(i / 16) * 15.0f - 120.0f;
        action_allocate_action(&n->actions[0]);
        *n->actions[0] = action_record();
        n->actions[0]->command = std::string("/usr/bin/program-") + std::to_string(i);
        n->action_total = 1;
        node_total++;
    }
    // A full use table, as after months of use.
    find_use_clear();
    for (int i = 0; i < FIND_USE_MAX; i++)
        find_use_record(i % 3 ? "elsewhere.pelm" : scene_page_file_name,
                        ("/usr/bin/program-" + std::to_string(i)).c_str(), 1000000 + i);
    scene_floor.view_left = -60;
    scene_floor.view_right = 60;
    scene_floor.view_top = 45;
    scene_floor.view_bottom = -45;
}

// One keystroke while a find of "te" is on: a letter typed and taken back, two keystrokes.
void BM_find_page_keystroke(benchmark::State &state)
{
    bench_find_page();
    app_find_key('T', "t");
    app_find_key('E', "e");
    for (auto _ : state) {
        app_find_key('X', "x");
        app_find_key(VK_BACK, "");
    }
    // Two keystrokes an iteration: items per second are keystrokes per second.
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["matches"] = app_find_match_total();
    app_find_end();
    app_find_folder_settle();
}
BENCHMARK(BM_find_page_keystroke)->Unit(benchmark::kMillisecond);

// The first keystroke: the find starts (its texts made ready by the hover poll before, as
// in the program) and sets the page folder's thread going.
void BM_find_page_first_keystroke(benchmark::State &state)
{
    bench_find_page();
    app_find_poll();
    for (auto _ : state) {
        app_find_key('T', "t");
        state.PauseTiming();
        app_find_end();
        app_find_folder_settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_find_page_first_keystroke)->Unit(benchmark::kMillisecond);

// Making the page's texts ready: what the hover poll does once after a page is shown.
void BM_find_page_prepare(benchmark::State &state)
{
    bench_find_page();
    for (auto _ : state) {
        node[0].name[0] ^= 1;   // a changed page
        app_find_poll();
    }
}
BENCHMARK(BM_find_page_prepare)->Unit(benchmark::kMillisecond);

std::string bench_find_folder;

// 100 pages of 20 objects and page objects each.
void bench_find_make_folder()
{
    if (!bench_find_folder.empty())
        return;
    char tmpl[] = "/tmp/pelmora-bench-find-XXXXXX";
    bench_find_folder = mkdtemp(tmpl);
    atexit([] { std::filesystem::remove_all(bench_find_folder); });
    char name[128], description[128];
    for (int p = 0; p < 100; p++) {
        std::ofstream f(bench_find_folder + "/page" + std::to_string(p) + ".pelm");
        f << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<page>\n\t<pffv>004</pffv>\n\t<properties>\n"
             "\t\t<x_position>0.00</x_position>\n\t\t<y_position>0.00</y_position>\n\t</properties>\n";
        for (int i = 0; i < 20; i++) {
            const int k = p * 20 + i;
            bench_find_name(k, name, sizeof name, description, sizeof description);
            f << "\t<node>\n\t\t<type>" << (i % 10 == 0 ? "page" : "object") << "</type>\n\t\t<name>" << name
              << "</name>\n\t\t<description>" << description << "</description>\n\t\t<x_position>"
              << (i % 5) * 15 - 30 << ".00</x_position>\n\t\t<y_position>" << (i / 5) * 15 - 30
              << ".00</y_position>\n\t\t<model>cube.obj</model>\n";
            if (i % 10 == 0)
                f << "\t\t<page_file>sub" << k << ".pelm</page_file>\n";
            else
                f << "\t\t<action>\n\t\t\t<type>command</type>\n\t\t\t<owner>0</owner>\n\t\t\t<name>Open</name>\n"
                     "\t\t\t<command>/usr/bin/program-"
                  << k << "</command>\n\t\t\t<icon></icon>\n\t\t</action>\n";
            f << "\t</node>\n";
        }
        f << "</page>\n";
    }
}

// One keystroke over the folder once read: the query prepared, 2,000 objects matched, the
// matches ordered and the best listed.
void BM_find_folder_keystroke(benchmark::State &state)
{
    bench_find_make_folder();
    find_folder_snapshot snapshot;
    find_folder_read(bench_find_folder.c_str(), nullptr, &snapshot);
    std::vector<double> use(snapshot.objects.size(), 0.0);
    for (size_t i = 0; i < use.size(); i += 3)
        use[i] = (double)(i % 17);
    const char *const queries[] = {"te", "tex", "text", "text e", "wb", "brwsr"};
    int listed[8], found = 0;
    size_t q = 0;
    for (auto _ : state) {
        find_query query;
        const char *text = queries[q++ % (sizeof queries / sizeof queries[0])];
        find_query_prepare(text, strlen(text), &query);
        found = find_folder_match(snapshot, query, use.data(), listed, 8);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["objects"] = (double)snapshot.objects.size();
    state.counters["pages"] = snapshot.pages;
    state.counters["listed"] = found;
}
BENCHMARK(BM_find_folder_keystroke)->Unit(benchmark::kMillisecond);

// Reading the folder into the snapshot (done by the find's thread, never by a frame).
void BM_find_folder_read(benchmark::State &state)
{
    bench_find_make_folder();
    find_folder_snapshot snapshot;
    for (auto _ : state)
        find_folder_read(bench_find_folder.c_str(), nullptr, &snapshot);
    state.counters["objects"] = (double)snapshot.objects.size();
}
BENCHMARK(BM_find_folder_read)->Unit(benchmark::kMillisecond);

} // namespace
