/*
 * Lists the games of a round robin in a fixed order and cuts that list into shards by game number,
 * so that runs which build the same schedule share it out without overlap.
 */
#include "schedule.h"

namespace arena {

std::vector<ScheduledGame> buildSchedule(int players, int mapsPerPair) {
    std::vector<ScheduledGame> games;
    for (int first = 0; first < players; ++first) {
        for (int second = first + 1; second < players; ++second) {
            for (int map = 0; map < mapsPerPair; ++map) {
                for (int swapped = 0; swapped < 2; ++swapped) {
                    ScheduledGame game;
                    // The number is the count of games before it: with 3 players and 1 map, pair
                    // (0,2) gets games 2 and 3.
                    game.index = static_cast<int>(games.size());
                    game.map = map;
                    game.seats[0] = swapped ? second : first;
                    game.seats[1] = swapped ? first : second;
                    games.push_back(game);
                }
            }
        }
    }
    return games;
}

std::vector<ScheduledGame> shardOf(const std::vector<ScheduledGame> &schedule, int index,
                                   int count) {
    std::vector<ScheduledGame> slice;
    for (const ScheduledGame &game : schedule)
        if (game.index % count == index - 1)
            slice.push_back(game);
    return slice;
}

}  // namespace arena
