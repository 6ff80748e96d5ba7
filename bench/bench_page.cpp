// Reading page files: generated pages of 1 to 255 objects (the most a page holds), each
// object with 50 actions, the objects joined in a ring of links. Reported in MB/s; reading
// must stay linear in the page's size, so MB/s stays flat from the smallest page to the
// largest, and the fitted line (BM_scene_load_page_BigO, N in bytes) has a small RMS.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "models/model.h"
#include "page/node.h"
#include "platform/null/sys_null.h"
#include "scene/scene.h"
#include "storage/options.h"
#include "storage/xml.h"
#include "support/paths.h"

namespace {

std::string bench_root;

const int bench_page_sizes[] = {1, 2, 4, 8, 16, 32, 64, 128, MAX_NODES};

// A ring of links needs three objects: two are joined once, a single one stands alone.
int bench_page_links(int nodes)
{
    return nodes > 2 ? nodes : nodes - 1;
}

// Objects with 50 full command actions each, joined in a ring of links.
std::string bench_page_text(int nodes)
{
    std::string s = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<page>\n\t<pffv>004</pffv>\n"
                    "\t<properties>\n\t\t<x_position>0.00</x_position>\n\t\t<y_position>0.00</y_position>\n"
                    "\t\t<colour>\n\t\t\t<red>-1.00</red>\n\t\t\t<green>-1.00</green>\n"
                    "\t\t\t<blue>-1.00</blue>\n\t\t</colour>\n\t</properties>\n";
    const std::string command(200, 'c');
    const std::string icon(200, 'i');
    char line[300];
    for (int i = 0; i < nodes; i++) {
        s += "\t<node>\n\t\t<type>object</type>\n";
        snprintf(line, sizeof line, "\t\t<!-- object_id %d -->\n\t\t<name>Object %d</name>\n", i, i);
        s += line;
        s += "\t\t<description>A program with fifty actions in its menu</description>\n";
        snprintf(line, sizeof line, "\t\t<x_position>%0.2f</x_position>\n\t\t<y_position>%0.2f</y_position>\n",
                 (float)(i % 16) * 15.0f - 120.0f, (float)(i / 16) * 15.0f - 120.0f);
        s += line;
        s += "\t\t<model>cube.obj</model>\n";
        for (int j = 0; j < MAX_ACTIONS; j++) {
            snprintf(line, sizeof line,
                     "\t\t<action>\n\t\t\t<type>command</type>\n\t\t\t<owner>0</owner>\n"
                     "\t\t\t<name>Action number %d of the menu</name>\n", j);
            s += line;
            s += "\t\t\t<command>" + command + "</command>\n\t\t\t<icon>" + icon + "</icon>\n\t\t</action>\n";
        }
        s += "\t</node>\n";
    }
    for (int i = 0; i < bench_page_links(nodes); i++) {
        snprintf(line, sizeof line,
                 "\t<node>\n\t\t<type>link</type>\n\t\t<from_id>%d</from_id>\n\t\t<to_id>%d</to_id>\n\t</node>\n",
                 i, (i + 1) % nodes);
        s += line;
    }
    s += "</page>\n";
    return s;
}

void bench_setup()
{
    if (!bench_root.empty())
        return;
    char tmpl[] = "/tmp/pelmora_bench_page_XXXXXX";
    if (!mkdtemp(tmpl))
        abort();
    bench_root = tmpl;
    std::string pages = bench_root + "/pages/";
    std::string objects = bench_root + "/models/";
    std::filesystem::create_directories(pages);
    std::filesystem::create_directories(objects);
    str_copy(page_dir_location, pages.c_str(), sizeof page_dir_location);
    str_copy(object_dir_location, objects.c_str(), sizeof object_dir_location);
    FILE *f = fopen((objects + "cube.obj").c_str(), "w");
    fputs("v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nvn 0 0 1\nf 1//1 2//1 3//1\n", f);
    fclose(f);
    for (int nodes : bench_page_sizes) {
        std::string text = bench_page_text(nodes);
        f = fopen((pages + "page_" + std::to_string(nodes) + ".pelm").c_str(), "w");
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    options_set_defaults();
    model_init();
    node_init_nodes();
    template_object_init();
    sys_null_reset();   // pulls the recording platform into the link
    atexit([] { std::filesystem::remove_all(bench_root); });
}

void BM_scene_load_page(benchmark::State &state)
{
    bench_setup();
    int nodes = (int)state.range(0);
    std::string name = "page_" + std::to_string(nodes) + ".pelm";
    for (auto _ : state) {
        int result = scene_load_page(name.c_str(), "Bench");
        if (result != 0 || node_total != nodes || line_total != bench_page_links(nodes)) {
            state.SkipWithError("the page did not read completely");
            break;
        }
        benchmark::DoNotOptimize(node_total);
    }
    int64_t bytes = (int64_t)std::filesystem::file_size(bench_root + "/pages/" + name);
    state.counters["bytes"] = (double)bytes;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(bytes);
}

void bench_page_args(benchmark::internal::Benchmark *b)
{
    for (int nodes : bench_page_sizes)
        b->Arg(nodes);
}

}  // namespace

BENCHMARK(BM_scene_load_page)->Apply(bench_page_args)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
