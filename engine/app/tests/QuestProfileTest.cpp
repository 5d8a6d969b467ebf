/*
 * Checks how a quest profile, and the game configuration file that carries it, are stored, loaded
 * and rejected. Write and Read send a profile through an in-memory archive, while OldProfile and
 * GamePayload build bytes by hand, so the reader also meets data its own writer did not make. Fill
 * and ExpectSame serve the round trips as a pair. The offsets used to damage or swap stored counts
 * follow the row order spelled out in OldProfile, so a change of layout touches both. Some tests
 * use no bytes and check the queries and bookkeeping directly on a profile.
 */
#include "engine/app/GameConfigFile.h"
#include "engine/app/QuestProfile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"

#include "tests/support/ByteWriter.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::CByteWriter;

// Both answers are fixed at construction and decide which optional rows a profile stores: touch
// rows, achievement rows, both or neither. A profile with no owner stores as many bytes as one
// whose owner answers false twice.
class CFakeOwner : public IQuestProfileOwner {
public:
    CFakeOwner(bool bTouch, bool bAchievements) : m_bTouch(bTouch), m_bAchievements(bAchievements) {}
    bool IsTouchInputEnabled() const override { return m_bTouch; }
    bool AreAchievementsEnabled() const override { return m_bAchievements; }

private:
    bool m_bTouch;
    bool m_bAchievements;
};

// Profile list whose factory method makes quest profiles. That is what allows the static_cast to
// CQuestProfile on the results of AddProfile and GetProfile further down.
class CQuestProfiles : public CStdGamePlayerProfiles {
public:
    explicit CQuestProfiles(IQuestProfileOwner* pOwner) : m_pOwner(pOwner) {}
    Engine::CStdGamePlayerProfile* CreateProfile() override { return new CQuestProfile(m_pOwner); }

private:
    // Plain pointer handed to each new profile; null gives profiles without the owner's rows. The
    // tests declare the owner before the list, so it outlives the profiles that use it.
    IQuestProfileOwner* m_pOwner;
};

// Returns a copy of the stored bytes, made before the local stream goes away. The same Serialize
// stores or loads depending on the archive's second argument (true here, false in Read), which is
// why the profile is taken by non-const reference.
std::vector<uint8_t> Write(CQuestProfile& profile, uint32_t nVersion = CGameConfigFile::kVersion)
{
    CMemFile stream;
    CArchive archive(&stream, true);
    profile.Serialize(archive, nVersion);
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetSize());
}

// Reads a profile from bytes; returns how many bytes it used.
int Read(CQuestProfile& profile, const std::vector<uint8_t>& bytes, uint32_t nVersion)
{
    // The version is not part of these bytes. The caller supplies it, and it must fit the data,
    // since it decides which rows the reader expects.
    CMemFile stream(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&stream, false);
    profile.Serialize(archive, nVersion);
    // Tests compare this position with the size of the data. That catches a row skipped or read
    // with the wrong width even when the checked fields happen to look right.
    return stream.Tell();
}

// Turns a failed read into its message. When nothing is thrown, the fixed text makes the caller's
// prefix check fail with a readable reason; exceptions of other types pass through to the test
// framework.
std::string ReadError(CQuestProfile& profile, const std::vector<uint8_t>& bytes, uint32_t nVersion)
{
    try {
        Read(profile, bytes, nVersion);
    } catch (const Engine::CException& e) {
        return e.GetMessage().CStr();
    }
    return "no exception";
}

std::vector<uint8_t> StreamBytes(const CMemFile& stream)
{
    // The cast only makes the accessors callable on a const reference; the contents are just
    // copied out.
    CMemFile& s = const_cast<CMemFile&>(stream);
    return std::vector<uint8_t>(s.GetData(), s.GetData() + s.GetSize());
}

