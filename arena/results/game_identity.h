#pragma once

#include <QJsonValue>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arena {

struct GameResult;

// A 128-bit digest that stands for a game, or for the two games of one map
// pair. The two games of a pair share every bit but the lowest, which says
// which of the two players sits in seat 0. Two different games sharing one
// key are not expected in any number of games that fits on a disk.
struct GameKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;

    bool operator==(const GameKey &other) const { return high == other.high && low == other.low; }
    bool operator<(const GameKey &other) const {
        return high != other.high ? high < other.high : low < other.low;
    }
    // The key of the pair that the game belongs to.
    GameKey pair() const { return {high, low & ~std::uint64_t{1}}; }
    // 0 when the pair's first player (in the order of their names and
    // commands) sits in seat 0, 1 when it sits in seat 1.
    int order() const { return static_cast<int>(low & 1); }
};

struct GameKeyHash {
    std::size_t operator()(const GameKey &key) const {
        return static_cast<std::size_t>(key.low ^ (key.high * 0x9e3779b97f4a7c15ULL));
    }
};

// What a game line shows of what makes it that game: its map's seed or
// file, and the name of the player in each seat. A line whose face is not
// that of its id was not written so by the run that played it.
struct GameFace {
    std::optional<std::uint32_t> seed;
    std::string mapFile;  // without a seed
    std::string seats[2];
};

// The key of a game of the map pair that `kind` and `map` describe, with
// `seat0` and `seat1` (each player's text) in its seats and `play` (the
// settings that change play, or undefined) as its other part. The pair's
// description names its two players in one order, whichever seat each has:
// the key's lowest bit tells the seats apart. A run and a later merge of
// its results make the same keys of the same games.
GameKey pairGameKey(const char *kind, const QJsonValue &map, const std::string &seat0,
                    const std::string &seat1, const QJsonValue &play);

// The key written as an "id", and back; nothing for text that is no id.
std::string idText(const GameKey &key);
std::optional<GameKey> keyOfId(const std::string &id);

// The key of a game line: from its id, or for a line of an earlier arena,
// which wrote none, from what the line holds (the seed, or the map file and
// the map's number, and the players' names in the two seats).
GameKey gameKeyOf(const GameResult &game);

// What `game`'s line shows of its identity, a digest of that to keep, and
// how a line's face differs from the one its id stands for, in words
// ("the players mallory and b where its id has a and b"); empty when alike.
GameFace faceOf(const GameResult &game);
std::uint64_t faceDigest(const GameFace &face);
std::string faceDifference(const GameFace &line, const GameFace &planned);

// A digest of how the game went: the turns, and each team's player, score,
// verdict and moves. The times of the moves, the game's and map's numbers
// and the players' places on a command line take no part, so that two
// copies of one game differ only when they were played differently.
std::uint64_t outcomeDigest(const GameResult &game);

// SHA-256 of `bytes` in hexadecimal.
std::string sha256Hex(const std::string &bytes);

}  // namespace arena
