/*
 * Keeps the player's story progress, chapter saves and achievement lists, and moves them to and
 * from the configuration file's archive. One Serialize routine handles both directions, so the
 * order of its calls is the stored layout; the file-local helpers store each list or stream as a
 * 32-bit count followed by its contents. The chapter queries read m_chapters, where position i
 * matches position i of an order list supplied by the caller. Quest ids pass from a pending to a
 * committed list, while achievements stay in the earned list and are copied to the announced one.
 */
#include "engine/app/QuestProfile.h"

#include "engine/core/Archive.h"

#include <algorithm>
#include <limits>

namespace {

bool Contains(const std::vector<int32_t>& list, int32_t nValue)
{
    return std::find(list.begin(), list.end(), nValue) != list.end();
}

// A stored count, refused before anything is sized by it when the rest of the data cannot hold that many records.
uint32_t ReadCheckedCount(CArchive& archive, int nRecordSize)
{
    const uint32_t nCount = archive.ReadUInt32();
    // The product is formed in 64 bits because a damaged count could wrap in 32: 0xFFFFFFFF
    // records of 4 bytes need 17179869180 bytes, not 0xFFFFFFFC.
    archive.RequireBytes(int64_t{nCount} * nRecordSize);
    return nCount;
}

void SerializeStream(CArchive& archive, CMemFile& stream)
{
    if (archive.IsWriting()) {
        const int nSize = stream.GetSize();
        archive.WriteUInt32(static_cast<uint32_t>(nSize));
        if (nSize > 0)
            archive.WriteBytes(stream.GetData(), nSize);
        return;
    }
    const uint32_t nCount = ReadCheckedCount(archive, 1);
    // The bytes are read in full before the stream is replaced, so a failed read leaves the old contents.
    std::vector<uint8_t> bytes(nCount);
    if (nCount > 0)
        archive.ReadBytes(bytes.data(), static_cast<int>(nCount));
    // From here on the old contents are gone, so a short write below is reported as an error with
    // nothing to fall back on.
    stream.Reset();
    if (nCount > 0 && stream.Write(bytes.data(), static_cast<int>(nCount)) != static_cast<int>(nCount))
        CArchive::ThrowReadError(nCount, 0);
    // Writing leaves the position at the end; rewinding lets the next reader start at the first
    // byte.
    stream.Seek(0, CStream::SeekBegin);
}

void WriteIdList(CArchive& archive, const std::vector<int32_t>& list)
{
    archive.WriteUInt32(static_cast<uint32_t>(list.size()));
    for (int32_t nValue : list)
        archive.WriteInt32(nValue);
}

// Reads a stored list and appends it.
void AppendIdList(CArchive& archive, std::vector<int32_t>& list)
{
    // Existing entries stay in front of the stored ones, so loading twice into the same profile
    // would repeat the ids.
    const uint32_t nCount = ReadCheckedCount(archive, 4);
    list.reserve(list.size() + nCount);
    for (uint32_t i = 0; i < nCount; ++i)
        list.push_back(archive.ReadInt32());
}

void SerializeIdList(CArchive& archive, std::vector<int32_t>& list)
{
    if (archive.IsWriting())
        WriteIdList(archive, list);
    else
        AppendIdList(archive, list);
}

}  // namespace

// The chapter list gets its fixed six open entries here. Loading fills these entries in place and
// never resizes the list, so it must be sized before Serialize runs. The owner is only borrowed.
CQuestProfile::CQuestProfile(IQuestProfileOwner* pOwner)
    : m_chapters(kChapterCount, 0), m_flagBits(kFlagBitCount, false), m_pOwner(pOwner)
{
}

CQuestProfile::~CQuestProfile() = default;