// Sets values that show up mistakes in a round trip: the three counters differ from one another,
// as do the three achievement lists, so swapped rows are noticed, and -17 checks that the sign
// survives. A field added to the profile needs a line here and one in ExpectSame, or its storage
// goes unchecked.
void Fill(CQuestProfile& p)
{
    p.SetName("anna");
    p.m_bProgressFlag3 = true;
    p.m_bProgressFlag1 = false;
    p.m_bFinalChapter = true;
    p.m_bProgressFlag2 = true;
    p.m_bCompleted = true;
    p.m_bBonus = true;
    p.m_bProgressFlag4 = true;
    p.m_bGameModeChosen = true;
    p.m_bExpertMode = true;
    p.m_bGameFlag1 = true;
    p.m_bGameFlag7 = true;
    p.m_bGameFlag2 = true;
    p.m_bProgressReset = true;
    p.m_nStoryChapterSlot = 3;
    p.m_nSharedCounter = -17;
    p.m_bHintBackTip = false;
    p.m_bReviewRequested = true;
    p.m_bHintCoinsTipShown = true;
    p.m_bCombineHintShown = true;
    p.m_bCombineHintPending = true;
    p.m_nSavedLocation = 12;
    p.m_bTouchValue = true;
    // Five characters without the terminating zero: the saves are raw byte streams that carry
    // their own length.
    p.m_storySave.Write("story", 5);
    // Only slot 4 gets contents, so a reader that shifts the slots by one is caught by the
    // comparison per slot.
    p.m_replaySaves[4].Write("replay4", 7);
    p.m_chapters = {1, 1, 0, 1, 0, 0};
    p.m_committedIds = {7, 9};
    p.m_pendingIds = {11};
    // Indexing does not grow a vector, so a fresh profile must already hold at least 32 flag bits
    // for the entry at 31 to exist.
    p.m_flagBits[0] = true;
    p.m_flagBits[31] = true;
    p.m_nAchievementCounterA = 5;
    p.m_nAchievementCounterB = 6;
    p.m_nAchievementCounterC = 7;
    p.m_earnedAchievements = {1, 2};
    p.m_postedAchievements = {2};
    p.m_announcedAchievements = {1};
    p.m_bBlockFlag1 = true;
    p.m_bBlockFlag2 = true;
    p.m_bGameFlag4 = false;
    p.m_nLocation = 42;
}

// Compares field by field instead of with one equality, so a failure names the field, and EXPECT
// lets the remaining fields be checked too.
void ExpectSame(const CQuestProfile& a, const CQuestProfile& b)
{
    EXPECT_STREQ(a.GetName().CStr(), b.GetName().CStr());
    EXPECT_EQ(a.m_bProgressFlag3, b.m_bProgressFlag3);
    EXPECT_EQ(a.m_bProgressFlag1, b.m_bProgressFlag1);
    EXPECT_EQ(a.m_bFinalChapter, b.m_bFinalChapter);
    EXPECT_EQ(a.m_bProgressFlag2, b.m_bProgressFlag2);
    EXPECT_EQ(a.m_bCompleted, b.m_bCompleted);
    EXPECT_EQ(a.m_bBonus, b.m_bBonus);
    EXPECT_EQ(a.m_bProgressFlag4, b.m_bProgressFlag4);
    EXPECT_EQ(a.m_bGameModeChosen, b.m_bGameModeChosen);
    EXPECT_EQ(a.m_bExpertMode, b.m_bExpertMode);
    EXPECT_EQ(a.m_bGameFlag1, b.m_bGameFlag1);
    EXPECT_EQ(a.m_bGameFlag7, b.m_bGameFlag7);
    EXPECT_EQ(a.m_bGameFlag2, b.m_bGameFlag2);
    EXPECT_EQ(a.m_bProgressReset, b.m_bProgressReset);
    EXPECT_EQ(a.m_nStoryChapterSlot, b.m_nStoryChapterSlot);
    EXPECT_EQ(a.m_nSharedCounter, b.m_nSharedCounter);
    EXPECT_EQ(a.m_bHintBackTip, b.m_bHintBackTip);
    EXPECT_EQ(a.m_bReviewRequested, b.m_bReviewRequested);
    EXPECT_EQ(a.m_bHintCoinsTipShown, b.m_bHintCoinsTipShown);
    EXPECT_EQ(a.m_bCombineHintShown, b.m_bCombineHintShown);
    EXPECT_EQ(a.m_bCombineHintPending, b.m_bCombineHintPending);
    EXPECT_EQ(a.m_nSavedLocation, b.m_nSavedLocation);
    EXPECT_EQ(a.m_bTouchValue, b.m_bTouchValue);
    // Only the contents are compared. The stream positions may differ: a save just written to need
    // not stand where a loaded one does, which is at 0.
    EXPECT_EQ(StreamBytes(a.m_storySave), StreamBytes(b.m_storySave));
    // The index is added to the failure text because the slots would otherwise give the same
    // message.
    for (size_t i = 0; i < a.m_replaySaves.size(); ++i)
        EXPECT_EQ(StreamBytes(a.m_replaySaves[i]), StreamBytes(b.m_replaySaves[i])) << i;
    EXPECT_EQ(a.m_chapters, b.m_chapters);
    EXPECT_EQ(a.m_committedIds, b.m_committedIds);
    EXPECT_EQ(a.m_pendingIds, b.m_pendingIds);
    EXPECT_EQ(a.m_flagBits, b.m_flagBits);
    EXPECT_EQ(a.m_nAchievementCounterA, b.m_nAchievementCounterA);
    EXPECT_EQ(a.m_nAchievementCounterB, b.m_nAchievementCounterB);
    EXPECT_EQ(a.m_nAchievementCounterC, b.m_nAchievementCounterC);
    EXPECT_EQ(a.m_earnedAchievements, b.m_earnedAchievements);
    EXPECT_EQ(a.m_postedAchievements, b.m_postedAchievements);
    EXPECT_EQ(a.m_announcedAchievements, b.m_announcedAchievements);
    EXPECT_EQ(a.m_bBlockFlag1, b.m_bBlockFlag1);
    EXPECT_EQ(a.m_bBlockFlag2, b.m_bBlockFlag2);
    EXPECT_EQ(a.m_bGameFlag4, b.m_bGameFlag4);
    EXPECT_EQ(a.m_nLocation, b.m_nLocation);
}

