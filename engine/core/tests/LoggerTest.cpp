/*
 * Runs the logger against a real file in a temporary directory and compares what was written. The
 * fixture sets the path but leaves opening to each test: Open(false) starts the file anew and
 * Open(true) appends. Tests normally close the logger before reading the file back, and Lines
 * removes the leading mark and the time stamps, so expectations hold just the text.
 */
#include "engine/core/Logger.h"

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

using Engine::CLogger;
using TestSupport::CTempDir;

namespace {

const std::string kMark = "\xEF\xBB\xBF";

// The log's lines with their time stamps checked and removed.
std::vector<std::string> Lines(const std::string& content)
{
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // prefix test. The mark is three bytes long.
    std::string body = content.rfind(kMark, 0) == 0 ? content.substr(3) : content;
    std::vector<std::string> lines;
    std::istringstream in(body);
    std::string line;
    // Matches a 24-hour stamp such as "[23:59:59] ", which is 11 characters with its trailing
    // space.
    static const std::regex stamp(R"(^\[([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\] )");
    while (std::getline(in, line)) {
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // A line shorter than a stamp is kept whole, as substr would throw on a start beyond its
        // end.
        lines.push_back(line.size() >= 11 ? line.substr(11) : line);
    }
    return lines;
}

struct LoggerFixture : ::testing::Test {
    LoggerFixture()
    {
        path = dir.File("game.log");
        logger.SetPath(path.c_str());
    }

    std::vector<std::string> Read() const { return Lines(dir.Read("game.log")); }

    // Members are destroyed in reverse order, so the logger goes before the directory that holds
    // its file.
    CTempDir dir;
    std::string path;
    CLogger logger;
};

}  // namespace

TEST_F(LoggerFixture, PendingFragmentIsWrittenBeforeTheNextEntry)
{
    logger.Open(false);
    // A partial text waits until a later call settles it. Printf first writes it as a line of its
    // own, giving "A" and "B". Append and Continue extend it to "AB" and "A1", and the empty
    // Continue changes nothing. The next partial text pushes "A1" out.
    logger.PrintfPartial("A");
    logger.Printf("B");
    logger.PrintfPartial("A");
    logger.PrintfAppend("B");
    logger.PrintfPartial("A");
    logger.PrintfContinue("%d", 1);
    logger.PrintfContinue("%s", "");
    logger.PrintfPartial("B");
    EXPECT_STREQ(logger.GetPendingFragment().CStr(), "B");
    logger.Close();
    // The last "B" was still pending and is missing here: Close doesn't write it.
    EXPECT_EQ(Read(), (std::vector<std::string>{"A", "B", "AB", "A1"}));
}

TEST_F(LoggerFixture, BlocksIndentTheirLines)
{
    logger.Open(false);
    logger.BeginBlock("X");
    logger.BeginBlock("Y");
    // Each open block indents by four spaces, so this line gets eight. The begin and end lines
    // stand at the level outside their block.
    logger.Printf("inner %d", 7);
    logger.EndBlock();
    logger.EndBlock();
    logger.EndBlock();  // none open: nothing
    logger.Printf("after");
    logger.Close();
    EXPECT_EQ(Read(), (std::vector<std::string>{"[X begin]", "    [Y begin]", "        inner 7", "    [Y end]",
                                                "[X end]", "after"}));
}

TEST_F(LoggerFixture, TruncateModeStartsWithAByteOrderMarkAndAppendAddsNone)
{
    logger.Open(false);
    logger.Printf("first");
    logger.Close();
    logger.Open(true);
    logger.Printf("second");
    logger.Close();
    std::string content = dir.Read("game.log");
    EXPECT_EQ(content.substr(0, 3), kMark);
    // Appending to the existing file must not put a second mark in the middle.
    EXPECT_EQ(content.find(kMark, 3), std::string::npos);
    EXPECT_EQ(Read(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(content.back(), '\n');
    EXPECT_EQ(content.find('\r'), std::string::npos);

    logger.Open(false);
    logger.Close();
    // Opening anew drops the old lines and writes the mark at once, before there is an entry.
    EXPECT_EQ(dir.Read("game.log"), kMark);
}

TEST_F(LoggerFixture, CloseAfterWriteRecreatesADeletedFileWithoutAMark)
{
    logger.SetCloseAfterWrite(true);
    logger.Open(false);
    logger.Printf("one");
    // No Close is needed before reading here, as the file is closed after each entry. That also
    // lets it be removed between two entries.
    EXPECT_EQ(Read(), (std::vector<std::string>{"one"}));
    std::remove(path.c_str());
    logger.Printf("two");
    std::string content = dir.Read("game.log");
    // The mark belongs to Open, so a file recreated by a later entry has none.
    EXPECT_NE(content.substr(0, 3), kMark);
    EXPECT_EQ(Read(), (std::vector<std::string>{"two"}));
}

TEST_F(LoggerFixture, LinesBeforeOpenOrWithoutAFileAreDropped)
{
    logger.Printf("before open");
    EXPECT_FALSE(dir.Exists("game.log"));

    CLogger nowhere;
    nowhere.SetPath(dir.File("missing/folder/x.log").c_str());
    // Open reports success even though the folder doesn't exist, so its result doesn't prove that
    // lines will arrive.
    EXPECT_TRUE(nowhere.Open(false));
    nowhere.SetCloseAfterWrite(true);
    nowhere.Printf("lost");
    EXPECT_FALSE(dir.Exists("missing/folder/x.log"));
}

TEST_F(LoggerFixture, DisabledWritesNothingAndKeepsThePendingFragment)
{
    logger.Open(false);
    logger.PrintfPartial("kept");
    // From here on the calls must leave the logger's state alone as well as the file: "kept" is
    // neither written nor extended, and the block depth stays 0.
    logger.SetDisabled(true);
    logger.Printf("a");
    logger.PrintfPartial("b");
    logger.PrintfContinue("c");
    logger.PrintfAppend("d");
    logger.BeginBlock("e");
    logger.EndBlock();
    EXPECT_STREQ(logger.GetPendingFragment().CStr(), "kept");
    EXPECT_EQ(logger.GetBlockDepth(), 0);
    logger.Close();
    EXPECT_EQ(Read(), (std::vector<std::string>{}));
}

TEST_F(LoggerFixture, SurveyLinesOnlyWhenSurveyLoggingIsOn)
{
    logger.Open(false);
    // Dropped for good rather than held back, since it is absent after logging is turned on.
    logger.SurveyInt("hidden", 1);
    logger.SetSurveyLogging(true);
    logger.SurveyStartSession();
    logger.SurveyInt("clicks", 12);
    logger.SurveyFloat("time", 1.5f);
    logger.Close();
    EXPECT_EQ(Read(), (std::vector<std::string>{"SURVEY: START_SESSION", "SURVEY: clicks = 12",
                                                "SURVEY: time = 1.500000"}));
}

TEST_F(LoggerFixture, LongLinesAreWrittenWhole)
{
    logger.Open(false);
    // With "|end" the line has 5004 characters. The tail would be the first thing lost if
    // formatting cut at a fixed buffer size.
    std::string longText(5000, 'L');
    logger.Printf("%s|%s", longText.c_str(), "end");
    logger.Close();
    EXPECT_EQ(Read(), (std::vector<std::string>{longText + "|end"}));
}
