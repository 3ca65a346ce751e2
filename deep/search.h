// The game-tree search: negamax with alpha-beta on the region graph, the
// opponent minimising, with iterative deepening, a transposition table and
// move ordering from it, stopped by a deadline or at a fixed depth.
//
// All of its memory is inside the object, sized once: a search allocates
// nothing, and a table entry of an earlier search is told apart by its
// generation, so the table is never cleared.
#pragma once

#include <chrono>
#include <cstdint>

#include "deep/region_graph.h"

namespace deep {

using Clock = std::chrono::steady_clock;

// Values are in quarter cells, from the point of view of the side to move.
constexpr int kCellValue = 4;
// The weight, in quarter cells per cell, of the cells that a side would
// reach before the other.
constexpr int kClaimValue = 3;
// A game that is decided (a territory past half the field, or both sides out)
// is worth this much beyond its margin, so any win beats any open position.
constexpr int kDecided = 1 << 20;
constexpr int kInfinity = 1 << 24;
constexpr int kMaxDepth = 64;

struct Limits {
    int depth = 0;  // > 0: search exactly this deep and ignore the rest
    Clock::time_point deadline = Clock::time_point::max();
    // > 0: stop as at the deadline once this many nodes are searched (at the
    // first multiple of 128 from it on), the same on any machine.
    std::uint64_t nodes = 0;
};

// What one choice found, for diagnostics and tests.
struct Report {
    int colour = 0;
    int depth = 0;  // the deepest iteration that finished
    int value = 0;  // its value for the program, in quarter cells
    std::uint64_t nodes = 0;
    bool partial = false;  // the answer came from an unfinished deeper iteration
};

class Search {
public:
    // Chooses a colour for side 0 (the program, top-left corner) of the field
    // in `cells`. The answer is always a colour 1..6 that neither corner cell
    // shows. `trace`, if given, is called after every finished iteration.
    int choose(const Cells &cells, const Limits &limits, Report &report,
               void (*trace)(const Report &, double elapsedMs) = nullptr);

    // Chooses without searching: the legal colour that gains most at once,
    // the lowest of equals. Against an opponent that is out this is the best
    // there is: every move that gains brings the territory nearer to all it
    // can still reach, in whatever order, while a move that gains nothing
    // only brings eight equal score pairs nearer.
    int takeMost(const Cells &cells, Report &report);

    // `cells`, the field last chosen for, as the program's move of `colour`
    // leaves it: its territory, grown, shows that colour.
    void playOnField(int colour, Cells &cells) const;

    // The value of `position` for `mover` after a full-width search of
    // `depth` plies on `graph`, with no history of equal score pairs: the
    // core of choose(), open to tests.
    int value(const RegionGraph &graph, const Position &position, int mover, int depth);

    // What each colour of side 0 is worth on the field in `cells`: values[c]
    // for every legal colour c, the value of that move for side 0 after a
    // full-width search of `depth` plies (the move the first of them), each
    // searched with the full window, so that every value is exact and not
    // a bound; kNoValue for the corners' colours (values[0] too). The table
    // is cleared first, so the values follow from the field and the depth
    // alone, the same on every machine whatever was searched before.
    // Returns the nodes searched. The whole judgement of a move, for a
    // review of a game.
    static constexpr int kNoValue = -kInfinity;
    std::uint64_t valueColours(const Cells &cells, int depth, int values[kColours + 1]);

    // The heuristic value of `position` for `mover` when the search stops.
    int evaluate(const RegionGraph &graph, const Position &position, int mover) const;

    // The legal colours for `mover`, in 1..6 order; returns their count.
    static int legalColours(const Position &position, int mover, int colours[kColours]);

private:
    struct Entry {
        std::uint64_t key;
        std::int32_t value;
        std::int8_t depth;
        std::uint8_t bound;
        std::uint8_t move;
        std::uint8_t generation;
    };
    // 2 MiB of entries, two per bucket. Every page of the table is faulted in
    // on first touch within the move's budget, so it is no larger than the
    // searches of a move can use.
    static constexpr int kTableBits = 17;

    int negamax(const Position &position, int mover, int depth, int ply, int alpha, int beta,
                int stall);
    std::uint64_t keyOf(const Position &position, int mover, int stall) const;
    bool timeUp();

    // The legal colour that gains side 0 most at once, the lowest of equals.
    static int mostGaining(const Position &position);

    RegionGraph graphStore_;  // the graph of the field being chosen for
    Position root_{};         // and the position it shows
    const RegionGraph *graph_ = nullptr;
    Limits limits_;
    std::uint64_t nodes_ = 0;
    bool stopped_ = false;
    std::uint8_t generation_ = 0;
    int rootBest_ = 0;   // the best root move of the running iteration
    int rootFirst_ = 0;  // the best root move of the last finished one
    Entry table_[std::size_t{1} << kTableBits];
};

}  // namespace deep
