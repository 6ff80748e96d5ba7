// Starting a program: run_program on a program given by path and by bare name (PATH
// searched), and a desktop entry, each really started (detached) and never waited for.
// The figure is the time until run_program returns to its caller.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "commands/run_program.h"
#include "platform/null/process_null.h"

namespace {

void bench_run_program_command(benchmark::State &state, const char *command)
{
    process_null_reset();
    process_null_real = 1;
    for (auto _ : state) {
        process_null_call_total = 0;
        if (run_program(command) != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
    }
    process_null_reset();
}

void BM_run_program_path(benchmark::State &state) { bench_run_program_command(state, "/bin/true --flag \"two words\""); }
void BM_run_program_bare_name(benchmark::State &state) { bench_run_program_command(state, "true --flag"); }

void BM_run_program_desktop_entry(benchmark::State &state)
{
    char folder[] = "/tmp/pelmora-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string entry = std::string(folder) + "/true.desktop";
    FILE *f = fopen(entry.c_str(), "w");
    if (!f) {
        state.SkipWithError("no entry");
        return;
    }
    fprintf(f, "[Desktop Entry]\nType=Application\nName=True\nExec=true %%U --flag\nPath=%s\n", folder);
    fclose(f);
    bench_run_program_command(state, entry.c_str());
    unlink(entry.c_str());
    rmdir(folder);
}

BENCHMARK(BM_run_program_path)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_run_program_bare_name)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_run_program_desktop_entry)->Unit(benchmark::kMillisecond);

}  // namespace
