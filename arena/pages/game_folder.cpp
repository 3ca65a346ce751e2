#include "arena/pages/game_folder.h"

#include "arena/pages/html_page.h"
#include "arena/pages/replay_page.h"
#include "arena/pages/whole_file.h"
#include "arena/results/game_result.h"
#include "arena/results/game_review.h"
#include "arena/results/recorded_turn.h"
#include "arena/results/replay.h"
#include "referee/players/exchange_files.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace arena {

namespace {

// The files of a record besides its replay and its map, which are written
// as the game goes (the standard error files, by the programs themselves)
// or could not be rebuilt from the replay: the replay lists their sizes.
const char *const kListedFiles[] = {"trace.txt", "team0.stderr", "team1.stderr"};

constexpr std::size_t kHeadBytes = 8192;

// The page's links, relative to its own folder.
std::string linksJson(const std::string &dir, const GameLinks &links) {
    QJsonObject object;
    object["index"] = "../index.html";
    object["replay"] = "replay.json";
    const auto neighbour = [&object](const char *key, int game) {
        if (game < 0)
            return;
        object[key] = QString::fromStdString("../" + gameFolderName(game) + "/replay.html");
        object[QString(key) + "_game"] = game;
    };
    neighbour("previous", links.previous);
    neighbour("next", links.next);
    QJsonArray logs;
    for (int team = 0; team < 2; ++team) {
        const std::string name = "team" + std::to_string(team) + ".stderr";
        std::error_code error;
        logs.append(fs::exists(dir + "/" + name, error) ? QJsonValue(name.c_str()) : QJsonValue());
    }
    object["stderr"] = logs;
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// The size of a file, or -1 where there is none.
long long sizeOf(const std::string &path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? -1 : static_cast<long long>(size);
}

QJsonObject listedSizes(const std::string &dir) {
    QJsonObject files;
    for (const char *name : kListedFiles) {
        const long long size = sizeOf(dir + "/" + name);
        if (size >= 0)
            files[name] = static_cast<double>(size);
    }
    return files;
}

// Up to `limit` bytes of a file from its start, or its last `limit` bytes.
std::string bytesOf(const std::string &path, std::size_t limit, bool fromEnd = false) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string();
    if (fromEnd) {
        file.seekg(0, std::ios::end);
        const std::streamoff size = file.tellg();
        file.seekg(size > static_cast<std::streamoff>(limit) ? size - limit : 0);
    }
    std::string text(limit, '\0');
    file.read(text.data(), static_cast<std::streamsize>(limit));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return text;
}

std::string wholeFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// What a replay's text says first, as replayText lays it out: its keys in
// order, "field", "files", "format", "result" and in it "game" and "id"
// before anything else. Read without its turns.
struct ReplayHead {
    std::string fieldText;  // the field as map.txt holds it
    bool listsFiles = false;
    std::map<std::string, long long> files;
    int number = -1;
    std::string id;
};

class HeadScanner {
public:
    explicit HeadScanner(std::string_view text) : text(text) {}

    std::optional<ReplayHead> scan() {
        ReplayHead head;
        if (!literal('{') || !key("field") || !literal('['))
            return std::nullopt;
        for (int row = 0; row < tincta::kRows; ++row) {
            std::string cells;
            if ((row > 0 && !literal(',')) || !string(&cells) ||
                cells.size() != static_cast<std::size_t>(tincta::kColumns))
                return std::nullopt;
            head.fieldText += cells + "\n";
        }
        if (!literal(']') || !literal(','))
            return std::nullopt;
        std::string name;
        if (!string(&name) || !literal(':'))
            return std::nullopt;
        if (name == "files") {
            head.listsFiles = true;
            if (!literal('{'))
                return std::nullopt;
            for (bool first = true; !literal('}'); first = false) {
                std::string file;
                long long size = 0;
                if ((!first && !literal(',')) || !string(&file) || !literal(':') || !integer(&size))
                    return std::nullopt;
                head.files[file] = size;
            }
            std::string format;
            if (!literal(',') || !key("format") || !string(&format))
                return std::nullopt;
        } else if (name != "format" || !string(&name)) {
            return std::nullopt;
        }
        long long number = 0;
        if (!literal(',') || !key("result") || !literal('{') || !key("game") || !integer(&number))
            return std::nullopt;
        head.number = static_cast<int>(number);
        if (literal(',') && key("id"))
            string(&head.id);
        return head;
    }

private:
    void blank() {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    }
    bool literal(char c) {
        blank();
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    }
    // A string without escapes: the head holds digits, names and hex.
    bool string(std::string *out) {
        if (!literal('"'))
            return false;
        const std::size_t end = text.find_first_of("\"\\", at);
        if (end == std::string_view::npos || text[end] != '"')
            return false;
        *out = std::string(text.substr(at, end - at));
        at = end + 1;
        return true;
    }
    bool integer(long long *out) {
        blank();
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) &&
               end - at < 15)
            ++end;
        if (end == at)
            return false;
        *out = std::stoll(std::string(text.substr(at, end - at)));
        at = end;
        return true;
    }
    bool key(const char *name) {
        std::string read;
        return string(&read) && read == name && literal(':');
    }

    std::string_view text;
    std::size_t at = 0;
};