// A profile as an older build stored it (owner without touch input and achievements): every field set to a
// recognisable non-default value; rows 6, 7 and 19 and row 37 only when asked.
CByteWriter OldProfile(bool bCompletionRows, bool bLocationRow)
{
    // With both arguments false this comes to 97 bytes. The completion rows add three single
    // bytes, giving 100, and the location row four more, giving 104. No count or version in the
    // data announces these rows, so the reader has to know them from the version alone.
    CByteWriter w;
    // A name is a length byte followed by its characters, four bytes here. An empty name is the
    // single byte 0, which the offset sums below rely on.
    w.U8(3).Bytes("old");
    w.U8(1).U8(1).U8(1).U8(1);  // progress 3, progress 1, final chapter, progress 2
    if (bCompletionRows)
        w.U8(1).U8(1);  // completion, bonus
    w.U8(1).U8(1).U8(1).U8(1).U8(1).U8(1).U8(1);  // progress 4, game 6, expert, game 1, game 7, game 2, game 3
    w.I32(2).I32(9);                               // story slot, shared counter
    w.U8(0).U8(1);                                 // hint-back tip, game 5
    if (bCompletionRows)
        w.U8(0);  // hint-coins tip shown
    w.U8(1).U8(1);  // combine hint shown, pending
    // Seven streams, the story save and six replay saves. An empty one is nothing but its 32-bit
    // byte count.
    for (int i = 0; i < 7; ++i)
        w.U32(0);                          // story and replay saves
    // The count 6 comes first, then one 32-bit value per chapter, 28 bytes together.
    w.U32(6).I32(1).I32(1).I32(0).I32(0).I32(0).I32(0);
    w.U32(0).U32(0);                       // committed, pending
    // A 32-bit count and one byte per flag. With a count of 2, the loaded vector is expected to
    // hold exactly two entries, whatever size a fresh profile has.
    w.U32(2).U8(1).U8(0);                  // flag bits
    if (bLocationRow)
        w.I32(77);
    return w;
}

