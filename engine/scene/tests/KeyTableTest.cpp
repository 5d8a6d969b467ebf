/*
 * Drives the time-ordered key table behind the float controllers, using CStepFloatCtrl as the
 * concrete class, and checks lookups, edits, hit tests, selection and time transforms. The
 * fixture's helpers build a table from a key list and read its times or values back in stored
 * order, so one comparison covers order and count together. Selection, removal, hit tests and
 * transforms all work through the flags in each key, and lookups carry a remembered position from
 * call to call. The last tests follow the key storage into the arena and check its chunk and count
 * limits.
 */
#include "engine/scene/KeyTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <vector>

#include "engine/reflection/Holders.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/tests/SceneTestClasses.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;

class KeyTableTest : public CSceneFixture {
protected:
    // A step float controller holding the keys, in the given order.
    CRefPtr<CStepFloatCtrl> Table(const std::vector<CFloatKey>& keys) { return Keyed<CStepFloatCtrl>(keys); }

    static std::vector<double> Times(const CFloatKeyTableCtrl& table)
    {
        std::vector<double> times;
        for (const CFloatKey& key : table.GetKeys())
            times.push_back(key.dTime);
        return times;
    }
    // Reads the values in stored order. Where a test gives each key its own value, this shows
    // which key ended up where, even among equal times.
    static std::vector<float> Values(const CFloatKeyTableCtrl& table)
    {
        std::vector<float> values;
        for (const CFloatKey& key : table.GetKeys())
            values.push_back(key.fValue);
        return values;
    }
};

// Direction 1 picks the first key at or after the time, direction 0 the last one at or before it,
// and a key exactly at the time answers both. With no key on that side the nearest end answers:
// for keys 1, 2 and 3, asking at 4 forward gives 3 and at 0.5 backward gives 1.
TEST_F(KeyTableTest, NeighbourKeyTimeSearchesForwardAndBackward)
{
    CRefPtr<CStepFloatCtrl> table = Table({FloatKey(1, 0), FloatKey(2, 0), FloatKey(3, 0)});
    struct CCase {
        double dTime;
        int nDirection;
        bool bFound;
        double dExpected;
    };
    const CCase cases[] = {
        {2.5, 1, true, 3}, {2.5, 0, true, 2}, {2, 0, true, 2},   {2, 1, true, 2},
        {0.5, 0, true, 1}, {4, 1, true, 3},   {0.5, 1, true, 1}, {4, 0, true, 3}, {2, 7, false, 0},
    };
    for (const CCase& c : cases) {
        // Starts at a value no case expects, so the 0 expected for direction 7 must have been
        // written by the call.
        double dOut = -1;
        EXPECT_EQ(table->GetNeighbourKeyTime(c.dTime, c.nDirection, dOut), c.bFound) << c.dTime << "/" << c.nDirection;
        EXPECT_EQ(dOut, c.dExpected) << c.dTime << "/" << c.nDirection;
    }
    CRefPtr<CStepFloatCtrl> empty = Table({});
    double dOut = -1;
    EXPECT_FALSE(empty->GetNeighbourKeyTime(2, 1, dOut));
    EXPECT_EQ(dOut, 0.0);
    // A lone key answers for direction 7 too, which fails above with three keys.
    CRefPtr<CStepFloatCtrl> single = Table({FloatKey(5, 0)});
    EXPECT_TRUE(single->GetNeighbourKeyTime(9, 7, dOut));
    EXPECT_EQ(dOut, 5.0);
}

