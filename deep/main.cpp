// deep: plays one turn for the referee. It reads the field from "tincta.in"
// in the current folder, searches as deep as its time budget allows and
// writes the chosen colour to "tincta.out". It prints nothing unless asked.
//
// It keeps one thing from turn to turn: the field as its move left it, in
// "deep.memory" in the same folder. A team that plays must change its colour,
// so a field that is still just so at the next turn means that the opponent's
// turn passed; and a team's turn passes only when it is out of the game, for
// good. The search assumes an opponent that moves, and would wait for it to
// give up its colour; against one that is out, taking the most at once is
// best.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "deep/field_text.h"
#include "deep/options.h"
#include "deep/search.h"

namespace {

// The time that passed between the start of the process and this call, as
// the kernel tells it; 0 if it cannot be told. The referee times a move from
// the start of the program, so loading the program counts against the budget.
double processAgeMs() {
    const int stat = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (stat < 0)
        return 0;
    char text[1024];
    const ssize_t length = read(stat, text, sizeof text - 1);
    close(stat);
    if (length <= 0)
        return 0;
    text[length] = '\0';
    // The start time is field 22; the name in field 2 may hold spaces, so
    // the count starts after its closing parenthesis (field 3 follows it).
    const char *at = std::strrchr(text, ')');
    if (!at)
        return 0;
    for (int field = 2; field < 22 && at; ++field)
        at = std::strchr(at + 1, ' ');
    timespec now{};
    const long ticks = sysconf(_SC_CLK_TCK);
    if (!at || ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    const double startMs = 1e3 * std::strtod(at + 1, nullptr) / ticks;
    const double age = now.tv_sec * 1e3 + now.tv_nsec * 1e-6 - startMs;
    // The start time is kept in whole ticks (rounded down), so the age comes
    // out up to a tick too long; half a tick is taken off. Anything absurd is
    // ignored.
    const double tickMs = 1e3 / ticks;
    return age > tickMs / 2 && age < 10000 ? age - tickMs / 2 : 0;
}

void traceIteration(const deep::Report &report, double elapsedMs) {
    std::fprintf(stderr, "depth %d value %d colour %d nodes %llu ms %.1f\n", report.depth,
                 report.value, report.colour, static_cast<unsigned long long>(report.nodes),
                 elapsedMs);
}

deep::Search search;  // 2 MiB of table, zero until touched
deep::Cells cells;

constexpr char kMemory[] = "deep.memory";

}  // namespace

int main(int argc, char **argv) {
    const deep::Clock::time_point entered = deep::Clock::now();
    deep::Options options;
    char error[256];
    switch (deep::parseOptions(argc, argv, options, error, sizeof error)) {
    case deep::Parse::kHelp:
        std::fputs(deep::usage(), stdout);
        return 0;
    case deep::Parse::kError:
        std::fprintf(stderr, "%s\n", error);
        return 2;
    case deep::Parse::kRun:
        break;
    }

    // Stop searching a safety margin before the budget ends: writing the
    // answer, ending the process and a busy machine all take their share.
    const auto started =
        entered - std::chrono::microseconds(static_cast<long>(processAgeMs() * 1e3));
    const int marginMs = 10 + options.budgetMs / 20;
    deep::Limits limits;
    limits.depth = options.depth;
    limits.deadline = started + std::chrono::milliseconds(options.budgetMs - marginMs);

    const int damaged = deep::readField("tincta.in", cells);
    const bool opponentOut = deep::fieldFileHolds(kMemory, cells);
    deep::Report report;
    const int colour = opponentOut ? search.takeMost(cells, report)
                                   : search.choose(cells, limits, report,
                                                   options.verbose ? traceIteration : nullptr);
    const bool written = deep::writeAnswer("tincta.out", colour);
    // Without a memory the next turn is searched, as always.
    search.playOnField(colour, cells);
    deep::writeField(kMemory, cells);
    if (options.verbose) {
        const double ms =
            std::chrono::duration<double, std::milli>(deep::Clock::now() - started).count();
        std::fprintf(
            stderr, "answer %d depth %d%s nodes %llu ms %.1f knps %.0f damaged cells %d%s%s\n",
            colour, report.depth, report.partial ? "+" : "",
            static_cast<unsigned long long>(report.nodes), ms, ms > 0 ? report.nodes / ms : 0.0,
            damaged, opponentOut ? " (the opponent is out: the colour that gains most)" : "",
            written ? "" : " (tincta.out not written)");
    }
    return written ? 0 : 1;
}
