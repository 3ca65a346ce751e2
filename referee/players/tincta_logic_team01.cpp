#include "tincta_logic_team01.h"

#include "exchange_files.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace tincta {

namespace {

// A killed program ends at once; this only bounds the wait for the system
// to report it.
constexpr int kReapLimitMs = 5000;

}  // namespace

TinctaLogicTeam01::TinctaLogicTeam01(std::string programPath, ProgramSettings settings)
    : programPath(std::move(programPath)), settings(std::move(settings)) {}

TinctaLogicTeam01::~TinctaLogicTeam01() = default;

std::string TinctaLogicTeam01::pathOf(const char *name) const {
    if (settings.directory.empty())
        return name;
    return settings.directory + "/" + name;
}

int TinctaLogicTeam01::chooseColour(const Field &field) {
    const std::string text = fieldToText(field);
    ProgramRunner *runner = settings.runner.get();
    if (runner) {
        if (!runner->prepare(text)) {
            outcome = ProgramOutcome::ExchangeFailed;
            return -1;
        }
        outcome = runner->run();
    } else {
        QFile::remove(QString::fromLocal8Bit(pathOf(kFieldFile).c_str()));
        // An answer left over from an earlier turn must never be read as
        // this turn's answer.
        QFile::remove(QString::fromLocal8Bit(pathOf(kAnswerFile).c_str()));
        writeFieldFile(pathOf(kFieldFile), text);
        outcome = runProgram();
    }

    std::ostream &trace = settings.trace ? *settings.trace : std::cerr;
    switch (outcome) {
    case ProgramOutcome::NotStarted:
        trace << "unable to start process\n" << std::flush;
        return -1;
    case ProgramOutcome::TimedOut:
        trace << "TL\n" << std::flush;
        return -1;
    default:
        break;
    }
    const std::optional<int> answer =
        runner ? runner->readAnswer() : readAnswerFile(pathOf(kAnswerFile));
    outcome = answer ? ProgramOutcome::Answered : ProgramOutcome::NoAnswer;
    const int colour = answer.value_or(-1);
    trace << "Move " << colour << "\n" << std::flush;
    return colour;
}

ProgramOutcome TinctaLogicTeam01::runProgram() const {
    const QString command = QString::fromLocal8Bit(programPath.c_str());

    QProcess process;
    // Nothing the program prints is read, so nothing of it may pile up in
    // the referee's memory.
    process.setStandardOutputFile(QProcess::nullDevice());
    if (settings.errorLog.empty())
        process.setStandardErrorFile(QProcess::nullDevice());
    else
        process.setStandardErrorFile(QString::fromLocal8Bit(settings.errorLog.c_str()),
                                     QIODevice::Append);
    if (!settings.directory.empty())
        process.setWorkingDirectory(QString::fromLocal8Bit(settings.directory.c_str()));
    if (settings.ownProcessGroup)
        process.setChildProcessModifier([] { ::setpgid(0, 0); });

    // A command that names no program at all cannot start; asking Qt to
    // start it would only add a warning of its own to the trace.
    if (!QProcess::splitCommand(command).isEmpty())
        process.startCommand(command, QIODevice::ReadWrite);
    if (!process.waitForStarted(settings.startLimitMs)) {
        process.kill();
        return ProgramOutcome::NotStarted;
    }

    // The group keeps its id after its leader has ended, for as long as any
    // process in it is alive, so the group is ended by that id.
    const pid_t group = static_cast<pid_t>(process.processId());
    if (settings.onStarted)
        settings.onStarted(group);
    const bool finished = process.waitForFinished(settings.moveLimitMs);
    if (settings.ownProcessGroup)
        ::kill(-group, SIGKILL);
    if (!finished) {
        // Reaped here, so that no ended program lingers as a zombie and Qt
        // has no running process to warn about when the object goes.
        process.kill();
        process.waitForFinished(kReapLimitMs);
    }
    return finished ? ProgramOutcome::Answered : ProgramOutcome::TimedOut;
}

}  // namespace tincta