TEST_F(KeyTableTest, FirstKeyAfterGivesTheSearchsAnswerWhateverTheTimesBefore)
{
    // The remembered segment must never change an answer: tables with repeated times, single keys and no keys,
    // asked at times that creep forward, jump back, land on key times and fall outside the keys, and after keys
    // were removed below the remembered index.
    std::mt19937 random(50);
    std::uniform_real_distribution<double> anywhere(-2.0, 12.0);
    for (const int nKeys : {0, 1, 2, 7, 100}) {
        SCOPED_TRACE(nKeys);
        std::vector<CFloatKey> keys;
        // Every third key repeats the time before it; the others lie 0 to 0.03 past k * 0.1. Key 4
        // may sit at 0.42 and key 5 then sits at 0.42 as well, so the list is already in time
        // order.
        for (int k = 0; k < nKeys; ++k)
            keys.push_back(FloatKey(k % 3 == 2 ? keys.back().dTime : k * 0.1 + (random() % 4) * 0.01, 0.0f));
        CRefPtr<CStepFloatCtrl> table = Table(keys);
        std::vector<double> asked;
        for (double t = -0.5; t < nKeys * 0.1 + 0.5; t += 0.013)
            asked.push_back(t);
        for (const CFloatKey& key : keys)
            asked.push_back(key.dTime);
        // With 100 keys the last lies between 9.9 and 9.93, so draws from -2 to 12 can fall
        // before, inside and after the keys.
        for (int i = 0; i < 300; ++i)
            asked.push_back(anywhere(random));
        // Ordered comparisons with NaN are false, so both lookups must settle it alike. The
        // backward sweep that follows starts from whatever position NaN left behind.
        asked.push_back(std::nan(""));
        for (double t = nKeys * 0.1 + 0.2; t > -0.3; t -= 0.021)
            asked.push_back(t);
        for (const double t : asked)
            ASSERT_EQ(table->FirstKeyAfter(t), table->SearchFirstKeyAfter(t)) << t;
        if (nKeys > 2) {
            // Asking past the last key takes the lookup to the table's end. The table then shrinks
            // from 7 or 100 keys to the single one at 1.0, so an index kept from before would lie
            // outside it.
            table->FirstKeyAfter(100.0);
            table->RemoveKeys(0);
            table->AddKeyRecord(FloatKey(1.0, 0.0f));
            for (const double t : {0.5, 1.0, 1.5, 100.0})
                EXPECT_EQ(table->FirstKeyAfter(t), table->SearchFirstKeyAfter(t)) << t;
        }
    }
}

TEST_F(KeyTableTest, TimeRangeIsEmptyWithoutKeys)
{
    // Without keys both ends hold the same fixed number, which gives a range of zero length that
    // is not 0 to 0.
    const CTimeRange empty = Table({})->GetTimeRange(1);
    EXPECT_EQ(empty.start, -2147483392.0);
    EXPECT_EQ(empty.end, -2147483392.0);
    const CTimeRange single = Table({FloatKey(5, 0)})->GetTimeRange(1);
    EXPECT_EQ(single.start, 5.0);
    EXPECT_EQ(single.end, 5.0);
    // The later key is given first, so the ends must follow time and not the order of the list.
    const CTimeRange range = Table({FloatKey(3, 0), FloatKey(-1, 0)})->GetTimeRange(0);
    EXPECT_EQ(range.start, -1.0);
    EXPECT_EQ(range.end, 3.0);
}

TEST_F(KeyTableTest, KeysStaySortedAndEqualTimesKeepTheirOrder)
{
    // A, B and C told apart by value.
    CRefPtr<CStepFloatCtrl> table = Table({FloatKey(1, 10), FloatKey(2, 20), FloatKey(3, 30)});
    // The key with value 10 moves from time 1 onto time 3 and lands before the 30, because it
    // stood before it already. A newly added key goes last among equals instead.
    table->SetKeyTime(0, 3);
    EXPECT_EQ(Values(*table), (std::vector<float>{20, 10, 30}));
    // A key added at an occupied time goes after the keys already there.
    table->AddKeyRecord(FloatKey(2, 40));
    EXPECT_EQ(Values(*table), (std::vector<float>{20, 40, 10, 30}));
    table->AddKey(0.5, kKeySelected);
    EXPECT_EQ(Times(*table), (std::vector<double>{0.5, 2, 2, 3, 3}));
    EXPECT_EQ(table->GetKeys().front().fValue, 0.0f);
    EXPECT_TRUE(table->IsKeySelected(0));
    // Of the two keys at time 3, at indices 3 and 4, the first is found.
    EXPECT_EQ(table->FindKey(3), 3);
    // Two keys go and the result is 3, which matches the number left and not the number removed.
    EXPECT_EQ(table->RemoveKeysAtTime(2), 3);
    EXPECT_EQ(Times(*table), (std::vector<double>{0.5, 3, 3}));
    EXPECT_FALSE(table->HasKeyAtTime(2));
}

