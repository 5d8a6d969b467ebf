/*
 * Pins down how a file is rewritten through a temporary one beside it. Create opens the target's
 * path with .tmp added, writes go there, and Commit puts the result in the target's place, while
 * Discard or the destructor removes it. Until Commit the target keeps its old content. Several
 * tests end by counting the entries of the folder, since a temporary file left behind would raise
 * the count.
 */
#include "engine/core/Exception.h"
#include "engine/core/MirroredTmpFile.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace {

using TestSupport::CTempDir;

// Entries of a folder, to prove that no temporary file is left behind.
int EntryCount(const std::string& folder)
{
    // The iterator doesn't descend, so a folder counts as one entry whatever it contains.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                          std::filesystem::directory_iterator()));
}

TEST(MirroredTmpFileTest, CommitCreatesOrReplacesTheTarget)
{
    CTempDir dir;
    // The second round finds the target of the first in place. Its content is shorter, so leftover
    // bytes of the longer one would show.
    for (const char* content : {"first version", "second"}) {
        CMirroredTmpFile file;
        ASSERT_TRUE(file.Create(dir.File("config.cfg").c_str()));
        EXPECT_STREQ(file.GetTempPath().CStr(), dir.File("config.cfg.tmp").c_str());
        EXPECT_EQ(file.Write(content, static_cast<int>(std::string(content).size())),
                  static_cast<int>(std::string(content).size()));
        file.Commit();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(dir.Read("config.cfg"), content);
        EXPECT_EQ(EntryCount(dir.Path()), 1);
    }
}

TEST(MirroredTmpFileTest, DiscardKeepsTheOldTargetAndLeavesNoTemporaryFile)
{
    CTempDir dir;
    dir.Write("config.cfg", "old content");
    {
        CMirroredTmpFile file;
        ASSERT_TRUE(file.Create(dir.File("config.cfg").c_str()));
        file.Write("half", 4);
        // The target is untouched while the new content is being written.
        EXPECT_EQ(dir.Read("config.cfg"), "old content");
        file.Discard();
    }
    EXPECT_EQ(dir.Read("config.cfg"), "old content");
    EXPECT_EQ(EntryCount(dir.Path()), 1);

    // A first write that fails leaves no file at all.
    {
        CMirroredTmpFile file;
        ASSERT_TRUE(file.Create(dir.File("new.cfg").c_str()));
        file.Discard();
    }
    EXPECT_FALSE(dir.Exists("new.cfg"));

    // Abandoning the file without Commit or Discard cleans up as well.
    {
        CMirroredTmpFile file;
        ASSERT_TRUE(file.Create(dir.File("config.cfg").c_str()));
        file.Write("abandoned", 9);
    }
    EXPECT_EQ(dir.Read("config.cfg"), "old content");
    EXPECT_EQ(EntryCount(dir.Path()), 1);
}

// Rewrites a file through a mirrored file and returns the permission bits it ends with.
unsigned ModeAfterRewrite(const std::string& target)
{
    CMirroredTmpFile file;
    // EXPECT rather than ASSERT, because gtest's fatal assertions can't be used in a function that
    // returns a value.
    EXPECT_TRUE(file.Create(target.c_str()));
    file.Write("y", 1);
    file.Commit();
    struct stat info;
    EXPECT_EQ(stat(target.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    return info.st_mode & 07777;
}

TEST(MirroredTmpFileTest, ReplacementKeepsThePermissionsOfTheTargetAndANewFileGetsTheUmasks)
{
    CTempDir dir;
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        TestSupport::CScopedUmask umask(mask);
        // Mask 022 gives 0644, 077 gives 0600 and 002 gives 0664. The mask is part of the name, so
        // each round starts without a target.
        EXPECT_EQ(ModeAfterRewrite(dir.File("new" + std::to_string(mask) + ".pak")), 0666u & ~mask) << std::oct << mask;

        const std::string shared = dir.Write("shared.cfg", "x");
        // chmod ignores the umask, so the target has exactly 0640 in each round. Under mask 077 a
        // new file would get 0600, which shows that the mode comes from the target.
        ASSERT_EQ(chmod(shared.c_str(), 0640), 0);
        EXPECT_EQ(ModeAfterRewrite(shared), 0640u) << std::oct << mask;
    }
}

TEST(MirroredTmpFileTest, ALeftoverTemporaryIsReusedWithTheModeOfANewFile)
{
    CTempDir dir;
    TestSupport::CScopedUmask umask(022);
    // What a rewrite killed before its rename leaves: the temporary file, here with a mode of its own.
    const std::string leftover = dir.Write("config.cfg.tmp", "a longer leftover of a rewrite cut short");
    // The leftover is longer than the new content and its mode differs from the 0644 that mask 022
    // gives, so both a missing truncation and a kept mode would be noticed.
    ASSERT_EQ(chmod(leftover.c_str(), 0600), 0);
    {
        CMirroredTmpFile file;
        ASSERT_TRUE(file.Create(dir.File("config.cfg").c_str()));
        file.Write("new", 3);
        file.Commit();
    }
    EXPECT_EQ(dir.Read("config.cfg"), "new");
    EXPECT_EQ(EntryCount(dir.Path()), 1);
    struct stat info;
    ASSERT_EQ(stat(dir.File("config.cfg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(MirroredTmpFileTest, StreamReadsBackWhatWasWritten)
{
    CTempDir dir;
    CMirroredTmpFile file;
    ASSERT_TRUE(file.Create(dir.File("a.bin").c_str()));
    file.Write("abcdef", 6);
    EXPECT_EQ(file.Tell(), 6);
    EXPECT_EQ(file.GetSize(), 6);
    // Seek returns the new position. From offset 2 of six bytes, exactly four are left to read.
    EXPECT_EQ(file.Seek(2, CStream::SeekBegin), 2);
    char bytes[4] = {};
    EXPECT_EQ(file.Read(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "cdef");
    file.Commit();
}

TEST(MirroredTmpFileTest, MissingFolderFailsWithALogLine)
{
    CTempDir dir;
    TestSupport::CLogCapture log;
    CMirroredTmpFile file;
    const std::string target = dir.File("missing/config.cfg");
    EXPECT_FALSE(file.Create(target.c_str()));
    EXPECT_TRUE(log.HasLine("Can't create mirrored tmp file '" + dir.File("missing/config.cfg.tmp") + "' for '" +
                            target + "'"));
    EXPECT_FALSE(file.IsOpen());
    // After a failed Create the object stays usable but inert: Write reports 0 bytes, and Commit
    // neither throws nor creates anything.
    EXPECT_EQ(file.Write("x", 1), 0);
    file.Commit();
    EXPECT_FALSE(dir.Exists("missing"));
}

TEST(MirroredTmpFileTest, FailedRenameThrowsAndRemovesTheTemporaryFile)
{
    CTempDir dir;
    // A folder in the target's place cannot be replaced by a file.
    std::filesystem::create_directories(dir.File("target/inner"));
    CMirroredTmpFile file;
    ASSERT_TRUE(file.Create(dir.File("target").c_str()));
    // Copied before Commit, so that the expected message doesn't depend on what the object holds
    // afterwards.
    const std::string temp = file.GetTempPath().CStr();
    file.Write("x", 1);
    try {
        file.Commit();
        ADD_FAILURE() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_EQ(std::string(e.GetMessage().CStr()),
                  "Can't replace mirrored tmp file '" + temp + "' with '" + dir.File("target") + "'");
    }
    // The one entry is the folder itself, which the failed Commit left in place.
    EXPECT_EQ(EntryCount(dir.Path()), 1);
}

}  // namespace
