/*
 * Checks that summaryLine writes a run's summary as one JSON line with the small members ahead of
 * the long list of players, and that summaryHead can read those members back. The tests share
 * summary(), which builds an object of adjustable length. One test compares the start of the text
 * and the parsed whole; the other reads the head from a full line, from a cut one and from text
 * that holds no summary.
 */
#include "arena/results/summary_line.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace arena {
namespace {

QJsonObject summary(int players) {
    QJsonArray rows;
    // Two thousand players make a line far longer than its head, while three are enough to check
    // the order.
    for (int i = 0; i < players; ++i)
        rows.append(QJsonObject{{"player", QString("player-%1").arg(i)}, {"games", 2 * i}});
    return QJsonObject{{"type", "summary"},
                       {"games", 6},
                       {"interrupted", true},
                       {"players", rows},
                       {"started", "2024-05-01T14:03:07+02:00"},
                       {"settings", QJsonObject{{"plan", QJsonObject{{"games", 2}}},
                                                {"maps", QJsonArray{"{}\"\\{"}}}},
                       {"sprt", QJsonObject{{"decision", "H1"}}}};
}

TEST(SummaryLine, IsTheSummaryWithItsHeadFirst) {
    const QJsonObject whole = summary(3);
    const std::string line = summaryLine(whole);
    EXPECT_EQ(line.rfind("{\"type\":\"summary\",\"interrupted\":true,\"started\":\"2024-05-01T14:"
                         "03:07+02:00\",\"settings\":{",
                         0),
              0u)
        << line;
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object(), whole);
}

TEST(SummaryLine, ItsHeadIsReadFromTheWholeLineOrFromItsStart) {
    const QJsonObject whole = summary(2000);
    const std::string line = summaryLine(whole);
    const QJsonObject settings = whole["settings"].toObject();
    const std::optional<QJsonObject> head = summaryHead(line);
    ASSERT_TRUE(head);
    EXPECT_EQ((*head)["settings"].toObject(), settings);
    EXPECT_TRUE((*head)["interrupted"].toBool());
    EXPECT_EQ((*head)["sprt"].toObject()["decision"].toString(), "H1");
    EXPECT_EQ((*head)["started"], whole["started"]);
    EXPECT_FALSE(head->contains("players"));

    // The start of the line up to the settings' end is enough; braces and
    // quotes inside its strings do not end it.
    const std::string settingsText =
        QJsonDocument(settings).toJson(QJsonDocument::Compact).toStdString();
    // The search relies on the line holding the settings in this same compact form, so the end
    // falls just after their closing brace.
    const std::size_t settingsEnd = line.find(settingsText) + settingsText.size();
    // Ten bytes more cut into whatever follows, so this text is not valid JSON as a whole and the
    // head has to end at the settings. One byte less than the settings' end loses their closing
    // brace, and no head may come back.
    const std::optional<QJsonObject> fromStart = summaryHead(line.substr(0, settingsEnd + 10));
    ASSERT_TRUE(fromStart);
    EXPECT_EQ((*fromStart)["settings"].toObject(), settings);
    EXPECT_TRUE((*fromStart)["interrupted"].toBool());
    EXPECT_EQ((*fromStart)["started"], whole["started"]);
    EXPECT_FALSE(summaryHead(line.substr(0, settingsEnd - 1))) << "cut inside the settings";

    EXPECT_FALSE(summaryHead("{\"type\":\"game\",\"game\":1}"));
    EXPECT_FALSE(summaryHead("not json"));
}

}  // namespace
}  // namespace arena