TEST_F(KeyTableTest, SetTypedValueChangesTheKeyAtExactlyThatTime)
{
    CRefPtr<CStepFloatCtrl> table = Table({FloatKey(1, 10), FloatKey(2, 20)});
    CValue value;
    table->SetTypedValue(2.0, Box(value, 5.0f), true);
    EXPECT_EQ(Values(*table), (std::vector<float>{10, 5}));
    // The next double above 2.0 is a different time: there is no tolerance, so a third key appears
    // instead of the second one changing.
    const double dOneBitOff = std::nextafter(2.0, 3.0);
    table->SetTypedValue(dOneBitOff, Box(value, 7.0f), true);
    EXPECT_EQ(Times(*table), (std::vector<double>{1, 2, dOneBitOff}));
    EXPECT_EQ(Values(*table), (std::vector<float>{10, 5, 7}));
    table->SetTypedValue(0.0, Box(value, 3.0f), true);
    EXPECT_EQ(table->GetKeys().front().fValue, 3.0f);
    EXPECT_EQ(table->GetKeys().front().nFlags, 0u);
    // A value of another type adds nothing.
    EXPECT_THROW(table->SetTypedValue(9.0, Box(value, 1), true), Engine::CException);
    EXPECT_EQ(table->GetNumKeys(), 4);
}

