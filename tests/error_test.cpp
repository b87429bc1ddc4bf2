// Diagnostic reporting. The static state is shared by the process,
// so every test restores the initial mode and threshold.
#include "lib/io/error.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Gives the tests access to the log file name, which no operation sets.
class LogFileProbe : public Error {
public:
    static void setFileName(const std::string& name) { FileName = name; }
};

std::string expectedLine(const Error& e, const std::string& message)
{
    std::ostringstream os;
    os << "ERROR at " << static_cast<const void*>(&e) << ": " << message << "\n";
    return os.str();
}

std::string readFile(const std::string& name)
{
    std::ifstream in(name.c_str());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ErrorTest : public testing::Test {
protected:
    void TearDown() override
    {
        Error::setLoggingMode(Error::stout);
        Error::setErrorLevel(0);
        LogFileProbe::setFileName("");
    }

    // Reports and returns what reached standard output and standard error.
    static void capture(const Error& e, const std::string& message, int level,
                        std::string* out, std::string* err)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        e.report(message, level);
        *out = testing::internal::GetCapturedStdout();
        *err = testing::internal::GetCapturedStderr();
    }
};

// Read before main: the mode and threshold are constant-initialised, so
// these are their start-up values whatever order the tests run in (each
// TearDown puts the same values back, which would hide a wrong start).
const Error::loggingMode modeAtStart = Error::getLoggingMode();
const int levelAtStart = Error::getErrorLevel();

TEST_F(ErrorTest, InitialState)
{
    // At start-up a report of level 0 reaches standard output; a higher
    // level is dropped.
    Error::setLoggingMode(modeAtStart);
    Error::setErrorLevel(levelAtStart);
    const Error e;
    std::string out, err;
    capture(e, "plain", 0, &out, &err);
    EXPECT_EQ(out, expectedLine(e, "plain"));
    EXPECT_EQ(err, "");
    capture(e, "minor", 1, &out, &err);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST_F(ErrorTest, MessageFormatNamesTheObjectByAddress)
{
    const Error e;
    std::string out, err;
    capture(e, "Invalid plane.", 0, &out, &err);
    EXPECT_EQ(out, expectedLine(e, "Invalid plane."));
    EXPECT_EQ(out.rfind("ERROR at 0x", 0), 0u);
    EXPECT_EQ(err, "");
}

struct LevelCase {
    int threshold;
    int level;
    bool written;
};

TEST_F(ErrorTest, ThresholdIsInclusive)
{
    const LevelCase cases[] = {
        {0, 1, false}, {0, 0, true}, {0, -5, true},
        {2, 2, true},  {2, 3, false}, {-1, 0, false}, {-1, -1, true},
    };
    const Error e;
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " level " << c.level);
        Error::setErrorLevel(c.threshold);
        EXPECT_EQ(Error::getErrorLevel(), c.threshold);
        std::string out, err;
        capture(e, "m", c.level, &out, &err);
        EXPECT_EQ(out, c.written ? expectedLine(e, "m") : "");
        EXPECT_EQ(err, "");
    }
}

TEST_F(ErrorTest, DestinationFollowsTheMode)
{
    const Error e;
    struct {
        Error::loggingMode mode;
        bool toOut, toErr;
    } cases[] = {
        {Error::stout, true, false},
        {Error::sterr, false, true},
        {Error::ignore, false, false},
        {Error::save, false, false},  // no file name: dropped silently
        {static_cast<Error::loggingMode>(7), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Error::setLoggingMode(c.mode);
        EXPECT_EQ(Error::getLoggingMode(), c.mode);
        for (int level : {-100, 0, 1}) {
            std::string out, err;
            capture(e, "x", level, &out, &err);
            const std::string line = level <= 0 ? expectedLine(e, "x") : "";
            EXPECT_EQ(out, c.toOut ? line : "");
            EXPECT_EQ(err, c.toErr ? line : "");
        }
    }
}

TEST_F(ErrorTest, LeavingSaveWithoutFileRestoresStandardOutput)
{
    const Error e;
    Error::setLoggingMode(Error::save);
    std::string out, err;
    capture(e, "lost", 0, &out, &err);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    Error::setLoggingMode(Error::stout);  // closes the never opened file
    capture(e, "back", 0, &out, &err);
    EXPECT_EQ(out, expectedLine(e, "back"));
}

TEST_F(ErrorTest, SaveModeWritesTheLogFileAndTruncatesIt)
{
    const std::string name = testing::TempDir() + "numerics_error_test.log";
    {
        std::ofstream old(name.c_str());
        old << "stale content\n";
    }
    LogFileProbe::setFileName(name);
    const Error e;
    Error::setLoggingMode(Error::save);
    e.report("first", 0);
    Error::setLoggingMode(Error::save);  // already saving: no reopen, no truncation
    e.report("second", 0);
    e.report("skipped", 1);
    Error::setLoggingMode(Error::stout);  // closes the file
    EXPECT_EQ(readFile(name), expectedLine(e, "first") + expectedLine(e, "second"));

    // Reopening truncates.
    Error::setLoggingMode(Error::save);
    e.report("third", 0);
    Error::setLoggingMode(Error::ignore);
    EXPECT_EQ(readFile(name), expectedLine(e, "third"));
    std::remove(name.c_str());
}

}  // namespace
