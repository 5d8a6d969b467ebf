/*
 * Checks how the hint list collects entries, orders them by falling priority, and picks at random
 * among those that share the highest one. A test adds entries, calls Reset to build the order, and
 * only then reads GetOrdered or PickRandomTop, because further adds or a Clear leave the list
 * without a usable order. A pick is a position in that order, not in GetEntries, and -1 means
 * there is nothing to pick.
 */
#include "engine/core/Random.h"
#include "game/logic/QuestHintList.h"
#include "game/quest/QuestLogicObject.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Stand-ins for quest objects: the list only keeps their addresses.
CQuestObject* Fake(int nIndex)
{
    // Index 1 gives 0x1010 and index 0 gives 0x1000, so no index from 0 up yields null. The
    // addresses rise with the index, which the test of equal priorities relies on. They must never
    // be dereferenced.
    return reinterpret_cast<CQuestObject*>(static_cast<intptr_t>(0x1000 + 0x10 * nIndex));
}

class HintList : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so each one starts from the same random
    // sequence, whatever ran before it.
    HintList() { Engine::GetGlobalRandom().Seed(11); }

    CQuestHintList m_list{nullptr};
};

}  // namespace

TEST_F(HintList, OneEntryIsPickedWithoutDrawing)
{
    m_list.AddObjectHint(1, Fake(1), nullptr);
    m_list.Reset();
    Engine::CRandom& random = Engine::GetGlobalRandom();
    // Read after Reset, so that the comparison covers the pick alone.
    const uint32_t nCalls = random.GetCalls();
    EXPECT_EQ(m_list.PickRandomTop(random), 0);
    EXPECT_EQ(random.GetCalls(), nCalls);
}

TEST_F(HintList, EqualTopPrioritiesComeFirstAndSeededPicksReachEach)
{
    // Sorted, the entries come as Fake(1), Fake(2), Fake(3), Fake(0), so only positions 0 and 1
    // share the top priority 3.
    const int32_t priorities[] = {1, 3, 3, 2};
    for (int i = 0; i < 4; ++i)
        m_list.AddObjectHint(priorities[i], Fake(i), nullptr);
    m_list.Reset();
    ASSERT_TRUE(m_list.IsIndexed());
    EXPECT_EQ(m_list.GetOrdered(0).GetPriority(), 3);
    EXPECT_EQ(m_list.GetOrdered(1).GetPriority(), 3);
    EXPECT_EQ(m_list.GetOrdered(2).GetPriority(), 2);
    EXPECT_EQ(m_list.GetOrdered(3).GetPriority(), 1);

    std::set<const CQuestObject*> picked;
    for (int i = 0; i < 64; ++i) {
        const int32_t nPick = m_list.PickRandomTop(Engine::GetGlobalRandom());
        ASSERT_TRUE(nPick == 0 || nPick == 1) << nPick;
        // The pick has to go through GetOrdered: position 0 in GetEntries would be Fake(0), which
        // has the lowest priority.
        picked.insert(m_list.GetOrdered(nPick).GetObject());
    }
    EXPECT_EQ(picked, (std::set<const CQuestObject*>{Fake(1), Fake(2)}));
}

TEST_F(HintList, AnAddAfterResetNeedsANewResetThatFindsTheEntriesAfterTheyMoved)
{
    m_list.AddObjectHint(2, Fake(0), nullptr);
    m_list.Reset();
    // Enough appends to move the entries to new storage.
    for (int i = 1; i <= 100; ++i)
        m_list.AddObjectHint(i == 50 ? 5 : 1, Fake(i), nullptr);
    // The order built for one entry no longer fits 101, so the pick answers -1 instead of using
    // the old order.
    EXPECT_FALSE(m_list.IsIndexed());
    EXPECT_EQ(m_list.PickRandomTop(Engine::GetGlobalRandom()), -1);

    m_list.Reset();
    ASSERT_EQ(m_list.PickRandomTop(Engine::GetGlobalRandom()), 0);
    // Priority 5 stands alone at the top, so the pick has to be position 0. Priority 2 follows,
    // then the 99 entries of priority 1.
    EXPECT_EQ(m_list.GetOrdered(0).GetObject(), Fake(50));
    EXPECT_EQ(m_list.GetOrdered(1).GetObject(), Fake(0));
    EXPECT_EQ(m_list.GetOrder().size(), 101u);
}

