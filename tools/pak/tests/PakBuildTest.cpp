/*
 * Runs the archive builder on small folders in temporary directories and checks the result from
 * two sides. ReadBack opens entries through the engine's file manager, while other checks look at
 * raw bytes to pin down the header, index and data order. The refusal tests expect a failing
 * status or result and no archive left behind. The fixture resets the shared file manager around
 * each test, so no state passes from one to the next.
 */
#include "tools/pak/PakWriter.h"

#include "engine/core/FileManager.h"
#include "engine/core/PakFile.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::CTempDir;

// A failed read gives an empty string and a short one a shorter string, so a comparison fails
// instead of seeing padding.
std::string ReadAll(CStream& stream)
{
    std::string data(static_cast<size_t>(stream.GetSize()), '\0');
    const int got = data.empty() ? 0 : stream.Read(data.data(), static_cast<int>(data.size()));
    data.resize(static_cast<size_t>(got < 0 ? 0 : got));
    return data;
}

struct SRun {
    int status;
    std::string err;
};

// The qualified call inside reaches the real command; this wrapper only collects its status and
// messages.
SRun RunPakBuild(const std::vector<std::string>& args)
{
    std::ostringstream err;
    const int status = Tools::RunPakBuild(args, err);
    return {status, err.str()};
}

class PakBuildTest : public ::testing::Test {
protected:
    void SetUp() override { CFileManager::GetInstance().Reset(); }
    void TearDown() override { CFileManager::GetInstance().Reset(); }

    // Every file of the archive as the engine reads it back, by name.
    std::string ReadBack(const std::string& pak, const std::string& name)
    {
        // A new manager for each call, so an archive opened earlier under the same path cannot
        // answer for this one.
        CFileManager manager;
        EXPECT_TRUE(manager.AddPakFile(pak.c_str()));
        CFileManager::CFile file(&manager);
        // The marker keeps a missing entry apart from an empty one, which reads back as an empty
        // string.
        if (!file.Open(name.c_str()))
            return "<missing>";
        return ReadAll(file);
    }

    CTempDir m_dir;
};

TEST_F(PakBuildTest, FolderArchivesReadBackExactlyWithAndWithoutScramble)
{
    // All 256 byte values, so each entry of the substitution table has to survive the round trip.
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    m_dir.Write("src/a.txt", "alpha");
    m_dir.Write("src/xml/Deep/b.xml", "<b/>");
    m_dir.Write("src/empty.bin", "");
    m_dir.Write("src/bytes.bin", binary);

    // The second round writes to the same path, so it also checks that an existing archive is
    // replaced.
    for (const bool scramble : {true, false}) {
        SCOPED_TRACE(scramble);
        std::vector<std::string> args = {m_dir.File("out.pak"), m_dir.File("src")};
        if (!scramble)
            args.emplace_back("--no-scramble");
        const SRun run = RunPakBuild(args);
        ASSERT_EQ(run.status, 0) << run.err;

        EXPECT_EQ(ReadBack(m_dir.File("out.pak"), "a.txt"), "alpha");
        EXPECT_EQ(ReadBack(m_dir.File("out.pak"), "xml/Deep/b.xml"), "<b/>");
        EXPECT_EQ(ReadBack(m_dir.File("out.pak"), "empty.bin"), "");
        EXPECT_EQ(ReadBack(m_dir.File("out.pak"), "bytes.bin"), binary);

        // Stored bytes are substituted only when scrambling.
        const std::string raw = m_dir.Read("out.pak");
        EXPECT_EQ(raw.find("alpha") != std::string::npos, !scramble);
        // Byte 8 is the lowest byte of the flags, after four bytes of magic and four of version.
        EXPECT_EQ(raw[8], scramble ? 3 : 0);
    }
}

