/*
 * Plays one turn of a recorded game again and tells whether the program answers as it did then.
 * runRerun reads the replay, picks the turn and the program, and then either writes the turn's
 * field to a folder and stops, or lays the command line's settings over the recorded ones, plays
 * the turn in a single seat and reports. The steps that read the record hand a failure back as
 * text, which runRerun prints. What could not be set up as in the recorded run is gathered in
 * notes, which the report gives after its verdict.
 */
#include "arena/cli/rerun_mode.h"

#include "arena/cli/arena_options.h"
#include "arena/cli/exit_status.h"
#include "arena/cli/run_output.h"
#include "arena/plan/player_command.h"
#include "arena/plan/run_plan.h"
#include "arena/play/lone_seat.h"
#include "arena/play/program_seats.h"
#include "arena/play/turn_error.h"
#include "arena/results/game_identity.h"
#include "arena/results/number_text.h"
#include "arena/results/recorded_turn.h"
#include "arena/results/terminal_text.h"
#include "referee/core/verdict.h"
#include "referee/players/exchange_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace arena {

namespace {

// No replay comes near this: 160 turns of 4 KiB of standard error each.
constexpr std::uintmax_t kMostReplayBytes = 64 * 1024 * 1024;

// The replay that RECORD names: a game's folder, or its replay.json.
bool readRecord(const std::string &record, QJsonObject *replay, std::string *error) {
    // With an error code these calls return false instead of throwing, so a path that does not
    // exist ends in the message below.
    std::error_code failure;
    const std::string path = fs::is_directory(record, failure) ? record + "/replay.json" : record;
    if (!fs::is_regular_file(path, failure)) {
        *error = "cannot read the record '" + record +
                 "': " + (path == record ? "no such file" : "its folder holds no replay.json") +
                 "; give a game's folder under --out, or its replay.json";
        return false;
    }
    // Looked at before reading, so that a huge file is never loaded into memory. When the size
    // cannot be had, file_size returns the largest value of its type, which is refused here too.
    if (fs::file_size(path, failure) > kMostReplayBytes) {
        *error = "'" + path + "' is larger than any replay of the arena's";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    // The iterators read the stream's buffer and leave the stream's state alone, so the test of
    // the stream below catches a file that did not open.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    if (!file || !document.isObject()) {
        *error = "cannot read the record '" + path + "': it is no JSON object";
        return false;
    }
    *replay = document.object();
    return true;
}

// The program to play: --player's, or the one that moved in the record.
bool playerOf(const ArenaOptions &options, const RecordedTurn &turn, PlayerSpec *player,
              std::string *error) {
    player->kind = tincta::kProgramPlayer;
    // The order of the cases matters: --player wins over the record, and turn.seat must be known
    // to be there before its command is read. A program given by --player gets none of the
    // recorded seat's shown paths.
    if (!options.rerunPlayer.empty()) {
        if (options.rerunPlayer == "stupid") {
            *error = "the built-in player 'stupid' plays no program; give --player the "
                     "command of a program";
            return false;
        }
        player->name = options.rerunPlayer;
        // The name stays as it was typed, for the messages, while the command goes through
        // absoluteCommand with the current folder.
        player->command = absoluteCommand(options.rerunPlayer, fs::current_path().string());
    } else if (!turn.seat) {
        *error = "the record was written by an earlier arena, which kept no players' commands "
                 "in it: give --player COMMAND, the program that played " +
                 turn.player;
        return false;
    } else if (turn.seat->command == "stupid") {
        *error = "turn #" + std::to_string(turn.turn) + " was played by the built-in player '" +
                 turn.player +
                 "', which runs no program; give --player COMMAND to play a "
                 "program on its field";
        return false;
    } else {
        player->name = turn.player;
        player->command = turn.seat->command;
        // What its sandbox showed, of what is still there.
        std::error_code failure;
        // Paths that have gone since the recorded run are left out.
        for (const std::string &path : turn.seat->shown)
            if (fs::exists(path, failure))
                player->shown.push_back(path);
    }
    std::string problem;
    // Asked of a recorded command as well, since its program may have been moved or deleted since
    // the game.
    if (!programCanRun(player->command, &problem)) {
        *error = "player '" + player->name + "': " + problem;
        return false;
    }
    return true;
}

// The run's settings that changed play, as the record holds them, under
// what the command line gives: the limits, the sandbox and its limits, a
// seat's space and the environment. What cannot be had again goes to
// `notes`. Nothing, with `error` saying why, when the record's settings are
// not what an arena writes.
std::optional<RunPlan> playPlan(const ArenaOptions &given, const RecordedTurn &turn,
                                std::vector<std::string> *notes, std::string *error) {
    // Starts as the command line's plan; the steps below overwrite with recorded values only what
    // the command line did not give.
    RunPlan run = runPlanOf(given);
    if (!turn.settings) {
        notes->push_back("the record was written by an earlier arena, which kept no limits in "
                         "it: the turn is played with the limits and the sandbox of this "
                         "command line (the defaults, but for those given)");
        return run;
    }
    RunPlan recorded;
    // Whatever readPlay says is put behind "its settings", and the caller adds the record's name
    // in front.
    if (!readPlay(*turn.settings, &recorded, error)) {
        *error = "its settings: " + *error;
        return std::nullopt;
    }
    // True when the option was not given, so that the recorded value holds. With 3000 ms recorded,
    // --move-limit 5000 leaves 5000 in place, and without the option the limit becomes 3000.
    const auto keep = [&given](const char *option) { return given.given.count(option) == 0; };
    ProgramLimits &limits = run.limits;
    const ProgramLimits &was = recorded.limits;
    // Each row is an option, the limit it sets in this run and the recorded value. A new limit
    // that is to be taken from the record needs a row here or in the next list.
    for (const auto &[option, into, from] :
         {std::tuple<const char *, int *, int>{"start-limit", &limits.startLimitMs,
                                               was.startLimitMs},
          {"move-limit", &limits.moveLimitMs, was.moveLimitMs}})
        if (keep(option))
            *into = from;
    // A list of its own, because these limits are 64-bit and all rows of one list must have the
    // same type.
    for (const auto &[option, into, from] :
         {std::tuple<const char *, std::uint64_t *, std::uint64_t>{"disk-limit", &limits.diskMiB,
                                                                   was.diskMiB},
          {"memory-limit", &limits.memoryMiB, was.memoryMiB},
          {"cpu-limit", &limits.cpuSeconds, was.cpuSeconds},
          {"file-limit", &limits.fileMiB, was.fileMiB},
          {"process-limit", &limits.processes, was.processes}})
        if (keep(option))
            *into = from;
    // Two options set this one field, so either of them is enough to keep the command line's
    // choice.
    if (keep("sandbox") && keep("no-sandbox"))
        run.sandbox = recorded.sandbox;
    // The environment's values were never recorded: a name the run passed
    // on is passed on again from here; a value it set must be given again.
    std::vector<std::string> entries = given.environment;
    // Only names that the record holds are looked at here; other --env entries of the command line
    // are already in entries and are passed on unchanged.
    for (const std::string &name : recorded.environment) {
        std::string entry;
        // An entry is NAME or NAME=VALUE, and without an equals sign the whole entry is compared.
        // If a name is given twice, the last entry is the one looked at.
        for (const std::string &passed : given.environment)
            if (passed.substr(0, passed.find('=')) == name)
                entry = passed;
        // A digest is held for a name that the run set to a value, and none for one passed on from
        // its environment.
        const auto digest = recorded.environmentDigests.find(name);
        const bool set = digest != recorded.environmentDigests.end();
        // Take a recorded A with a digest and B without, and no --env now: A is noted as missing,
        // while B is passed on if this environment has it and noted if not. The last case may read
        // the digest only because set is tested first.
        if (entry.empty() && set)
            notes->push_back("the run set " + name + " with --env " + name +
                             "=VALUE, whose value no record keeps: give it again, or the "
                             "program plays without it");
        else if (entry.empty() && std::getenv(name.c_str()))
            entries.push_back(name);
        else if (entry.empty())
            notes->push_back("the run passed " + name +
                             " from its environment, which does not hold it here: the program "
                             "plays without it");
        else if (set && entry.find('=') != std::string::npos &&
                 sha256Hex(entry.substr(entry.find('=') + 1)) != digest->second)
            notes->push_back("--env " + name + " gives another value than the run's");
    }
    passEnvironment(entries, &run);
    return run;
}

std::string msText(double ms) {
    return format("%.3f", ms) + " ms";
}

// A move in the line's words: "4 in 812.345 ms", "9 (bad-colour) in 3.012
// ms", "timed out: its program was still running after 3001 ms".
std::string moveText(int colour, const std::string &verdict, const std::string &words,
                     std::optional<double> ms) {
    // No verdict means a move that counted, told by its colour alone. The two colour verdicts
    // still show the colour that was played, and other verdicts use their words, or their name
    // when there are none.
    std::string text;
    if (verdict.empty())
        text = std::to_string(colour);
    else if (verdict == "bad-colour" || verdict == "corner-colour")
        text = std::to_string(colour) + " (" + verdict + ")";
    else
        text = words.empty() ? verdict : words;
    // A program that did not start or was stopped at the limit has its
    // time in its words, or none.
    const bool timed = verdict != "timed-out" && verdict != "not-started";
    return ms && timed ? text + " in " + msText(*ms) : text;
}

// An empty text becomes null, so that a reader of the JSON sees "no verdict" and not a verdict
// without a name.
QJsonValue orNull(const std::string &text) {
    return text.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(text));
}