// Each profile is read with the same owner it was written with. The owner's answers are not in the
// data, so a different owner would look for other rows and lose its place.
TEST(QuestProfileTest, WrittenProfileReadsBackEqualForEveryOwnerKind)
{
    CFakeOwner full(true, true);
    CFakeOwner plain(false, false);
    // The casts give the list a single element type; from two CFakeOwner pointers and a nullptr
    // the loop could not deduce one.
    for (IQuestProfileOwner* pOwner : {static_cast<IQuestProfileOwner*>(&full), static_cast<IQuestProfileOwner*>(&plain),
                                       static_cast<IQuestProfileOwner*>(nullptr)}) {
        CQuestProfile written(pOwner);
        Fill(written);
        const std::vector<uint8_t> bytes = Write(written);
        CQuestProfile read(pOwner);
        EXPECT_EQ(Read(read, bytes, CGameConfigFile::kVersion), static_cast<int>(bytes.size()));
        if (pOwner == &full) {
            ExpectSame(written, read);
        } else {
            // Without touch input and achievements those fields keep their defaults.
            CQuestProfile expected(pOwner);
            Fill(expected);
            // Supplies the default values, so the expectation follows the constructor instead of
            // repeating its numbers.
            const CQuestProfile fresh(nullptr);
            expected.m_nSavedLocation = fresh.m_nSavedLocation;
            expected.m_bTouchValue = fresh.m_bTouchValue;
            expected.m_nAchievementCounterA = expected.m_nAchievementCounterB = expected.m_nAchievementCounterC = 0;
            expected.m_earnedAchievements.clear();
            expected.m_postedAchievements.clear();
            expected.m_announcedAchievements.clear();
            expected.m_bBlockFlag1 = expected.m_bBlockFlag2 = false;
            expected.m_bGameFlag4 = fresh.m_bGameFlag4;
            ExpectSame(expected, read);
        }
        // Holds for all three owner kinds, so the location is not one of the owner's rows.
        EXPECT_EQ(read.m_nLocation, 42);
    }
}

TEST(QuestProfileTest, TouchAndAchievementRowsDependOnTheOwner)
{
    // Touch rows: int32 + bool. Achievement rows: three int32, three empty lists, three bools.
    struct Case {
        bool bHasOwner;
        bool bTouch;
        bool bAchievements;
        size_t nExtra;
    };
    // The first case answers true twice yet expects no extra bytes, because no owner is passed at
    // all. The last one is the sum of the two groups: 5 + 27 = 32.
    const Case cases[] = {
        {false, true, true, 0}, {true, false, false, 0}, {true, true, false, 5}, {true, false, true, 27},
        {true, true, true, 32},
    };
    // Sizes are compared with a profile without owner, so the table stays valid when a row common
    // to all profiles is added.
    CQuestProfile bare(nullptr);
    const size_t nBase = Write(bare).size();
    for (const Case& c : cases) {
        CFakeOwner owner(c.bTouch, c.bAchievements);
        CQuestProfile profile(c.bHasOwner ? &owner : nullptr);
        EXPECT_EQ(Write(profile).size(), nBase + c.nExtra) << c.bHasOwner << c.bTouch << c.bAchievements;
    }
}

TEST(QuestProfileTest, OlderDataVersionsReadOnlyTheRowsTheyHold)
{
    struct Case {
        uint32_t nVersion;
        bool bCompletionRows;
        bool bLocationRow;
        bool bCompleted;
        bool bHintCoinsShown;
        int32_t nLocation;
    };
    // Where a version lacks a row, the field gets a fixed result: at 0x10005 completion and bonus
    // become false, but the hint-coins tip counts as shown. The location stays 0 until 0x10009,
    // the first version here that stores it.
    const Case cases[] = {
        {0x10005, false, false, false, true, 0},
        {0x10006, true, false, true, false, 0},
        {0x10008, true, false, true, false, 0},
        {0x10009, true, true, true, false, 77},
    };
    for (const Case& c : cases) {
        const CByteWriter w = OldProfile(c.bCompletionRows, c.bLocationRow);
        CQuestProfile profile(nullptr);
        // A fresh profile has completion and bonus false: set them so that the reader must clear them itself.
        profile.m_bCompleted = profile.m_bBonus = true;
        // Using up exactly all bytes proves that the right rows were expected: reading 0x10005
        // data with the completion rows would take three bytes too many and shift the fields
        // behind them.
        EXPECT_EQ(Read(profile, w.Data(), c.nVersion), static_cast<int>(w.Size())) << std::hex << c.nVersion;
        EXPECT_EQ(profile.m_bCompleted, c.bCompleted) << std::hex << c.nVersion;
        EXPECT_EQ(profile.m_bBonus, c.bCompleted) << std::hex << c.nVersion;
        EXPECT_EQ(profile.m_bHintCoinsTipShown, c.bHintCoinsShown) << std::hex << c.nVersion;
        EXPECT_EQ(profile.m_nLocation, c.nLocation) << std::hex << c.nVersion;
        EXPECT_EQ(profile.m_nSharedCounter, 9);
        EXPECT_EQ(profile.m_flagBits, (std::vector<bool>{true, false}));
        EXPECT_EQ(profile.m_chapters, (std::vector<int32_t>{1, 1, 0, 0, 0, 0}));
    }
}

