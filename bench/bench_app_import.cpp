// The Applications pages: reading 300 installed desktop entries (a typical desktop) by the
// freedesktop rules, and importing them into a page folder, new and again over what the
// first import wrote (the merge, where nothing changes and nothing is written).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include "commands/app_entries.h"
#include "commands/app_import.h"
#include "models/model.h"
#include "page/node.h"

namespace {

const int BENCH_APPS = 300;
const char *const bench_categories[] = {"AudioVideo;Player;", "Development;IDE;", "Game;ArcadeGame;",
                                        "Graphics;2DGraphics;", "Network;WebBrowser;", "Office;WordProcessor;",
                                        "Settings;", "System;TerminalEmulator;", "Utility;TextEditor;", "GTK;"};

// A private data folder with BENCH_APPS entries, made once; XDG_DATA_HOME and
// XDG_DATA_DIRS point at it for the process.
std::string bench_apps_folder()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    char pattern[] = "/tmp/pelmora-bench-apps-XXXXXX";
    if (!mkdtemp(pattern))
        return "";
    folder = pattern;
    std::filesystem::create_directories(folder + "/data/applications/sub");
    for (int i = 0; i < BENCH_APPS; i++) {
        std::string id = (i % 7 == 0 ? "sub/" : "") + std::string("app") + std::to_string(i) + ".desktop";
        std::ofstream out(folder + "/data/applications/" + id);
        out << "[Desktop Entry]\nType=Application\nName=Application " << i << "\nName[de]=Anwendung " << i
            << "\nComment=Does thing number " << i << "\nGenericName=Tool\nIcon=app" << i << "\nExec=true" << " %U\nCategories=" << bench_categories[i % 10] << "\nKeywords=one;two;three;\n"
            << (i % 3 == 0 ? "Actions=new;\n[Desktop Action new]\nName=New Window\nExec=app --new\n" : "");
    }
    setenv("XDG_DATA_HOME", (folder + "/home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (folder + "/data").c_str(), 1);
    return folder;
}

void BM_app_entries_read(benchmark::State &state)
{
    if (bench_apps_folder().empty())
        return state.SkipWithError("no temporary folder");
    for (auto _ : state)
        benchmark::DoNotOptimize(app_entries_read(nullptr, "de_DE.UTF-8"));
    state.counters["entries"] = app_entry_total;
}
BENCHMARK(BM_app_entries_read)->Unit(benchmark::kMillisecond);

// state.range(0): 0 into an empty folder every time, 1 again over the same folder.
void BM_app_import_applications(benchmark::State &state)
{
    std::string folder = bench_apps_folder();
    if (folder.empty())
        return state.SkipWithError("no temporary folder");
    model_init();
    node_init_nodes();
    std::string pages = folder + "/pages/";
    std::filesystem::remove_all(pages);
    std::filesystem::create_directories(pages);
    if (state.range(0) == 1)
        app_import_applications(pages.c_str());
    for (auto _ : state) {
        if (state.range(0) == 0) {
            state.PauseTiming();
            std::filesystem::remove_all(pages);
            std::filesystem::create_directories(pages);
            state.ResumeTiming();
        }
        if (app_import_applications(pages.c_str()) != 0)
            return state.SkipWithError("the import failed");
    }
    state.counters["entries"] = app_entry_total;
}
BENCHMARK(BM_app_import_applications)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}   // namespace
