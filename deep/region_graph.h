// The field as a graph of its one-colour regions, labelled once per run.
//
// A territory never shrinks, and the two territories never merge (a move's
// colour differs from the opponent's), so a position of the game is just the
// set of regions each side owns, the colour each side shows and the two
// sizes. A move is then a few word operations on region bit sets instead of
// a flood over the cells, and the search copies a position instead of
// undoing a flood.
#pragma once

#include <cstdint>

namespace deep {

constexpr int kRows = 41;
constexpr int kColumns = 45;
constexpr int kCells = kRows * kColumns;  // 1845
constexpr int kColours = 6;
constexpr int kOwnCorner = 0;                // top-left cell, this program's
constexpr int kOpponentCorner = kCells - 1;  // bottom-right cell
// A territory of more than half the field can never be caught up.
constexpr int kHalfField = kCells / 2;  // 922

// Every cell holds a colour 1..6, or 0 for a cell that "tincta.in" did not
// carry soundly. Colour 0 is never named by a move, so such cells form inert
// regions that nobody can take.
using Cells = std::uint8_t[kCells];

constexpr int kMaxRegions = kCells;
constexpr int kWords = (kMaxRegions + 63) / 64;  // 29

// One bit per region.
struct RegionSet {
    std::uint64_t word[kWords];
};

// One side of a position: what it owns, what touches it, what it shows.
struct Side {
    RegionSet owned;
    // Regions next to an owned one. It may hold regions of the other side,
    // which are masked out wherever it is used.
    RegionSet frontier;
    int score;
    int colour;
    std::uint64_t key;  // hash of the owned regions
    // The cells of each colour among the frontier's regions that the other
    // side does not own: what each colour would add now. Kept up to date by
    // every move of either side.
    int gain[kColours + 1];
};

// Side 0 is this program (top-left), side 1 the opponent.
struct Position {
    Side side[2];
};

class RegionGraph {
public:
    // Labels the regions of `cells` and sets up `start` as the position the
    // field shows. Allocates nothing.
    void build(const Cells &cells, Position &start);

    int regionCount() const { return regions_; }
    int words() const { return words_; }
    int regionOf(int cell) const { return label_[cell]; }
    int colourOf(int region) const { return colour_[region]; }
    int sizeOf(int region) const { return size_[region]; }
    // True when both corners lie in one region, as on a field of one colour:
    // the two sides then share a territory and never play against each other.
    bool cornersShareRegion() const { return label_[kOwnCorner] == label_[kOpponentCorner]; }

    // The cells each colour 1..6 would add to `mover`'s territory right now
    // (`Side::gain`), counted afresh; gain[0] counts the inert cells it
    // touches, which no move takes.
    void countGains(const Position &position, int mover, int gain[kColours + 1]) const;

    // `mover` takes `colour`, absorbing every neighbouring region of that
    // colour that the other side does not own. The colour must differ from
    // both sides' colours, as the rules demand.
    void play(Position &position, int mover, int colour) const;

    // Gives every cell of `side`'s territory in `position` the colour that the
    // side shows: after play(), the field as the referee's move leaves it.
    void paint(const Position &position, int side, Cells &cells) const;

    // The cells of the regions that neither side owns which each side would
    // reach first, spreading from its territory one region a turn, `mover`
    // first (so it takes the ties): claimed[0] for `mover`, claimed[1] for
    // the other side. Inert regions and regions walled off from both are
    // nobody's.
    void claims(const Position &position, int mover, int claimed[2]) const;

private:
    // ORs the neighbours of region `r` (the corners' regions perhaps left
    // out) into `grown`, where grown[w + 1] stands for word w of a set:
    // through its windows, or from its list when it is wide.
    void orNeighbours(int r, std::uint64_t *grown) const;
    // The same from the list alone, for a region known to be wide.
    void orListedNeighbours(int r, std::uint64_t *grown) const;

    int regions_ = 0;
    int words_ = 0;
    std::int16_t label_[kCells];
    std::uint8_t colour_[kMaxRegions];
    std::int16_t size_[kMaxRegions];
    // Neighbours of region r: adjacency_[first_[r] .. first_[r + 1]).
    int first_[kMaxRegions + 1];
    std::int16_t adjacency_[4 * kCells];
    RegionSet ofColour_[kColours + 1];
    std::uint64_t ownerKey_[2][kMaxRegions];
    RegionSet inert_;  // the regions of colour 0
    // No inert regions and two territories: then every open region is
    // connected to a territory, and the spread claims it for one side.
    bool everyRegionClaimed_ = false;
    // The neighbours of each region as the three words around its own: word
    // r / 64 - 1 to r / 64 + 1. Labels follow reading order, so a region's
    // neighbours lie about a row of regions before or after it, and nearly
    // all fit; `wide_` holds those that do not, which the spread takes from
    // the neighbour lists instead.
    std::uint64_t window_[kMaxRegions][3];
    RegionSet wide_;
};

}  // namespace deep