// A time that was not taken becomes null, as 0 would read as a measured time.
QJsonValue orNull(std::optional<double> value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

// What the arena says of a re-run, and its JSON object.
struct Report {
    // The line for people and the object for --json come from the same values; runRerun prints one
    // of them but takes its exit status from the object in both cases.
    std::string line;
    QJsonObject json;
};

Report report(const ArenaOptions &options, const RecordedTurn &recorded, const PlayerSpec &player,
              const LoneSeat::Turn &now, const std::vector<std::string> &notes) {
    // None becomes the empty text, the form in which a record holds a move without a verdict, so
    // that the two can be compared.
    const std::string verdict =
        now.verdict == tincta::Verdict::None ? std::string() : tincta::verdictName(now.verdict);
    // Colour and verdict decide; times and words do not. A recorded 4 in 812 ms and a 4 in 950 ms
    // now are the same, but a 4 with a verdict on one side only differs.
    const bool same = now.move.colour == recorded.colour && verdict == recorded.verdict;
    std::vector<std::string> why = notes;
    // Possible causes are added only to a differing answer, while the notes on the settings are
    // given either way. The count relies on runRerun having called countNames before the play.
    if (!same && now.namesLeft > 0)
        why.push_back("its program keeps files in its folder (" + std::to_string(now.namesLeft) +
                      (now.namesLeft == 1 ? " name" : " names") +
                      " after this turn), and a re-run starts without those that its earlier "
                      "turns of the game left there");
    // True when exactly one of the two timed out.
    if (!same && (verdict == "timed-out") != (recorded.verdict == "timed-out"))
        why.push_back("a move's time depends on the machine and its load");
    Report made;
    made.line = "turn #" + std::to_string(recorded.turn) + ", team " +
                std::to_string(recorded.team) + " (" + recorded.player + ")" +
                (options.rerunPlayer.empty() ? "" : ", played by '" + player.command + "'") +
                ": recorded " +
                moveText(recorded.colour, recorded.verdict, recorded.words, recorded.ms) +
                ", now " + moveText(now.move.colour, verdict, now.words(), now.move.wallMs) + ": " +
                (same ? "the same" : "differs");
    for (const std::string &note : why)
        made.line += "; " + note;

    QJsonArray noteArray;
    for (const std::string &note : why)
        noteArray.append(QString::fromStdString(note));
    made.json = QJsonObject{
        {"turn", recorded.turn},
        {"team", recorded.team},
        {"player", QString::fromStdString(recorded.player)},
        {"command", QString::fromStdString(player.command)},
        {"recorded", QJsonObject{{"colour", recorded.colour},
                                 {"ms", orNull(recorded.ms)},
                                 {"verdict", orNull(recorded.verdict)},
                                 {"words", orNull(recorded.words)}}},
        {"now", QJsonObject{{"colour", now.move.colour},
                            {"ms", orNull(now.move.wallMs)},
                            {"cpu_ms", orNull(now.move.cpuMs)},
                            {"verdict", orNull(verdict)},
                            {"words", orNull(now.words())},
                            {"stderr", QString::fromStdString(now.error)},
                            {"names_left", now.namesLeft}}},
        {"same", same},
        {"notes", noteArray},
    };
    return made;
}

// --field DIR: the field as the program was given it, and nothing played.
int writeField(const ArenaOptions &options, const RecordedTurn &recorded, const PlayerSpec &player,
               std::ostream &out, std::ostream &err) {
    std::string error;
    if (!makeOutDir(options.fieldDir, &error)) {
        err << "arena: " << printable(error) << "\n";
        // The folder comes from the command line, so failing to make it counts as bad usage; a
        // failed write below does not.
        return kExitUsage;
    }
    const std::string path = options.fieldDir + "/" + tincta::kFieldFile;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        // This is the same view that runRerun hands to the seat, so playing by hand and a re-run
        // start from one field.
        file << tincta::fieldToText(recorded.view);
        // Closed by hand before the test, because buffered text may fail to reach the disk only
        // now, and the destructor would not tell.
        file.close();
        if (!file) {
            err << "arena: cannot write '" << printable(path) << "'\n";
            return kExitFailed;
        }
    }
    const std::string line =
        "wrote " + path + ", the field that team " + std::to_string(recorded.team) + " (" +
        recorded.player + ") was given at turn #" + std::to_string(recorded.turn) + ": run " +
        player.command + " in " + options.fieldDir + " (under a debugger, say) to play it";
    if (options.json)
        out << QJsonDocument(QJsonObject{{"turn", recorded.turn},
                                         {"team", recorded.team},
                                         {"player", QString::fromStdString(recorded.player)},
                                         {"command", QString::fromStdString(player.command)},
                                         {"field", QString::fromStdString(path)}})
                   .toJson(QJsonDocument::Compact)
                   .toStdString()
            << "\n";
    else
        out << printable(line) << "\n";
    return flushed(out, &error) ? 0 : kExitFailed;
}

}  // namespace

