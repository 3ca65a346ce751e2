#include "referee/core/tincta_manager.h"
#include "referee/players/tincta_logic_team01.h"

#include <QProcess>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace tincta {
namespace {

namespace fs = std::filesystem;

// Runs a benchmark in a fresh temporary folder as the current directory,
// where the exchange files go, as they do in the referee's.
class WorkFolder {
public:
    WorkFolder() {
        char pattern[] = "/tmp/tincta-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        previous = fs::current_path();
        fs::current_path(folder);
    }
    ~WorkFolder() {
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

private:
    fs::path folder;
    fs::path previous;
};

// One whole turn of the program player: both exchange files, the start, the
// wait and the answer.
void BM_ProgramPlayerTurn(benchmark::State &state) {
    WorkFolder work;
    std::ostream null(nullptr);
    ProgramSettings settings;
    settings.trace = &null;
    TinctaLogicTeam01 player(TINCTA_ANSWER_PLAYER, settings);
    std::srand(1);
    const Field field = randomField();
    for (auto _ : state) {
        if (player.chooseColour(field) != 2) {
            state.SkipWithError("the player program gave no answer");
            break;
        }
    }
}
BENCHMARK(BM_ProgramPlayerTurn)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Only starting the same program and waiting for its end: with Qt's
// default channels (argument 0) and with both output channels sent to the
// null device as the program player sends them (argument 1).
void BM_ProgramStart(benchmark::State &state) {
    WorkFolder work;
    const QString command = QString::fromLocal8Bit(TINCTA_ANSWER_PLAYER);
    const bool discardOutput = state.range(0) == 1;
    for (auto _ : state) {
        QProcess process;
        if (discardOutput) {
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
        }
        process.startCommand(command, QIODevice::ReadWrite);
        if (!process.waitForStarted(30000) || !process.waitForFinished(3000)) {
            state.SkipWithError("the player program did not run");
            break;
        }
    }
}
BENCHMARK(BM_ProgramStart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tincta
