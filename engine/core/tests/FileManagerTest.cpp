#include "engine/core/DiskFileOpener.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakFormat.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PakWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Engine::CString;
using TestSupport::CByteWriter;
using TestSupport::CLogCapture;
using TestSupport::CTempDir;
using TestSupport::CTestPakWriter;

std::string ReadAll(CStream& stream)
{
    std::string data(static_cast<size_t>(stream.GetSize()), '\0');
    const int got = data.empty() ? 0 : stream.Read(data.data(), static_cast<int>(data.size()));
    data.resize(static_cast<size_t>(got < 0 ? 0 : got));
    return data;
}

// Serves files from memory and records every path it is asked for.
class CRecordingOpener : public CFileManager::IFileOpener {
public:
    explicit CRecordingOpener(std::map<std::string, std::string> files, std::vector<std::string>* asked)
        : m_files(std::move(files)), m_asked(asked)
    {
    }
    CStream* Open(const CString& path) override
    {
        m_asked->push_back(path.CStr());
        const auto it = m_files.find(path.CStr());
        if (it == m_files.end())
            return nullptr;
        auto* file = new CMemFile;
        file->Write(it->second.data(), static_cast<int>(it->second.size()));
        file->Seek(0, CStream::SeekBegin);
        return file;
    }

private:
    std::map<std::string, std::string> m_files;
    std::vector<std::string>* m_asked;
};

class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override { CFileManager::GetInstance().Reset(); }
    void TearDown() override { CFileManager::GetInstance().Reset(); }

    CFileManager& Manager() { return CFileManager::GetInstance(); }
    // The content of a file opened through the global manager, or "<missing>".
    std::string Content(const char* path)
    {
        CFileManager::CFile file;
        return file.Open(path) ? ReadAll(file) : "<missing>";
    }
    // Loose files from memory, recording the paths tried.
    void UseMemoryFiles(std::map<std::string, std::string> files)
    {
        Manager().SetOpener(std::make_unique<CRecordingOpener>(std::move(files), &m_asked));
        Manager().SetLooseFiles(true);
    }

    CTempDir m_dir;
    std::vector<std::string> m_asked;
};

TEST_F(FileManagerTest, ArchiveLookupIgnoresCaseAndSeparatorsButResolvesNoDots)
{
    ASSERT_TRUE(CTestPakWriter().Add("text/intro.xml", "intro").Add("a.png", "png").Write(m_dir.File("a.pak")));
    ASSERT_TRUE(Manager().AddPakFile(m_dir.File("a.pak").c_str()));
    CLogCapture log;
    EXPECT_EQ(Content("TEXT\\Intro.XML"), "intro");
    EXPECT_EQ(Content("text/intro.xml"), "intro");
    EXPECT_EQ(Content("a.png"), "png");
    EXPECT_EQ(Content("./a.png"), "<missing>");
    EXPECT_EQ(Content("text//intro.xml"), "<missing>");
    EXPECT_TRUE(log.HasLine("CFile::Open(...) : Unable to open file './a.png'"));
}

// Scrambled data is unscrambled in wide blocks with a byte loop for the rest: reads of every length and alignment
// give back the stored bytes, every byte value included.
TEST_F(FileManagerTest, ScrambledEntriesReadBackExactlyAtAnyOffsetAndLength)
{
    std::string data;
    for (int i = 0; i < 1000; ++i)
        data += static_cast<char>((i * 7 + i / 256) & 0xFF);
    ASSERT_TRUE(CTestPakWriter().Add("s.bin", data).Write(m_dir.File("s.pak")));
    ASSERT_TRUE(Manager().AddPakFile(m_dir.File("s.pak").c_str()));
    CFileManager::CFile file;
    ASSERT_TRUE(file.Open("s.bin"));
    EXPECT_EQ(file.GetSize(), 1000);
    EXPECT_EQ(ReadAll(file), data);
    for (const int offset : {1, 63, 64, 129}) {
        for (const int length : {1, 64, 65, 200, 1000}) {
            ASSERT_EQ(file.Seek(offset, CStream::SeekBegin), offset);
            std::string got(static_cast<size_t>(length), '\0');
            const int n = file.Read(got.data(), length);
            EXPECT_EQ(got.substr(0, static_cast<size_t>(n)), data.substr(static_cast<size_t>(offset), length))
                << offset << " " << length;
        }
    }
}

