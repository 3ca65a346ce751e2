/*
 * Starts a headless Chromium with a temporary profile and drives one page in it through DevTools
 * messages on two pipes. open spawns the browser, attaches to its page and keeps the session that
 * commands to the page carry, so it has to succeed before evaluate, waitFor or screenshot are of
 * use. These all go through call, which sends a JSON command ended by a zero byte and reads until
 * the answer with the same number arrives.
 */
#include "tests/arena/pages/browser_session.h"

#include "tests/arena/pages/headless_browser.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace pages_test {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

BrowserSession::BrowserSession(int width, int height) : width(width), height(height) {}

BrowserSession::~BrowserSession() {
    if (toBrowser >= 0)
        ::close(toBrowser);
    if (fromBrowser >= 0)
        ::close(fromBrowser);
    // The browser is killed and waited for before its profile is removed below. Until a start
    // succeeds pid is -1, and kill with -1 would signal every process it may reach, hence the
    // check.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (!profile.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profile, ignored);
    }
}

bool BrowserSession::open(const std::string &url, std::string *error) {
    const QString browser = QStandardPaths::findExecutable("chromium-headless-shell");
    if (browser.isEmpty()) {
        *error = "chromium-headless-shell is not installed (scripts/packages lists it)";
        return false;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "browser-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        *error = "no temporary directory for the browser's profile";
        return false;
    }
    profile = folder;
    // The browser reads commands from descriptor 3 and answers on 4.
    int commands[2];
    int answers[2];
    // Close-on-exec keeps the original pipe ends out of the browser; the copies that dup2 makes at
    // 3 and 4 do not take over the flag and stay open there.
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(answers, O_CLOEXEC) != 0) {
        *error = "no pipes to the browser";
        return false;
    }
    std::vector<std::string> words = browserArguments(profile, width, height);
    words.insert(words.begin(), browser.toStdString());
    words.push_back("--remote-debugging-pipe");
    words.push_back("about:blank");
    // The pointers lead into the strings of words, so they are taken after the last insertion; a
    // vector that grew later would leave them dangling.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
    ::posix_spawn_file_actions_adddup2(&actions, answers[1], 4);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t started = -1;
    const int spawned = ::posix_spawn(&started, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(commands[0]);
    ::close(answers[1]);
    // Stored before the spawn is checked, so that the destructor closes both even when it failed.
    // As the browser's own ends are closed here, its exit reaches call as an end of file.
    toBrowser = commands[1];
    fromBrowser = answers[0];
    if (spawned != 0) {
        *error = "the browser did not start";
        return false;
    }
    pid = started;

    const QJsonObject targets = call("Target.getTargets", {}, false);
    QString page;
    for (const QJsonValue &target : targets["targetInfos"].toArray())
        if (target["type"] == QLatin1String("page"))
            page = target["targetId"].toString();
    if (page.isEmpty()) {
        *error = "the browser has no page";
        return false;
    }
    session =
        call("Target.attachToTarget", {{"targetId", page}, {"flatten", true}}, false)["sessionId"]
            .toString();
    if (session.isEmpty()) {
        *error = "cannot reach the browser's page";
        return false;
    }
    call("Page.navigate", {{"url", QString::fromStdString(url)}}, true);
    // about:blank is itself complete, so readyState alone could hold before the navigation has
    // begun.
    if (!waitFor("document.readyState === 'complete' && location.href !== 'about:blank'", 60)) {
        *error = "the page did not load within a minute";
        return false;
    }
    return true;
}

// One command and its answer; the events that come in between are let go.
QJsonObject BrowserSession::call(const QString &method, const QJsonObject &params, bool inPage) {
    const int id = nextId++;
    QJsonObject command{{"id", id}, {"method", method}, {"params", params}};
    if (inPage)
        command["sessionId"] = session;
    const QByteArray bytes = QJsonDocument(command).toJson(QJsonDocument::Compact) + '\0';
    if (::write(toBrowser, bytes.data(), static_cast<size_t>(bytes.size())) != bytes.size())
        return {};
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        // One read may bring several messages or part of one, so only text up to a zero byte is
        // parsed and the rest stays in received, even for the next call.
        for (std::size_t end; (end = received.find('\0')) != std::string::npos;) {
            const QJsonObject message =
                QJsonDocument::fromJson(QByteArray::fromStdString(received.substr(0, end)))
                    .object();
            received.erase(0, end + 1);
            // An event has no id and reads as 0, while commands count from 1, so it never matches.
            if (message["id"].toInt() == id)
                return message["result"].toObject();
        }
        pollfd wait{fromBrowser, POLLIN, 0};
        if (::poll(&wait, 1, 1000) <= 0)
            continue;
        char chunk[65536];
        const ssize_t got = ::read(fromBrowser, chunk, sizeof chunk);
        if (got <= 0)
            return {};
        received.append(chunk, static_cast<std::size_t>(got));
    }
    return {};
}

QJsonValue BrowserSession::evaluate(const std::string &expression, std::string *error) {
    const QJsonObject answer =
        call("Runtime.evaluate",
             {{"expression", QString::fromStdString(expression)}, {"returnByValue", true}}, true);
    // call has already unwrapped the protocol's own result; the one looked for here is the
    // evaluated object. A command that got no answer yields an empty object, which lacks it too
    // and is reported as {}.
    if (answer.contains("exceptionDetails") || !answer.contains("result")) {
        if (error)
            *error = QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
        return QJsonValue(QJsonValue::Undefined);
    }
    return answer["result"]["value"];
}

bool BrowserSession::waitFor(const std::string &expression, double seconds) {
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    // The expression is tried at least once, even for 0 seconds. One that throws gives an
    // undefined value, which does not equal true, and is simply tried again.
    do {
        if (evaluate("Boolean(" + expression + ")") == true)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    return false;
}

bool BrowserSession::screenshot(const std::string &pngPath) {
    const QJsonObject shot = call("Page.captureScreenshot", {{"format", "png"}}, true);
    const QByteArray png = QByteArray::fromBase64(shot["data"].toString().toLatin1());
    QFile file(QString::fromStdString(pngPath));
    // An empty picture ends the chain before the file is opened, so a failed capture does not
    // truncate a file already there.
    return !png.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

}  // namespace pages_test
