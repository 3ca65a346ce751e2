#include "arena/results/failure_line.h"

#include "arena/results/game_result.h"
#include "arena/results/terminal_text.h"

namespace arena {

std::optional<std::string> failureLine(const GameResult &game, int team) {
    const TeamResult &out = game.teams[team];
    if (!tincta::isPlayersOwn(out.verdict))
        return std::nullopt;
    const std::string name = tincta::verdictName(out.verdict);
    // The words begin with the verdict's short name when they say more
    // than it; the line names the verdict itself instead.
    std::string words = out.outWords;
    std::string shortName = name;
    for (char &c : shortName)
        if (c == '-')
            c = ' ';
    if (words.rfind(shortName + ": ", 0) == 0)
        words.erase(0, shortName.size() + 2);
    std::string line = "game " + std::to_string(game.index) + ", team " + std::to_string(team) +
                       " (" + out.player + "), turn #" + std::to_string(out.outTurn) + ", " + name;
    if (!words.empty())
        line += ": " + words;
    const std::string last = lastLines(out.stderrTail, 1, 200);
    if (!last.empty())
        line += "; its standard error ended with \"" + last + "\"";
    return printable(line);
}

}  // namespace arena
