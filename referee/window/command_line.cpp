#include "command_line.h"

#include "tincta_manager.h"

#include <QLatin1String>
#include <QStringList>

namespace {

// Command texts and map paths are handed on in the local 8-bit encoding:
// that is how the file system and the process launcher read names, so a
// folder or program with non-ASCII letters in its name is still found.
std::string toLocalBytes(const QString &value) {
    return value.toLocal8Bit().toStdString();
}

void choosePlayer(tincta::TinctaManager &manager, int team, const QString &choice,
                  PlayerStore &players) {
    if (choice == QLatin1String("stupid"))
        manager.setLogic(team, makePlayer(players, tincta::kBuiltInPlayer, ""));
    else if (choice != QLatin1String("human"))
        manager.setLogic(team, makePlayer(players, tincta::kProgramPlayer, toLocalBytes(choice)));
    // "human" keeps whatever player the team has by now.
}

}  // namespace

void applyOptions(tincta::TinctaManager &manager, const QStringList &arguments,
                  PlayerStore &players) {
    const qsizetype count = arguments.size();
    // Only whole arguments are matched, and the value after an option is
    // taken whatever it holds, even when it looks like an option itself.
    for (qsizetype i = 0; i < count; ++i) {
        const QString &argument = arguments[i];
        int team = -1;
        if (argument == QLatin1String("--first"))
            team = 0;
        else if (argument == QLatin1String("--second"))
            team = 1;

        if (team >= 0) {
            if (++i >= count)
                return;
            choosePlayer(manager, team, arguments[i], players);
        } else if (argument == QLatin1String("--map")) {
            if (++i >= count)
                return;
            manager.loadMap(toLocalBytes(arguments[i]));
        }
    }
}