Engine::ClassTypeNode* CQuestProfile::GetStaticType()
{
    // Built on the first call and shared by all profiles, so the node's address can identify the
    // class.
    static Engine::ClassTypeNode s_node{Engine::CStdGamePlayerProfile::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CQuestProfile::GetType() const
{
    return GetStaticType();
}

// Reads or writes the fields in one fixed order; moving, adding or dropping a call shifts
// everything stored after it. Writing emits the completion and location fields whatever nVersion
// says, and 0x10009 is the one version for which reading expects both groups. Version 0x10008, for
// example, has completion fields but no location.
void CQuestProfile::Serialize(CArchive& archive, uint32_t nVersion)
{
    const bool bWriting = archive.IsWriting();
    // Fields that older data never held are only read from data that has them; a reader then keeps the defaults.
    const bool bHasCompletion =
        bWriting || (nVersion >= kFirstVersionWithCompletion && nVersion <= kLastVersionWithCompletion);
    const bool bHasLocation = bWriting || nVersion >= kFirstVersionWithLocation;
    // These two switches come from the owner and are not recorded in the data. They must have the
    // same values on reading as on writing, or the reader takes the wrong bytes for every later
    // field.
    const bool bTouch = m_pOwner && m_pOwner->IsTouchInputEnabled();
    const bool bAchievements = m_pOwner && m_pOwner->AreAchievementsEnabled();

    Engine::CStdGamePlayerProfile::Serialize(archive, nVersion);
    SerializeBool(archive, m_bProgressFlag3);
    SerializeBool(archive, m_bProgressFlag1);
    SerializeBool(archive, m_bFinalChapter);
    SerializeBool(archive, m_bProgressFlag2);
    if (bHasCompletion) {
        SerializeBool(archive, m_bCompleted);
        SerializeBool(archive, m_bBonus);
    } else {
        // Set explicitly, so that a profile object that already held values does not keep them
        // after loading data without these fields.
        m_bCompleted = false;
        m_bBonus = false;
    }
    SerializeBool(archive, m_bProgressFlag4);
    SerializeBool(archive, m_bGameModeChosen);
    SerializeBool(archive, m_bExpertMode);
    SerializeBool(archive, m_bGameFlag1);
    SerializeBool(archive, m_bGameFlag7);
    SerializeBool(archive, m_bGameFlag2);
    SerializeBool(archive, m_bProgressReset);
    SerializeInt32(archive, m_nStoryChapterSlot);
    SerializeInt32(archive, m_nSharedCounter);
    SerializeBool(archive, m_bHintBackTip);
    SerializeBool(archive, m_bReviewRequested);
    if (bHasCompletion)
        SerializeBool(archive, m_bHintCoinsTipShown);
    else
        m_bHintCoinsTipShown = true;
    SerializeBool(archive, m_bCombineHintShown);
    SerializeBool(archive, m_bCombineHintPending);
    if (bTouch) {
        SerializeInt32(archive, m_nSavedLocation);
        SerializeBool(archive, m_bTouchValue);
    }

    SerializeStream(archive, m_storySave);
    for (CMemFile& stream : m_replaySaves)
        SerializeStream(archive, stream);

    if (bWriting) {
        WriteIdList(archive, m_chapters);
    } else {
        // A list longer than the chapter order list is read whole and its extra entries dropped, so that the
        // profile stays loadable.
        const uint32_t nCount = ReadCheckedCount(archive, 4);
        // With a stored count of 8, entries 6 and 7 are still read, to keep the archive position
        // right for the id lists. With a count of 4, entries 4 and 5 keep the values they had.
        for (uint32_t i = 0; i < nCount; ++i) {
            const int32_t nValue = archive.ReadInt32();
            if (i < m_chapters.size())
                m_chapters[i] = nValue;
        }
    }
    SerializeIdList(archive, m_committedIds);
    SerializeIdList(archive, m_pendingIds);

    if (bWriting) {
        archive.WriteUInt32(static_cast<uint32_t>(m_flagBits.size()));
        for (bool bBit : m_flagBits)
            archive.WriteBool(bBit);
    } else {
        const uint32_t nCount = ReadCheckedCount(archive, 1);
        // Unlike the id lists, the flags are replaced, and their number becomes the stored count
        // even when that is not 32.
        m_flagBits.clear();
        m_flagBits.reserve(nCount);
        for (uint32_t i = 0; i < nCount; ++i)
            m_flagBits.push_back(archive.ReadBool());
    }

    if (bAchievements) {
        SerializeInt32(archive, m_nAchievementCounterA);
        SerializeInt32(archive, m_nAchievementCounterB);
        SerializeInt32(archive, m_nAchievementCounterC);
        SerializeIdList(archive, m_earnedAchievements);
        SerializeIdList(archive, m_postedAchievements);
        SerializeIdList(archive, m_announcedAchievements);
        SerializeBool(archive, m_bBlockFlag1);
        SerializeBool(archive, m_bBlockFlag2);
        SerializeBool(archive, m_bGameFlag4);
    }
    if (bHasLocation)
        SerializeInt32(archive, m_nLocation);
}

// The chapter list is zeroed but keeps its size. Replay saves, quest ids, achievements, the expert
// mode choice and the shared counter survive a restart of the story.
void CQuestProfile::ClearProgress()
{
    m_bProgressFlag4 = false;
    m_bGameModeChosen = false;
    m_bCompleted = false;
    m_bBonus = false;
    m_bGameFlag2 = false;
    m_bProgressReset = false;
    m_nStoryChapterSlot = 0;
    std::fill(m_chapters.begin(), m_chapters.end(), 0);
    m_storySave.Reset();
}

void CQuestProfile::MarkChapterDone(const std::vector<int32_t>& orderList, int32_t nChapterId)
{
    // The loop does not stop at the first match: with the order list 7, 3, 7 and chapter 7,
    // entries 0 and 2 are both marked. Order positions beyond the chapter list are ignored, and an
    // unknown id changes nothing.
    for (size_t i = 0; i < orderList.size() && i < m_chapters.size(); ++i)
        if (orderList[i] == nChapterId)
            m_chapters[i] = 1;
}

int32_t CQuestProfile::CountLeadingDoneChapters() const
{
    // Done chapters behind the first open one do not count: 1, 1, 0, 1, 0, 0 gives 2.
    const auto firstOpen = std::find(m_chapters.begin(), m_chapters.end(), 0);
    return static_cast<int32_t>(firstOpen - m_chapters.begin());
}

bool CQuestProfile::IsAnyChapterDone() const
{
    return std::any_of(m_chapters.begin(), m_chapters.end(), [](int32_t n) { return n != 0; });
}

bool CQuestProfile::AreChaptersDone(bool bIgnoreLast) const
{
    size_t nCount = m_chapters.size();
    if (bIgnoreLast && nCount > 0)
        --nCount;
    // An empty range counts as done, so the answer would be true for a list with no entries left
    // to check.
    return std::all_of(m_chapters.begin(), m_chapters.begin() + static_cast<std::ptrdiff_t>(nCount),
                       [](int32_t n) { return n != 0; });
}

bool CQuestProfile::IsOnlyLastChapterOpen(bool bIgnoreLast) const
{
    int32_t n = static_cast<int32_t>(m_chapters.size());
    if (bIgnoreLast)
        --n;
    // Guards the index n - 1 below when the list has no entry left.
    if (n < 1)
        return false;
    for (int32_t i = 0; i + 1 < n; ++i)
        if (m_chapters[static_cast<size_t>(i)] == 0)
            return false;
    // With the last chapter ignored, n is 5 and entry 4 must be open: 1, 1, 1, 1, 0 gives true
    // whatever entry 5 holds.
    return m_chapters[static_cast<size_t>(n - 1)] == 0;
}

bool CQuestProfile::HasEarnedAchievement(int32_t nId) const
{
    return Contains(m_earnedAchievements, nId);
}

bool CQuestProfile::HasId(int32_t nId) const { return Contains(m_pendingIds, nId) || Contains(m_committedIds, nId); }

bool CQuestProfile::HasChapterEntry() const
{
    return std::any_of(m_chapters.begin(), m_chapters.end(), [](int32_t nEntry) { return nEntry != 0; });
}

void CQuestProfile::AddPendingId(int32_t nId)
{
    // Checking both lists keeps an id from being stored twice, which lets CommitPendingIds append
    // without a check of its own.
    if (!HasId(nId))
        m_pendingIds.push_back(nId);
}

void CQuestProfile::CommitPendingIds()
{
    m_committedIds.insert(m_committedIds.end(), m_pendingIds.begin(), m_pendingIds.end());
    m_pendingIds.clear();
}

void CQuestProfile::CollectNewAchievements(std::vector<int32_t>& newIds)
{
    newIds.clear();
    for (int32_t nId : m_earnedAchievements) {
        if (!Contains(m_announcedAchievements, nId)) {
            newIds.push_back(nId);
            // Recording the id inside the loop also filters repeats within the earned list: earned
            // 4, 9, 4 with 9 already announced yields a single 4.
            m_announcedAchievements.push_back(nId);
        }
    }
}
