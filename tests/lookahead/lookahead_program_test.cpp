// The built lookahead program, run the way the referee runs it: in a folder
// of its own holding "tincta.in", with "tincta.out" checked byte for byte.
#include "tests/support/file_bytes.h"
#include "tests/support/temporary_folder.h"
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/lookahead/field_grid.h"
#include "tests/lookahead/reference_search.h"

namespace lookahead_test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path &path) {
    return tincta::readBytes(path.string());
}

void writeFile(const fs::path &path, const std::string &bytes) {
    ASSERT_TRUE(tincta::writeBytes(path.string(), bytes)) << "cannot write " << path;
}

std::string answerBytes(int colour) {
    return std::to_string(colour) + "\r\n";
}

class LookaheadProgram : public testing::Test {
protected:
    struct Result {
        int exitCode = -1;
        std::string out;  // "tincta.out"
        std::string standardOutput;
        std::string standardError;
    };

    void SetUp() override {
        ASSERT_FALSE(root_.path().empty());
        newFolder();
    }

    // Every run gets a folder of its own, so nothing of an earlier run is left.
    void newFolder() {
        folder_ = root_.path() / ("run" + std::to_string(++runs_));
        fs::create_directory(folder_);
    }

    fs::path in() const { return folder_ / "tincta.in"; }
    fs::path out() const { return folder_ / "tincta.out"; }

    // Starts the program in the run folder, with its standard streams caught
    // outside it, and waits for it to end.
    Result run() {
        const fs::path standardOutput = root_.path() / "stdout";
        const fs::path standardError = root_.path() / "stderr";
        const pid_t child = fork();
        if (child == 0) {
            const int outFd = open(standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int errFd = open(standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (outFd < 0 || errFd < 0 || chdir(folder_.c_str()) != 0)
                _exit(126);
            dup2(outFd, 1);
            dup2(errFd, 2);
            execl(LOOKAHEAD_PROGRAM, LOOKAHEAD_PROGRAM, static_cast<char *>(nullptr));
            _exit(127);
        }
        Result result;
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return result;
        if (WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        result.out = readFile(out());
        result.standardOutput = readFile(standardOutput);
        result.standardError = readFile(standardError);
        return result;
    }

    // Runs the program in a new folder on `bytes` as "tincta.in" and returns
    // "tincta.out", checking that the run was silent and ended with 0.
    std::string answerFor(const std::string &bytes) {
        newFolder();
        writeFile(in(), bytes);
        const Result result = run();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.standardOutput, "");
        EXPECT_EQ(result.standardError, "");
        return result.out;
    }

    tincta::TemporaryFolder root_{"lookahead-test"};
    fs::path folder_;
    int runs_ = 0;
};

// A handful of fixed positions: the answer is the reference search's, with
// CR LF or LF line ends, with a 42nd line, and again on a second run.
TEST_F(LookaheadProgram, AnswersLikeTheReferenceInEveryFileForm) {
    const std::pair<const char *, Grid> fields[] = {
        {"start of a game", loadDataField("start.txt")},
        {"middle of a game", loadDataField("middle.txt")},
        {"end of a game", loadDataField("end.txt")},
        {"six colours", randomField(31, 6)},
        {"three colours", randomField(32, 3)},
        {"one colour", uniformField(5)},
    };
    for (const auto &[name, field] : fields) {
        SCOPED_TRACE(name);
        const std::string expected = answerBytes(referenceSearch(field).move);
        const std::string lf = fieldText(field, "\n");
        EXPECT_EQ(answerFor(lf), expected);
        EXPECT_EQ(answerFor(fieldText(field, "\r\n")), expected);
        EXPECT_EQ(answerFor(lf + std::string(45, '6') + "\n"), expected);
        EXPECT_EQ(answerFor(lf), expected) << "a second run answered differently";
    }
}

TEST_F(LookaheadProgram, MissingFieldFileAnswers1) {
    const Result result = run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "1\r\n");
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
}

TEST_F(LookaheadProgram, ReplacesAnOldAnswerWhole) {
    const Grid field = randomField(33, 6);
    writeFile(out(), "6\r\n6666666666\r\n");
    writeFile(in(), fieldText(field));
    const Result result = run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, answerBytes(referenceSearch(field).move));
}

TEST_F(LookaheadProgram, EndsNormallyWhenTheAnswerCannotBeWritten) {
    fs::create_directory(out());  // a folder where the answer file should go
    writeFile(in(), fieldText(randomField(34, 6)));
    const Result result = run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "");
    EXPECT_EQ(result.standardError, "");
    EXPECT_TRUE(fs::is_directory(out()));
}

}  // namespace
}  // namespace lookahead_test