// The text of the page's data element `id`, or nothing.
std::optional<std::string_view> pageData(std::string_view page, const std::string &id) {
    const std::string open = "<script type=\"application/json\" id=\"" + id + "\">\n";
    const std::size_t start = page.find(open);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t from = start + open.size();
    const std::size_t end = page.find("\n</script>", from);
    return page.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

std::optional<ReplayHead> jsonHead(const std::string &dir) {
    const std::string head = bytesOf(dir + "/replay.json", kHeadBytes);
    return HeadScanner(head).scan();
}

std::optional<ReplayHead> pageHead(const std::string &page) {
    const std::optional<std::string_view> replay = pageData(page, "replay");
    return replay ? HeadScanner(*replay).scan() : std::nullopt;
}

const std::string kPageEnd = "</html>\n";

bool jsonEndsWhole(const std::string &dir) {
    return bytesOf(dir + "/replay.json", 2, true) == "}\n";
}

bool pageEndsWhole(const std::string &dir) {
    return bytesOf(dir + "/replay.html", kPageEnd.size(), true) == kPageEnd;
}

// Whether the files that the replay lists are there, of the sizes listed,
// and no other of them is.
bool listedFilesKept(const std::string &dir, const ReplayHead &head) {
    if (!head.listsFiles)
        return false;
    for (const char *name : kListedFiles) {
        const auto listed = head.files.find(name);
        if (sizeOf(dir + "/" + name) != (listed == head.files.end() ? -1 : listed->second))
            return false;
    }
    return true;
}

// Whether `replay` is a replay of game `id`, its field, its turns and a
// result of that game; `byTheRules` also that every turn's scores follow
// from its field and the colours named before by the rules (a team names
// its colour for the region of its own corner; a colour outside 1..6 or of
// either corner changes nothing), and that its result agrees with its
// last turn.
bool holdsGame(const QJsonObject &replay, const std::string &id, bool byTheRules) {
    std::optional<tincta::Field> field = replayField(replay);
    const QJsonObject result = replay["result"].toObject();
    const QJsonArray turns = replay["turns"].toArray();
    if (replay["format"] != QLatin1String("arena-replay") || !field || !replay["turns"].isArray() ||
        result["id"].toString().toStdString() != id || result["turns"].toInt(-1) != turns.size())
        return false;
    if (!byTheRules)
        return true;
    QJsonArray scores{0, 0};
    for (const QJsonValue &value : turns) {
        const QJsonObject turn = value.toObject();
        const std::optional<ReplayMove> move = replayMove(turn, *field);
        if (!move || !turn["scores"].isArray())
            return false;
        playReplayMove(*move, *field);
        const tincta::ScorePair now = tincta::territories(*field);
        scores = QJsonArray{now.first, now.second};
        if (turn["scores"].toArray() != scores)
            return false;
    }
    return turns.isEmpty() || result["scores"].toArray() == scores;
}

std::optional<QJsonObject> parsedReplay(std::string_view text, const std::string &id,
                                        bool byTheRules) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (!document.isObject() || !holdsGame(document.object(), id, byTheRules))
        return std::nullopt;
    return document.object();
}

// The last line of a trace or standard error file that is not as its game
// left it.
std::string markLine(long long listed, long long size) {
    if (size < 0)
        return "--- this file was lost after its game; it held " + std::to_string(listed) +
               " bytes ---\n";
    return "\n--- this file is not as its game left it: it held " + std::to_string(listed) +
           " bytes, " + std::to_string(size) + " are here ---\n";
}

}  // namespace

