// Cost of opening an object's action menu: 50 actions, each naming a different installed
// program, built (with the icon of every program) and shown by the painted popup, which is
// painted once and closed. First time: the icon cache is emptied before each menu, so every
// icon is looked up (desktop entry, icon theme); cached: the icons are already held.
// Needs a display (xvfb-run).
#include "app/menus.h"
#include "menus/menu_bitmap.h"
#include "page/node.h"
#include "platform/sys.h"
#include "storage/options.h"
#include "support/mouse.h"
#include <QApplication>
#include <algorithm>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The first 50 programs of /usr/bin in name order (so each run names the same ones).
static std::vector<std::string> bench_programs()
{
    std::vector<std::string> names;
    if (DIR *d = opendir("/usr/bin")) {
        while (dirent *e = readdir(d)) {
            std::string path = std::string("/usr/bin/") + e->d_name;
            struct stat st;
            if (e->d_name[0] != '.' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0)
                names.push_back(path);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    if (names.size() > MAX_ACTIONS)
        names.resize(MAX_ACTIONS);
    return names;
}

static void bench_page()
{
    static bool made = false;
    if (made)
        return;
    options_set_defaults();
    pelmora_options.action_menu_icons = 1;
    pelmora_options.action_menu_title = 1;
    node_total = 1;
    node_init_node(0);
    node_init_node_actions(&node[0]);
    node[0].type = NODE_OBJECT;
    snprintf(node[0].name, sizeof node[0].name, "Programs");
    const std::vector<std::string> programs = bench_programs();
    for (size_t i = 0; i < programs.size(); i++) {
        action_allocate_action(&node[0].actions[i]);
        action_record *a = node[0].actions[i];
        a->type = ACTION_COMMAND;
        snprintf(a->name, sizeof a->name, "%s", programs[i].c_str() + 9);
        a->command = programs[i] + " --help";
    }
    node[0].action_total = (int)programs.size();
    mouse.x = mouse.y = 100;
    made = true;
}

// Opens the menu; once it is up it is painted and closed, and the menu returns.
static void bench_open_menu()
{
    QTimer::singleShot(0, [] {
        if (QWidget *w = QApplication::activePopupWidget()) {
            w->repaint();
            w->close();
        }
    });
    menu_show_menu(MENU_ACTIONS, 0);
}

static void BM_action_menu_first_time(benchmark::State &state)
{
    bench_page();
    for (auto _ : state) {
        menu_icon_cache_reset();
        bench_open_menu();
    }
    state.counters["actions"] = node[0].action_total;
}
BENCHMARK(BM_action_menu_first_time)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_action_menu_cached(benchmark::State &state)
{
    bench_page();
    menu_icon_cache_reset();
    bench_open_menu();
    for (auto _ : state)
        bench_open_menu();
    state.counters["icons_cached"] = menu_icon_cache_total;
}
BENCHMARK(BM_action_menu_cached)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    sys_init(&argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
