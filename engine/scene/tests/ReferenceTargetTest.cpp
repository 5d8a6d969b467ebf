/*
 * Checks how objects that reference one another keep both ends of a link in step through
 * insertion, refusal, removal, notification and detaching. Adding a reference writes an entry in
 * the owner's list and a dependent in the target; messages then travel from a target to its
 * dependents and, if propagated, on to theirs. The fixture holds a counted pointer to what its
 * factory makes, so objects outlive their links until teardown has cut them.
 */
#include "engine/scene/ReferenceTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/tests/SceneTestClasses.h"

namespace {

using namespace SceneTest;
using Engine::CRefPtr;
using Engine::Scene::CObjectArena;
using Engine::Scene::kRefMessageChanged;
using Engine::Scene::kRefMessageDetaching;
using Engine::Scene::kRefResultContinue;
using Engine::Scene::kRefResultStop;

class ReferenceTargetTest : public ::testing::Test {
protected:
    // The fixture's own pointer adds one to the count, so an object returned from here has two
    // references before it is linked anywhere.
    CRefPtr<CRecorder> Make(const char* pName)
    {
        CRefPtr<CRecorder> object(NewIn<CRecorder>(m_arena));
        object->m_name = pName;
        m_objects.push_back(object);
        return object;
    }

    static std::vector<const CReferenceTarget*> References(const CReferenceTarget& object)
    {
        std::vector<const CReferenceTarget*> list;
        for (int i = 0; i < object.GetNumReferences(); ++i)
            list.push_back(object.GetReference(i));
        return list;
    }

    // The links are cut while m_objects still holds the objects, so none can be destroyed in the
    // middle of the loop, whatever order they were made in.
    void TearDown() override
    {
        for (const CRefPtr<CRecorder>& object : m_objects)
            object->DeleteAllReferences();
    }

