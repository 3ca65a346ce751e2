#include "referee/players/tincta_logic_team01.h"

#include "referee/players/exchange_files.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <iostream>

namespace tincta {

namespace {

// A killed program ends at once; this only bounds the wait for the system
// to report it.
constexpr int kReapLimitMs = 5000;

}  // namespace

TinctaLogicTeam01::TinctaLogicTeam01(std::string programPath, ProgramSettings settings)
    : programPath(std::move(programPath)), settings(std::move(settings)) {}

TinctaLogicTeam01::~TinctaLogicTeam01() = default;

int TinctaLogicTeam01::chooseColour(const Field &field) {
    const std::string text = fieldToText(field);
    ProgramRunner *runner = settings.runner.get();
    move = MoveRecord();
    move.colour = -1;
    if (runner) {
        if (runner->prepare(text, move))
            runner->run(move);
    } else {
        QFile::remove(QString::fromLocal8Bit(kFieldFile));
        // An answer left over from an earlier turn must never be read as
        // this turn's answer.
        QFile::remove(QString::fromLocal8Bit(kAnswerFile));
        writeFieldFile(kFieldFile, text);
        move.failure = runProgram();
    }

    // A runner that failed itself charges nobody and leaves no trace.
    if (!move.fault.empty())
        return -1;
    std::ostream &trace = settings.trace ? *settings.trace : std::cerr;
    switch (move.failure) {
    case Verdict::NotStarted:
        trace << "unable to start process\n" << std::flush;
        return -1;
    case Verdict::TimedOut:
        trace << "TL\n" << std::flush;
        return -1;
    case Verdict::BadFolder:
        trace << "bad folder\n" << std::flush;
        return -1;
    default:
        break;
    }
    const std::optional<int> answer = runner ? runner->readAnswer() : readAnswerFile(kAnswerFile);
    if (!answer)
        move.failure = Verdict::NoAnswer;
    move.colour = answer.value_or(-1);
    trace << "Move " << move.colour << "\n" << std::flush;
    return move.colour;
}

Verdict TinctaLogicTeam01::runProgram() const {
    const QString command = QString::fromLocal8Bit(programPath.c_str());

    QProcess process;
    // Nothing the program prints is read, so nothing of it may pile up in
    // the referee's memory.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());

    // A command that names no program at all cannot start; asking Qt to
    // start it would only add a warning of its own to the trace.
    if (!QProcess::splitCommand(command).isEmpty())
        process.startCommand(command, QIODevice::ReadWrite);
    if (!process.waitForStarted(settings.startLimitMs)) {
        process.kill();
        return Verdict::NotStarted;
    }
    if (process.waitForFinished(settings.moveLimitMs))
        return Verdict::None;
    // Reaped here, so that no ended program lingers as a zombie and Qt has
    // no running process to warn about when the object goes.
    process.kill();
    process.waitForFinished(kReapLimitMs);
    return Verdict::TimedOut;
}

}  // namespace tincta