TEST(QuestProfileTest, CountsBeyondTheDataFailWithTheReadErrorBeforeAnythingIsSized)
{
    // Offsets of the counts in a bare profile with an empty name (version 0x10009): the name takes one byte, the
    // flag and counter rows 26 bytes; then the seven streams, the chapter list, the id lists and the flag bits.
    CQuestProfile bare(nullptr);
    // Each case damages a fresh copy of these valid bytes, so only the one patched count can cause
    // the error.
    const std::vector<uint8_t> good = Write(bare);
    struct Case {
        const char* pName;
        size_t nOffset;
    };
    // Each empty stream takes 4 bytes, so the story count is at 27, replay 5 at 27 + 24 = 51, the
    // chapter count at 27 + 28 = 55, the committed ids at 55 + 4 + 24 = 83, and the flag bits at
    // 91, past two empty id lists.
    const size_t nStreams = 1 + 26;
    const Case cases[] = {
        {"story stream", nStreams},
        {"replay stream 5", nStreams + 6 * 4},
        {"chapter list", nStreams + 7 * 4},
        {"committed ids", nStreams + 7 * 4 + 4 + 24},
        {"flag bits", nStreams + 7 * 4 + 4 + 24 + 8},
    };
    for (const Case& c : cases) {
        // The first count is a believable number that merely exceeds the data. The second is -16
        // when taken as signed, and multiplied by an element size of 4 it no longer fits 32 bits,
        // so a length check that wraps around would let it through.
        for (uint32_t nCount : {0x10000u, 0xFFFFFFF0u}) {
            std::vector<uint8_t> bytes = good;
            // Copies the count in the host's byte order, which has to match the archive's
            // low-byte-first order.
            std::memcpy(&bytes[c.nOffset], &nCount, 4);
            CQuestProfile profile(nullptr);
            const std::string message = ReadError(profile, bytes, CGameConfigFile::kVersion);
            // A search limited to position 0 tests for a prefix, so the rest of the message, which
            // can differ between rows, is left open.
            EXPECT_EQ(message.rfind("Archive serialization error: Cannot read ", 0), 0u) << c.pName << ": " << message;
        }
    }
}

TEST(QuestProfileTest, ChapterListLongerThanSixKeepsTheFirstSixAndStaysReadable)
{
    CQuestProfile bare(nullptr);
    std::vector<uint8_t> bytes = Write(bare);
    // Position 55: the name byte, 26 bytes of flags and counters, and seven empty streams.
    const size_t nChapterCount = 1 + 26 + 7 * 4;
    CByteWriter list;
    list.U32(8);
    for (int32_t v : {1, 0, 1, 0, 1, 1, 1, 1})
        list.I32(v);
    // Takes out the old list, 4 + 24 = 28 bytes, and puts 4 + 32 = 36 bytes in its place;
    // everything behind it moves back by 8.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(nChapterCount),
                bytes.begin() + static_cast<std::ptrdiff_t>(nChapterCount + 4 + 24));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(nChapterCount), list.Data().begin(), list.Data().end());
    CQuestProfile profile(nullptr);
    // The two surplus values must be read and dropped. If the reader stopped after six, the id
    // lists would start in the middle of the chapter list.
    EXPECT_EQ(Read(profile, bytes, CGameConfigFile::kVersion), static_cast<int>(bytes.size()));
    EXPECT_EQ(profile.m_chapters, (std::vector<int32_t>{1, 0, 1, 0, 1, 1}));
}