bool writeGameFolder(const std::string &dir, const tincta::Field &start, const GameRecord &game,
                     const std::string &trace, const GameLinks &links, std::string *error,
                     bool review, const std::function<bool()> &proceed, const QJsonObject &rerun) {
    // Each file is tried, so that one that cannot be written costs no other.
    bool written = writeWhole(dir + "/trace.txt", trace, error);
    written = writeWhole(dir + "/map.txt", tincta::fieldToText(start), error) && written;
    QJsonObject replay = replayObject(start, game);
    for (auto key = rerun.begin(); key != rerun.end(); ++key)
        replay[key.key()] = key.value();
    replay["files"] = listedSizes(dir);
    if (review)
        if (const std::optional<QJsonObject> judged = reviewOf(replay, proceed))
            replay["review"] = *judged;
    const std::string text = replayText(replay);
    written = writeWhole(dir + "/replay.json", text, error) && written;
    written =
        writeWhole(dir + "/replay.html", replayPage(text, linksJson(dir, links)), error) && written;
    return written;
}

bool isWholeRecord(const std::string &dir, const std::string &id, int number,
                   const GameLinks &links) {
    const std::optional<ReplayHead> head = jsonHead(dir);
    if (!head || head->id != id || head->number != number || !jsonEndsWhole(dir) ||
        !listedFilesKept(dir, *head) || !pageEndsWhole(dir))
        return false;
    const std::string page = bytesOf(dir + "/replay.html", kHeadBytes);
    const std::optional<ReplayHead> copy = pageHead(page);
    const std::optional<std::string_view> pageLinks = pageData(page, "links-data");
    return copy && copy->id == id && copy->number == number && pageLinks &&
           *pageLinks == scriptSafeJson(linksJson(dir, links)) &&
           bytesOf(dir + "/map.txt", head->fieldText.size() + 1) == head->fieldText;
}

GameLinks sliceLinks(int index, int step, long long wholeSize) {
    return {index - step >= 0 ? index - step : -1, index + step < wholeSize ? index + step : -1};
}

std::optional<int> gameFolderNumber(const std::string &name) {
    if (name.compare(0, 5, "game-") != 0 || name.size() < 11 || name.size() > 15 ||
        !std::all_of(name.begin() + 5, name.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const long long number = std::stoll(name.substr(5));
    if (number > 2147483647LL || gameFolderName(static_cast<int>(number)) != name)
        return std::nullopt;
    return static_cast<int>(number);
}

std::unordered_map<std::string, int> recordsById(const std::string &dir) {
    std::unordered_map<std::string, int> records;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, error)) {
        const std::optional<int> number = gameFolderNumber(entry.path().filename().string());
        if (!number)
            continue;
        const std::string path = entry.path().string();
        const RecordHead head = readRecordHead(path);
        if (!head.id.empty() && holdsRecordOf(path, head.id, *number))
            records.emplace(head.id, *number);
    }
    return records;
}

RecordHead readRecordHead(const std::string &dir) {
    std::optional<ReplayHead> head = jsonHead(dir);
    if (!head || head->id.empty())
        head = pageHead(bytesOf(dir + "/replay.html", kHeadBytes));
    return head ? RecordHead{head->id, head->number} : RecordHead{};
}

bool holdsRecordOf(const std::string &dir, const std::string &id, int number) {
    const std::optional<ReplayHead> head = jsonHead(dir);
    return head && head->id == id && head->number == number && jsonEndsWhole(dir) &&
           pageEndsWhole(dir);
}