    // Declared before the pointers, so it is destroyed after them and the last releases still find
    // the arena in place.
    CObjectArena m_arena;
    std::vector<CRefPtr<CRecorder>> m_objects;
};

TEST_F(ReferenceTargetTest, InsertionIndexIsClampedIntoTheList)
{
    struct CCase {
        int nIndex;
        std::vector<const char*> expected;
    };
    // The index is clamped to the last existing entry, not to one past it. With [A, B] the indexes
    // 5 and 2 become 1 and C lands between the two; 0 and -1 put it in front.
    const CCase cases[] = {
        {5, {"A", "C", "B"}},
        {2, {"A", "C", "B"}},
        {1, {"A", "C", "B"}},
        {0, {"C", "A", "B"}},
        {-1, {"C", "A", "B"}},
    };
    for (const CCase& c : cases) {
        auto owner = Make("owner");
        auto a = Make("A");
        auto b = Make("B");
        auto extra = Make("C");
        // Insertion never appends to a non-empty list: [A, B] is B, then A in front of it.
        ASSERT_TRUE(owner->AddReference(b.Get(), 0));
        ASSERT_TRUE(owner->AddReference(a.Get(), 1));
        ASSERT_TRUE(owner->AddReference(extra.Get(), c.nIndex));
        std::vector<const char*> names;
        for (const CReferenceTarget* p : References(*owner))
            names.push_back(static_cast<const CRecorder*>(p)->m_name.CStr());
        // Compared as strings, because two const char* vectors would compare addresses and not
        // text.
        std::vector<std::string> got(names.begin(), names.end());
        std::vector<std::string> want(c.expected.begin(), c.expected.end());
        EXPECT_EQ(got, want) << "index " << c.nIndex;
    }

    auto owner = Make("owner");
    auto a = Make("A");
    EXPECT_TRUE(owner->AddReference(a.Get(), 7));  // an empty list takes it at 0
    EXPECT_EQ(References(*owner), std::vector<const CReferenceTarget*>{a.Get()});
}

TEST_F(ReferenceTargetTest, LinkIsRecordedOnBothSides)
{
    auto owner = Make("owner");
    auto part = Make("part");
    ASSERT_TRUE(owner->AddReference(part.Get(), 0));
    ASSERT_EQ(part->GetNumDependents(), 1);
    EXPECT_EQ(part->GetDependent(0), owner.Get());
    EXPECT_EQ(owner->GetNumDependents(), 0);
    EXPECT_EQ(part->GetRefCount(), 3);  // the test's two pointers and the owner's entry

    EXPECT_TRUE(owner->RemoveReference(part.Get()));
    EXPECT_EQ(part->GetNumDependents(), 0);
    EXPECT_EQ(owner->GetNumReferences(), 0);
    EXPECT_FALSE(owner->RemoveReference(part.Get()));
}

TEST_F(ReferenceTargetTest, RefusedTargetsLinkNothing)
{
    auto owner = Make("owner");
    auto part = Make("part");
    ASSERT_TRUE(owner->AddReference(part.Get(), 0));

    CRecorder* pDead = NewIn<CRecorder>(m_arena);
    CRefPtr<CRecorder>(pDead).Reset();  // destroyed; its arena memory stays readable
    // No reference has been taken yet, so the count is 0, as for the destroyed object; a link
    // needs a target that already has an owner.
    CRecorder* pUnowned = NewIn<CRecorder>(m_arena);

    EXPECT_FALSE(owner->AddReference(nullptr, 0));
    EXPECT_FALSE(owner->AddReference(pDead, 0));
    EXPECT_FALSE(owner->AddReference(pUnowned, 0));
    EXPECT_FALSE(owner->AddReference(part.Get(), 0));  // already listed
    EXPECT_FALSE(owner->AddReference(owner.Get(), 0));
    EXPECT_EQ(References(*owner), std::vector<const CReferenceTarget*>{part.Get()});
    EXPECT_EQ(part->GetNumDependents(), 1);
    EXPECT_EQ(owner->GetNumDependents(), 0);
    // A refusal has to leave the counts alone: a temporary counted pointer to pUnowned would
    // destroy it on release.
    EXPECT_EQ(pDead->GetRefCount(), 0);
    EXPECT_EQ(pUnowned->GetRefCount(), 0);
}

// The test's pointers still hold the part when its links go, so the trigger is the list of
// dependents running empty, not the reference count reaching zero.
TEST_F(ReferenceTargetTest, RemovingTheLastDependentDeletesThePartsOwnLinks)
{
    auto owner = Make("owner");
    auto second = Make("second owner");
    auto part = Make("part");
    auto leaf = Make("leaf");
    ASSERT_TRUE(owner->AddReference(part.Get(), 0));
    ASSERT_TRUE(second->AddReference(part.Get(), 0));
    ASSERT_TRUE(part->AddReference(leaf.Get(), 0));

    owner->RemoveReference(part.Get());
    EXPECT_EQ(part->GetNumReferences(), 1);  // one owner left
    second->RemoveReference(part.Get());
    EXPECT_EQ(part->GetNumReferences(), 0);
    EXPECT_EQ(leaf->GetNumDependents(), 0);
}

TEST_F(ReferenceTargetTest, DependentAnsweringStopEndsTheWalk)
{
    auto part = Make("part");
    auto first = Make("first");
    auto second = Make("second");
    auto grand = Make("grand");
    // second is linked before first because a new dependent goes to the front; the walk must meet
    // first before second for the stop answer to matter.
    ASSERT_TRUE(second->AddReference(part.Get(), 0));
    ASSERT_TRUE(first->AddReference(part.Get(), 0));
    ASSERT_TRUE(grand->AddReference(first.Get(), 0));
    ASSERT_EQ(part->GetDependent(0), first.Get());

    EXPECT_EQ(part->NotifyDependents(kRefMessageChanged, true), kRefResultContinue);
    EXPECT_EQ(first->Messages(), std::vector<int>{kRefMessageChanged});
    EXPECT_EQ(second->Messages(), std::vector<int>{kRefMessageChanged});
    EXPECT_EQ(grand->Messages(), std::vector<int>{kRefMessageChanged});  // propagated
    EXPECT_EQ(grand->m_log[0].pFrom, first.Get());

    // Stop cuts the walk in two directions: second, which comes later, stays at one message, and
    // grand, which sits behind first, isn't told either.
    first->m_nAnswer = kRefResultStop;
    EXPECT_EQ(part->NotifyDependents(kRefMessageChanged, true), kRefResultStop);
    EXPECT_EQ(first->m_log.size(), 2u);
    EXPECT_EQ(second->m_log.size(), 1u);
    EXPECT_EQ(grand->m_log.size(), 1u);

    first->m_nAnswer = kRefResultContinue;
    part->NotifyDependents(kRefMessageChanged, false);
    EXPECT_EQ(grand->m_log.size(), 1u);  // not propagated
}

TEST_F(ReferenceTargetTest, DependentLeavingOnDetachDoesNotDerailTheWalk)
{
    auto part = Make("part");
    auto leaf = Make("leaf");
    ASSERT_TRUE(part->AddReference(leaf.Get(), 0));
    std::vector<CRefPtr<CRecorder>> owners;
    for (const char* pName : {"first", "second", "third"}) {
        owners.push_back(Make(pName));
        ASSERT_TRUE(owners.back()->AddReference(part.Get(), 5));
    }
    // Each owner's link went in at the front of the part's dependents (the clamped index of its own list).
    ASSERT_EQ(part->GetDependent(0), owners[2].Get());
    // third is at the front and drops its link while the walk stands on it. Stepping through the
    // live list by index would go from 0 in [third, second, first] to 1 in [second, first] and
    // miss second.
    owners[2]->m_nLeaveOn = kRefMessageDetaching;

    part->DeleteAllReferences();
    for (const auto& owner : owners) {
        EXPECT_EQ(owner->Messages(), std::vector<int>{kRefMessageDetaching}) << owner->m_name.CStr();
        EXPECT_EQ(owner->GetNumReferences(), 0) << owner->m_name.CStr();
    }
    EXPECT_EQ(part->GetNumDependents(), 0);
    EXPECT_EQ(part->GetNumReferences(), 0);
    EXPECT_EQ(leaf->GetNumDependents(), 0);
}

TEST_F(ReferenceTargetTest, ListsOutgrowTheirRoomAndKeepOrder)
{
    auto part = Make("part");
    std::vector<CRefPtr<CRecorder>> owners;
    for (int i = 0; i < 5; ++i) {
        owners.push_back(Make("owner"));
        ASSERT_TRUE(owners.back()->AddReference(part.Get(), 0));
        ASSERT_TRUE(part->AddReference(Make("leaf").Get(), 9));
    }
    ASSERT_EQ(part->GetNumDependents(), 5);
    ASSERT_EQ(part->GetNumReferences(), 5);
    // New dependents go in at the front, so owner 4 is at 0 and owner 0 at 4.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(part->GetDependent(i), owners[static_cast<std::size_t>(4 - i)].Get());
    // Taking out the middle one closes the gap: owners [4, 3, 2, 1, 0] become [4, 3, 1, 0], so
    // index 2 now holds owner 1.
    owners[2]->RemoveReference(part.Get());
    EXPECT_EQ(part->GetNumDependents(), 4);
    EXPECT_EQ(part->GetDependent(2), owners[1].Get());
}

}  // namespace