TEST_F(FileManagerTest, FrontArchiveWinsAndLooseFilesComeLast)
{
    ASSERT_TRUE(CTestPakWriter().Add("x.txt", "main").Add("only-main.txt", "m").Write(m_dir.File("main.pak")));
    ASSERT_TRUE(CTestPakWriter().Add("X.TXT", "locale").Scramble(false).Write(m_dir.File("locale.pak")));
    m_dir.Write("data/x.txt", "disk");
    m_dir.Write("data/disk-only.txt", "d");
    ASSERT_TRUE(Manager().AddPakFile(m_dir.File("main.pak").c_str()));
    EXPECT_EQ(Content("x.txt"), "main");
    ASSERT_TRUE(Manager().AddPakFile(m_dir.File("locale.pak").c_str(), 0));
    EXPECT_EQ(Manager().GetPakFileCount(), 2);
    EXPECT_EQ(Content("x.txt"), "locale");
    EXPECT_EQ(Content("only-main.txt"), "m");

    // Loose files are off until turned on.
    EXPECT_EQ(Content("disk-only.txt"), "<missing>");
    Manager().SetLooseFiles(true);
    Manager().GetFolders().push_back(m_dir.File("data").c_str());
    EXPECT_EQ(Content("disk-only.txt"), "d");
    EXPECT_EQ(Content("x.txt"), "locale");
}

TEST_F(FileManagerTest, OpenFilesFromOneArchiveReadIndependently)
{
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += static_cast<char>(i % 251);
    ASSERT_TRUE(CTestPakWriter().Add("a", "first file").Add("b", big).Write(m_dir.File("a.pak")));
    ASSERT_TRUE(Manager().AddPakFile(m_dir.File("a.pak").c_str()));
    CFileManager::CFile a, b;
    ASSERT_TRUE(a.Open("a"));
    ASSERT_TRUE(b.Open("b"));
    char bytes[5];
    EXPECT_EQ(b.Read(bytes, 5), 5);
    EXPECT_EQ(ReadAll(a), "first file");
    EXPECT_EQ(b.Seek(4990, CStream::SeekBegin), 4990);
    char tail[20];
    EXPECT_EQ(b.Read(tail, 20), 10);
    EXPECT_EQ(std::string(tail, 10), big.substr(4990));
    EXPECT_EQ(b.GetSize(), 5000);
    EXPECT_EQ(a.Write("x", 1), 0);
    EXPECT_STREQ(a.GetPath().CStr(), "a");
    a.Close();
    EXPECT_FALSE(a.IsOpen());
    EXPECT_TRUE(a.GetPath().IsEmpty());
}

