/*
 * Exercises CConfigFile from its byte image up to saves interrupted on disk. SaveBytes and
 * LoadBytes move the scrambled image through memory, so tests can damage it or swap loaders
 * without touching a file. CRawConfigFile wraps chosen payloads in a valid checksum to reach the
 * checks that come after it. Since a failed load only returns false, the captured log lines tell
 * which check refused the data. Profiles take part only where a container is attached with
 * SetProfiles.
 */
#include "engine/core/Archive.h"
#include "engine/core/ConfigFile.h"
#include "engine/core/MemFile.h"
#include "engine/core/PlayerProfile.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Engine::CStdGamePlayerProfile;
using TestSupport::CByteWriter;
using TestSupport::CLogCapture;
using TestSupport::CTempDir;

constexpr uint32_t kId = 0xFDFDFDFD;
constexpr uint32_t kVersion = 0x10000;

// The container leaves the concrete profile class to its subclass, and this one supplies the
// standard one.
class CTestProfiles : public CStdGamePlayerProfiles {
public:
    CStdGamePlayerProfile* CreateProfile() override { return new CStdGamePlayerProfile; }
};

// Writes a payload of the test's choosing behind the header, so the file gets a valid scramble and checksum
// around any bytes.
class CRawConfigFile : public CConfigFile {
public:
    CRawConfigFile(uint32_t nId, uint32_t nVersion, std::vector<uint8_t> payload)
        : CConfigFile(nId, nVersion), m_payload(std::move(payload))
    {
    }
    // Replaces the whole base payload, so the bytes given must start with their own copy of id and
    // version if a normal loader is to accept them. It writes whatever the archive's mode is,
    // which makes the class fit for saving only.
    bool Serialize(CArchive& archive, uint32_t) override
    {
        archive.WriteBytes(m_payload.data(), static_cast<int>(m_payload.size()));
        return true;
    }

private:
    std::vector<uint8_t> m_payload;
};

// The keys of the protected counter come from this clock; each object gets a different one.
class CCountingKeyClock {
public:
    CCountingKeyClock()
    {
        // The lambda holds a pointer to this object, and the hook is static. The destructor has to
        // remove it, or later config objects would call into a dead clock.
        CConfigFile::SetKeyClock([this] { return m_nNow += 0x1234567890ull; });
    }
    ~CCountingKeyClock() { CConfigFile::SetKeyClock(nullptr); }

private:
    uint64_t m_nNow = 1000;
};

