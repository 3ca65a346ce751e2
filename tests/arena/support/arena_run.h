#pragma once

#include "tests/arena/support/program_dir.h"
#include "tests/support/file_bytes.h"

#include <QJsonObject>
#include <QProcess>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace arena_test {

// The arena program run with `args`, as a user runs it.
Outcome arena(const std::vector<std::string> &args, const std::string &workingDir = "",
              const std::function<void(QProcess &)> &prepare = {});

// The exit status and the peak resident memory in KiB of an arena run whose
// output is thrown away.
struct Peak {
    int status = -1;
    long kib = 0;
};
Peak peakOf(const std::vector<std::string> &args);

// A run's results without its wall times, which differ from run to run:
// game lines by game index, then the summary (the last one read) without
// its settings, which hold --jobs.
struct Results {
    std::map<int, QJsonObject> games;
    QJsonObject summary;
    int summaries = 0;
};
Results resultsOf(const std::string &out);

// The game lines of `text` by their ids, without what differs between two
// runs of the same games: the times, and the numbers a schedule gave them.
std::map<std::string, QJsonObject> gamesById(const std::string &text);

// The game lines of `out` as they were written, without the summary, and
// lines back into text.
std::vector<std::string> gameLinesOf(const std::string &out);
std::string joined(const std::vector<std::string> &lines);

// What is wrong with the records of the games that `site`/index.html
// lists, a line each: a game linked whose folder does not hold it under
// its number in both replay files, whole, with links to the games beside
// it (a run of one shard, of `games` games). The games listed without a
// link go to `withoutLink`, by number.
std::string recordProblems(const std::string &site, int games, std::vector<int> *withoutLink);

// How often `part` occurs in `text`, overlaps counted.
std::size_t occurrences(const std::string &text, const std::string &part);

// The bytes of the file at `path`; empty when it does not open.
using tincta::readBytes;

}  // namespace arena_test