TEST_F(PakBuildTest, ArchiveIsReadableToOthersUnderAnOrdinaryUmask)
{
    m_dir.Write("src/a.txt", "alpha");
    // With this mask an ordinary new file gets 0666 without 022, which is 0644. Owner-only rights
    // kept from a temporary file would fail the check below.
    TestSupport::CScopedUmask umask(022);
    const SRun run = RunPakBuild({m_dir.File("out.pak"), m_dir.File("src")});
    ASSERT_EQ(run.status, 0) << run.err;
    struct stat info;
    ASSERT_EQ(stat(m_dir.File("out.pak").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(PakBuildTest, EntriesAreSortedBytewiseWithForwardSlashes)
{
    m_dir.Write("src/b", "2");
    m_dir.Write("src/B/x", "3");
    m_dir.Write("src/a", "1");
    ASSERT_EQ(RunPakBuild({m_dir.File("out.pak"), m_dir.File("src"), "--no-scramble"}).status, 0);

    const std::string raw = m_dir.Read("out.pak");
    // The header, three index records and three data bytes: 16 + 219 + 3 = 238.
    ASSERT_EQ(raw.size(), 16u + 3 * 73 + 3);
    EXPECT_EQ(raw.substr(0, 4), "QPAK");
    EXPECT_EQ(raw[4], 1);  // version
    EXPECT_EQ(raw[12], 3);  // count
    // Building the string from a C pointer stops at the zero padding after the name. B/x comes
    // first because 'B' (0x42) is below 'a' (0x61).
    EXPECT_EQ(std::string(raw.c_str() + 16), "B/x");
    EXPECT_EQ(std::string(raw.c_str() + 16 + 73), "a");
    EXPECT_EQ(std::string(raw.c_str() + 16 + 146), "b");
    // The data follows the index order: B/x holds 3, a holds 1 and b holds 2.
    EXPECT_EQ(raw.substr(16 + 219), "312");
}

TEST_F(PakBuildTest, RefusalsLeaveNoArchiveAndExitWithStatusOne)
{
    struct SCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
    };
    const std::string name64(64, 'n');
    // The second case needs a file system that tells case apart; otherwise both names would be one
    // file and nothing would clash.
    const SCase cases[] = {
        {"name of 65 bytes", {{"ok.txt", "x"}, {std::string(65, 'n'), "x"}}},
        {"names equal ignoring case", {{"A.png", "x"}, {"a.png", "y"}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own directory, so the single item counted at the end is the src
        // folder.
        CTempDir dir;
        for (const auto& [name, content] : c.files)
            dir.Write("src/" + name, content);
        const SRun run = RunPakBuild({dir.File("out.pak"), dir.File("src")});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("pakbuild: "), std::string::npos) << run.err;
        EXPECT_FALSE(dir.Exists("out.pak"));
        // Nothing else was left in the output folder either (no temporary file).
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                                std::filesystem::directory_iterator()), 1);
    }

    // A name of exactly 64 bytes is still accepted.
    CTempDir dir;
    dir.Write("src/" + name64, "x");
    EXPECT_EQ(RunPakBuild({dir.File("out.pak"), dir.File("src")}).status, 0);
    EXPECT_EQ(ReadBack(dir.File("out.pak"), name64), "x");
}

TEST_F(PakBuildTest, VanishedFileIsRefused)
{
    // A file that vanished between listing and writing.
    Tools::CPakWriter writer;
    writer.AddData("kept.txt", "x");
    // Adding does not touch the disk, so a path that never existed behaves like a file that
    // vanished before Write.
    writer.AddDiskFile("gone.txt", m_dir.File("gone.txt"));
    std::string error;
    EXPECT_FALSE(writer.Write(m_dir.File("out.pak"), error));
    EXPECT_NE(error.find("gone.txt"), std::string::npos) << error;
    EXPECT_FALSE(m_dir.Exists("out.pak"));
}

TEST_F(PakBuildTest, FileWithoutReadPermissionIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not stop root";
    m_dir.Write("src/secret.bin", "x");
    // The size can still be read without permissions, so the refusal has to come from trying to
    // open the file.
    std::filesystem::permissions(m_dir.File("src/secret.bin"), std::filesystem::perms::none);
    const SRun run = RunPakBuild({m_dir.File("out.pak"), m_dir.File("src")});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(m_dir.Exists("out.pak"));
}

TEST_F(PakBuildTest, ArchivePastTwoGigabytesIsRefusedBeforeWriting)
{
    // A sparse file costs no disk space but counts with its full size.
    m_dir.Write("src/small.bin", "x");
    const std::string big = m_dir.File("src/big.bin");
    {
        FILE* file = std::fopen(big.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // One byte after the seek makes the file 2147483548 bytes long. That alone fits, but with
        // 16 + 2 * 73 = 162 bytes of header and index the total passes the limit by 63.
        ASSERT_EQ(fseeko(file, off_t{INT32_MAX} - 100, SEEK_SET), 0);
        std::fputc(0, file);
        std::fclose(file);
    }
    const SRun run = RunPakBuild({m_dir.File("out.pak"), m_dir.File("src")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("2147483647"), std::string::npos) << run.err;
    EXPECT_FALSE(m_dir.Exists("out.pak"));
}

TEST_F(PakBuildTest, WrongCommandLinesPrintUsage)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"only.pak"}, {"a.pak", "b", "c"}}) {
        const SRun run = RunPakBuild(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: pakbuild"), std::string::npos);
    }
    // The command line is well formed here, so a missing folder gives status 1 and not 2.
    EXPECT_EQ(RunPakBuild({m_dir.File("out.pak"), m_dir.File("missing")}).status, 1);
}

}  // namespace
