// Reading a large OBJ model (about 50 MB of "v", "vn" and "f v//vn" lines) with the
// program's loader and with tinyobjloader on one core. The loader is to be at least three
// times as fast and to need at most three times the file's size in memory at its peak.
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "models/model.h"
#include "support/paths.h"

namespace {

const char BENCH_OBJ_NAME[] = "bench.obj";
const int BENCH_OBJ_GRID = 576;   // vertices per side of the generated surface

std::string bench_obj_dir;
std::string bench_obj_path;
double bench_obj_size;

void bench_obj_remove()
{
    unlink(bench_obj_path.c_str());
    rmdir(bench_obj_dir.c_str());
}

// A rippled square surface with one normal per vertex, written once per run.
int bench_obj_generate()
{
    char tmpl[] = "/tmp/pelmora_bench_obj_XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    bench_obj_dir = tmpl;
    bench_obj_path = bench_obj_dir + "/" + BENCH_OBJ_NAME;
    atexit(bench_obj_remove);
    FILE *f = fopen(bench_obj_path.c_str(), "wb");
    if (!f)
        return 1;
    const int n = BENCH_OBJ_GRID;
    fprintf(f, "# generated surface, %d x %d vertices\n", n, n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            double u = (x - n / 2.0) / 25.0, v = (y - n / 2.0) / 25.0;
            fprintf(f, "v %.6f %.6f %.6f\n", u, v, 0.5 * std::sin(u) * std::cos(v));
        }
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++) {
            double u = (x - n / 2.0) / 25.0, v = (y - n / 2.0) / 25.0;
            double nx = -0.5 * std::cos(u) * std::cos(v), ny = 0.5 * std::sin(u) * std::sin(v);
            double len = std::sqrt(nx * nx + ny * ny + 1.0);
            fprintf(f, "vn %.6f %.6f %.6f\n", nx / len, ny / len, 1.0 / len);
        }
    for (int y = 0; y + 1 < n; y++)
        for (int x = 0; x + 1 < n; x++) {
            int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
            fprintf(f, "f %d//%d %d//%d %d//%d\n", a, a, b, b, d, d);
            fprintf(f, "f %d//%d %d//%d %d//%d\n", a, a, d, d, c, c);
        }
    if (fclose(f) != 0)
        return 1;
    struct stat st;
    if (stat(bench_obj_path.c_str(), &st) != 0)
        return 1;
    bench_obj_size = (double)st.st_size;
    str_copy(object_dir_location, (bench_obj_dir + "/").c_str(), sizeof object_dir_location);
    return 0;
}

bool bench_obj_ready()
{
    static int result = bench_obj_generate();
    return result == 0;
}

long bench_proc_status_kb(const char *key)
{
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    size_t len = strlen(key);
    while (fgets(line, sizeof line, f))
        if (strncmp(line, key, len) == 0) {
            kb = atol(line + len);
            break;
        }
    fclose(f);
    return kb;
}

// Peak resident memory that one call of load adds, in bytes, measured in a child process:
// free heap memory is given back first and the peak is reset, so only what load itself
// touches counts. -1 when it cannot be measured.
double bench_peak_bytes(const std::function<void()> &load)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        close(fds[0]);
        malloc_trim(0);
        FILE *clear = fopen("/proc/self/clear_refs", "w");
        if (clear) {
            fputs("5", clear);   // resets the peak to the current resident size
            fclose(clear);
        }
        long before = bench_proc_status_kb("VmRSS:");
        load();
        long peak = bench_proc_status_kb("VmHWM:");
        long delta = before < 0 || peak < 0 ? -1 : peak - before;
        ssize_t w = write(fds[1], &delta, sizeof delta);
        (void)w;
        _exit(0);
    }
    close(fds[1]);
    long delta = -1;
    if (read(fds[0], &delta, sizeof delta) != (ssize_t)sizeof delta)
        delta = -1;
    close(fds[0]);
    int status;
    waitpid(pid, &status, 0);
    return delta < 0 ? -1 : delta * 1024.0;
}

void bench_obj_counters(benchmark::State &state, double peak)
{
    state.SetBytesProcessed((int64_t)(bench_obj_size * (double)state.iterations()));
    state.counters["file_MB"] = bench_obj_size / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file"] = peak / bench_obj_size;
}

void pelmora_model_load_once()
{
    model_record m;
    if (model_load(BENCH_OBJ_NAME, &m, 1.0f) != 0)
        abort();
    benchmark::DoNotOptimize(m.faces);
    model_unload(&m);
}

void tinyobj_load_once()
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, bench_obj_path.c_str(),
                          bench_obj_dir.c_str(), true))
        abort();
    benchmark::DoNotOptimize(attrib.vertices.data());
}

void BM_obj_model_load(benchmark::State &state)
{
    if (!bench_obj_ready()) {
        state.SkipWithError("cannot write the model file");
        return;
    }
    // Both readers must see the same model.
    model_record m;
    if (model_load(BENCH_OBJ_NAME, &m, 1.0f) != 0 ||
        m.face_total != 2 * (BENCH_OBJ_GRID - 1) * (BENCH_OBJ_GRID - 1) ||
        m.vertex_total != BENCH_OBJ_GRID * BENCH_OBJ_GRID || m.normal_total != m.vertex_total) {
        model_unload(&m);
        state.SkipWithError("model_load read the model wrongly");
        return;
    }
    model_unload(&m);
    for (auto _ : state)
        pelmora_model_load_once();
    bench_obj_counters(state, bench_peak_bytes(pelmora_model_load_once));
}

void BM_obj_tinyobj_LoadObj(benchmark::State &state)
{
    if (!bench_obj_ready()) {
        state.SkipWithError("cannot write the model file");
        return;
    }
    for (auto _ : state)
        tinyobj_load_once();
    bench_obj_counters(state, bench_peak_bytes(tinyobj_load_once));
}

} // namespace

BENCHMARK(BM_obj_model_load)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_obj_tinyobj_LoadObj)->Unit(benchmark::kMillisecond)->MinTime(2.0);
