/*
 * Exercises the list of player profiles and its stored form: a 32-bit count, each name as a length
 * byte and its characters, then the 32-bit index of the active profile, or -1 for none. Write and
 * Read pass a memory file through the same Serialize method, with the archive set to store or to
 * load. The other tests cover name rules, refused profiles and who owns a profile once it is
 * removed.
 */
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/core/PlayerProfile.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CStdGamePlayerProfile;
using Engine::CString;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

class CTestProfiles : public CStdGamePlayerProfiles {
public:
    // The list takes over the object returned here and gives it up again through RemoveProfile.
    CStdGamePlayerProfile* CreateProfile() override { return new CStdGamePlayerProfile; }
};

std::vector<uint8_t> Write(CStdGamePlayerProfiles& profiles)
{
    CMemFile file;
    CArchive archive(&file, true);
    profiles.Serialize(archive, 1);
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

void Read(CStdGamePlayerProfiles& profiles, const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&file, false);
    profiles.Serialize(archive, 1);
}

TEST(PlayerProfileTest, EmptyListStoresZeroAndNoActiveIndex)
{
    CTestProfiles profiles;
    const std::vector<uint8_t> bytes = Write(profiles);
    EXPECT_EQ(bytes, CByteWriter().I32(0).I32(-1).Data());

    CTestProfiles loaded;
    Read(loaded, bytes);
    EXPECT_EQ(loaded.GetProfileCount(), 0);
    EXPECT_EQ(loaded.GetActiveProfile(), nullptr);
}

TEST(PlayerProfileTest, RoundTripKeepsOrderNamesAndActiveProfile)
{
    CTestProfiles profiles;
    profiles.AddProfile("anna");
    CStdGamePlayerProfile* pBoris = profiles.AddProfile("Boris");
    profiles.AddProfile("");
    profiles.SetActiveProfile(pBoris);
    const std::vector<uint8_t> bytes = Write(profiles);
    // The empty name takes a single zero byte, and the final 1 is the position of Boris.
    EXPECT_EQ(bytes, CByteWriter().I32(3).U8(4).Bytes("anna").U8(5).Bytes("Boris").U8(0).I32(1).Data());

    CTestProfiles loaded;
    Read(loaded, bytes);
    ASSERT_EQ(loaded.GetProfileCount(), 3);
    EXPECT_STREQ(loaded.GetProfile(0)->GetName().CStr(), "anna");
    EXPECT_STREQ(loaded.GetProfile(1)->GetName().CStr(), "Boris");
    EXPECT_TRUE(loaded.GetProfile(2)->GetName().IsEmpty());
    EXPECT_EQ(loaded.GetActiveProfile(), loaded.GetProfile(1));
}

TEST(PlayerProfileTest, StoredActiveIndexOutsideTheListMeansNoActiveProfile)
{
    const struct {
        int32_t nIndex;
        int nExpected;  // -1: none
    } cases[] = {{-1, -1}, {0, 0}, {1, 1}, {2, -1}, {7, -1}, {-5, -1}};
    for (const auto& c : cases) {
        CTestProfiles loaded;
        // With two profiles only 0 and 1 are usable. Another index still loads the list, just
        // without an active profile.
        Read(loaded, CByteWriter().I32(2).U8(1).Bytes("a").U8(1).Bytes("b").I32(c.nIndex).Data());
        ASSERT_EQ(loaded.GetProfileCount(), 2);
        EXPECT_EQ(loaded.GetActiveProfile(), c.nExpected < 0 ? nullptr : loaded.GetProfile(c.nExpected))
            << "stored index " << c.nIndex;
    }
}

TEST(PlayerProfileTest, ImpossibleCountsAndCutDataFailWithoutTouchingTheList)
{
    // In turn: a negative count, a count far beyond the data, three names announced but one
    // stored, a name shorter than its length byte says, and a missing active index.
    const std::vector<uint8_t> inputs[] = {
        CByteWriter().I32(-1).I32(-1).Data(),
        CByteWriter().I32(0x7FFFFFFF).I32(-1).Data(),
        CByteWriter().I32(3).U8(1).Bytes("a").I32(-1).Data(),
        CByteWriter().I32(1).U8(9).Bytes("abc").Data(),
        CByteWriter().I32(1).U8(1).Bytes("a").Data(),
    };
    for (const auto& bytes : inputs) {
        CTestProfiles profiles;
        profiles.SetActiveProfile(profiles.AddProfile("kept"));
        const std::string error = ErrorOf([&] { Read(profiles, bytes); });
        // rfind with position 0 tests for a prefix, so the rest of the message is left open.
        EXPECT_EQ(error.rfind("Archive serialization error: Cannot read ", 0), 0u) << error;
        // The last input fails only after its one name has been read, so loading must finish
        // before the old list is replaced.
        ASSERT_EQ(profiles.GetProfileCount(), 1);
        EXPECT_STREQ(profiles.GetActiveProfile()->GetName().CStr(), "kept");
    }
}

