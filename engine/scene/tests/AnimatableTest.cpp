/*
 * Checks that an animatable has a controller slot for its reflected properties, and how links,
 * change messages and teardown follow from those slots. The tests create objects in the fixture's
 * arena, wire them with AttachParamController, AddReference or AddDependent, and read the outcome
 * from counts, flags and the log of a CRecorder. A change travels from controller to object to
 * owner, so the links have to stand before a message is sent, and what happens to it depends on
 * whether BeginUpdate is still open.
 */
#include "engine/scene/Animatable.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/reflection/Holders.h"
#include "engine/scene/tests/SceneTestClasses.h"

namespace {

using namespace SceneTest;
using Engine::CRefPtr;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using Engine::Reflection::DescriptorOf;
using Engine::Scene::CObjectArena;
using Engine::Scene::kRefMessageChanged;
using Engine::Scene::kRefMessageDetaching;
using Engine::Scene::kRefResultContinue;
using Engine::Scene::kRefResultStop;

using AnimatableTest = CSceneFixture;

TEST_F(AnimatableTest, ParametersFollowTheReflectedPropertiesInOrder)
{
    // The derived object is held through the base pointer, so the same expectations show that
    // CTestDerived inherits both parameters and adds none.
    for (CRefPtr<CTestAnimatable> object : {Make<CTestAnimatable>(), CRefPtr<CTestAnimatable>(Make<CTestDerived>())}) {
        ASSERT_EQ(object->GetNumParams(), 2);
        EXPECT_STREQ(object->GetSubAnimName(0).CStr(), "A");
        EXPECT_STREQ(object->GetSubAnimName(1).CStr(), "B");
        EXPECT_EQ(object->GetParamController(0), nullptr);
        EXPECT_EQ(object->GetParamController(1), nullptr);
        EXPECT_EQ(object->GetNumSubAnims(), 2);
        EXPECT_EQ(object->GetSubAnimValueType(1).pType, DescriptorOf<float>());
        EXPECT_TRUE(object->GetSubAnimValueType(1).bValid);
        EXPECT_EQ(object->GetFlags(), 0u);
        EXPECT_TRUE(object->IsEnabled());
        EXPECT_TRUE(object->GetTarget().IsEmpty());
    }
    EXPECT_EQ(Make<CTestUnrelated>()->GetNumParams(), 0);
    EXPECT_STREQ(Make<CTestDerived>()->GetClassName().CStr(), "CTestDerived");
}

TEST_F(AnimatableTest, LookupsByName)
{
    auto object = Make<CTestAnimatable>();
    EXPECT_EQ(object->FindParamIndex("A"), 0);
    EXPECT_EQ(object->FindParamIndex("B"), 1);
    EXPECT_EQ(object->FindParamIndex("C"), -1);
    // Names match by exact case, and a miss, a null name or a null property gives -1 instead of an
    // index.
    EXPECT_EQ(object->FindParamIndex("b"), -1);
    EXPECT_EQ(object->FindParamIndex(nullptr), -1);
    EXPECT_EQ(object->FindSubAnimIndex("B"), 1);
    EXPECT_EQ(object->FindSubAnimIndex(nullptr), -1);
    EXPECT_EQ(object->FindParamByProperty(object->GetParamProperty(1)), 1);
    EXPECT_EQ(object->FindParamByProperty(nullptr), -1);

    auto controller = Make<CRecorder>();
    object->AttachParamController(1, controller.Get());
    EXPECT_EQ(object->GetParamController("B"), controller);
    EXPECT_EQ(object->GetParamController("Z"), nullptr);
    EXPECT_EQ(object->GetParamController(nullptr), nullptr);
}

TEST_F(AnimatableTest, AttachParamControllerReplacesAndLinks)
{
    auto object = Make<CTestAnimatable>();
    auto first = Make<CRecorder>();
    auto second = Make<CRecorder>();

    object->AttachParamController(0, first.Get());
    EXPECT_EQ(object->GetParamController(0), first);
    ASSERT_EQ(object->GetNumReferences(), 1);
    EXPECT_EQ(object->GetReference(0), first.Get());
    // The link runs both ways: the object lists the controller as a reference, and the controller
    // lists the object as a dependent.
    EXPECT_EQ(first->GetFirstDependent().Get(), object.Get());

    object->AttachParamController(0, second.Get());
    EXPECT_EQ(object->GetParamController(0), second);
    ASSERT_EQ(object->GetNumReferences(), 1);
    EXPECT_EQ(object->GetReference(0), second.Get());
    EXPECT_EQ(first->GetNumDependents(), 0);  // detached entirely
    EXPECT_EQ(first->GetRefCount(), 2);       // the test's pointers only
    // Being replaced sends no message to the old controller itself.
    EXPECT_EQ(first->Messages(), std::vector<int>{});

    // A controller shared by both parameters is linked once.
    object->AttachParamController(1, second.Get());
    EXPECT_EQ(object->GetParamController(1), second);
    EXPECT_EQ(object->GetNumReferences(), 1);
    EXPECT_EQ(second->GetNumDependents(), 1);

    // Releasing the parameters (the object's last owner let go) leaves the controller unlinked.
    object->DeleteMe();
    // The slots themselves are gone, not just emptied, while the test's own pointer still keeps
    // the object readable.
    EXPECT_EQ(object->GetNumParams(), 0);
    EXPECT_EQ(second->GetNumDependents(), 0);
}

TEST_F(AnimatableTest, ChangesDuringAnUpdateReachTheOwnersOnce)
{
    auto object = Make<CTestAnimatable>();
    auto owner = Make<CRecorder>();
    auto first = Make<CRecorder>();
    auto second = Make<CRecorder>();
    ASSERT_TRUE(owner->AddReference(object.Get(), 0));
    object->AttachParamController(0, first.Get());
    object->AttachParamController(1, second.Get());

    object->BeginUpdate();
    EXPECT_EQ(object->GetFlags(), CAnimatable::kFlagUpdating);
    // During an update the object answers Stop and only raises a flag. Two changes from two
    // controllers thus collapse into one bit, which is why EndUpdate sends a single message.
    EXPECT_EQ(first->NotifyDependents(kRefMessageChanged, true), kRefResultStop);
    EXPECT_EQ(second->NotifyDependents(kRefMessageChanged, true), kRefResultStop);
    EXPECT_EQ(object->GetFlags(), CAnimatable::kFlagUpdating | CAnimatable::kFlagChangedWhileUpdating);
    EXPECT_TRUE(owner->m_log.empty());
    object->EndUpdate();
    // Both bits are cleared, so a change noted in this update cannot leak into the next one.
    EXPECT_EQ(object->GetFlags(), 0u);
    ASSERT_EQ(owner->Messages(), std::vector<int>{kRefMessageChanged});
    // The owner sees the object as the sender, not the controller that changed.
    EXPECT_EQ(owner->m_log[0].pFrom, object.Get());

    // An update without changes sends nothing.
    object->BeginUpdate();
    object->EndUpdate();
    EXPECT_EQ(owner->m_log.size(), 1u);

    // Outside an update a change goes straight up (and only marks the flag).
    EXPECT_EQ(first->NotifyDependents(kRefMessageChanged, true), kRefResultContinue);
    EXPECT_EQ(owner->m_log.size(), 2u);
    EXPECT_EQ(object->NotifyRefChanged(first.Get(), kRefMessageDetaching), kRefResultContinue);
}

TEST_F(AnimatableTest, TeardownTellsOwnersThenGivesStorageBackThenDetaches)
{
    CAnimatable* pObject = NewIn<CTestAnimatable>(m_arena);
    EXPECT_EQ(m_arena.GetLiveCount(), 2);  // the object and its parameter storage
    auto owner = Make<CRecorder>();
    // The baseline must be read after the owner exists and before the release, since the counts
    // below are measured against it.
    const std::int32_t nLive = m_arena.GetLiveCount();
    // A one-sided entry: the owner does not keep the object alive, so its last release tears it down.
    ASSERT_TRUE(pObject->AddDependent(owner.Get(), 0));
    CRefPtr<CAnimatable>(pObject).Reset();

    // The owner is told twice. At the first message the object and its parameter storage are both
    // live (nLive). At the second the storage is gone but the object still counts (nLive - 1).
    // Only after that does the object leave the arena (nLive - 2).
    ASSERT_EQ(owner->Messages(), (std::vector<int>{kRefMessageDetaching, kRefMessageDetaching}));
    EXPECT_EQ(owner->m_log[0].nLiveCount, nLive);
    EXPECT_EQ(owner->m_log[1].nLiveCount, nLive - 1);
    EXPECT_EQ(owner->GetRefCount(), 2);  // the dependent entry is gone
    EXPECT_EQ(m_arena.GetLiveCount(), nLive - 2);
}

TEST_F(AnimatableTest, NameComesFromTheTarget)
{
    auto object = Make<CTestAnimatable>();
    auto named = Make<CRecorder>();
    named->m_name = "Door";
    EXPECT_STREQ(object->GetName().CStr(), "");
    CValue target;
    object->SetTarget(Box<CAnimatable*>(target, named.Get()));
    EXPECT_STREQ(object->GetName().CStr(), "Door");
    // An object that targets itself would ask itself for its name without end if it simply
    // forwarded the question, so the expected answer is an empty name.
    object->SetTarget(Box<CAnimatable*>(target, object.Get()));
    EXPECT_STREQ(object->GetName().CStr(), "");
    // Here the value does hold a pointer type, but the pointer in it is null.
    object->SetTarget(Box<CAnimatable*>(target, nullptr));
    EXPECT_STREQ(object->GetName().CStr(), "");
}

}  // namespace
