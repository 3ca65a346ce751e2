/*
 * Checks which concrete player createLogic returns for a kind, and that the command and settings
 * reach a program player. The plain tests only inspect the returned object, while the fixture
 * tests also play a turn, because a bad command shows up only then. The caller owns each returned
 * pointer, so every test puts it into a unique_ptr at once.
 */
#include "referee/players/player_factory.h"

#include "referee/players/tincta_logic_team01.h"
#include "referee/players/tincta_logic_team02.h"
#include "tests/players/program_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <iostream>
#include <memory>
#include <sstream>

namespace tincta {
namespace {

TEST(CreateLogic, KindOneMakesAProgramPlayerAndEveryOtherKindABuiltInOne) {
    struct Case {
        PlayerKind kind;
        const char *path;
        bool program;
    };
    // An empty command with kind 1 still makes a program player, and a command given with another
    // kind does not turn it into one.
    const Case cases[] = {
        {1, "./lookahead --deep", true}, {1, "", true},  {2, "", false},  {2, "./lookahead", false},
        {0, "./lookahead", false},       {3, "", false}, {-1, "", false}, {INT_MAX, "x", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " \"" << c.path << "\"");
        const std::unique_ptr<ITinctaLogic> logic(createLogic(c.kind, c.path));
        ASSERT_NE(logic, nullptr);
        EXPECT_TRUE(logic->active);
        auto *program = dynamic_cast<TinctaLogicTeam01 *>(logic.get());
        EXPECT_EQ(program != nullptr, c.program);
        EXPECT_EQ(dynamic_cast<TinctaLogicTeam02 *>(logic.get()) != nullptr, !c.program);
        if (program) {
            EXPECT_EQ(program->programPath, c.path);
        }
    }
    EXPECT_EQ(kProgramPlayer, 1);
    EXPECT_EQ(kBuiltInPlayer, 2);
}

TEST(CreateLogic, EveryCallMakesANewObject) {
    for (PlayerKind kind : {kProgramPlayer, kBuiltInPlayer}) {
        // Both objects are alive when their addresses are compared; had the first been freed, the
        // second could have been given the same address.
        const std::unique_ptr<ITinctaLogic> first(createLogic(kind, "p"));
        const std::unique_ptr<ITinctaLogic> second(createLogic(kind, "p"));
        EXPECT_NE(first.get(), second.get());
    }
}

using CreateLogicTest = ProgramFixture;

TEST_F(CreateLogicTest, AProgramPlayerWithoutACommandFailsItsFirstTurn) {
    const std::unique_ptr<ITinctaLogic> logic(createLogic(kProgramPlayer, ""));
    std::ostringstream standardError;
    // The message goes to std::cerr because no trace stream is set. The old buffer must be back
    // before standardError goes out of scope, or std::cerr would keep a dangling pointer.
    std::streambuf *old = std::cerr.rdbuf(standardError.rdbuf());
    QtMessages qt;
    const int colour = logic->chooseColour(sampleField(1));
    std::cerr.rdbuf(old);
    EXPECT_EQ(colour, -1);
    EXPECT_EQ(standardError.str(), "unable to start process\n");
    EXPECT_EQ(qt.taken(), std::vector<std::string>());
}

TEST_F(CreateLogicTest, ProgramSettingsReachTheProgramPlayerOnly) {
    std::ostringstream trace;
    ProgramSettings settings;
    settings.moveLimitMs = 200;
    settings.trace = &trace;
    // The script writes a valid answer at once and then keeps running past the limit, so -1 shows
    // that an unfinished program's answer is not used.
    const std::string program = writeProgram("slow.sh", "echo 2 > tincta.out; exec sleep 5");

    const std::unique_ptr<ITinctaLogic> logic(createLogic(kProgramPlayer, program, settings));
    EXPECT_EQ(logic->chooseColour(sampleField(1)), -1) << "the move limit reached the player";
    // The text arrives in this stream instead of on std::cerr, which shows that the trace pointer
    // was passed on.
    EXPECT_EQ(trace.str(), "TL\n");

    const std::unique_ptr<ITinctaLogic> builtIn(createLogic(kBuiltInPlayer, program, settings));
    EXPECT_NE(dynamic_cast<TinctaLogicTeam02 *>(builtIn.get()), nullptr);
}

}  // namespace
}  // namespace tincta