// Returns 0 when the answer is the same, 1 when it differs or the turn could not be played, 2 for
// bad usage or a record that cannot be used, and 128 + the signal after an interrupt.
int runRerun(const ArenaOptions &given, std::ostream &out, std::ostream &err) {
    QJsonObject replay;
    std::string error;
    std::optional<RecordedTurn> recorded;
    if (readRecord(given.rerun, &replay, &error)) {
        // Only errors from here get the record's name in front, as those of readRecord name it
        // already.
        recorded = recordedTurn(replay, given.turn, &error);
        if (!recorded)
            error = "'" + given.rerun + "': " + error;
    }
    PlayerSpec player;
    // Without a recorded turn playerOf is not called, and error still holds the reason from above;
    // otherwise it holds playerOf's.
    if (!recorded || !playerOf(given, *recorded, &player, &error)) {
        err << "arena: " << printable(error) << "\n";
        return kExitUsage;
    }
    // Comes before the plan and the seats, so writing the field starts no program and needs none
    // of the recorded settings.
    if (!given.fieldDir.empty())
        return writeField(given, *recorded, player, out, err);

    std::vector<std::string> notes;
    const std::optional<RunPlan> plan = playPlan(given, *recorded, &notes, &error);
    if (!plan) {
        err << "arena: '" << printable(given.rerun) << "': " << printable(error) << "\n";
        return kExitUsage;
    }
    std::vector<PlayerSpec> players = {player};
    ProgramSeats seats;
    bool usage = false;
    if (!seats.open(*plan, 1, players, err, &usage))
        return usage ? kExitUsage : kExitFailed;
    LoneSeat seat(seats.launch(), players.front(), 0, seats.scratch(), "rerun", seats.guard());
    if (!seat.make(&error)) {
        err << "arena: " << printable(error) << "\n";
        return kExitFailed;
    }
    // Has to be set before the turn is played, as report explains a differing answer by the names
    // left.
    seat.countNames(true);
    const LoneSeat::Turn now = seat.play(recorded->view);
    // Looked at before the fault and the report, so that a turn cut short by an interrupt is not
    // taken for the program's answer.
    if (seats.guard().interrupted())
        return 128 + seats.guard().signal();
    // A fault means that the arena could not play the turn, so there is nothing to compare. A
    // program that fails in its turn, by timing out for example, has a verdict instead and is
    // reported.
    if (!now.move.fault.empty()) {
        err << "arena: cannot play the turn again: " << printable(now.move.fault) << "\n";
        return kExitFailed;
    }
    const Report made = report(given, *recorded, players.front(), now, notes);
    if (given.json) {
        out << terminalSafeJson(
                   QJsonDocument(made.json).toJson(QJsonDocument::Compact).toStdString())
            << "\n";
    } else {
        out << printable(made.line) << "\n";
        // Goes to err, so that out holds nothing but the result line; with --json the text is in
        // the object's "stderr" field. Each line is indented and made printable on its own, which
        // keeps the program's line breaks.
        if (!now.error.empty()) {
            err << "arena: its standard error in this turn:\n";
            std::istringstream lines(now.error);
            for (std::string text; std::getline(lines, text);)
                err << "  " << printable(text) << "\n";
        }
    }
    if (!flushed(out, &error)) {
        err << "arena: cannot write the result: " << error << "\n";
        return kExitFailed;
    }
    // The value 1 is shared with kExitFailed, but those returns come with a message on err.
    return made.json["same"].toBool() ? 0 : 1;
}

}  // namespace arena
