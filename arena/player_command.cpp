#include "player_command.h"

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
    QString text = word;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    // The outer quotes keep a word with spaces whole: my bot.py becomes "my bot.py".
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

std::string absoluteCommand(const std::string &command, const std::string &baseDir) {
    const QStringList words = QProcess::splitCommand(QString::fromLocal8Bit(command.c_str()));
    const QDir base(QString::fromLocal8Bit(baseDir.c_str()));
    QStringList resolved;
    bool changed = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        // "." and ".." would name the arena's directory, where a program that
        // is given them most likely means its own.
        const bool mayBePath = (i > 0 || word.contains(QLatin1Char('/'))) &&
                               word != QLatin1String(".") && word != QLatin1String("..");
        // Existence is tested under baseDir, not the current directory. With baseDir /home/u
        // holding bot.py, "python3 bot.py" gives "python3" "/home/u/bot.py"; options such as -v
        // stay as they are unless a file has that name.
        if (mayBePath && QDir::isRelativePath(word) && QFileInfo::exists(base.filePath(word))) {
            resolved << QDir::cleanPath(base.absoluteFilePath(word));
            changed = true;
        } else {
            resolved << word;
        }
    }
    if (!changed)
        return command;
    QStringList parts;
    for (const QString &word : resolved)
        parts << quoted(word);
    return parts.join(QLatin1Char(' ')).toLocal8Bit().toStdString();
}

}  // namespace arena