std::vector<uint8_t> SaveBytes(CConfigFile& config)
{
    CMemFile file;
    EXPECT_TRUE(config.SaveToMemory(file));
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

bool LoadBytes(CConfigFile& config, const std::vector<uint8_t>& bytes)
{
    // Each call wraps the bytes in a new stream that starts at the front, so one image can be
    // loaded repeatedly.
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    return config.LoadFromMemory(file);
}

// The plain payload the base class writes for a default object without profiles, id and version given.
CByteWriter BasePayload(uint32_t nId, uint32_t nVersion)
{
    CByteWriter w;
    // The fields add up to 8 + 3 + 8 + 12 = 31 bytes. Data for an attached profile container comes
    // after them.
    w.U32(nId).U32(nVersion).U8(1).U8(0).U8(0).F32(0.5f).F32(0.5f).U32(0).U32(0).U32(0);
    return w;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ConfigFileTest, SaveThenLoadRestoresEveryField)
{
    CCountingKeyClock clock;
    CLogCapture log;
    CTempDir dir;
    CTestProfiles profiles;
    CConfigFile config(kId, kVersion);
    config.SetProfiles(&profiles);
    config.SetFullscreen(false);
    config.SetOptionFlag(true);
    config.SetTrueColor(true);
    // Both volumes differ from the default 0.5 and from each other, and both are exact in binary,
    // so plain equality works after loading.
    config.SetVolume(0, 0.25f);
    config.SetVolume(1, 0.875f);
    // Set so that the check after Save shows the flag being cleared; the loading object gets the
    // same treatment below.
    config.SetModified(true);
    profiles.AddProfile("anna");
    // The second profile is made active, so a loader that simply fell back to the first would be
    // caught.
    profiles.SetActiveProfile(profiles.AddProfile("Boris"));
    EXPECT_EQ(config.GetProtectedCounter(), 0u);
    const std::string path = dir.File("GloamTides.cfg");
    ASSERT_TRUE(config.Save(path.c_str()));
    EXPECT_FALSE(config.IsModified());

    CTestProfiles loadedProfiles;
    CConfigFile loaded(kId, kVersion);
    loaded.SetProfiles(&loadedProfiles);
    loaded.SetModified(true);
    // The two objects must start with different key words, or finding them equal after the load
    // would prove nothing.
    ASSERT_NE(loaded.GetProtectedCounterWords()[1], config.GetProtectedCounterWords()[1]);
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_FALSE(loaded.IsChecksumInvalid());
    EXPECT_FALSE(loaded.IsFullscreen());
    EXPECT_TRUE(loaded.GetOptionFlag());
    EXPECT_TRUE(loaded.IsTrueColor());
    EXPECT_EQ(loaded.GetVolume(0), 0.25f);
    EXPECT_EQ(loaded.GetVolume(1), 0.875f);
    // The raw words are compared as well as the decoded value, because a counter of 0 could also
    // come from a loader that kept its own words.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loaded.GetProtectedCounterWords()[i], config.GetProtectedCounterWords()[i]) << "word " << i;
    EXPECT_EQ(loaded.GetProtectedCounter(), 0u);
    ASSERT_EQ(loadedProfiles.GetProfileCount(), 2);
    EXPECT_STREQ(loadedProfiles.GetProfile(0)->GetName().CStr(), "anna");
    EXPECT_EQ(loadedProfiles.GetActiveProfile(), loadedProfiles.GetProfile(1));
    EXPECT_STREQ(loadedProfiles.GetActiveProfile()->GetName().CStr(), "Boris");
}

TEST(ConfigFileTest, StoredBytesAreScrambledAndStableForAnUnchangedObject)
{
    CConfigFile config(kId, kVersion);
    const std::vector<uint8_t> first = SaveBytes(config);
    // Two saves give the same bytes, so nothing in the image may depend on the time or number of
    // saves.
    EXPECT_EQ(SaveBytes(config), first);
    // 8 header bytes, 31 payload bytes without profiles, 4 checksum bytes.
    ASSERT_EQ(first.size(), 43u);
    const std::vector<uint8_t> plainHeader = CByteWriter().U32(kId).U32(kVersion).Data();
    EXPECT_NE(std::vector<uint8_t>(first.begin(), first.begin() + 8), plainHeader);

    // Another scramble key gives other bytes, and a file only loads under the key it was written with.
    CConfigFile other(kId, kVersion);
    other.SetScrambleKey(0xC0FFEE);
    const std::vector<uint8_t> keyed = SaveBytes(other);
    EXPECT_NE(std::vector<uint8_t>(keyed.begin(), keyed.begin() + 8),
              std::vector<uint8_t>(first.begin(), first.begin() + 8));
    CLogCapture log;
    CConfigFile reader(kId, kVersion);
    // A wrong key isn't reported as such: the descrambled bytes just fail the checksum.
    EXPECT_FALSE(LoadBytes(reader, keyed));
    EXPECT_TRUE(reader.IsChecksumInvalid());
    // The same object can try again with the right key, and the earlier failure must not stick to
    // it.
    reader.SetScrambleKey(0xC0FFEE);
    EXPECT_TRUE(LoadBytes(reader, keyed));
    EXPECT_FALSE(reader.IsChecksumInvalid());
}

TEST(ConfigFileTest, EveryFlippedByteFailsTheChecksum)
{
    CConfigFile config(kId, kVersion);
    const std::vector<uint8_t> good = SaveBytes(config);
    // The loop covers header, payload and checksum. A damaged id or version is still reported as a
    // bad CRC, so the checksum has to be tested before the header fields are looked at.
    for (size_t i = 0; i < good.size(); ++i) {
        CLogCapture log;
        std::vector<uint8_t> bad = good;
        bad[i] ^= 0x01;
        CConfigFile loaded(kId, kVersion);
        EXPECT_FALSE(LoadBytes(loaded, bad)) << "byte " << i;
        EXPECT_TRUE(loaded.IsChecksumInvalid()) << "byte " << i;
        EXPECT_TRUE(log.HasLine("CConfigFile::LoadFromMemory() : Invalid file CRC")) << "byte " << i;
        // The next load starts with a clear flag.
        EXPECT_TRUE(LoadBytes(loaded, good));
        EXPECT_FALSE(loaded.IsChecksumInvalid());
    }
}

TEST(ConfigFileTest, ForeignOrOtherVersionFilesAreRefused)
{
    // The header is checked first: a foreign id or a newer version is refused there. An older
    // version passes the header and is refused by Serialize, as is a payload whose own id differs.
    // The short payload ends after 9 bytes, so reading the second flag finds nothing and throws.
    const struct {
        const char* szCase;
        uint32_t nHeaderId;
        uint32_t nHeaderVersion;
        CByteWriter payload;
        const char* szLogLine;
    } cases[] = {
        {"other id", 0xFEDDAA88, kVersion, BasePayload(0xFEDDAA88, kVersion),
         "CConfigFile::LoadFromMemory(...) : Incompatible file ID!"},
        {"newer version", kId, kVersion + 1, BasePayload(kId, kVersion + 1),
         "CConfigFile::LoadFromMemory(...) : Incompatible file version!"},
        {"older version", kId, kVersion - 1, BasePayload(kId, kVersion - 1),
         "CConfigFile::LoadFromMemory(...) : Serialize() : FAILED"},
        {"payload of another id", kId, kVersion, BasePayload(0x12345678, kVersion),
         "CConfigFile::LoadFromMemory(...) : Serialize() : FAILED"},
        {"payload cut short", kId, kVersion, CByteWriter().U32(kId).U32(kVersion).U8(1),
         "CConfigFile::LoadFromMemory() : Exception : Archive serialization error: Cannot read 1 bytes, 0 readed"},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        CRawConfigFile writer(c.nHeaderId, c.nHeaderVersion, c.payload.Data());
        const std::vector<uint8_t> bytes = SaveBytes(writer);
        CConfigFile loaded(kId, kVersion);
        EXPECT_FALSE(LoadBytes(loaded, bytes)) << c.szCase;
        // The writer puts a valid checksum around each payload, so a set flag would mean that the
        // load stopped too early to test the intended check.
        EXPECT_FALSE(loaded.IsChecksumInvalid()) << c.szCase;
        EXPECT_TRUE(log.HasLine(c.szLogLine)) << c.szCase;
    }

    // The same writer with the base payload of the right id and version is accepted, so the cases above fail
    // for their own reason.
    CRawConfigFile writer(kId, kVersion, BasePayload(kId, kVersion).Data());
    CConfigFile loaded(kId, kVersion);
    EXPECT_TRUE(LoadBytes(loaded, SaveBytes(writer)));
}

TEST(ConfigFileTest, ImpossibleProfileCountsFailTheLoadCleanly)
{
    // A negative count, the largest int and a count of 2 with a single record behind it.
    for (int32_t nCount : {-1, 0x7FFFFFFF, 2}) {
        CLogCapture log;
        CByteWriter payload = BasePayload(kId, kVersion);
        // The one record is the name "a" with its length byte, followed by a 32-bit zero.
        payload.I32(nCount).U8(1).Bytes("a").I32(0);
        CRawConfigFile writer(kId, kVersion, payload.Data());
        CTestProfiles profiles;
        CConfigFile loaded(kId, kVersion);
        loaded.SetProfiles(&profiles);
        EXPECT_FALSE(LoadBytes(loaded, SaveBytes(writer))) << nCount;
        // A failed load must not leave profiles behind, not even those read before the error.
        EXPECT_EQ(profiles.GetProfileCount(), 0);
        // Only the start of the line is compared, because the byte counts at its end depend on the
        // count under test.
        bool bLogged = false;
        for (const std::string& line : log.Lines())
            bLogged |= line.rfind("CConfigFile::LoadFromMemory() : Exception : Archive serialization error: Cannot "
                                  "read ",
                                  0) == 0;
        EXPECT_TRUE(bLogged) << nCount;
    }
}

TEST(ConfigFileTest, FilesOfWrongSizeOrMissingAreRefused)
{
    CTempDir dir;
    CLogCapture log;
    CConfigFile config(kId, kVersion);

    // 11 is one below the minimum of 12, which is 8 header bytes plus 4 checksum bytes.
    const std::string small = dir.Write("small.cfg", std::string(11, '\x5A'));
    EXPECT_FALSE(config.Load(small.c_str()));
    EXPECT_TRUE(log.HasLine("CConfigFile::Load() : Wrong file size '" + small + "'"));

    // Twelve bytes pass the size test; whatever they hold cannot carry a valid checksum here.
    const std::string twelve = dir.Write("twelve.cfg", std::string(12, '\0'));
    EXPECT_FALSE(config.Load(twelve.c_str()));
    // The missing size message shows that the refusal came from the checksum and not from the size
    // test.
    EXPECT_FALSE(log.HasLine("CConfigFile::Load() : Wrong file size '" + twelve + "'"));
    EXPECT_TRUE(log.HasLine("CConfigFile::LoadFromMemory() : Invalid file CRC"));

    const std::string missing = dir.File("missing.cfg");
    EXPECT_FALSE(config.Load(missing.c_str()));
    EXPECT_TRUE(log.HasLine("CConfigFile::Load(...) : Cannot open file '" + missing + "' for reading"));

    // Fewer than 12 bytes in memory fail without a word.
    const std::vector<uint8_t> eleven(11, 0);
    EXPECT_FALSE(LoadBytes(config, eleven));
}

TEST(ConfigFileTest, FailedSaveKeepsTheExistingFile)
{
    CLogCapture log;
    CTempDir dir;
    CConfigFile config(kId, kVersion);
    std::string target = dir.Write("locked/GloamTides.cfg", "old bytes");
    // Without write permission no new file can be created in the folder, while the old one stays
    // readable for the comparison.
    ASSERT_EQ(chmod(dir.File("locked").c_str(), 0555), 0);
    // Folder permissions do not bind the superuser; /proc takes no new files from anyone.
    if (geteuid() == 0)
        target = "/proc/version";
    const std::string before = ReadFile(target);
    // ReadFile returns "" for a file it can't open, and comparing two empty texts would prove
    // nothing.
    ASSERT_FALSE(before.empty());

    EXPECT_FALSE(config.Save(target.c_str()));
    EXPECT_TRUE(log.HasLine("CConfigFile::Save(...) : Cannot open file '" + target + "' for writing"));
    EXPECT_EQ(ReadFile(target), before);
    // Write permission comes back so that the contents of the folder can be deleted again.
    chmod(dir.File("locked").c_str(), 0755);

    // A folder that is a file fails the same way.
    const std::string blocked = dir.Write("plain", "x") + "/GloamTides.cfg";
    EXPECT_FALSE(config.Save(blocked.c_str()));
    EXPECT_TRUE(log.HasLine("CConfigFile::Save(...) : Cannot open file '" + blocked + "' for writing"));
}

TEST(ConfigFileTest, SavesKilledAtRandomMomentsLeaveACompleteFileAndAtMostOneTemporary)
{
    CTempDir dir;
    const std::string path = dir.File("GloamTides.cfg");
    // Runs in the child and never returns. The volume alternates between 0.25 and 0.75, so a
    // complete file from any save holds one of the two, together with four profiles.
    const auto savingChild = [&path] {
        CTestProfiles profiles;
        for (const char* pName : {"anna", "Boris", "Chen", "Dagny"})
            profiles.AddProfile(pName);
        CConfigFile config(kId, kVersion);
        config.SetProfiles(&profiles);
        for (uint32_t i = 0;; ++i) {
            config.SetVolume(0, (i & 1) ? 0.25f : 0.75f);
            config.Save(path.c_str());
        }
    };
    // The moments are random but the same on every run.
    std::mt19937 random(75);
    // The delays are microseconds, 0.2 to 3 ms, so that kills fall at different points of the save
    // loop.
    std::uniform_int_distribution<int> delay(200, 3000);
    for (int nKill = 0; nKill < 50; ++nKill) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            savingChild();
            // The child must not get back into the test runner, where it would carry on with the
            // tests as a second process.
            _exit(0);
        }
        // The first round waits for a first save, so that every later load has a file to read.
        do
            usleep(static_cast<useconds_t>(delay(random)));
        while (nKill == 0 && !std::filesystem::exists(path));
        // SIGKILL can't be caught, so the child gets no chance to finish or tidy up a save.
        // Waiting for it makes sure that nobody writes while the file is loaded.
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        CTestProfiles loadedProfiles;
        CConfigFile loaded(kId, kVersion);
        loaded.SetProfiles(&loadedProfiles);
        // The target file has to be whole after each kill; a half-written one would fail the size
        // test or the checksum.
        ASSERT_TRUE(loaded.Load(path.c_str())) << "after kill " << nKill;
        EXPECT_TRUE(loaded.GetVolume(0) == 0.25f || loaded.GetVolume(0) == 0.75f) << "after kill " << nKill;
        EXPECT_EQ(loadedProfiles.GetProfileCount(), 4) << "after kill " << nKill;
        std::vector<std::string> others;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            if (entry.path().filename() != "GloamTides.cfg")
                others.push_back(entry.path().filename().string());
        // The message is evaluated only when the assertion fails, and then the list holds at least
        // two names, so front() has something to return.
        ASSERT_LE(others.size(), 1u) << "after kill " << nKill << ", first " << others.front();
        if (!others.empty()) {
            // The temporary has a fixed name, so an interrupted save leaves a file that the next
            // save uses again, and leftovers don't pile up over the 50 rounds.
            EXPECT_EQ(others.front(), "GloamTides.cfg.tmp");
        }
    }
}

TEST(ConfigFileTest, TypeQueryAnswersTheRootNode)
{
    CConfigFile config(kId, kVersion);
    EXPECT_EQ(config.GetType(), CConfigFile::GetStaticType());
    // The config class is the root of its type chain, so it has no base node to point to.
    EXPECT_EQ(CConfigFile::GetStaticType()->m_pPrimaryBase, nullptr);
    EXPECT_TRUE(config.IsVersionSupported(kVersion));
    // Older versions count as unsupported, in line with the refusal by Serialize tested above.
    EXPECT_FALSE(config.IsVersionSupported(kVersion - 1));
}

}  // namespace