// Every open entry reads the archive at its own position through its own stream: files read in turns, with small
// reads, reads larger than a disk block and seeks, each get their own bytes, scrambled or not.
TEST_F(FileManagerTest, ManyOpenEntriesReadInTurnsEachGetTheirOwnBytes)
{
    std::vector<std::string> contents;
    for (const int size : {10000, 9000, 5000, 1})
        contents.push_back(std::string(static_cast<size_t>(size), '\0'));
    for (size_t f = 0; f < contents.size(); ++f) {
        for (size_t i = 0; i < contents[f].size(); ++i)
            contents[f][i] = static_cast<char>((i * (f * 2 + 3) + f * 71 + i / 256) & 0xFF);
    }
    struct SStep {
        int file;
        int seekTo;  // -1: read on from where the file stands
        int count;
    } const steps[] = {
        {0, -1, 10},   {1, -1, 5000}, {2, -1, 3},    {0, -1, 4096}, {3, -1, 5},    {1, -1, 100},
        {2, 4000, 2000}, {0, 20, 30}, {1, 8990, 50}, {0, -1, 9000}, {2, 0, 4999},  {1, 3, 4097},
        {0, 0, 10000}, {2, -1, 10},  {1, 0, 9000},
    };
    for (const bool scramble : {true, false}) {
        SCOPED_TRACE(scramble);
        CFileManager::GetInstance().Reset();
        CTestPakWriter writer;
        for (size_t f = 0; f < contents.size(); ++f)
            writer.Add("f" + std::to_string(f), contents[f]);
        const std::string path = m_dir.File(scramble ? "s.pak" : "p.pak");
        ASSERT_TRUE(writer.Scramble(scramble).Write(path));
        ASSERT_TRUE(Manager().AddPakFile(path.c_str()));
        std::vector<std::unique_ptr<CFileManager::CFile>> files;
        std::vector<int> positions(contents.size(), 0);
        for (size_t f = 0; f < contents.size(); ++f) {
            files.push_back(std::make_unique<CFileManager::CFile>());
            ASSERT_TRUE(files.back()->Open(("f" + std::to_string(f)).c_str()));
            EXPECT_EQ(files.back()->GetSize(), static_cast<int>(contents[f].size()));
        }
        for (const SStep& step : steps) {
            SCOPED_TRACE(::testing::Message() << step.file << "/" << step.seekTo << "/" << step.count);
            CFileManager::CFile& file = *files[static_cast<size_t>(step.file)];
            const std::string& content = contents[static_cast<size_t>(step.file)];
            int& position = positions[static_cast<size_t>(step.file)];
            if (step.seekTo >= 0) {
                EXPECT_EQ(file.Seek(step.seekTo, CStream::SeekBegin), step.seekTo);
                position = step.seekTo;
            }
            std::string got(static_cast<size_t>(step.count), '\0');
            got.resize(static_cast<size_t>(std::max(file.Read(got.data(), step.count), 0)));
            EXPECT_EQ(got, content.substr(static_cast<size_t>(position), static_cast<size_t>(step.count)));
            position += static_cast<int>(got.size());
            EXPECT_EQ(file.Tell(), position);
        }
    }
}

TEST_F(FileManagerTest, EmptyArchiveAndEmptyLastEntryMount)
{
    ASSERT_TRUE(CTestPakWriter().Write(m_dir.File("empty.pak")));
    EXPECT_TRUE(Manager().AddPakFile(m_dir.File("empty.pak").c_str()));
    EXPECT_EQ(Content("anything"), "<missing>");

    // The last entry's offset equals the file size.
    const std::string pak = CByteWriter()
                                .Tag("QPAK").U32(1).U32(0).I32(1)
                                .Bytes("end.bin").Fill(0, 65 - 7).I32(16 + 73).I32(0)
                                .Str();
    ASSERT_TRUE(CByteWriter().Bytes(pak).WriteFile(m_dir.File("edge.pak")));
    EXPECT_TRUE(Manager().AddPakFile(m_dir.File("edge.pak").c_str()));
    EXPECT_EQ(Content("end.bin"), "");
}

