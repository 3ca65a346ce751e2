/*
 * Prepares a player's command text: splits off an optional name, makes the paths in it absolute
 * and checks that its program can be run. Words are split by QProcess::splitCommand throughout, so
 * a command put together again here must be quoted the way that function reads it.
 */
#include "player_command.h"

#include "program_file.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace arena {

namespace {

// The quoting that QProcess::splitCommand reads back: a word in double
// quotes, three quotes in a row standing for one literal quote.
QString quoted(const QString &word) {
    // For example, say"hi becomes "say"""hi".
    QString text = word;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isName(const std::string &text) {
    if (text.empty())
        return false;
    for (const char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

}  // namespace

std::string absoluteCommand(const std::string &command, const std::string &baseDir) {
    const QStringList words = QProcess::splitCommand(QString::fromLocal8Bit(command.c_str()));
    const QDir base(QString::fromLocal8Bit(baseDir.c_str()));
    QStringList resolved;
    bool changed = false;
    // With a base folder /games that holds bot.py, python3 bot.py becomes python3 and
    // /games/bot.py. The first word counts as a path only when it has a slash, since a bare
    // program name is looked up on the PATH. A word that matches nothing existing stays as it is.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        // "." and ".." would name the arena's directory, where a program that
        // is given them most likely means its own.
        const bool mayBePath = (i > 0 || word.contains(QLatin1Char('/'))) &&
                               word != QLatin1String(".") && word != QLatin1String("..");
        if (mayBePath && QDir::isRelativePath(word) && QFileInfo::exists(base.filePath(word))) {
            resolved << QDir::cleanPath(base.absoluteFilePath(word));
            changed = true;
        } else {
            resolved << word;
        }
    }
    // An unchanged command goes back byte for byte; otherwise each word is quoted, so that a path
    // with spaces stays one word.
    if (!changed)
        return command;
    QStringList parts;
    for (const QString &word : resolved)
        parts << quoted(word);
    return parts.join(QLatin1Char(' ')).toLocal8Bit().toStdString();
}

NamedPlayer splitPlayerName(const std::string &word, const std::string &baseDir) {
    const std::size_t equals = word.find('=');
    // The first equals sign splits: a=b=c gives the name a and the command b=c. Without a valid
    // name before it or anything after it, the whole word is the command.
    if (equals == std::string::npos || equals + 1 == word.size() || !isName(word.substr(0, equals)))
        return {"", word};
    const QDir base(QString::fromLocal8Bit(baseDir.c_str()));
    // A file whose own name holds an equals sign wins over the split.
    if (QFileInfo::exists(base.filePath(QString::fromLocal8Bit(word.c_str()))))
        return {"", word};
    return {word.substr(0, equals), word.substr(equals + 1)};
}

std::vector<std::string> commandWords(const std::string &command) {
    std::vector<std::string> words;
    for (const QString &word : QProcess::splitCommand(QString::fromLocal8Bit(command.c_str())))
        words.push_back(word.toLocal8Bit().toStdString());
    return words;
}

bool programCanRun(const std::string &command, std::string *error) {
    const std::vector<std::string> words = commandWords(command);
    if (words.empty()) {
        *error = "the command is empty";
        return false;
    }
    const std::string &program = words.front();
    const std::string shown = "'" + program + "'";
    // Found as the launcher will find it when the games start.
    if (program.find('/') == std::string::npos) {
        if (!launch::programFile(program).empty())
            return true;
        *error = "program " + shown + " is not found on the PATH";
        return false;
    }
    // A directory can carry execute permission too, hence isFile(). A relative path is looked up
    // from the current directory, as no base folder is passed in.
    const QFileInfo file(QString::fromLocal8Bit(program.c_str()));
    if (!file.exists())
        *error = "program " + shown + " does not exist";
    else if (!file.isFile() || !file.isExecutable())
        *error = "program " + shown + " is not an executable file";
    else
        return true;
    return false;
}

}  // namespace arena