TEST_F(KeyTableTest, HitTestKeysNeedsTheKeyFlagAndTestsTimeAndValue)
{
    CRefPtr<CStepFloatCtrl> table =
        Table({FloatKey(0, 3), FloatKey(1, 3, kKeySelected), FloatKey(2, 9), FloatKey(3, 3, kKeySelected)});
    // The stale entry shows that the list is emptied even when no keys are tested. Without
    // kHitKeys the result is 2; with it the result is 1, even for a table with nothing to hit.
    CKeyPartList parts = {{7, 7}};
    EXPECT_EQ(table->HitTestKeys(parts, 0, 10, 5, 1, 0), 2);
    EXPECT_TRUE(parts.empty());

    auto hits = [&](double t0, double t1, float y0, float y1, int nFlags) {
        std::vector<int> keys;
        EXPECT_EQ(table->HitTestKeys(parts, t0, t1, y0, y1, nFlags | kHitKeys), 1);
        for (const CKeyPart& part : parts) {
            EXPECT_EQ(part.nPart, 0);
            keys.push_back(part.nKey);
        }
        return keys;
    };
    // The value bounds may come in either order: 5 and 1 cover 1 to 5, which takes the three keys
    // at 3 and leaves out the one at 9.
    EXPECT_EQ(hits(0, 10, 5, 1, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(hits(0.5, 2.5, 1, 5, 0), (std::vector<int>{1}));
    EXPECT_EQ(hits(0, 10, 0, 10, kHitSelectedOnly), (std::vector<int>{1, 3}));
    EXPECT_EQ(hits(0, 10, 0, 10, kHitUnselectedOnly), (std::vector<int>{0, 2}));
    EXPECT_EQ(hits(0, 10, 0, 10, kHitFirstOnly), (std::vector<int>{0}));
    // Bounds are inclusive, so a range from 3 to 3 still hits the keys at exactly 3.
    EXPECT_EQ(hits(0, 10, 3, 3, 0), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Table({})->HitTestKeys(parts, 0, 1, 0, 1, kHitKeys), 1);
}

// With keys at 0, 1 and 2, the middle one selected and a shift of 10, the selected key goes to 11.
// Shifting the following keys also takes 2 to 12; backwards it is the earlier key that goes along,
// from 0 to 10. The shift flag alone moves nothing.
TEST_F(KeyTableTest, TransformKeyTimesMovesSelectedKeysAndShiftsTheRest)
{
    struct CCase {
        int nFlags;
        std::vector<double> expected;
    };
    const CCase cases[] = {
        {kTransformSelected | kTransformShiftFollowing, {0, 11, 12}},
        {kTransformSelected, {0, 2, 11}},
        {kTransformSelected | kTransformShiftFollowing | kTransformBackwards, {2, 10, 11}},
        {kTransformAll, {10, 11, 12}},
        {kTransformShiftFollowing, {0, 1, 2}},
    };
    for (const CCase& c : cases) {
        CRefPtr<CStepFloatCtrl> table = Table({FloatKey(0, 0), FloatKey(1, 1, kKeySelected), FloatKey(2, 2)});
        table->TransformKeyTimes(CShiftMap(10), c.nFlags, 0);
        EXPECT_EQ(Times(*table), c.expected) << "flags " << c.nFlags;
    }
    // Moved past a later key, the selected key takes its place in time order.
    CRefPtr<CStepFloatCtrl> table = Table({FloatKey(0, 0), FloatKey(1, 1, kKeySelected), FloatKey(2, 2)});
    table->TransformKeyTimes(CShiftMap(1.5), kTransformSelected, 0);
    EXPECT_EQ(Values(*table), (std::vector<float>{0, 2, 1}));
}

TEST_F(KeyTableTest, SelectionOfKeysAndKeyParts)
{
    CRefPtr<CStepFloatCtrl> table = Table({FloatKey(0, 0), FloatKey(1, 0, 0x1000), FloatKey(2, 0)});
    // Each pair is a key index and a part: part 0 selects the key itself, 3 its in tangent and 4
    // its out tangent, while part 1 changes no flag here. The unrelated 0x1000 bit must survive.
    table->SelectKeyParts(0, {{0, 0}, {1, 3}, {2, 4}, {2, 1}});
    EXPECT_EQ(table->GetKeys()[0].nFlags, std::uint32_t{kKeySelected});
    EXPECT_EQ(table->GetKeys()[1].nFlags, 0x1000u | kKeyInTangentSelected);
    EXPECT_EQ(table->GetKeys()[2].nFlags, std::uint32_t{kKeyOutTangentSelected});
    // Keys 1 and 2 have only a tangent selected, yet both count as selected, and the search after
    // key 0 stops at key 1.
    EXPECT_EQ(table->GetNumSelectedKeys(), 3);
    EXPECT_EQ(table->GetNextSelectedKey(0), 1);
    // A part list running past the keys stops there.
    table->SelectKeyParts(1, {{0, 0}, {9, 0}, {1, 3}});
    EXPECT_FALSE(table->IsKeySelected(0));
    EXPECT_TRUE(table->IsKeySelected(1));
    // Mode 2 with an empty list clears the selection flags of all keys and leaves their other bits
    // alone.
    table->SelectKeyParts(2, {});
    EXPECT_EQ(table->GetKeys()[1].nFlags, 0x1000u);
    EXPECT_EQ(table->GetNumSelectedKeys(), 0);

    table->SelectKey(0, true);
    table->SelectKey(2, true);
    // Mode 1 removes the selected keys 0 and 2, mode 4 removes nothing from the unselected key
    // left, and mode 0 then removes that one.
    table->RemoveKeys(1);
    EXPECT_EQ(Times(*table), (std::vector<double>{1}));
    table->RemoveKeys(4);
    EXPECT_EQ(table->GetNumKeys(), 1);
    table->RemoveKeys(0);
    EXPECT_EQ(table->GetNumKeys(), 0);
}

TEST_F(KeyTableTest, IndicesOutsideTheTableAreIgnored)
{
    CRefPtr<CStepFloatCtrl> table = Table({FloatKey(1, 10)});
    // With one key only index 0 exists; 1 is the first index past the end. Setters do nothing, and
    // GetKeyTime still overwrites its output with 0.
    for (int nKey : {-1, 1, 1000}) {
        EXPECT_EQ(table->GetKeyTimeRef(nKey), nullptr);
        table->SetKeyValue(nKey, 5);
        table->SetKeyTime(nKey, 5);
        table->SelectKey(nKey, true);
        table->RemoveKey(nKey);
        EXPECT_FALSE(table->IsKeySelected(nKey));
        double dTime = -1;
        table->GetKeyTime(dTime, nKey);
        EXPECT_EQ(dTime, 0.0);
    }
    EXPECT_EQ(Times(*table), (std::vector<double>{1}));
    EXPECT_EQ(Values(*table), (std::vector<float>{10}));
    EXPECT_EQ(table->GetKeys()[0].nFlags, 0u);
}

TEST_F(KeyTableTest, KeysComeFromTheArenaAndGrowPastOneChunk)
{
    const std::int32_t nBefore = m_arena.GetLiveCount();
    {
        CRefPtr<CStepFloatCtrl> table = Table({});
        // A key holds at least a double, a float and 32 bits of flags, so 3000 keys need 48000
        // bytes or more. That is beyond the 40000 that already exceed a chunk in the arena tests,
        // and the room must be replaced several times on the way.
        for (int i = 0; i < 3000; ++i)
            table->AddKeyRecord(FloatKey(i, static_cast<float>(i)));
        ASSERT_EQ(table->GetNumKeys(), 3000);
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(table->GetKeys()[static_cast<std::size_t>(i)].fValue, static_cast<float>(i));
        // The object and the keys' current room: rooms outgrown were given back.
        EXPECT_EQ(m_arena.GetLiveCount(), nBefore + 2);
        table->DeleteAllReferences();
        m_objects.clear();
    }
    EXPECT_EQ(m_arena.GetLiveCount(), nBefore);

    // Without an arena the keys come from the heap.
    CStepFloatCtrl heap{CCreationParams{}};
    heap.AddKey(1, 0);
    EXPECT_EQ(heap.GetNumKeys(), 1);
}

// The largest request of whole alignment units that the chunk's rest holds is served there; one byte more opens a
// new chunk.
TEST(ArenaAllocatorTest, ARequestThatFillsTheChunkIsServedThereOneMoreByteOpensANewChunk)
{
    for (std::size_t nExtra : {0u, 1u}) {
        CObjectArena arena;
        Engine::ArenaAllocator<char> allocator(&arena);
        const std::size_t nAlignment = arena.GetBlocks().GetAlignment();
        allocator.allocate(1);
        const unsigned char* pCursor = arena.GetBlocks().GetCursor();
        // Rounds the rest down to whole alignment units. With 1000 bytes left and an alignment of
        // 16 this gives 992, which leaves 8; asking for 993 would round up to 1008 and no longer
        // fit.
        const std::size_t nFit = arena.GetBlocks().GetRemaining() / nAlignment * nAlignment;
        char* pRoom = allocator.allocate(nFit + nExtra);
        if (nExtra == 0) {
            EXPECT_EQ(static_cast<const void*>(pRoom), static_cast<const void*>(pCursor));
            EXPECT_EQ(arena.GetBlocks().GetBlockCount(), 1u);
            EXPECT_LT(arena.GetBlocks().GetRemaining(), nAlignment);
        } else {
            EXPECT_NE(static_cast<const void*>(pRoom), static_cast<const void*>(pCursor));
            EXPECT_EQ(arena.GetBlocks().GetBlockCount(), 2u);
        }
        EXPECT_EQ(arena.GetLiveCount(), 2);
        allocator.deallocate(pRoom, nFit + nExtra);
        EXPECT_EQ(arena.GetLiveCount(), 1);
    }
}

TEST(ArenaAllocatorTest, KeyCountsStayWithinThirtyTwoBits)
{
    // The sum may reach 0xFFFFFFFF exactly. One more makes 0x100000000, which would wrap to 0 in
    // 32 bits, so the check has to refuse it whichever argument is the large one.
    EXPECT_NO_THROW(CheckKeyCount(0xFFFFFFFEu, 1));
    // Caught by hand because the message text is compared too, which EXPECT_THROW alone does not
    // do.
    try {
        CheckKeyCount(0xFFFFFFFFu, 1);
        ADD_FAILURE() << "no length error";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "vector<T> too long");
    }
    EXPECT_THROW(CheckKeyCount(1, 0xFFFFFFFFu), std::length_error);
    EXPECT_EQ(Engine::ArenaAllocator<CFloatKey>().max_size(), 0xFFFFFFFFu);
}

}  // namespace
