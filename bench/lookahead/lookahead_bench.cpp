// How long one lookahead turn takes: the built program started as a process
// in a folder holding "tincta.in", timed from start to end, on the first,
// the middle and the last position the player met in a game, and on a field
// of one colour, where every fill covers the whole field. The search alone,
// in-process, is timed beside it to tell process start-up from search.
//
// Usage: lookahead_bench [benchmark options] [PROGRAM]; PROGRAM defaults to
// the lookahead built with this benchmark, and another player program can be
// given to compare against it. Each figure is the median of 15 single runs;
// child_cpu_ms is the processor time that the started program used.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "lookahead/lookahead.h"
#include "tests/lookahead/field_grid.h"
#include "tests/lookahead/game.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using lookahead_test::Grid;

std::string program = LOOKAHEAD_PROGRAM;

void writeFieldFile(const Grid &field) {
    std::ofstream file("tincta.in", std::ios::binary);
    file << lookahead_test::fieldText(field);
}

void runProgram(benchmark::State &state, const Grid &field) {
    writeFieldFile(field);
    char *const argv[] = {program.data(), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        rusage usage{};
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0 ||
            wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not run to a normal end");
            break;
        }
        // The child's own processor time, which other load on the machine
        // disturbs less than the wall-clock time.
        state.counters["child_cpu_ms"] = 1e3 * (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                         1e-3 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    }
}

void searchInProcess(benchmark::State &state, const Grid &field) {
    for (auto _ : state) {
        lookahead_test::loadBoard(field);
        lookahead::search(nullptr);
        benchmark::DoNotOptimize(lookahead::bestMove);
    }
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [benchmark options] [PROGRAM]\n", argv[0]);
        return 2;
    }
    if (argc == 2)
        program = fs::absolute(argv[1]).string();

    // The runs read and write their files in a fresh folder of their own.
    std::string folder = (fs::temp_directory_path() / "lookahead-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot make a temporary folder\n", argv[0]);
        return 1;
    }

    const std::pair<const char *, Grid> positions[] = {
        {"start", lookahead_test::loadDataField("start.txt")},
        {"middle", lookahead_test::loadDataField("middle.txt")},
        {"end", lookahead_test::loadDataField("end.txt")},
        {"one_colour", lookahead_test::uniformField(3)},
    };
    const std::pair<const char *, void (*)(benchmark::State &, const Grid &)> kinds[] = {
        {"process/", runProgram}, {"search/", searchInProcess}};
    for (const auto &[kind, function] : kinds) {
        for (const auto &[name, field] : positions) {
            benchmark::RegisterBenchmark((std::string(kind) + name).c_str(), function, field)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(15)
                ->ReportAggregatesOnly(true);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