TEST(QuestProfileTest, ReadingAStreamReplacesItsContents)
{
    CQuestProfile written(nullptr);
    written.m_storySave.Write("ab", 2);
    CQuestProfile read(nullptr);
    // The old contents are longer than the new ones, so a reader that only overwrote the start
    // would leave a tail behind "ab".
    read.m_storySave.Write("longer old contents", 19);
    Read(read, Write(written), CGameConfigFile::kVersion);
    EXPECT_EQ(StreamBytes(read.m_storySave), (std::vector<uint8_t>{'a', 'b'}));
    // The loaded save is left at its beginning, so its user can read it without seeking first.
    EXPECT_EQ(read.m_storySave.Tell(), 0);
}

TEST(QuestProfileTest, ChapterListQueries)
{
    struct Case {
        std::vector<int32_t> chapters;
        int32_t nLeading;
        bool bAny;
        bool bAllDone;
        bool bAllButLastDone;
        bool bOnlyLastOpen;
        bool bOnlyLastOpenIgnoringLast;
    };
    // Passing true leaves the last chapter out of the question. For 1 1 1 1 0 0 the first five are
    // looked at, and only the fifth is open, so the last column is true; for 1 1 1 1 1 0 those
    // five are all done, so it is false. The last row shows that the leading count stops at the
    // first open chapter even when a later one is done.
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1}, 6, true, true, true, false, false},
        {{1, 1, 1, 1, 1, 0}, 5, true, false, true, true, false},
        {{1, 0, 1, 1, 1, 0}, 1, true, false, false, false, false},
        {{1, 1, 1, 1, 0, 0}, 4, true, false, false, false, true},
        {{0, 0, 0, 0, 0, 0}, 0, false, false, false, false, false},
        {{0, 1, 0, 0, 0, 0}, 0, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        CQuestProfile profile(nullptr);
        profile.m_chapters = c.chapters;
        EXPECT_EQ(profile.CountLeadingDoneChapters(), c.nLeading);
        EXPECT_EQ(profile.IsAnyChapterDone(), c.bAny);
        EXPECT_EQ(profile.AreChaptersDone(false), c.bAllDone);
        EXPECT_EQ(profile.AreChaptersDone(true), c.bAllButLastDone);
        EXPECT_EQ(profile.IsOnlyLastChapterOpen(false), c.bOnlyLastOpen);
        EXPECT_EQ(profile.IsOnlyLastChapterOpen(true), c.bOnlyLastOpenIgnoringLast);
    }
}

TEST(QuestProfileTest, MarkChapterDoneAndClearProgress)
{
    CQuestProfile profile(nullptr);
    // The first argument gives a number for each slot, and every slot holding the wanted one is
    // marked. The 3 stands at positions 1 and 5, so both are set and the others stay 0.
    profile.MarkChapterDone({0, 3, 2, 1, 4, 3}, 3);
    EXPECT_EQ(profile.m_chapters, (std::vector<int32_t>{0, 1, 0, 0, 0, 1}));

    profile.m_nStoryChapterSlot = 4;
    profile.m_bCompleted = profile.m_bBonus = profile.m_bProgressFlag4 = true;
    profile.m_bGameFlag2 = profile.m_bProgressReset = profile.m_bGameModeChosen = true;
    // Set along with the others because it must survive: clearing resets selected fields and not
    // the whole profile.
    profile.m_bGameFlag1 = true;
    profile.m_storySave.Write("state", 5);
    profile.ClearProgress();
    EXPECT_EQ(profile.m_chapters, (std::vector<int32_t>(6, 0)));
    EXPECT_EQ(profile.m_nStoryChapterSlot, 0);
    EXPECT_FALSE(profile.m_bCompleted || profile.m_bBonus || profile.m_bProgressFlag4);
    EXPECT_FALSE(profile.m_bGameFlag2 || profile.m_bProgressReset || profile.m_bGameModeChosen);
    EXPECT_TRUE(profile.m_bGameFlag1);
    EXPECT_EQ(profile.m_storySave.GetSize(), 0);
}

