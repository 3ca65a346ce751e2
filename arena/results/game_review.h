#pragma once

#include <functional>
#include <optional>
#include <string>

class QJsonObject;

namespace arena {

// The turns that lost a game: every move of a program player judged by
// the deep player's search at one fixed depth, without a clock, so that a
// review gives the same numbers on every machine, whenever it is made.
//
// At depth 8 a game of 160 turns is reviewed in about 0.8 s on one
// processor (tincta_review_bench); each ply more about doubles it.
constexpr int kReviewDepth = 8;

// The review of `replay` (a replay as replayObject gives it) for its
// "review" key: {"depth": D, "teams": [[...], [...]]}, per team every
// move judged, the costliest first (see arena/README.md). A move is judged
// when a program played it (the team's result carries CPU times), its
// colour was legal, and the opponent was still in the game: against one
// that is out, every move that gains reaches the same end. `proceed` is
// asked before each move; nothing when it said no, or when the replay has
// no sound field or turns.
std::optional<QJsonObject> reviewOf(const QJsonObject &replay,
                                    const std::function<bool()> &proceed = {},
                                    int depth = kReviewDepth);

// A judged move of a review in words: "played 4; 2 was better by 35
// cells", its loss rounded to whole cells ("by less than a cell" below a
// half); "played 4, the best" where nothing was better.
std::string judgedWords(const QJsonObject &judged);

// A value of the search, in quarter cells, as cells: a game that the
// search found decided counts as its margin.
double reviewCells(int value);

}  // namespace arena