TEST(PlayerProfileTest, NameChecksDifferInCaseRules)
{
    CTestProfiles profiles;
    CStdGamePlayerProfile* pAnna = profiles.AddProfile("anna");
    EXPECT_TRUE(profiles.ContainsName("ANNA"));
    EXPECT_TRUE(profiles.ContainsName("anna"));
    EXPECT_FALSE(profiles.ContainsName("ann"));
    EXPECT_FALSE(profiles.ContainsName(""));
    // ContainsName ignores case, but IsNameUnique doesn't, so ANNA is unique beside anna. The
    // profile passed in is left out of the comparison and may keep its own name.
    EXPECT_TRUE(profiles.IsNameUnique(nullptr, "ANNA"));
    EXPECT_FALSE(profiles.IsNameUnique(nullptr, "anna"));
    EXPECT_TRUE(profiles.IsNameUnique(pAnna, "anna"));
    profiles.AddProfile("");
    EXPECT_TRUE(profiles.ContainsName(""));
}

TEST(PlayerProfileTest, TrimAndValidateNames)
{
    // Only spaces and tabs are cut, and only at the ends. A line feed stays, which makes it a
    // valid name.
    const struct {
        const char* szName;
        const char* szTrimmed;
    } cases[] = {
        {" \t ", ""}, {"", ""}, {"  Mary Ann\t", "Mary Ann"}, {"\tx", "x"}, {"a  b", "a  b"}, {" \n ", "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(CStdGamePlayerProfiles::TrimName(c.szName).CStr(), c.szTrimmed) << '[' << c.szName << ']';
        EXPECT_EQ(CStdGamePlayerProfiles::IsValidName(c.szName), c.szTrimmed[0] != '\0') << '[' << c.szName << ']';
    }
}

TEST(PlayerProfileTest, ForeignProfilesAreRefused)
{
    CTestProfiles profiles;
    profiles.AddProfile("anna");
    CStdGamePlayerProfile foreign;
    foreign.SetName("ghost");
    const char* szExpected =
        "CStdGamePlayerProfiles::GetProfileIndexSafe(...) : FAILED : Can't find profile index (Name = 'ghost')";
    EXPECT_EQ(ErrorOf([&] { profiles.GetProfileIndexSafe(&foreign); }), szExpected);
    // The index lookup runs here as well and throws before the active profile changes.
    EXPECT_EQ(ErrorOf([&] { profiles.SetActiveProfile(&foreign); }), szExpected);
    EXPECT_EQ(profiles.GetActiveProfile(), nullptr);
    EXPECT_EQ(profiles.GetProfileIndexSafe(profiles.GetProfile(0)), 0);
}

TEST(PlayerProfileTest, RemovingHandsTheProfileOverAndClearsOnlyItsOwnActiveState)
{
    CTestProfiles profiles;
    CStdGamePlayerProfile* pA = profiles.AddProfile("a");
    CStdGamePlayerProfile* pB = profiles.AddProfile("b");
    profiles.AddProfile("c");
    profiles.SetActiveProfile(pB);

    std::unique_ptr<CStdGamePlayerProfile> removed = profiles.RemoveProfile(0);
    EXPECT_EQ(removed.get(), pA);
    // The active profile follows the object, not its index: removing a moves b from 1 to 0, and b
    // stays active.
    EXPECT_EQ(profiles.GetActiveProfile(), pB);
    EXPECT_EQ(profiles.GetProfileIndexSafe(pB), 0);

    // The assignment destroys the profile held so far, so pA must not be used from here on.
    removed = profiles.RemoveProfile(0);
    EXPECT_EQ(removed.get(), pB);
    EXPECT_EQ(profiles.GetActiveProfile(), nullptr);
    EXPECT_EQ(profiles.GetProfileCount(), 1);
    // An index outside the list gives null instead of an exception.
    EXPECT_EQ(profiles.RemoveProfile(5), nullptr);

    profiles.SetActiveProfile(profiles.GetProfile(0));
    profiles.SetActiveProfile(nullptr);
    EXPECT_EQ(profiles.GetActiveProfile(), nullptr);
}

TEST(PlayerProfileTest, TypeQueriesAnswerTheirOwnRootNodes)
{
    CTestProfiles profiles;
    CStdGamePlayerProfile* pProfile = profiles.AddProfile("a");
    // Types are compared by the address of their static node, and a root node has no primary base.
    EXPECT_EQ(pProfile->GetType(), CStdGamePlayerProfile::GetStaticType());
    EXPECT_EQ(profiles.GetType(), CStdGamePlayerProfiles::GetStaticType());
    EXPECT_NE(CStdGamePlayerProfile::GetStaticType(), CStdGamePlayerProfiles::GetStaticType());
    EXPECT_EQ(CStdGamePlayerProfile::GetStaticType()->m_pPrimaryBase, nullptr);
}

}  // namespace
