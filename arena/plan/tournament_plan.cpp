/*
 * Builds a run's plan in one pass and stops at the first problem. Map files are read first because
 * they can set the games per pair; the run is then moved into the plan, the players are named into
 * it, and the schedule is sized from both. The maps and the game identities come last, built from
 * the completed run, so a false return leaves the plan partly filled.
 */
#include "arena/plan/tournament_plan.h"

#include <climits>
#include <filesystem>
#include <map>

namespace arena {

bool namePlayers(const std::vector<std::string> &words, TournamentPlan &plan, std::string &error) {
    const std::string here = std::filesystem::current_path().string();
    error = forgottenQuotes(words, here);
    if (!error.empty())
        return false;
    std::map<std::string, int> seen;
    std::map<std::string, int> names;
    for (const std::string &word : words) {
        const NamedPlayer named = splitPlayerName(word, here);
        PlannedPlayer entry;
        if (named.name.empty()) {
            // Counts only words without a name of their own, by their full text: the third
            // "stupid" becomes "stupid#3".
            const int count = ++seen[word];
            entry.name = count == 1 ? word : word + "#" + std::to_string(count);
        } else {
            entry.name = named.name;
        }
        // Checks given and generated names together, since a given name may equal another given
        // one or a generated "#2".
        if (++names[entry.name] > 1) {
            error = "two players are named '" + entry.name +
                    "'; give each its own name as NAME=COMMAND";
            return false;
        }
        if (named.text == "stupid") {
            entry.kind = tincta::kBuiltInPlayer;
        } else {
            entry.kind = tincta::kProgramPlayer;
            entry.command = absoluteCommand(named.text, here);
            // Checked now, rather than lost as a verdict in every game.
            std::string problem;
            if (!programCanRun(entry.command, &problem)) {
                error = "player '" + entry.name + "': " + problem;
                return false;
            }
        }
        // Both lists grow in step, so a player's index means the same player in the run and in the
        // plan.
        plan.run.players.push_back({entry.name, named.text});
        plan.players.push_back(entry);
    }
    return true;
}

bool planTournament(RunPlan run, const std::vector<std::string> &words,
                    const std::vector<std::string> &mapPaths, bool perMapFile, TournamentPlan *plan,
                    std::string *error) {
    std::vector<GameMap> files;
    for (const std::string &path : mapPaths) {
        std::optional<GameMap> map = mapFromFile(path, error);
        if (!map)
            return false;
        if (map->cells < tincta::kCells)
            plan->notes.push_back("map file '" + path + "' gives " + std::to_string(map->cells) +
                                  " of the field's " + std::to_string(tincta::kCells) +
                                  " cells; the others keep the colours of the random field, as "
                                  "in the referee");
        run.maps.push_back({path, map->sha256});
        files.push_back(*map);
    }
    if (!files.empty() && perMapFile)
        run.gamesPerPair = 2 * static_cast<int>(files.size());
    // The maps and games per pair must be set before this move; from here on only `plan->run`
    // holds the run. Naming has to follow, as it appends to the players of that run.
    plan->run = std::move(run);
    if (!namePlayers(words, *plan, *error))
        return false;
    const Shard shard = plan->run.shard.value_or(Shard());
    // Each map is played from both seats, so 6 games per pair are 3 maps.
    plan->schedule = Schedule(static_cast<int>(plan->players.size()), plan->run.gamesPerPair / 2,
                              shard.index, shard.count);
    // Game numbers are ints in the results.
    if (plan->schedule.wholeSize() > INT_MAX) {
        *error = "the schedule holds " + std::to_string(plan->schedule.wholeSize()) +
                 " games, more than " + std::to_string(INT_MAX) + "; give fewer --games or players";
        return false;
    }
    plan->maps = RunMaps(plan->run.seed, files);
    plan->identities = GameIdentities(plan->run);
    return true;
}

}  // namespace arena
