#include "arena/results/game_identity.h"

#include "arena/results/game_result.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <cstdio>

namespace arena {

namespace {

std::string compact(const QJsonArray &array) {
    return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}

QByteArray sha256(const std::string &text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256);
}

std::uint64_t bigEndian(const QByteArray &bytes, int from) {
    std::uint64_t value = 0;
    for (int i = from; i < from + 8; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The key of the pair whose description is `text`, with `order` in its
// lowest bit.
GameKey keyOf(const std::string &text, int order) {
    const QByteArray digest = sha256(text);
    return {bigEndian(digest, 0), (bigEndian(digest, 8) & ~std::uint64_t{1}) | (order & 1)};
}

}  // namespace

GameKey pairGameKey(const char *kind, const QJsonValue &map, const std::string &seat0,
                    const std::string &seat1, const QJsonValue &play) {
    const bool swapped = seat1 < seat0;
    QJsonArray description{QString::fromLatin1(kind), map};
    if (!play.isUndefined())
        description.append(play);
    description.append(QString::fromStdString(swapped ? seat1 : seat0));
    description.append(QString::fromStdString(swapped ? seat0 : seat1));
    return keyOf(compact(description), swapped ? 1 : 0);
}

std::string idText(const GameKey &key) {
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(key.high),
                  static_cast<unsigned long long>(key.low));
    return text;
}

std::optional<GameKey> keyOfId(const std::string &id) {
    if (id.size() != 32)
        return std::nullopt;
    GameKey key;
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = id[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        if (digit < 0)
            return std::nullopt;
        std::uint64_t &half = i < 16 ? key.high : key.low;
        half = half << 4 | static_cast<std::uint64_t>(digit);
    }
    return key;
}

GameKey gameKeyOf(const GameResult &game) {
    if (const std::optional<GameKey> key = keyOfId(game.id))
        return *key;
    // A line of an earlier arena holds no commands, limits or map digests:
    // its key is made of what it has, apart from those of lines with ids.
    const QJsonValue map =
        game.seed ? QJsonValue(static_cast<double>(*game.seed))
                  : QJsonValue(QJsonArray{QString::fromStdString(game.mapFile), game.map});
    return pairGameKey("legacy-pair", map, game.teams[0].player, game.teams[1].player,
                       QJsonValue(QJsonValue::Undefined));
}

GameFace faceOf(const GameResult &game) {
    GameFace face;
    face.seed = game.seed;
    if (!game.seed)
        face.mapFile = game.mapFile;
    face.seats[0] = game.teams[0].player;
    face.seats[1] = game.teams[1].player;
    return face;
}

namespace {

std::string mapWords(const GameFace &face) {
    return face.seed ? "seed " + std::to_string(*face.seed) : "map file '" + face.mapFile + "'";
}

// A text as a part of a description: prefixed by its length, so that no
// two lists of texts give one description.
std::string part(const std::string &text) {
    return std::to_string(text.size()) + ':' + text;
}

}  // namespace

// Written by hand, as the outcome's digest is (below): a merge takes it of
// every game it reads.
std::uint64_t faceDigest(const GameFace &face) {
    return bigEndian(sha256((face.seed ? std::to_string(*face.seed) : part(face.mapFile)) + '|' +
                            part(face.seats[0]) + '|' + part(face.seats[1])),
                     0);
}

std::string faceDifference(const GameFace &line, const GameFace &planned) {
    std::string text;
    if (line.seed != planned.seed || line.mapFile != planned.mapFile)
        text = "the " + mapWords(line) + " where its id has the " + mapWords(planned);
    if (line.seats[0] != planned.seats[0] || line.seats[1] != planned.seats[1])
        text += (text.empty() ? "" : ", and ") + std::string("the players '") + line.seats[0] +
                "' and '" + line.seats[1] + "' where its id has '" + planned.seats[0] + "' and '" +
                planned.seats[1] + "'";
    return text;
}

// Built by hand rather than as JSON: a resume and a merge take it of every
// game they read, and writing numbers as JSON text costs more than the
// rest of reading a line.
std::uint64_t outcomeDigest(const GameResult &game) {
    std::string text = std::to_string(game.turns);
    for (const TeamResult &team : game.teams) {
        text += '|' + part(team.player);
        text += '|' + std::to_string(team.score) + '|' + std::to_string(team.outTurn) + '|' +
                tincta::verdictName(team.verdict) + '|' + std::to_string(team.moveMs.size()) + '|' +
                (team.value ? std::to_string(*team.value) : "-");
        text += '|' + part(team.signal);
    }
    return bigEndian(sha256(text), 0);
}

std::string sha256Hex(const std::string &bytes) {
    return sha256(bytes).toHex().toStdString();
}

}  // namespace arena
