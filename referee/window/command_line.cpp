#include "referee/window/command_line.h"

#include "referee/core/tincta_manager.h"

#include <QFile>
#include <QStringList>

namespace {

void choosePlayer(tincta::TinctaManager &manager, int team, const std::string &choice,
                  PlayerStore &players) {
    if (choice == "stupid")
        manager.setLogic(team, makePlayer(players, tincta::kBuiltInPlayer, ""));
    else if (choice != "human")
        manager.setLogic(team, makePlayer(players, tincta::kProgramPlayer, choice));
    // "human" keeps whatever player the team has by now.
}

}  // namespace

CommandLine commandLine(int argc, char **argv) {
    return CommandLine(argv, argv + argc);
}

CommandLine commandLine(const QStringList &arguments) {
    CommandLine bytes;
    bytes.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString &argument : arguments)
        bytes.push_back(QFile::encodeName(argument).toStdString());
    return bytes;
}

void applyOptions(tincta::TinctaManager &manager, const CommandLine &arguments,
                  PlayerStore &players, std::array<std::string, 2> *teamPlayers) {
    const std::size_t count = arguments.size();
    // Only whole arguments are matched, and the value after an option is
    // taken whatever it holds, even when it looks like an option itself. The
    // options are plain ASCII, so comparing bytes is comparing text.
    for (std::size_t i = 0; i < count; ++i) {
        const std::string &argument = arguments[i];
        int team = -1;
        if (argument == "--first")
            team = 0;
        else if (argument == "--second")
            team = 1;

        if (team >= 0) {
            if (++i >= count)
                return;
            choosePlayer(manager, team, arguments[i], players);
            if (teamPlayers && arguments[i] != "human")
                (*teamPlayers)[team] = arguments[i];
        } else if (argument == "--map") {
            if (++i >= count)
                return;
            manager.loadMap(arguments[i]);
        }
    }
}