TEST_F(FileManagerTest, MalformedArchivesAreRefusedWithTheirLogLines)
{
    const auto entry = [](CByteWriter& w, const char* name, int32_t offset, int32_t size) -> CByteWriter& {
        return w.Bytes(name).Fill(0, 65 - std::string(name).size()).I32(offset).I32(size);
    };
    CByteWriter outside;
    outside.Tag("QPAK").U32(1).U32(0).I32(2);
    entry(outside, "a", 16 + 146, 1);
    entry(outside, "b", 16 + 146 + 2, 0);
    outside.Bytes("x");
    CByteWriter before;
    before.Tag("QPAK").U32(1).U32(0).I32(1);
    entry(before, "a", 15, 1);
    before.Bytes("x");
    CByteWriter truncated;
    truncated.Tag("QPAK").U32(1).U32(0).I32(2);
    entry(truncated, "a", 16 + 146, 0);
    CByteWriter huge;
    huge.Tag("QPAK").U32(1).U32(0).I32(0x7FFFFFFF);

    struct SCase {
        const char* what;
        std::string bytes;
        const char* line;
    } const cases[] = {
        {"bad magic", CByteWriter().Tag("QPAC").U32(1).U32(0).I32(0).Str(), "Reading header : Wrong pak file ID"},
        {"negative count", CByteWriter().Tag("QPAK").U32(1).U32(0).I32(-1).Str(),
         "Reading header : Invalid number of files"},
        {"offset past the end", outside.Str(), "Corrupted file index!"},
        {"offset inside the index", before.Str(), "Corrupted file index!"},
        {"truncated index", truncated.Str(), "Corrupted file index!"},
        {"huge count", huge.Str(), "Corrupted file index!"},
        {"shorter than a header", "QPAK", "Reading header : File is too short"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_dir.File("bad.pak");
        ASSERT_TRUE(CByteWriter().Bytes(c.bytes).WriteFile(path));
        CLogCapture log;
        EXPECT_FALSE(Manager().AddPakFile(path.c_str()));
        EXPECT_TRUE(log.HasLine(c.line));
        EXPECT_TRUE(log.HasLine("[Adding PAK File '" + path + "' begin]"));
        EXPECT_TRUE(log.HasLine("[Adding PAK File '" + path + "' end]"));
        EXPECT_EQ(Manager().GetPakFileCount(), 0);
    }
    // An archive that cannot be opened logs nothing but its block.
    CLogCapture log;
    EXPECT_FALSE(Manager().AddPakFile(m_dir.File("missing.pak").c_str()));
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(FileManagerTest, HeaderLineNamesCountAndVersion)
{
    const std::string bytes = CByteWriter().Tag("QPAK").U32(0x1234).U32(0).I32(0).Str();
    ASSERT_TRUE(CByteWriter().Bytes(bytes).WriteFile(m_dir.File("v.pak")));
    CLogCapture log;
    EXPECT_TRUE(Manager().AddPakFile(m_dir.File("v.pak").c_str()));
    EXPECT_TRUE(log.HasLine("Reading header : Found 0 file(s), Version 0x00001234"));
}

TEST_F(FileManagerTest, EntryRunningPastTheFileThrowsOnOpen)
{
    // A negative size is no "rest of the file" here: the entry is as broken as one that is too long.
    struct SCase {
        const char* name;
        int32_t size;
        const char* message;
    } const cases[] = {
        {"long", 10, "CInFile : Requested size is invalid (3 < 10)"},
        {"negative", -1, "CInFile : Requested size is invalid (3 < -1)"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFileManager::GetInstance().Reset();
        CByteWriter w;
        w.Tag("QPAK").U32(1).U32(0).I32(1).Bytes(c.name).Fill(0, 65 - std::string(c.name).size());
        w.I32(16 + 73).I32(c.size).Bytes("abc");
        ASSERT_TRUE(w.WriteFile(m_dir.File("broken.pak")));
        ASSERT_TRUE(Manager().AddPakFile(m_dir.File("broken.pak").c_str()));
        for (const bool safe : {false, true}) {
            CFileManager::CFile file;
            try {
                if (safe)
                    file.OpenSafe(c.name);
                else
                    file.Open(c.name);
                ADD_FAILURE() << "no exception";
            } catch (const Engine::CException& e) {
                EXPECT_STREQ(e.GetMessage().CStr(), c.message);
            }
            EXPECT_FALSE(file.IsOpen());
        }
    }
}

// Entries are checked against the archive's size from when it was mounted; an archive cut short afterwards still
// opens its entries, and reads simply stop where the file now ends.
TEST_F(FileManagerTest, ArchiveCutShortAfterMountingReadsShort)
{
    const std::string tail(3000, 't');
    ASSERT_TRUE(CTestPakWriter().Add("head", "0123456789").Add("tail", tail).Scramble(false).Write(m_dir.File("c.pak")));
    ASSERT_TRUE(Manager().AddPakFile(m_dir.File("c.pak").c_str()));
    const std::string bytes = m_dir.Read("c.pak");
    const size_t tailAt = bytes.rfind(tail);
    ASSERT_NE(tailAt, std::string::npos);
    ASSERT_EQ(truncate(m_dir.File("c.pak").c_str(), static_cast<off_t>(tailAt + 1000)), 0);

    CFileManager::CFile file;
    ASSERT_TRUE(file.Open("tail"));
    EXPECT_EQ(file.GetSize(), 3000);
    EXPECT_EQ(ReadAll(file), std::string(1000, 't'));
    EXPECT_EQ(Content("head"), "0123456789");
}

TEST_F(FileManagerTest, IndexNamesAreCutAtSixtyFourBytes)
{
    // A name field with no terminator: byte 64 is treated as the end.
    const std::string name(65, 'n');
    CByteWriter w;
    w.Tag("QPAK").U32(1).U32(0).I32(1).Bytes(name).I32(16 + 73).I32(1).Bytes("z");
    ASSERT_TRUE(w.WriteFile(m_dir.File("n.pak")));
    ASSERT_TRUE(Manager().AddPakFile(m_dir.File("n.pak").c_str()));
    EXPECT_EQ(Content(std::string(64, 'n').c_str()), "z");
}

TEST_F(FileManagerTest, DataFoldersAreTriedInOrder)
{
    UseMemoryFiles({{"data/xml/a.xml", "common"}, {"data.EN/xml/b.xml", "english"}});
    Manager().SetDataFolder();
    Manager().GetFolders().insert(Manager().GetFolders().begin(), "data.EN");
    EXPECT_EQ(Content("xml/a.xml"), "common");
    EXPECT_EQ(m_asked, (std::vector<std::string>{"data.EN/xml/a.xml", "data/xml/a.xml"}));
    m_asked.clear();
    EXPECT_EQ(Content("xml\\b.xml"), "english");
    EXPECT_EQ(m_asked, (std::vector<std::string>{"data.EN/xml/b.xml"}));

    // With no folder the name is opened as given, '\' turned to '/'.
    Manager().GetFolders().clear();
    m_asked.clear();
    EXPECT_EQ(Content("data\\xml\\a.xml"), "common");
    EXPECT_EQ(m_asked, (std::vector<std::string>{"data/xml/a.xml"}));
}

TEST_F(FileManagerTest, VariantIsTriedBeforeThePlainName)
{
    UseMemoryFiles({{"data/xml/a.xml", "plain"}, {"data/xml/b@ipad.xml", "tablet"}});
    Manager().SetDataFolder();
    Manager().SetFileVariant("ipad");

    struct SCase {
        const char* path;
        std::vector<std::string> tried;
        const char* content;
        const char* variant;
    } const cases[] = {
        {"xml/a.xml", {"data/xml/a@ipad.xml", "data/xml/a.xml"}, "plain", ""},
        {"xml/a@3g.xml", {"data/xml/a@ipad.xml", "data/xml/a.xml"}, "plain", ""},
        {"xml/b.xml", {"data/xml/b@ipad.xml"}, "tablet", "ipad"},
        {"xml/c.xml", {"data/xml/c@ipad.xml", "data/xml/c.xml"}, "<missing>", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        m_asked.clear();
        CFileManager::CFile file;
        const bool opened = file.Open(c.path);
        EXPECT_EQ(opened ? ReadAll(file) : "<missing>", c.content);
        EXPECT_EQ(m_asked, c.tried);
        EXPECT_STREQ(file.GetVariant().CStr(), c.variant);
        EXPECT_STREQ(Manager().FindVariant(c.path).CStr(), c.variant);
        if (opened) {
            EXPECT_STREQ(file.GetPath().CStr(), c.path);
        }
    }

    // Without a variant a tagged name is searched only with the tag removed.
    Manager().SetFileVariant("");
    m_asked.clear();
    EXPECT_EQ(Content("xml/a@3g.xml"), "plain");
    EXPECT_EQ(m_asked, (std::vector<std::string>{"data/xml/a.xml"}));
}

TEST_F(FileManagerTest, NamesOutsideTheDataFoldersAreRefused)
{
    UseMemoryFiles({{"x", "outside"}, {"/etc/passwd", "secret"}, {"C:/x", "drive"}, {"data/../x", "outside"}});
    Manager().SetDataFolder();
    for (const char* path : {"../x", "a/../../x", "/etc/passwd", "C:\\x", "..\\x"}) {
        SCOPED_TRACE(path);
        CLogCapture log;
        m_asked.clear();
        CFileManager::CFile file;
        EXPECT_FALSE(file.Open(path));
        EXPECT_TRUE(m_asked.empty());
        EXPECT_TRUE(log.HasLine(std::string("CFile::Open(...) : Unable to open file '") + path + "'"));
    }
    // Also with no folder at all.
    Manager().GetFolders().clear();
    EXPECT_EQ(Content("/etc/passwd"), "<missing>");
    EXPECT_EQ(Content("../x"), "<missing>");
    // ".." that stays inside is fine.
    m_asked.clear();
    Manager().SetDataFolder();
    EXPECT_EQ(Content("sub/../x"), "<missing>");
    EXPECT_EQ(m_asked, (std::vector<std::string>{"data/x"}));
}

TEST_F(FileManagerTest, OpenSafeThrowsWhenNothingIsFound)
{
    CLogCapture log;
    CFileManager::CFile file;
    try {
        file.OpenSafe("nowhere/x.xml");
        ADD_FAILURE() << "no exception";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "CFileManager::CFile::Open(...) : FAILED : Can't open file 'nowhere/x.xml'");
    }
    EXPECT_TRUE(log.HasLine("CFile::Open(...) : Unable to open file 'nowhere/x.xml'"));
}

TEST_F(FileManagerTest, DiskNamesMatchIgnoringCase)
{
    m_dir.Write("data/XML/A.xml", "upper");
    m_dir.Write("data/Sub/b.TXT", "mixed");
    Manager().SetLooseFiles(true);
    Manager().GetFolders().push_back(m_dir.File("data").c_str());
    EXPECT_EQ(Content("xml/a.xml"), "upper");
    EXPECT_EQ(Content("XML\\A.XML"), "upper");
    EXPECT_EQ(Content("sub/B.txt"), "mixed");
    EXPECT_EQ(Content("sub/c.txt"), "<missing>");
    // A folder is not a file.
    EXPECT_EQ(Content("xml"), "<missing>");

    CFileManager::CDiskFileOpener opener;
    std::unique_ptr<CStream> stream(opener.Open(m_dir.File("DATA/xml/a.XML").c_str()));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(*stream), "upper");
}

TEST_F(FileManagerTest, ArchiveThatCanNoLongerBeOpenedFailsTheSearch)
{
    ASSERT_TRUE(CTestPakWriter().Add("a.txt", "a").Write(m_dir.File("gone.pak")));
    ASSERT_TRUE(Manager().AddPakFile(m_dir.File("gone.pak").c_str()));
    m_dir.Write("data/a.txt", "disk");
    Manager().SetLooseFiles(true);
    Manager().GetFolders().push_back(m_dir.File("data").c_str());
    ASSERT_EQ(unlink(m_dir.File("gone.pak").c_str()), 0);
    EXPECT_EQ(Content("a.txt"), "<missing>");
}

// The name table: case and separators folded, nothing else; the first of several equal names wins; every one of
// many names is found at its own index and names that are only close are not.
TEST(PakFileTest, LookupFoldsCaseAndSeparatorsAndTheFirstOfEqualNamesWins)
{
    std::vector<std::string> names = {"a/B.txt", "A\\b.TXT", "c", "dir/Sub/x.png", std::string(64, 'L')};
    for (int i = 0; i < 500; ++i)
        names.push_back("n/" + std::to_string(i) + ".bin");
    const int count = static_cast<int>(names.size());
    CByteWriter w;
    w.Tag("QPAK").U32(1).U32(0).I32(count);
    for (const std::string& name : names)
        w.Bytes(name).Fill(0, 65 - name.size()).I32(16 + 73 * count).I32(0);
    const std::string bytes = w.Str();
    CMemFile stream(bytes.data(), static_cast<int>(bytes.size()));
    CPakFile archive;
    ASSERT_TRUE(archive.ReadIndex(stream));

    struct SCase {
        const char* name;
        int index;
    } const cases[] = {
        {"a/b.txt", 0},       {"A\\B.TXT", 0},   {"a/B.txt", 0},       {"C", 2},
        {"DIR\\sub\\X.PNG", 3}, {"n/0.bin", 5},     {"N\\499.BIN", 504},
        {"a/b.tx", -1},       {"a/b.txt ", -1},  {"./c", -1},          {"", -1},
        {"n/500.bin", -1},    {"dir//sub/x.png", -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(archive.FindEntry(c.name), c.index) << c.name;
    EXPECT_EQ(archive.FindEntry(CString(std::string(64, 'l').c_str())), 4);
    for (int i = 5; i < count; ++i)
        ASSERT_EQ(archive.FindEntry(names[static_cast<size_t>(i)].c_str()), i) << names[static_cast<size_t>(i)];

    // An archive without entries finds nothing.
    const std::string empty = CByteWriter().Tag("QPAK").U32(1).U32(0).I32(0).Str();
    CMemFile emptyStream(empty.data(), static_cast<int>(empty.size()));
    CPakFile none;
    ASSERT_TRUE(none.ReadIndex(emptyStream));
    EXPECT_EQ(none.FindEntry("c"), -1);
}

// The wide path must give exactly what the byte loop gives, for every byte value, at every alignment and with every
// length of the tail the vectors leave over.
TEST(PakFormatTest, DataUnscrambleMatchesTheByteLoopAtAnyAlignmentAndLength)
{
    constexpr size_t kBytes = 1024 + 128;
    std::vector<uint8_t> stored(kBytes);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<uint8_t>(i * 131 + i / 256);
    // Offsets from a 64-byte boundary, so that every head and tail around the whole vectors is met.
    alignas(64) uint8_t wide[kBytes];
    for (const size_t offset : {0, 1, 16, 31, 48, 63}) {
        for (const size_t length : {0, 1, 2, 63, 64, 65, 127, 128, 129, 200, 1024}) {
            // In place in a larger buffer, so that a write outside the range shows too.
            std::copy(stored.begin(), stored.end(), wide);
            std::vector<uint8_t> bytewise = stored;
            Engine::Pak::UnscrambleData(wide + offset, length);
            Engine::Pak::UnscrambleDataBytewise(bytewise.data() + offset, length);
            ASSERT_TRUE(std::equal(bytewise.begin(), bytewise.end(), wide)) << offset << " " << length;
            for (size_t i = offset; i < offset + length; ++i) {
                const uint8_t restored = Engine::Pak::kDataScrambleTable[bytewise[i]];
                ASSERT_EQ(restored, stored[i]) << offset << " " << i;
            }
        }
    }
}

TEST(PakFormatTest, ScramblesAreReversibleAndDependOnPosition)
{
    std::set<uint8_t> stored;
    for (int i = 0; i < 256; ++i) {
        stored.insert(Engine::Pak::kDataScrambleTable[static_cast<size_t>(i)]);
        EXPECT_EQ(Engine::Pak::kDataUnscrambleTable[Engine::Pak::kDataScrambleTable[static_cast<size_t>(i)]], i);
    }
    EXPECT_EQ(stored.size(), 256u);

    std::vector<uint8_t> index(1000, 'a');
    Engine::Pak::ScrambleIndex(index.data(), index.size());
    EXPECT_NE(index[0], index[1]);
    EXPECT_GT(std::set<uint8_t>(index.begin(), index.end()).size(), 100u);
    Engine::Pak::UnscrambleIndex(index.data(), index.size());
    EXPECT_EQ(index, std::vector<uint8_t>(1000, 'a'));
}

}  // namespace