RecordRepair repairRecord(const std::string &dir, const std::string &id, int number,
                          const GameLinks &links, const std::function<bool()> &proceed) {
    RecordRepair repair;
    const auto ended = [&repair](RecordRepair::Outcome outcome) {
        repair.outcome = outcome;
        return repair;
    };
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, error))
        if (isPartName(entry.path().filename().string())) {
            if (!proceed())
                return ended(RecordRepair::Stopped);
            fs::remove(entry.path(), error);
        }
    if (isWholeRecord(dir, id, number, links))
        return repair;

    std::optional<QJsonObject> replay = parsedReplay(wholeFile(dir + "/replay.json"), id, false);
    const std::string page = wholeFile(dir + "/replay.html");
    const std::optional<ReplayHead> pageStart = pageHead(page);
    const bool pageWhole =
        pageStart && pageStart->id == id && page.size() >= kPageEnd.size() &&
        page.compare(page.size() - kPageEnd.size(), kPageEnd.size(), kPageEnd) == 0;
    // Either replay file cut, empty or missing is damage; a record of
    // another number or other links is only renumbered, and costs no play
    // through the rules. The page's copy is read only where replay.json is
    // of no use: the page is written anew from the replay in any case.
    repair.damaged = !replay || !pageWhole;
    if (repair.damaged && replay && !holdsGame(*replay, id, true))
        replay.reset();
    if (!replay && pageWhole)
        replay = parsedReplay(*pageData(page, "replay"), id, true);
    if (!replay) {
        // What is left of the replay is of no use, and a cut page that
        // the others link to would pass for the game's.
        for (const char *name : {"replay.json", "replay.html"})
            if (fs::exists(dir + "/" + name, error)) {
                if (!proceed())
                    return ended(RecordRepair::Stopped);
                fs::remove(dir + "/" + name, error);
            }
        return ended(RecordRepair::Lost);
    }

    // The files listed, as they are now: one missing or of another size
    // says so at its end. A replay of an arena that listed none takes them
    // as they are.
    const QJsonObject listed = (*replay)["files"].toObject();
    const bool lists = replay->contains("files");
    for (const char *name : kListedFiles) {
        const std::string path = dir + "/" + name;
        const long long size = sizeOf(path);
        if (!lists || !listed.contains(name) || size == listed[name].toInteger(-1))
            continue;
        if (!proceed())
            return ended(RecordRepair::Stopped);
        const std::string kept = size < 0 ? std::string() : wholeFile(path);
        if (!writeWhole(path, kept + markLine(listed[name].toInteger(), size), &repair.error))
            return ended(RecordRepair::Failed);
        repair.marked.push_back(name);
        repair.damaged = true;
    }
    QJsonObject result = (*replay)["result"].toObject();
    result["game"] = number;
    (*replay)["result"] = result;
    (*replay)["files"] = listedSizes(dir);

    const std::string text = replayText(*replay);
    const std::string map = tincta::fieldToText(*replayField(*replay));
    // The page first, then the replay: a record stopped between the two
    // is not whole, and is made whole again from either.
    const std::pair<const char *, std::string> files[] = {
        {"map.txt", map},
        {"replay.html", replayPage(text, linksJson(dir, links))},
        {"replay.json", text},
    };
    for (const auto &[name, bytes] : files) {
        const std::string path = dir + "/" + name;
        if (wholeFile(path) == bytes)
            continue;
        repair.damaged = repair.damaged || name == std::string("map.txt");
        if (!proceed())
            return ended(RecordRepair::Stopped);
        if (!writeWhole(path, bytes, &repair.error))
            return ended(RecordRepair::Failed);
        repair.rewritten.push_back(name);
    }
    return ended(RecordRepair::Repaired);
}

RecordReview reviewRecord(const std::string &dir, const std::function<bool()> &proceed) {
    RecordReview review;
    const auto ended = [&review](RecordReview::Outcome outcome) {
        review.outcome = outcome;
        return review;
    };
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, error))
        if (isPartName(entry.path().filename().string()))
            fs::remove(entry.path(), error);
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(
        jsonEndsWhole(dir) ? wholeFile(dir + "/replay.json") : std::string()));
    const std::string id = document.object()["result"].toObject()["id"].toString().toStdString();
    if (!document.isObject() || !holdsGame(document.object(), id, false))
        return ended(RecordReview::NoReplay);
    review.replay = document.object();

    const std::string page = wholeFile(dir + "/replay.html");
    const std::optional<std::string_view> links = pageData(page, "links-data");
    const std::string linksText =
        links && pageEndsWhole(dir) ? std::string(*links) : linksJson(dir, GameLinks{});
    const bool reviewed = review.replay["review"].toObject()["depth"].toInt() == kReviewDepth;
    if (!reviewed) {
        const std::optional<QJsonObject> judged = reviewOf(review.replay, proceed);
        if (!judged)
            return ended(proceed && !proceed() ? RecordReview::Stopped : RecordReview::NoReplay);
        review.replay["review"] = *judged;
    }
    const std::string text = replayText(review.replay);
    // The page first, then the replay, as a repair writes them: a review
    // stopped between the two is made again from replay.json.
    const std::pair<const char *, std::string> files[] = {
        {"replay.html", replayPage(text, linksText)},
        {"replay.json", text},
    };
    bool wrote = false;
    for (const auto &[name, bytes] : files) {
        const std::string path = dir + "/" + name;
        if (wholeFile(path) == bytes)
            continue;
        if (proceed && !proceed())
            return ended(RecordReview::Stopped);
        if (!writeWhole(path, bytes, &review.error))
            return ended(RecordReview::Failed);
        wrote = true;
    }
    return ended(wrote ? RecordReview::Reviewed : RecordReview::Kept);
}

}  // namespace arena
