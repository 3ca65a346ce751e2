#include "deep/region_graph.h"

#include "deep/split_mix.h"

#include <cstring>

namespace deep {

namespace {

// Scratch space of the labelling; static, so that nothing is allocated,
// and one per thread, so that graphs can be built on several at once (the
// arena reviews games side by side).
thread_local int stack[kCells];
thread_local int cellsByRegion[kCells];
thread_local int regionStart[kMaxRegions + 1];
thread_local int cursor[kMaxRegions];
thread_local int seenBy[kMaxRegions];

void set(RegionSet &set, int region) {
    set.word[region >> 6] |= std::uint64_t{1} << (region & 63);
}

bool has(const RegionSet &set, int region) {
    return (set.word[region >> 6] >> (region & 63)) & 1;
}

// The neighbours of a cell across its four edges; -1 where the field ends.
void neighbours(int cell, int out[4]) {
    const int row = cell / kColumns;
    const int column = cell % kColumns;
    out[0] = row > 0 ? cell - kColumns : -1;
    out[1] = row + 1 < kRows ? cell + kColumns : -1;
    out[2] = column > 0 ? cell - 1 : -1;
    out[3] = column + 1 < kColumns ? cell + 1 : -1;
}

}  // namespace

void RegionGraph::build(const Cells &cells, Position &start) {
    // 1. Label the regions by flooding from every unlabelled cell, in cell
    //    order, so that the labels are the same for the same field.
    std::memset(label_, 0xff, sizeof label_);
    regions_ = 0;
    for (int seed = 0; seed < kCells; ++seed) {
        if (label_[seed] >= 0)
            continue;
        const int region = regions_++;
        colour_[region] = cells[seed];
        size_[region] = 0;
        int top = 0;
        stack[top++] = seed;
        label_[seed] = static_cast<std::int16_t>(region);
        while (top > 0) {
            const int cell = stack[--top];
            ++size_[region];
            int next[4];
            neighbours(cell, next);
            for (int n : next) {
                if (n >= 0 && label_[n] < 0 && cells[n] == cells[seed]) {
                    label_[n] = static_cast<std::int16_t>(region);
                    stack[top++] = n;
                }
            }
        }
    }
    words_ = (regions_ + 63) / 64;

    // 2. Group the cells by region, then list each region's neighbours once.
    std::memset(regionStart, 0, sizeof(int) * (regions_ + 1));
    for (int cell = 0; cell < kCells; ++cell)
        ++regionStart[label_[cell] + 1];
    for (int r = 0; r < regions_; ++r)
        regionStart[r + 1] += regionStart[r];
    std::memcpy(cursor, regionStart, sizeof(int) * regions_);
    for (int cell = 0; cell < kCells; ++cell)
        cellsByRegion[cursor[label_[cell]]++] = cell;

    std::memset(seenBy, 0xff, sizeof(int) * regions_);
    int edges = 0;
    for (int r = 0; r < regions_; ++r) {
        first_[r] = edges;
        seenBy[r] = r;
        for (int i = regionStart[r]; i < regionStart[r + 1]; ++i) {
            int next[4];
            neighbours(cellsByRegion[i], next);
            for (int n : next) {
                if (n < 0)
                    continue;
                const int other = label_[n];
                if (seenBy[other] != r) {
                    seenBy[other] = r;
                    adjacency_[edges++] = static_cast<std::int16_t>(other);
                }
            }
        }
    }
    first_[regions_] = edges;
    // Each region's neighbours as the three words around its own, or as a
    // wide region when they lie further apart. The corners' regions are left
    // out: they are owned from the start, so neither the spread nor a move
    // ever looks at them again, and as the largest regions they would make
    // every region next to them wide.
    std::memset(&wide_, 0, sizeof wide_);
    const int corners[2] = {label_[kOwnCorner], label_[kOpponentCorner]};
    for (int r = 0; r < regions_; ++r) {
        const int own = r >> 6;
        std::uint64_t *window = window_[r];
        window[0] = window[1] = window[2] = 0;
        for (int i = first_[r]; i < first_[r + 1]; ++i) {
            if (adjacency_[i] == corners[0] || adjacency_[i] == corners[1])
                continue;
            const int k = (adjacency_[i] >> 6) - own + 1;
            if (k < 0 || k > 2) {
                set(wide_, r);
                break;
            }
            window[k] |= std::uint64_t{1} << (adjacency_[i] & 63);
        }
    }

    // 3. The regions of each colour, and the hash keys of ownership.
    std::memset(ofColour_, 0, sizeof ofColour_);
    std::memset(&inert_, 0, sizeof inert_);
    everyRegionClaimed_ = !cornersShareRegion();
    for (int r = 0; r < regions_; ++r) {
        if (colour_[r] >= 1 && colour_[r] <= kColours) {
            set(ofColour_[colour_[r]], r);
        } else {
            set(inert_, r);
            everyRegionClaimed_ = false;
        }
        ownerKey_[0][r] = splitMix64(2 * static_cast<std::uint64_t>(r));
        ownerKey_[1][r] = splitMix64(2 * static_cast<std::uint64_t>(r) + 1);
    }

    // 4. The starting position: each side owns its corner's region.
    std::memset(&start, 0, sizeof start);
    for (int s = 0; s < 2; ++s) {
        Side &side = start.side[s];
        const int r = corners[s];
        set(side.owned, r);
        side.score = size_[r];
        side.colour = colour_[r];
        side.key = ownerKey_[s][r];
        for (int i = first_[r]; i < first_[r + 1]; ++i)
            set(side.frontier, adjacency_[i]);
    }
    for (int s = 0; s < 2; ++s)
        countGains(start, s, start.side[s].gain);
}

void RegionGraph::countGains(const Position &position, int mover, int gain[kColours + 1]) const {
    const Side &own = position.side[mover];
    const Side &other = position.side[mover ^ 1];
    for (int c = 0; c <= kColours; ++c)
        gain[c] = 0;
    for (int w = 0; w < words_; ++w) {
        std::uint64_t bits = own.frontier.word[w] & ~other.owned.word[w];
        while (bits) {
            const int r = (w << 6) | __builtin_ctzll(bits);
            bits &= bits - 1;
            gain[colour_[r]] += size_[r];
        }
    }
}

void RegionGraph::orListedNeighbours(int r, std::uint64_t *grown) const {
    for (int i = first_[r]; i < first_[r + 1]; ++i)
        grown[(adjacency_[i] >> 6) + 1] |= std::uint64_t{1} << (adjacency_[i] & 63);
}

void RegionGraph::orNeighbours(int r, std::uint64_t *grown) const {
    if (has(wide_, r)) {
        orListedNeighbours(r, grown);
    } else {
        const int w = r >> 6;
        grown[w] |= window_[r][0];
        grown[w + 1] |= window_[r][1];
        grown[w + 2] |= window_[r][2];
    }
}

void RegionGraph::play(Position &position, int mover, int colour) const {
    Side &own = position.side[mover];
    Side &other = position.side[mover ^ 1];
    // 1. Take every open frontier region of the colour, and gather their
    //    neighbours. grown[w + 1] stands for word w, as in the spread.
    std::uint64_t grown[kWords + 2];
    for (int w = 0; w < words_ + 2; ++w)
        grown[w] = 0;
    for (int w = 0; w < words_; ++w) {
        std::uint64_t bits =
            own.frontier.word[w] & ofColour_[colour].word[w] & ~other.owned.word[w];
        own.owned.word[w] |= bits;
        while (bits) {
            const int r = (w << 6) | __builtin_ctzll(bits);
            bits &= bits - 1;
            own.score += size_[r];
            own.key ^= ownerKey_[mover][r];
            if (has(other.frontier, r))
                other.gain[colour] -= size_[r];
            orNeighbours(r, grown);
        }
    }
    // 2. The neighbours new to the frontier that nobody owns add to their
    //    colours' gains. None has the colour just taken: a region next to
    //    one of that colour would be part of it. The colour itself gains
    //    nothing more, since all of it was taken.
    own.gain[colour] = 0;
    for (int w = 0; w < words_; ++w) {
        const std::uint64_t g = grown[w + 1];
        std::uint64_t fresh = g & ~own.frontier.word[w] & ~own.owned.word[w] & ~other.owned.word[w];
        own.frontier.word[w] = (own.frontier.word[w] | g) & ~own.owned.word[w];
        while (fresh) {
            const int r = (w << 6) | __builtin_ctzll(fresh);
            fresh &= fresh - 1;
            own.gain[colour_[r]] += size_[r];
        }
    }
    own.colour = colour;
}

void RegionGraph::paint(const Position &position, int side, Cells &cells) const {
    const Side &painted = position.side[side];
    for (int cell = 0; cell < kCells; ++cell)
        if (has(painted.owned, label_[cell]))
            cells[cell] = static_cast<std::uint8_t>(painted.colour);
}

void RegionGraph::claims(const Position &position, int mover, int claimed[2]) const {
    // A breadth-first spread from both territories at once, a layer of each
    // in turn, the mover's first. `taken` holds every region that is owned,
    // inert or claimed so far.
    RegionSet taken;
    RegionSet layer[2];
    const Side *sides[2] = {&position.side[mover], &position.side[mover ^ 1]};
    for (int w = 0; w < words_; ++w) {
        taken.word[w] = sides[0]->owned.word[w] | sides[1]->owned.word[w] | inert_.word[w];
        layer[0].word[w] = sides[0]->frontier.word[w] & ~taken.word[w];
        taken.word[w] |= layer[0].word[w];
        layer[1].word[w] = sides[1]->frontier.word[w] & ~taken.word[w];
        taken.word[w] |= layer[1].word[w];
    }
    claimed[0] = claimed[1] = 0;
    bool open[2] = {true, true};
    while (open[0] || open[1]) {
        for (int s = 0; s < 2; ++s) {
            if (!open[s])
                continue;
            // grown[w + 1] stands for word w, so that the windows of the
            // first and the last word stay inside.
            std::uint64_t grown[kWords + 2];
            for (int w = 0; w < words_ + 2; ++w)
                grown[w] = 0;
            for (int w = 0; w < words_; ++w) {
                std::uint64_t bits = layer[s].word[w] & ~wide_.word[w];
                std::uint64_t before = 0, here = 0, after = 0;
                while (bits) {
                    const int r = (w << 6) | __builtin_ctzll(bits);
                    bits &= bits - 1;
                    claimed[s] += size_[r];
                    before |= window_[r][0];
                    here |= window_[r][1];
                    after |= window_[r][2];
                }
                grown[w] |= before;
                grown[w + 1] |= here;
                grown[w + 2] |= after;
                bits = layer[s].word[w] & wide_.word[w];
                while (bits) {
                    const int r = (w << 6) | __builtin_ctzll(bits);
                    bits &= bits - 1;
                    claimed[s] += size_[r];
                    orListedNeighbours(r, grown);
                }
            }
            std::uint64_t any = 0;
            for (int w = 0; w < words_; ++w) {
                layer[s].word[w] = grown[w + 1] & ~taken.word[w];
                taken.word[w] |= layer[s].word[w];
                any |= layer[s].word[w];
            }
            open[s] = any != 0;
            // Once one side can spread no further, the rest goes to the
            // other, when every open region is somebody's.
            if (!open[s] && everyRegionClaimed_) {
                claimed[s ^ 1] = kCells - sides[0]->score - sides[1]->score - claimed[s];
                return;
            }
        }
    }
}

}  // namespace deep
