#include "arena/pages/replay_page.h"

#include "arena/pages/html_page.h"
#include "referee/core/verdict.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace arena {

namespace {

// The verdicts' words as the window and the arena say them, for the page to
// fill in: the colour as "%1", the corner as "%2".
std::string verdictWordsJson() {
    QJsonObject words;
    for (int k = 0; k < tincta::kVerdictCount; ++k) {
        const auto verdict = static_cast<tincta::Verdict>(k);
        words[tincta::verdictName(verdict)] = tincta::verdictWordsPattern(verdict);
    }
    words["%own"] = tincta::cornerWords(true);
    words["%other"] = tincta::cornerWords(false);
    return QJsonDocument(words).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

std::string replayPage(const std::string &replayJson, const std::string &linksJson) {
    return fillTemplate(pageTemplate("replay.html"),
                        {{"@@STYLE@@", pageStyle()},
                         {"@@VERDICT_WORDS@@", scriptSafeJson(verdictWordsJson())},
                         {"@@LINKS@@", scriptSafeJson(linksJson)},
                         {"@@REPLAY@@", scriptSafeJson(replayJson)},
                         {"@@SCRIPT@@", pageScript("replay.js")}});
}

}  // namespace arena
