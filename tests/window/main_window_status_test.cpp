#include "referee/core/tincta_logic.h"
#include "referee/window/main_window.h"
#include "tests/window/window_test_support.h"

#include <QDir>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A player that gives its answers in turn, and 1 after them.
class AnswerPlayer : public tincta::ITinctaLogic {
public:
    explicit AnswerPlayer(std::vector<int> answers) : answers(std::move(answers)) {}
    int chooseColour(const tincta::Field &) override {
        // The index moves only while an answer is left, so a list of {5} gives 5, then 1, then 1
        // again.
        return next < answers.size() ? answers[next++] : 1;
    }

private:
    std::vector<int> answers;
    std::size_t next = 0;
};

// Colour 5 everywhere but the corners: team 0's holds 1, team 1's holds 2,
// so a move to 5 covers the field at once.
tincta::Field almostOneColour() {
    tincta::Field field(tincta::kRows, std::vector<int>(tincta::kColumns, 5));
    field[0][0] = 1;
    field[tincta::kRows - 1][tincta::kColumns - 1] = 2;
    return field;
}

class MainWindowStatusTest : public ::testing::Test {
protected:
    // Presses "step" once for each of `messages` and expects the status bar
    // to read that message after the turn, and then who plays where that
    // fits the bar; a message too long for both stands alone, whole.
    void expectMessages(main_window &window, const std::vector<std::string> &messages) {
        const std::string players = "team 0: " + window.teamPlayers[0].toStdString() +
                                    ", team 1: " + window.teamPlayers[1].toStdString();
        const auto fits = [&](const std::string &text) {
            return window.statusbar->fontMetrics().horizontalAdvance(QString::fromStdString(
                       text)) <= std::max(window.statusbar->width(), window.width()) - 40;
        };
        QPushButton *step = nullptr;
        for (QPushButton *button : window.findChildren<QPushButton *>())
            if (button->text() == QLatin1String("step"))
                step = button;
        ASSERT_NE(step, nullptr);
        for (std::size_t turn = 0; turn < messages.size(); ++turn) {
            step->click();
            const std::string named = messages[turn] + "   |   " + players;
            EXPECT_EQ(window.statusbar->currentMessage().toStdString(),
                      fits(named) ? named : messages[turn])
                << "turn " << turn;
        }
    }

    StreamCapture out{std::cout};
    StreamCapture err{std::cerr};
};

TEST_F(MainWindowStatusTest, NamesThePlayersBeforeTheFirstTurnAndKeepsThePreciseBeat) {
    main_window window{QStringList{QStringLiteral("referee")}};
    EXPECT_EQ(window.statusbar->currentMessage().toStdString(), "team 0: stupid, team 1: stupid");
    EXPECT_EQ(window.timer->timerType(), Qt::PreciseTimer);

    // As the options leave them: "human" keeps the player a team has.
    main_window programs{QStringList{"referee", "--second", "./mine --deep", "--first", "stupid",
                                     "--second", "human"}};
    EXPECT_EQ(programs.statusbar->currentMessage().toStdString(),
              "team 0: stupid, team 1: ./mine --deep");
}

TEST_F(MainWindowStatusTest, ShortensALongCommandInItsMiddleToFitTheBar) {
    const QString command =
        "python3 /home/someone/" + QString(200, 'x') + "/bots/a-very-long-bot-name.py";
    main_window window{QStringList{"referee", "--first", command}};
    const QString message = window.statusbar->currentMessage();
    EXPECT_LE(window.statusbar->fontMetrics().horizontalAdvance(message), window.width());
    // The interpreter and the program's own name still show.
    EXPECT_TRUE(message.startsWith("team 0: python3 /home/")) << message.toStdString();
    EXPECT_TRUE(message.endsWith("a-very-long-bot-name.py, team 1: stupid"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QChar(0x2026)));
}

TEST_F(MainWindowStatusTest, FollowsAGameThatEndsWithTheFieldCovered) {
    main_window window{QStringList{QStringLiteral("referee")}};
    AnswerPlayer zero({5});
    AnswerPlayer one({3});
    window.manager.setLogic(0, &zero);
    window.manager.setLogic(1, &one);
    // Of the 1845 cells, 1843 hold colour 5. Team 0's corner joins them, which makes 1844; team
    // 1's corner turns to 3 and stays a region of one cell.
    window.manager.loadField(almostOneColour());
    expectMessages(
        window, {"turn 0: team 0 played colour 5; team 0 is out: the two regions cover the field",
                 "turn 1: team 1 played colour 3; team 1 is out: the two regions cover the "
                 "field; game over: team 0 wins 1844 : 1",
                 "turn 2: team 0 passes; game over: team 0 wins 1844 : 1"});
}

TEST_F(MainWindowStatusTest, NamesTheColoursThatTookTheTeamsOut) {
    main_window window{QStringList{QStringLiteral("referee")}};
    AnswerPlayer zero({9});
    AnswerPlayer one({1});
    window.manager.setLogic(0, &zero);
    window.manager.setLogic(1, &one);
    window.manager.loadField(almostOneColour());
    // Neither answer is played, so both regions stay at their single corner cell, hence 1 : 1.
    // Colour 1 is within 1..6 but is what team 0's corner still holds.
    expectMessages(window, {"turn 0: team 0 is out: it named colour 9, outside 1..6",
                            "turn 1: team 1 is out: it named colour 1, the other corner's colour; "
                            "game over: a draw 1 : 1"});
}

TEST_F(MainWindowStatusTest, TellsAProgramThatDidNotStart) {
    // The player writes its field file before it tries the program; it goes
    // to a folder of the test's own.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    main_window window{QStringList{QStringLiteral("referee"), QStringLiteral("--first"),
                                   QStringLiteral("/nonexistent/player program")}};
    EXPECT_EQ(window.statusbar->currentMessage().toStdString(),
              "team 0: /nonexistent/player program, team 1: stupid");
    expectMessages(window, {"turn 0: team 0 is out: its program did not start"});
    EXPECT_NE(err.text().find("unable to start process"), std::string::npos);
    QDir::setCurrent(previous);
}

}  // namespace
