/*
 * Runs headless Chromium once per page and turns its output into a PageView. openPage takes the
 * common switches from browserArguments, adds those for the one page, then reads the DOM from
 * standard output and the console from standard error. A failure returns early with error set and
 * ok still false. fileUrl makes the address of a local page to pass in.
 */
#include "tests/arena/pages/headless_browser.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace pages_test {

PageView openPage(const std::string &url, const std::string &pngPath, int width, int height) {
    PageView view;
    const QString browser = QStandardPaths::findExecutable("chromium-headless-shell");
    if (browser.isEmpty()) {
        view.error = "chromium-headless-shell is not installed (scripts/packages lists it)";
        return view;
    }
    // Declared before the process, so on return the QProcess is destroyed first and the profile
    // folder is deleted after it.
    QTemporaryDir profile;
    if (!profile.isValid()) {
        view.error = "no temporary directory for the browser's profile";
        return view;
    }
    QStringList arguments;
    for (const std::string &argument :
         browserArguments(profile.path().toStdString(), width, height))
        arguments << QString::fromStdString(argument);
    arguments << "--enable-logging=stderr"  // the console, where script errors show
              << "--v=0"
              << "--screenshot=" + QString::fromStdString(pngPath) << "--dump-dom"
              << QString::fromStdString(url);
    QProcess process;
    process.start(browser, arguments);
    // Waits up to 60000 ms. After kill() the second wait gives the process time to end before its
    // profile folder goes.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        view.error = "the browser did not finish within a minute";
        return view;
    }
    view.dom = process.readAllStandardOutput().toStdString();
    view.screenshot = pngPath;
    const QString log = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        view.error = "the browser failed: " + log.toStdString();
        return view;
    }
    // Script errors are collected but leave ok true, so a test that wants none must check
    // scriptErrors itself.
    for (const QString &line : log.split('\n'))
        if (line.contains(":CONSOLE:") && line.contains("Uncaught"))
            view.scriptErrors += line.toStdString() + "\n";
    view.ok = true;
    return view;
}

std::vector<std::string> browserArguments(const std::string &profile, int width, int height) {
    return {"--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--hide-scrollbars",
            "--force-device-scale-factor=1",
            "--user-data-dir=" + profile,
            "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
}

std::string fileUrl(const std::string &path, const std::string &fragment) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (!fragment.empty())
        url.setFragment(QString::fromStdString(fragment));
    // Full encoding keeps the address valid for odd paths: a space becomes %20.
    return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace pages_test