TEST_F(HintList, EveryAddGivesItsKindAndFields)
{
    m_list.AddObjectHint(1, Fake(1), Fake(2));
    CQuestLogicObject::SetHintPage(m_list, 4);
    CQuestLogicObject::SetHintTarget(m_list, 2, 30, 40, Fake(3));
    m_list.AddTextHint(3, "PAGE_TEXT");
    // This add takes no priority and the entry gets 1. The first object lands in the data field
    // and the second in object2, while the object field stays null.
    m_list.AddObjectPairHint(Fake(4), Fake(5));
    const std::vector<CQuestHintEntry>& entries = m_list.GetEntries();
    ASSERT_EQ(entries.size(), 5u);

    EXPECT_EQ(entries[0].GetKind(), CQuestHintEntry::kKindObject);
    EXPECT_EQ(entries[0].GetObject(), Fake(1));
    EXPECT_EQ(entries[0].GetData(), Fake(2));

    EXPECT_EQ(entries[1].GetKind(), CQuestHintEntry::kKindPage);
    EXPECT_EQ(entries[1].GetPriority(), 4);
    EXPECT_EQ(entries[1].GetObject(), nullptr);

    EXPECT_EQ(entries[2].GetKind(), CQuestHintEntry::kKindTarget);
    EXPECT_EQ(entries[2].GetValue1(), 30);
    EXPECT_EQ(entries[2].GetValue2(), 40);
    EXPECT_EQ(entries[2].GetData(), Fake(3));

    EXPECT_EQ(entries[3].GetKind(), CQuestHintEntry::kKindText);
    EXPECT_TRUE(entries[3].HasText());
    EXPECT_STREQ(entries[3].GetText().CStr(), "PAGE_TEXT");

    EXPECT_EQ(entries[4].GetKind(), CQuestHintEntry::kKindObjectPair);
    EXPECT_EQ(entries[4].GetPriority(), 1);
    EXPECT_EQ(entries[4].GetData(), Fake(4));
    EXPECT_EQ(entries[4].GetObject2(), Fake(5));
    EXPECT_EQ(entries[4].GetObject(), nullptr);
}

TEST_F(HintList, ClearEmptiesTheListAndAnEmptyListPicksNothing)
{
    EXPECT_EQ(m_list.PickRandomTop(Engine::GetGlobalRandom()), -1);
    m_list.AddTextHint(1, "A");
    m_list.AddObjectHint(2, Fake(1), nullptr);
    m_list.Reset();
    m_list.Clear();
    EXPECT_TRUE(m_list.GetEntries().empty());
    EXPECT_TRUE(m_list.GetOrder().empty());
    EXPECT_FALSE(m_list.IsIndexed());
    // Reset on an empty list is allowed and still leaves nothing to pick.
    m_list.Reset();
    EXPECT_EQ(m_list.PickRandomTop(Engine::GetGlobalRandom()), -1);
}

TEST_F(HintList, EntriesOfEqualPriorityKeepTheirEntryOrder)
{
    // Enough entries that an unstable sort reorders equal ones.
    constexpr int kCount = 60;
    // The priorities cycle through 0, 1, 2 as i grows, so 20 entries share each value.
    for (int i = 0; i < kCount; ++i)
        m_list.AddObjectHint((i * 7) % 3, Fake(i), nullptr);
    m_list.Reset();
    for (int i = 1; i < kCount; ++i) {
        const CQuestHintEntry& before = m_list.GetOrdered(i - 1);
        const CQuestHintEntry& entry = m_list.GetOrdered(i);
        ASSERT_GE(before.GetPriority(), entry.GetPriority());
        if (before.GetPriority() == entry.GetPriority()) {
            // A lower fake address means an earlier add, so comparing addresses checks the order
            // of entry.
            EXPECT_LT(before.GetObject(), entry.GetObject()) << "position " << i;
        }
    }
}
