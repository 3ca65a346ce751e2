/*
 * Works out a slice's size and games by arithmetic on game numbers, with no stored list.
 */
#include "arena/plan/schedule.h"

namespace arena {

Schedule::Schedule(int players, int mapsPerPair, int index, int count)
    : players(players), mapsPerPair(mapsPerPair), index(index), count(count) {}

long long Schedule::wholeSize() const {
    const long long pairs = static_cast<long long>(players) * (players - 1) / 2;
    return pairs * mapsPerPair * 2;
}

long long Schedule::size() const {
    const long long whole = wholeSize();
    // Of 12 games, slice 2 of 5 gets (12 - 2) / 5 + 1 = 3: numbers 1, 6 and 11.
    return whole < index ? 0 : (whole - index) / count + 1;
}

ScheduledGame Schedule::at(long long position) const {
    const long long number = index - 1 + position * count;
    const long long perPair = 2LL * mapsPerPair;
    long long pair = number / perPair;
    const long long within = number % perPair;

    // The pairs of `first` with every later player come as one block.
    int first = 0;
    // With 4 players and one map per pair, number 7 is pair 3, within 1: the block of player 0
    // takes 3 pairs, which leaves pair 0 of player 1, so the seats are 2 and 1.
    while (pair >= players - 1 - first) {
        pair -= players - 1 - first;
        ++first;
    }
    const int second = first + 1 + static_cast<int>(pair);
    const bool swapped = within % 2 == 1;

    ScheduledGame game;
    game.index = static_cast<int>(number);
    game.map = static_cast<int>(within / 2);
    game.seats[0] = swapped ? second : first;
    game.seats[1] = swapped ? first : second;
    return game;
}

}  // namespace arena