TEST(QuestProfileTest, PendingIdsAndAchievementBookkeeping)
{
    CQuestProfile profile(nullptr);
    profile.AddPendingId(7);
    // A repeated id is dropped while it is still pending, and line by line below also once it has
    // been committed, so 7 ends up in the lists just once.
    profile.AddPendingId(7);
    profile.AddPendingId(8);
    profile.CommitPendingIds();
    profile.AddPendingId(7);  // already committed
    profile.AddPendingId(9);
    EXPECT_EQ(profile.m_committedIds, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(profile.m_pendingIds, (std::vector<int32_t>{9}));

    profile.m_earnedAchievements = {3, 5, 6};
    profile.m_announcedAchievements = {5};
    // The leftover 99 must vanish: the call replaces the contents of the output list and does not
    // append to it.
    std::vector<int32_t> newIds{99};
    profile.CollectNewAchievements(newIds);
    EXPECT_EQ(newIds, (std::vector<int32_t>{3, 6}));
    // The first call also records 3 and 6 as announced, so asking again without a new achievement
    // gives an empty list.
    profile.CollectNewAchievements(newIds);
    EXPECT_TRUE(newIds.empty());
    EXPECT_TRUE(profile.HasEarnedAchievement(6));
    EXPECT_FALSE(profile.HasEarnedAchievement(4));
}

// The configuration payload of the game's file, hand-built up to the profiles list.
CByteWriter GamePayload(uint32_t nFileId, uint32_t nVersion)
{
    // The file id and version appear twice, at the start and again after the background index and
    // the intro flag. Both pairs get the same values, so a wrong one is met at the first pair.
    CByteWriter w;
    w.U32(nFileId).U32(nVersion).I32(31).U8(1);
    w.U32(nFileId).U32(nVersion).U8(0).U8(1).U8(1).F32(0.25f).F32(0.75f).U32(1).U32(2).U32(3);
    return w;
}

TEST(GameConfigFileTest, VersionsAndFileIdDecideBeforeAnyProfileIsRead)
{
    struct Case {
        uint32_t nFileId;
        uint32_t nVersion;
        bool bAccepted;
    };
    // The accepted versions are no simple range: 0x10005 and 0x10008 pass while 0x10007 between
    // them is refused. The last case has a good version and fails on the file id alone.
    const Case cases[] = {
        {CGameConfigFile::kFileId, 0x10004, false}, {CGameConfigFile::kFileId, 0x10005, true},
        {CGameConfigFile::kFileId, 0x10007, false}, {CGameConfigFile::kFileId, 0x10008, true},
        {CGameConfigFile::kFileId, 0x10009, true},  {0xFDFDFDFD, 0x10009, false},
    };
    for (const Case& c : cases) {
        CGameConfigFile file;
        CQuestProfiles profiles(nullptr);
        file.SetProfiles(&profiles);
        // An empty profiles list follows, then the old profile: a rejected file must not get that far.
        CByteWriter w = GamePayload(c.nFileId, c.nVersion);
        // The number of profiles in the list, matching the count of 1 expected after an accepted
        // load.
        w.I32(1);
        // Picks the row set that fits each version. For the refused versions the choice has no
        // effect, as reading stops before the profile.
        const CByteWriter profile = OldProfile(c.nVersion <= 0x10009 && c.nVersion >= 0x10006, c.nVersion >= 0x10009);
        w.Bytes(profile.Data().data(), profile.Size());
        w.I32(0);
        CMemFile stream(w.Data().data(), static_cast<int>(w.Size()));
        CArchive archive(&stream, false);
        EXPECT_EQ(file.Serialize(archive, c.nVersion), c.bAccepted) << std::hex << c.nVersion;
        if (c.bAccepted) {
            EXPECT_EQ(file.m_nLoadedVersion, static_cast<int32_t>(c.nVersion));
            EXPECT_EQ(file.m_nBackgroundIndex, 31);
            EXPECT_TRUE(file.m_bIntroSeen);
            EXPECT_FLOAT_EQ(file.GetVolume(1), 0.75f);
            ASSERT_EQ(profiles.GetProfileCount(), 1);
            EXPECT_STREQ(profiles.GetProfile(0)->GetName().CStr(), "old");
            EXPECT_EQ(stream.Tell(), static_cast<int>(w.Size()));
        } else {
            EXPECT_EQ(profiles.GetProfileCount(), 0);
            // Only the first file id and version, 4 bytes each, have been taken from the stream.
            EXPECT_EQ(stream.Tell(), 8);
        }
    }
}

TEST(GameConfigFileTest, SavedFileWithProfilesLoadsBackAndACutStreamFailsTheLoad)
{
    TestSupport::CLogCapture log;
    CFakeOwner owner(true, true);
    auto saved = CGameConfigFile::CreateForGame(0.8f, 0.7f);
    EXPECT_TRUE(saved->IsModified());
    EXPECT_EQ(saved->GetType()->m_pPrimaryBase, CConfigFile::GetStaticType());
    CQuestProfiles savedProfiles(&owner);
    saved->SetProfiles(&savedProfiles);
    saved->m_nBackgroundIndex = 5;
    auto* pProfile = static_cast<CQuestProfile*>(savedProfiles.AddProfile("anna"));
    Fill(*pProfile);
    pProfile->SetName("anna");
    // Which profile is active belongs to the saved state and is compared after loading, by
    // pointer, with the loaded list's own entry.
    savedProfiles.SetActiveProfile(pProfile);
    CMemFile memory;
    ASSERT_TRUE(saved->SaveToMemory(memory));

    CGameConfigFile loaded;
    CQuestProfiles loadedProfiles(&owner);
    loaded.SetProfiles(&loadedProfiles);
    ASSERT_TRUE(loaded.LoadFromMemory(memory));
    EXPECT_EQ(loaded.m_nBackgroundIndex, 5);
    EXPECT_FLOAT_EQ(loaded.GetVolume(0), 0.8f);
    EXPECT_FLOAT_EQ(loaded.GetVolume(1), 0.7f);
    ASSERT_EQ(loadedProfiles.GetProfileCount(), 1);
    ExpectSame(*pProfile, *static_cast<CQuestProfile*>(loadedProfiles.GetProfile(0)));
    EXPECT_EQ(loadedProfiles.GetActiveProfile(), loadedProfiles.GetProfile(0));

    // A story stream whose count runs past the data: the load fails cleanly and keeps the list as it was.
    pProfile->m_storySave.Reset();
    // With the save reduced to one byte, its stored form is the count 1 followed by x, which is
    // the pattern searched for below.
    pProfile->m_storySave.Write("x", 1);
    CMemFile plain;
    CArchive archive(&plain, true);
    archive.WriteUInt32(CGameConfigFile::kFileId);
    archive.WriteUInt32(CGameConfigFile::kVersion);
    saved->Serialize(archive, CGameConfigFile::kVersion);
    std::vector<uint8_t> bytes(plain.GetData(), plain.GetData() + plain.GetSize());
    const uint8_t needle[] = {1, 0, 0, 0, 'x'};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(needle), std::end(needle));
    ASSERT_NE(at, bytes.end());
    // Still positive as a signed number, so a test for negative counts does not stop it; only a
    // comparison with the bytes left does.
    const uint32_t nHuge = 0x7FFFFFF0u;
    std::memcpy(&*at, &nHuge, 4);
    CGameConfigFile cut;
    CQuestProfiles cutProfiles(&owner);
    cut.SetProfiles(&cutProfiles);
    CMemFile cutStream(bytes.data(), static_cast<int>(bytes.size()));
    CArchive cutArchive(&cutStream, false);
    // Steps over the id and version written by hand above; Serialize expects to start behind them
    // and reads a pair of its own.
    cutArchive.ReadUInt32();
    cutArchive.ReadUInt32();
    EXPECT_THROW(cut.Serialize(cutArchive, CGameConfigFile::kVersion), Engine::CException);
    // The profile whose reading failed must not stay in the list half filled.
    EXPECT_EQ(cutProfiles.GetProfileCount(), 0);
}

// The instance for the screensaver starts unmodified, unlike the one from CreateForGame, which
// reports a change to be saved right away.
TEST(GameConfigFileTest, ScreensaverInstanceKeepsNoProfiles)
{
    auto file = CGameConfigFile::CreateForScreensaver();
    EXPECT_FALSE(file->UsesProfiles());
    EXPECT_FALSE(file->IsModified());
    EXPECT_FLOAT_EQ(file->GetVolume(0), 0.5f);
}

}  // namespace
