/*
 * Pins the lifetime rules of objects that carry their own strong and weak counts: the last strong
 * release runs the destructor once, and the memory stays until the last weak reference is gone.
 * The helper classes report destructor calls through integers owned by the test, while a large
 * payload makes the freeing visible in the allocator's totals. Later tests cover destructors that
 * touch their own counts, the order of steps in assignment, objects without an owner yet, pointer
 * ranges and multiple inheritance. The memory checks compare totals for the whole process, so
 * nothing else may allocate much in between.
 */
#include "engine/core/Referenced.h"

#include <malloc.h>

#include <vector>

#include <gtest/gtest.h>

using Engine::ClassTypeNode;
using Engine::CReferenced;
using Engine::CRefPtr;
using Engine::CWeakPtr;

namespace {

// Records each destructor call in a counter that outlives the object.
class CCounted : public CReferenced {
public:
    explicit CCounted(int* pDestroyed) : m_pDestroyed(pDestroyed) {}
    // In derived classes this runs after their own destructor body and members, so the derived
    // part is already gone when the counter goes up.
    ~CCounted() override { ++*m_pDestroyed; }

private:
    int* m_pDestroyed;
};

// Large enough that its freeing stands out in the allocator's totals.
class CBigCounted : public CCounted {
public:
    using CCounted::CCounted;
    char m_aPayload[4 << 20] = {};
};

// Adds heap blocks and directly mapped blocks. The 4 MiB payload can land in either group, because
// glibc raises its mapping threshold after a large mapped block is freed.
size_t BytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

TEST(Referenced, LastStrongReleaseDestroysOnceAndWeakReleaseFreesWithoutSecondDestructor) {
    int nDestroyed = 0;
    auto* pObject = new CBigCounted(&nDestroyed);
    Engine::CRefCounts* pCounts = pObject;  // readable after the destruction, through CountsOf
    CWeakPtr<CBigCounted> weak(pObject);
    CRefPtr<CBigCounted> strong(pObject);
    EXPECT_EQ(pObject->GetRefCount(), 1);
    EXPECT_EQ(pObject->GetWeakCount(), 1);

    // Taken after both pointers exist, so the strong release is the one step between this total
    // and the next.
    const size_t nInUseWhileAlive = BytesInUse();
    strong.Reset();
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_FALSE(weak.IsLive());
    EXPECT_EQ(weak.Get(), nullptr);
    // The memory is still there for the weak pointer to read.
    EXPECT_EQ(Engine::CountsOf(pCounts)->GetRefCount(), 0);
    EXPECT_EQ(Engine::CountsOf(pCounts)->GetWeakCount(), 1);
    // Equal totals show that the destructor ran without the block going back to the allocator.
    EXPECT_EQ(BytesInUse(), nInUseWhileAlive);

    weak.Release();
    EXPECT_EQ(nDestroyed, 1);
#if !defined(__SANITIZE_ADDRESS__)
    // The total must drop by at least the whole object. AddressSanitizer holds freed blocks in
    // quarantine, so the check is left out there.
    EXPECT_LE(BytesInUse() + sizeof(CBigCounted), nInUseWhileAlive);
#endif
}

TEST(Referenced, LastStrongReleaseWithoutWeakPointersFreesAtOnce) {
    int nDestroyed = 0;
    const size_t nBefore = BytesInUse();
    {
        CRefPtr<CBigCounted> strong(new CBigCounted(&nDestroyed));
        CRefPtr<CBigCounted> copy = strong;
        EXPECT_EQ(strong->GetRefCount(), 2);
    }
    EXPECT_EQ(nDestroyed, 1);
#if !defined(__SANITIZE_ADDRESS__)
    // The leeway of half an object, about 2 MiB, absorbs small unrelated allocations but not a
    // leaked payload.
    EXPECT_LT(BytesInUse(), nBefore + sizeof(CBigCounted) / 2);
#endif
}

namespace {

// Copies and drops a counted pointer to itself while being destroyed, and checks how it looks from inside.
class CSelfReferencing : public CCounted {
public:
    using CCounted::CCounted;
    // The count is read before any pointer is taken, so it shows the bare value held during
    // destruction. The two local pointers raise it from there and lower it back to there; if it
    // reached zero instead, dropping them would start a second destruction.
    ~CSelfReferencing() override {
        m_nCountSeen = GetRefCount();
        CRefPtr<CSelfReferencing> self(this);
        CRefPtr<CSelfReferencing> copy = self;
        m_bLiveSeen = copy.IsLive();
        *m_pSeen = m_nCountSeen;
        *m_pLiveSeen = m_bLiveSeen;
    }
    // The results go out through pointers to the test's locals, because the members below die with
    // the object.
    int32_t* m_pSeen = nullptr;
    bool* m_pLiveSeen = nullptr;
    int32_t m_nCountSeen = 0;
    bool m_bLiveSeen = false;
};

}  // namespace

TEST(Referenced, DestructorTakingAndDroppingItselfDestroysOnce) {
    int nDestroyed = 0;
    int32_t nSeen = 0;
    bool bLiveSeen = false;
    auto* pObject = new CSelfReferencing(&nDestroyed);
    pObject->m_pSeen = &nSeen;
    pObject->m_pLiveSeen = &bLiveSeen;
    CRefPtr<CSelfReferencing> owner(pObject);
    owner.Reset();
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(nSeen, CReferenced::kDestroyingCount);
    EXPECT_TRUE(bLiveSeen);
}

namespace {

// Observes its parent weakly; the parent's destructor lets go of it, and so drops a weak reference to the parent
// while that destructor runs.
class CChild : public CCounted {
public:
    using CCounted::CCounted;
    CWeakPtr<CCounted> m_parent;
};

// Covers two ways a destructor can change its own weak count. With m_child set, destroying the
// members releases the child, whose m_parent gives back a weak reference to this object. With
// m_pKeepWatching set, the destructor body hands out a new weak reference that outlives the
// object.
class CParent : public CBigCounted {
public:
    using CBigCounted::CBigCounted;
    ~CParent() override {
        if (m_pKeepWatching)
            *m_pKeepWatching = this;
    }
    CRefPtr<CChild> m_child;
    CWeakPtr<CCounted>* m_pKeepWatching = nullptr;
};

}  // namespace

// The weak count falls from 1 to 0 while the destructor is still running. The memory must not go
// at that moment, but it must go right after, as no later weak release is left to free it.
TEST(Referenced, WeakReferencesDroppedByTheDestructorLetTheMemoryGo) {
    int nDestroyed = 0;
    const size_t nBefore = BytesInUse();
    {
        CRefPtr<CParent> parent(new CParent(&nDestroyed));
        parent->m_child = CRefPtr<CChild>(new CChild(&nDestroyed));
        parent->m_child->m_parent = parent.Get();
        EXPECT_EQ(parent->GetWeakCount(), 1);
    }
    EXPECT_EQ(nDestroyed, 2);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(BytesInUse(), nBefore + sizeof(CParent) / 2);
#endif
}

TEST(Referenced, WeakReferenceTakenByTheDestructorKeepsTheMemory) {
    int nDestroyed = 0;
    // Declared before the object so that it is still there when the destructor assigns to it.
    CWeakPtr<CCounted> watcher;
    auto* pParent = new CParent(&nDestroyed);
    Engine::CRefCounts* pCounts = pParent;
    pParent->m_pKeepWatching = &watcher;
    const size_t nInUseWhileAlive = BytesInUse();
    // The temporary becomes the sole owner and lets go at once. m_child is empty here, so one
    // destructor call is expected.
    CRefPtr<CParent>(pParent).Reset();
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(BytesInUse(), nInUseWhileAlive);
    // Taking the reference during destruction does not revive the object; it keeps just the counts
    // readable.
    EXPECT_FALSE(watcher.IsLive());
    EXPECT_EQ(Engine::CountsOf(pCounts)->GetRefCount(), 0);
    EXPECT_EQ(Engine::CountsOf(pCounts)->GetWeakCount(), 1);
    watcher.Release();
    EXPECT_EQ(nDestroyed, 1);
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LE(BytesInUse() + sizeof(CParent), nInUseWhileAlive);
#endif
}

TEST(Referenced, SelfAssignmentKeepsTheObject) {
    int nDestroyed = 0;
    CRefPtr<CCounted> p(new CCounted(&nDestroyed));
    CRefPtr<CCounted>& alias = p;
    // Releasing the old target first would take the count from 1 to 0 and destroy the object. The
    // two raw-pointer forms below must hold to the same rule.
    p = alias;
    p.Assign(p.Get());
    p = p.Get();
    EXPECT_EQ(nDestroyed, 0);
    EXPECT_EQ(p->GetRefCount(), 1);

    CWeakPtr<CCounted> weak(p.Get());
    CWeakPtr<CCounted>& weakAlias = weak;
    weak = weakAlias;
    weak.Assign(p.Get());
    EXPECT_EQ(p->GetWeakCount(), 1);
    EXPECT_TRUE(weak.IsLive());
}

namespace {

// Holds the only reference to another object: assigning that object to a pointer that holds this one must not
// destroy it on the way.
class CHolder : public CCounted {
public:
    using CCounted::CCounted;
    CRefPtr<CCounted> m_inner;
};

}  // namespace

TEST(Referenced, AssignmentTakesTheNewReferenceBeforeReleasingTheOld) {
    int nHolderDestroyed = 0;
    int nInnerDestroyed = 0;
    CRefPtr<CCounted> p(new CHolder(&nHolderDestroyed));
    CCounted* pInner = new CCounted(&nInnerDestroyed);
    static_cast<CHolder*>(p.Get())->m_inner = pInner;

    // The inner count goes from 1 to 2 when p takes it, then back to 1 when the dying holder drops
    // m_inner. In the opposite order it would pass through 0.
    p = pInner;  // releasing the holder drops the inner object's other reference
    EXPECT_EQ(nHolderDestroyed, 1);
    EXPECT_EQ(nInnerDestroyed, 0);
    EXPECT_EQ(p->GetRefCount(), 1);
}

TEST(Referenced, IsLiveIsFalseForNullDeadAndFreshObjects) {
    int nDestroyed = 0;
    CRefPtr<CCounted> null;
    EXPECT_FALSE(null.IsLive());
    EXPECT_FALSE(CWeakPtr<CCounted>().IsLive());

    auto* pFresh = new CCounted(&nDestroyed);
    CWeakPtr<CCounted> toFresh(pFresh);
    // An object that has had no owner yet is not live, so a weak pointer to it reads as null. The
    // same weak pointer becomes live below without being assigned again.
    EXPECT_FALSE(toFresh.IsLive());
    EXPECT_EQ(toFresh.Get(), nullptr);

    CRefPtr<CCounted> owner(pFresh);
    EXPECT_TRUE(owner.IsLive());
    EXPECT_TRUE(toFresh.IsLive());
    owner.Reset();
    EXPECT_FALSE(toFresh.IsLive());
    EXPECT_EQ(nDestroyed, 1);
}

// A new object has a strong count of 0, just like a destroyed one, so a weak release cannot decide
// to free from the two counts alone.
TEST(Referenced, WeakReleaseNeverFreesAnObjectThatWasNotDestroyed) {
    int nDestroyed = 0;
    auto* pFresh = new CCounted(&nDestroyed);
    { CWeakPtr<CCounted> observer(pFresh); }
    // Still a whole object: it can be owned and destroyed in the ordinary way.
    EXPECT_EQ(pFresh->GetWeakCount(), 0);
    CRefPtr<CCounted> owner(pFresh);
    owner.Reset();
    EXPECT_EQ(nDestroyed, 1);

    auto* pDeletedByCreator = new CCounted(&nDestroyed);
    { CWeakPtr<CCounted> observer(pDeletedByCreator); }
    // With no owner and no observer left, a plain delete is still a valid end for the object.
    delete pDeletedByCreator;
    EXPECT_EQ(nDestroyed, 2);
}

TEST(Referenced, WeakPointersCompareTheirLiveTargets) {
    int nDestroyed = 0;
    CRefPtr<CCounted> a(new CCounted(&nDestroyed));
    CRefPtr<CCounted> b(new CCounted(&nDestroyed));
    CWeakPtr<CCounted> weakA(a);
    CWeakPtr<CCounted> weakA2 = weakA;
    CWeakPtr<CCounted> weakB(b);
    EXPECT_TRUE(weakA == weakA2);
    EXPECT_FALSE(weakA == weakB);
    EXPECT_EQ(weakA.Lock(), a);

    b.Reset();
    // A weak pointer to a dead object compares equal to null and to an empty weak pointer, even
    // though it still holds the memory.
    EXPECT_TRUE(weakB == nullptr);
    EXPECT_TRUE(weakB == CWeakPtr<CCounted>());
    EXPECT_EQ(weakB.Lock(), nullptr);
    weakB = a;  // retargeting frees the dead object's memory; nothing is destroyed a second time
    EXPECT_TRUE(weakA == weakB);
    // The three are weakA, weakA2 and the retargeted weakB.
    EXPECT_EQ(a->GetWeakCount(), 3);
    EXPECT_EQ(nDestroyed, 1);
}

TEST(Referenced, CopyRangeAndDestroyRangeKeepCountsRight) {
    int nDestroyed = 0;
    CCounted* apObjects[3];
    for (CCounted*& pObject : apObjects)
        pObject = new CCounted(&nDestroyed);
    // Both vectors hold the same three objects in different orders, so each copied slot swaps one
    // object for another. Object 0 drops to 1 at the first slot and returns to 2 at the second.
    std::vector<CRefPtr<CCounted>> source{CRefPtr<CCounted>(apObjects[2]), CRefPtr<CCounted>(apObjects[0]),
                                          CRefPtr<CCounted>(apObjects[1])};
    std::vector<CRefPtr<CCounted>> dest{CRefPtr<CCounted>(apObjects[0]), CRefPtr<CCounted>(apObjects[1]),
                                        CRefPtr<CCounted>(apObjects[2])};
    dest.push_back(CRefPtr<CCounted>());

    CRefPtr<CCounted>* pEnd = CRefPtr<CCounted>::CopyRange(source.data(), source.data() + 3, dest.data());
    EXPECT_EQ(pEnd, dest.data() + 3);
    EXPECT_EQ(dest[0], apObjects[2]);
    EXPECT_EQ(dest[1], apObjects[0]);
    EXPECT_EQ(dest[2], apObjects[1]);
    // The copy covers three slots, so the fourth keeps its null.
    EXPECT_EQ(dest[3], nullptr);
    for (CCounted* pObject : apObjects)
        EXPECT_EQ(pObject->GetRefCount(), 2);

    Engine::DestroyCountedRefRange(source.data(), source.data() + source.size());
    // Source has already given up one reference per object, so the objects die here. The range
    // includes the null slot, which must be skipped.
    Engine::DestroyCountedRefRange(dest.data(), dest.data() + dest.size());
    EXPECT_EQ(nDestroyed, 3);
}

namespace {

class CSomePolymorphicBase {
public:
    virtual ~CSomePolymorphicBase() = default;
    // Together with the virtual destructor, this gives the first base a size of its own and pushes
    // the counted part away from the start of the object.
    int64_t m_nPadding = 7;
};

// The counted part is not at the start of the allocation.
class CSecondBase : public CSomePolymorphicBase, public CCounted {
public:
    using CCounted::CCounted;
};

}  // namespace

TEST(Referenced, ObjectsWhoseCountedPartIsASecondBaseAreFreedWhole) {
    int nDestroyed = 0;
    auto* pObject = new CSecondBase(&nDestroyed);
    // Checks the premise: if both addresses were equal, the test would prove nothing. Freeing at
    // the counted part's address would pass the allocator a pointer it did not hand out.
    ASSERT_NE(static_cast<void*>(static_cast<CReferenced*>(pObject)), static_cast<void*>(pObject));
    {
        CRefPtr<CCounted> strong(pObject);
        CWeakPtr<CCounted> weak(pObject);
        // The destructor runs here through a pointer to the second base, and the block is freed
        // when weak leaves the scope. The object below has no weak pointer, so it takes the path
        // that frees at once.
        strong.Reset();
        EXPECT_EQ(nDestroyed, 1);
    }
    CRefPtr<CSecondBase> once(new CSecondBase(&nDestroyed));
    once.Reset();
    EXPECT_EQ(nDestroyed, 2);
}

TEST(Referenced, GetTypeOfTheRootIsAZeroedStaticNode) {
    int nDestroyed = 0;
    CRefPtr<CCounted> p(new CCounted(&nDestroyed));
    ClassTypeNode* pNode = p->GetType();
    // CCounted declares no type of its own, so the call yields the node of CReferenced. Comparing
    // addresses requires one shared node, not an equal copy.
    EXPECT_EQ(pNode, CReferenced::GetStaticType());
    EXPECT_EQ(pNode->m_pPrimaryBase, nullptr);
    EXPECT_EQ(pNode->m_pSecondaryBase, nullptr);
    EXPECT_EQ(pNode->m_nSecondaryOffset, 0);
}
