#include "deep/search.h"

#include "deep/split_mix.h"

#include <algorithm>
#include <iterator>

namespace deep {

namespace {

// Eight equal score pairs in a row end the game. The pair before the root
// is not known (the field file has no history), so the root's pair is taken
// as the first of its run: seven turns that gain nothing end the game.
constexpr int kStallTurns = 7;

enum Bound : std::uint8_t { kExact, kLower, kUpper };

// Keys of what the owned regions leave out: the colours shown, the side to
// move and the run of equal pairs. Apart from the region keys of the graph.
std::uint64_t colourKey(int side, int colour) {
    return splitMix64(0x100000 + 8 * side + colour);
}
std::uint64_t stallKey(int stall) {
    return splitMix64(0x200000 + stall);
}
constexpr std::uint64_t kMoverKey = splitMix64(0x300000);

// The value of a game that ends here, for the side whose scores come first.
int decidedValue(int own, int other) {
    const int margin = own - other;
    return (margin > 0 ? kDecided : margin < 0 ? -kDecided : 0) + kCellValue * margin;
}

}  // namespace

int Search::legalColours(const Position &position, int mover, int colours[kColours]) {
    int count = 0;
    for (int c = 1; c <= kColours; ++c)
        if (c != position.side[mover].colour && c != position.side[mover ^ 1].colour)
            colours[count++] = c;
    return count;
}

int Search::evaluate(const RegionGraph &graph, const Position &position, int mover) const {
    // The margin alone swings with the parity of the depth: a leaf after the
    // program's move flatters the program by one move's gain. So the side to
    // move is credited with half of its best next gain, and each side with
    // three quarters of a cell for every cell it would reach first, spreading
    // a region a turn: what is still open goes, roughly, to whoever gets
    // there first, which weighs room to grow far better than what each side
    // touches now.
    const int *gain = position.side[mover].gain;
    int moves[kColours];
    const int count = legalColours(position, mover, moves);
    int best = 0;
    for (int i = 0; i < count; ++i)
        best = std::max(best, gain[moves[i]]);
    int claimed[2];
    graph.claims(position, mover, claimed);
    const int margin = position.side[mover].score - position.side[mover ^ 1].score;
    return kCellValue * margin + kCellValue / 2 * best + kClaimValue * (claimed[0] - claimed[1]);
}

std::uint64_t Search::keyOf(const Position &position, int mover, int stall) const {
    std::uint64_t key = position.side[0].key ^ position.side[1].key ^
                        colourKey(0, position.side[0].colour) ^
                        colourKey(1, position.side[1].colour) ^ stallKey(stall);
    return mover ? key ^ kMoverKey : key;
}

bool Search::timeUp() {
    // The clock is read every 128 nodes: a few tens of microseconds on an idle
    // machine, and still well under a millisecond on a busy one.
    if ((nodes_ & 127) == 0 && limits_.depth == 0 &&
        ((limits_.nodes > 0 && nodes_ >= limits_.nodes) || Clock::now() >= limits_.deadline))
        stopped_ = true;
    return stopped_;
}

int Search::negamax(const Position &position, int mover, int depth, int ply, int alpha, int beta,
                    int stall) {
    ++nodes_;
    if (timeUp())
        return 0;
    const Side &own = position.side[mover];
    const Side &other = position.side[mover ^ 1];

    // 1. Decided games. A territory never shrinks, so more than half the
    //    field is a sure win; regions that cover the field have more than half
    //    on one side, since the field has an odd number of cells.
    //    The root is searched all the same, since it must name a move.
    if (ply > 0 && (own.score > kHalfField || other.score > kHalfField || stall >= kStallTurns))
        return decidedValue(own.score, other.score);
    if (depth == 0)
        return evaluate(*graph_, position, mover);

    // 2. The table: a cut from an earlier visit, or at least its best move.
    const std::uint64_t key = keyOf(position, mover, stall);
    Entry *bucket = &table_[(key & ((std::size_t{1} << kTableBits) - 1)) & ~std::size_t{1}];
    int tableMove = 0;
    for (int i = 0; i < 2; ++i) {
        const Entry &e = bucket[i];
        if (e.key != key || e.generation != generation_)
            continue;
        tableMove = e.move;
        if (ply > 0 && e.depth >= depth &&
            (e.bound == kExact || (e.bound == kLower && e.value >= beta) ||
             (e.bound == kUpper && e.value <= alpha)))
            return e.value;
        break;
    }
    if (ply == 0 && rootFirst_ != 0)
        tableMove = rootFirst_;  // the last iteration's answer comes first

    // 3. Order the moves: the table's move, then by what a move gains plus
    //    what it denies the opponent (the colour taken is forbidden to it next
    //    turn, and contested regions taken are lost to it). A move that gains
    //    nothing is still searched: only the colour it forbids differs.
    const int *gain = own.gain;
    const int *otherGain = other.gain;
    int moves[kColours];
    int order[kColours];
    const int count = legalColours(position, mover, moves);
    for (int i = 0; i < count; ++i) {
        const int c = moves[i];
        order[i] = c == tableMove ? kInfinity : 2 * gain[c] + otherGain[c];
    }
    for (int i = 1; i < count; ++i)  // insertion sort, stable: ties keep colour order
        for (int j = i; j > 0 && order[j] > order[j - 1]; --j) {
            std::swap(order[j], order[j - 1]);
            std::swap(moves[j], moves[j - 1]);
        }

    // 4. Principal variation search: the first move with the full window, the
    //    others with a null window, searched again only if they beat alpha.
    const int alphaAtEntry = alpha;
    int bestValue = -kInfinity;
    int bestMove = moves[0];
    for (int i = 0; i < count; ++i) {
        Position child = position;
        graph_->play(child, mover, moves[i]);
        const int childStall = child.side[mover].score == own.score ? stall + 1 : 0;
        int v;
        if (i == 0) {
            v = -negamax(child, mover ^ 1, depth - 1, ply + 1, -beta, -alpha, childStall);
        } else {
            v = -negamax(child, mover ^ 1, depth - 1, ply + 1, -alpha - 1, -alpha, childStall);
            if (v > alpha && v < beta && !stopped_)
                v = -negamax(child, mover ^ 1, depth - 1, ply + 1, -beta, -alpha, childStall);
        }
        if (stopped_)
            return 0;
        if (v > bestValue) {
            bestValue = v;
            bestMove = moves[i];
            if (ply == 0)
                rootBest_ = bestMove;  // every root move that completes is sound
        }
        if (v > alpha)
            alpha = v;
        if (alpha >= beta)
            break;
    }

    // 5. Keep the result: the deeper entry of the bucket stays, the other
    //    slot takes whatever comes.
    Entry fresh{key,
                bestValue,
                static_cast<std::int8_t>(depth),
                static_cast<std::uint8_t>(bestValue >= beta          ? kLower
                                          : bestValue > alphaAtEntry ? kExact
                                                                     : kUpper),
                static_cast<std::uint8_t>(bestMove),
                generation_};
    Entry &deeper = bucket[0];
    if (deeper.generation != generation_ || deeper.key == key || depth >= deeper.depth)
        deeper = fresh;
    else
        bucket[1] = fresh;
    return bestValue;
}

int Search::value(const RegionGraph &graph, const Position &position, int mover, int depth) {
    graph_ = &graph;
    limits_ = Limits{};
    limits_.depth = depth;
    stopped_ = false;
    rootFirst_ = 0;
    ++generation_;
    return negamax(position, mover, depth, 0, -kInfinity, kInfinity, 0);
}

std::uint64_t Search::valueColours(const Cells &cells, int depth, int values[kColours + 1]) {
    RegionGraph &graph = graphStore_;
    graph.build(cells, root_);
    graph_ = &graph;
    limits_ = Limits{};
    limits_.depth = depth;
    nodes_ = 0;
    stopped_ = false;
    rootFirst_ = 0;
    // An entry of an earlier search with the same generation (after 256 of
    // them) would change what this one finds: the table starts empty.
    std::fill(std::begin(table_), std::end(table_), Entry{});
    generation_ = 1;

    std::fill(values, values + kColours + 1, kNoValue);
    int moves[kColours];
    const int count = legalColours(root_, 0, moves);
    // The colours in 1..6 order, each as the root's first move is searched,
    // a ply deeper for the move itself; they share the table, so that
    // the later ones find what the earlier ones searched.
    for (int i = 0; i < count; ++i) {
        Position child = root_;
        graph.play(child, 0, moves[i]);
        const int stall = child.side[0].score == root_.side[0].score ? 1 : 0;
        values[moves[i]] =
            -negamax(child, 1, std::max(depth - 1, 0), 1, -kInfinity, kInfinity, stall);
    }
    return nodes_;
}

int Search::mostGaining(const Position &position) {
    int moves[kColours];
    const int count = legalColours(position, 0, moves);
    const int *gain = position.side[0].gain;
    int answer = moves[0];
    for (int i = 1; i < count; ++i)
        if (gain[moves[i]] > gain[answer])
            answer = moves[i];
    return answer;
}

int Search::takeMost(const Cells &cells, Report &report) {
    graphStore_.build(cells, root_);
    report = Report{};
    report.colour = mostGaining(root_);
    return report.colour;
}

void Search::playOnField(int colour, Cells &cells) const {
    Position after = root_;
    graphStore_.play(after, 0, colour);
    graphStore_.paint(after, 0, cells);
}

int Search::choose(const Cells &cells, const Limits &limits, Report &report,
                   void (*trace)(const Report &, double elapsedMs)) {
    RegionGraph &graph = graphStore_;
    const Clock::time_point started = Clock::now();
    graph.build(cells, root_);
    graph_ = &graph;
    limits_ = limits;
    nodes_ = 0;
    stopped_ = false;
    ++generation_;
    report = Report{};
    rootFirst_ = 0;

    // The answer before any search: the legal colour that gains most, the
    // lowest of equals.
    const int answer = mostGaining(root_);
    report.colour = answer;
    // Corners in one region share one territory: there is nobody to play
    // against, and taking the most at once is all there is to it.
    if (graph.cornersShareRegion())
        return answer;

    const int deepest = limits.depth > 0 ? std::min(limits.depth, kMaxDepth) : kMaxDepth;
    for (int depth = 1; depth <= deepest; ++depth) {
        rootBest_ = 0;
        const int v = negamax(root_, 0, depth, 0, -kInfinity, kInfinity, 0);
        if (stopped_) {
            // A root move that finished in the unfinished iteration was
            // searched deeper than the last answer; the first move searched is
            // that answer, so any move found here is at least as good.
            if (rootBest_ != 0) {
                report.colour = rootBest_;
                report.partial = true;
            }
            break;
        }
        if (rootBest_ != 0)
            report.colour = rootBest_;
        report.depth = depth;
        report.value = v;
        report.nodes = nodes_;
        rootFirst_ = rootBest_;
        if (trace)
            trace(report,
                  std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    report.nodes = nodes_;
    return report.colour;
}

}  // namespace deep
