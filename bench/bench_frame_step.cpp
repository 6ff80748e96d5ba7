// One scene step on a full page: 255 objects (the most a page holds) standing in a grid
// with the built-in object's size, every one of them hovered, or thrown in its own
// direction, or both at once. One benchmark iteration is one scene_process_frame; the step
// must stay allocation-free (counted through operator new; any allocation fails the run).
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include "models/model.h"
#include "page/node.h"
#include "page/node_motion.h"
#include "scene/scene.h"
#include "storage/options.h"

static std::atomic<long> bench_step_allocations{0};

void *operator new(std::size_t size)
{
    bench_step_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

enum { STEP_HOVERED = 1, STEP_THROWN = 2 };
constexpr int STEP_THROW_STEPS = 30;   // a throw glides this many steps; then it is thrown again

node_record step_page[MAX_NODES];   // the page as it stands before a throw

// 255 objects of the built-in object's size in a grid of 16 columns, 15 units apart, with
// the scene set up as the program shows it: every effect on, the floor well inside the view.
void step_setup()
{
    static int models_ready = 0;
    if (!models_ready) {
        model_init();
        models_ready = 1;
    }
    options_set_defaults();
    scene_floor = scene_floor_record{};
    scene_floor.view_left = -60;
    scene_floor.view_right = 60;
    scene_floor.view_bottom = -45;
    scene_floor.view_top = 45;
    node_total = 0;
    for (int i = 0; i < MAX_NODES; i++) {
        node_init_node(i);
        node[i].type = NODE_OBJECT;
        node[i].model_id = 0;
        node[i].x = (float)(i % 16) * 15.0f - 112.5f;
        node[i].y = (float)(i / 16) * 15.0f - 112.5f;
        node_set_model_dimensions(i);
        node_total++;
    }
    memcpy(step_page, node, sizeof step_page);
}

// Every object thrown in a direction of its own, up to 3 units a step; a fixed sequence, so
// every run throws the same way.
void step_throw_all()
{
    memcpy(node, step_page, sizeof step_page);
    uint32_t seed = 12345;
    for (int i = 0; i < node_total; i++) {
        seed = seed * 1103515245u + 12345u;
        float dx = (float)((seed >> 8) % 601) / 100.0f - 3.0f;
        seed = seed * 1103515245u + 12345u;
        float dy = (float)((seed >> 8) % 601) / 100.0f - 3.0f;
        node[i].inertia_frames = STEP_THROW_STEPS;
        node[i].inertia_dx = dx;
        node[i].inertia_dy = dy;
    }
}

void BM_scene_process_frame(benchmark::State &state)
{
    const int what = (int)state.range(0);
    step_setup();
    if (what & STEP_HOVERED)
        for (int i = 0; i < node_total; i++)
            node[i].mouse_state = 1;
    int step = 0;
    long allocations = bench_step_allocations.load();
    for (auto _ : state) {
        if ((what & STEP_THROWN) && step % STEP_THROW_STEPS == 0) {
            step_throw_all();
            if (what & STEP_HOVERED)
                for (int i = 0; i < node_total; i++)
                    node[i].mouse_state = 1;
        }
        // Hovered objects leave and come back now and then, so rising, settling and the
        // turn back are measured as well as the spin.
        if ((what & STEP_HOVERED) && step % 150 == 120)
            for (int i = 0; i < node_total; i++)
                node[i].mouse_state = 0;
        if ((what & STEP_HOVERED) && step % 150 == 140)
            for (int i = 0; i < node_total; i++)
                node[i].mouse_state = 1;
        scene_process_frame();
        benchmark::ClobberMemory();
        step++;
    }
    allocations = bench_step_allocations.load() - allocations;
    state.counters["allocations"] = (double)allocations;
    if (allocations != 0)
        state.SkipWithError("the scene step allocated memory");
    node_total = 0;
}

}  // namespace

BENCHMARK(BM_scene_process_frame)
    ->ArgName("hovered1_thrown2")
    ->Arg(STEP_HOVERED)
    ->Arg(STEP_THROWN)
    ->Arg(STEP_HOVERED | STEP_THROWN)
    ->Unit(benchmark::kMillisecond);
