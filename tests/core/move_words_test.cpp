/*
 * Checks the sentences that describe how a move ended. Each test fills in a MoveRecord by hand and
 * compares whole strings, so any change of wording has to be made here as well. programEndWords
 * tells how the program itself ended, while outWords also takes the verdict and falls back to a
 * general sentence when the record holds no detail. Neither a player nor a program is run: the
 * record alone decides the words.
 */
#include "referee/core/move_words.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace tincta {
namespace {

// Colour -1 and the NoAnswer failure belong together here; a test then adds only the evidence it
// is about.
MoveRecord noAnswer() {
    MoveRecord move;
    move.colour = -1;
    move.failure = Verdict::NoAnswer;
    return move;
}

TEST(MoveWords, SayWhatAProgramThatGaveNoAnswerDid) {
    struct Case {
        const char *name;
        int signal;
        // An empty status differs from status 0. With nothing written, 0 gives "its program wrote
        // no tincta.out", but no status and no signal give no words at all, even beside 3 bytes of
        // output.
        std::optional<int> status;
        long long output;
        bool answerFile;
        const char *words;
    };
    // The rows fix which fact is told first: a signal, then a status other than 0, then what was
    // written. Status 0 is left out of the sentence, and standard output is mentioned only when
    // there is no answer file.
    const Case cases[] = {
        {"crashed", SIGSEGV, std::nullopt, 0, false, "its program was killed by SIGSEGV"},
        {"crashed after a bad file", SIGABRT, std::nullopt, 0, true,
         "its program was killed by SIGABRT and left a tincta.out that holds no number"},
        {"exited 1", 0, 1, 0, false, "its program exited with status 1 and wrote no tincta.out"},
        {"exited 2 after printing", 0, 2, 5, false,
         "its program exited with status 2 and wrote to standard output but not to tincta.out"},
        {"printed", 0, 0, 2, false, "its program wrote to standard output but not to tincta.out"},
        {"wrote x3", 0, 0, 0, true, "its program left a tincta.out that holds no number"},
        {"wrote nothing", 0, 0, 0, false, "its program wrote no tincta.out"},
        // The launcher went away: nothing is known beyond the verdict.
        {"unknown", 0, std::nullopt, 3, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MoveRecord move = noAnswer();
        move.signal = c.signal;
        move.exitStatus = c.status;
        move.outputBytes = c.output;
        move.answerFile = c.answerFile;
        EXPECT_EQ(programEndWords(move), c.words);
        // Empty words must not leave a bare "no answer: " behind, so the unknown case expects the
        // general sentence.
        EXPECT_EQ(outWords(Verdict::NoAnswer, move),
                  *c.words ? std::string("no answer: ") + c.words : "its program gave no answer");
    }
}

TEST(MoveWords, SayWhyAProgramDidNotStartOrWasTooSlow) {
    MoveRecord notRun;
    notRun.failure = Verdict::NotStarted;
    notRun.startError = ENOEXEC;
    EXPECT_EQ(outWords(Verdict::NotStarted, notRun),
              "not started: its program could not be run: Exec format error (a script needs a "
              "#! line, or name its interpreter, as in python3 bot.py)");
    // With error number 0 there is no system message to quote, and the general sentence takes
    // over.
    notRun.startError = 0;
    EXPECT_EQ(outWords(Verdict::NotStarted, notRun), "its program did not start");

    MoveRecord slow;
    slow.failure = Verdict::TimedOut;
    // The fraction is there to show that whole milliseconds are printed: 3000.4 becomes 3000.
    slow.wallMs = 3000.4;
    EXPECT_EQ(outWords(Verdict::TimedOut, slow),
              "timed out: its program was still running after 3000 ms");
    // Where nobody said when the program ended, nothing is claimed of it.
    slow.wallMs = 4000.2;
    slow.endUnreported = true;
    EXPECT_EQ(outWords(Verdict::TimedOut, slow),
              "timed out: the end of its program was not reported within 4000 ms");
}

// A script saved with Windows line ends: its interpreter, or the
// interpreter's argument, ends with a carriage return.
TEST(MoveWords, NameWindowsLineEndsWhereTheRecordSaysSo) {
    const std::string windows = "; its #! line ends with a carriage return (Windows line ends): "
                                "convert the script with dos2unix or sed -i 's/\\r$//'";
    MoveRecord notRun;
    notRun.failure = Verdict::NotStarted;
    notRun.startError = ENOENT;
    notRun.windowsLineEnds = true;
    // The carriage return explains the ENOENT, so its advice stands in place of the hint about a
    // missing interpreter; the last check clears the flag and gets that hint back.
    EXPECT_EQ(programEndWords(notRun),
              "its program could not be run: No such file or directory" + windows);
    MoveRecord failed = noAnswer();
    failed.exitStatus = 2;
    failed.windowsLineEnds = true;
    EXPECT_EQ(programEndWords(failed),
              "its program exited with status 2 and wrote no tincta.out" + windows);
    notRun.windowsLineEnds = false;
    EXPECT_EQ(programEndWords(notRun), "its program could not be run: No such file or directory "
                                       "(or the interpreter that its #! line names is missing)");
}

TEST(MoveWords, ABadColourKeepsTheVerdictsOwnWords) {
    MoveRecord move;
    move.colour = 4;
    move.exitStatus = 1;  // a colour was read all the same: the status does not count
    EXPECT_EQ(outWords(Verdict::BadColour, move), "it named colour 4, outside 1..6");
    // The last argument picks the team's own corner as the one that was named.
    EXPECT_EQ(outWords(Verdict::CornerColour, move, true),
              "it named colour 4, its own corner's colour");
    EXPECT_EQ(signalName(SIGKILL), "SIGKILL");
    // A number without a known name is still printed, so the sentence never lacks its signal.
    EXPECT_EQ(signalName(77), "signal 77");
}

}  // namespace
}  // namespace tincta
