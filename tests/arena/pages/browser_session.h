#pragma once

#include <QJsonObject>
#include <QJsonValue>

#include <string>

namespace pages_test {

// A page held open in chromium-headless-shell, driven through the
// browser's DevTools protocol on a pipe (its descriptors 3 and 4): scripts
// run in it as a reader's clicks would, it reloads itself as it would for
// a reader, and a screenshot shows it as it is at that moment. Nothing in
// it reaches out to the network.
class BrowserSession {
public:
    BrowserSession(int width, int height);
    // Ends the browser.
    ~BrowserSession();
    BrowserSession(const BrowserSession &) = delete;
    BrowserSession &operator=(const BrowserSession &) = delete;

    // Opens `url` and waits until it has loaded. False, with `error`
    // saying why, when the browser could not be started or did not load
    // the page within a minute.
    bool open(const std::string &url, std::string *error);

    // The value of `expression` evaluated in the page; an undefined value,
    // with the exception's text in `error`, when it threw.
    QJsonValue evaluate(const std::string &expression, std::string *error = nullptr);

    // Waits until `expression` is true in the page, for at most `seconds`;
    // false when it never was.
    bool waitFor(const std::string &expression, double seconds);

    // Writes what the page shows now to `pngPath`.
    bool screenshot(const std::string &pngPath);

private:
    QJsonObject call(const QString &method, const QJsonObject &params, bool inPage);

    int width;
    int height;
    int pid = -1;
    int toBrowser = -1;
    int fromBrowser = -1;
    int nextId = 1;
    std::string received;  // what came from the browser and was not read yet
    QString session;       // the page's session, once attached
    std::string profile;   // the browser's profile folder
};

}  // namespace pages_test
