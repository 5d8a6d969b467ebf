/*
 * Checks how scene classes behave when handled through their reflected types: which types can be
 * found, what a boxed pointer reports and converts to, how objects are created by type and how
 * methods are called. Arguments and results travel in CValue boxes, and comparers, constructors
 * and binders convert a box before they use what is in it. A box that doesn't fit may bring an
 * exception with a fixed text, a thrown int or a null, depending on the call, and the tests pin
 * down which.
 */
#include <gtest/gtest.h>

#include "engine/core/BlockList.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/Registrar.h"
#include "engine/scene/CreationParams.h"
#include "engine/scene/SceneAttributes.h"
#include "engine/scene/SceneFactories.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/BoxedValues.h"

namespace {

using TestSupport::Boxed;
using TestSupport::Arguments;

using namespace SceneTest;
using namespace Engine::Reflection;
using Engine::CAllocationRecord;
using Engine::CBlockList;
using Engine::CCountingAllocator;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Scene::AnyCastCreationParams;
using Engine::Scene::CObjectArena;
using Engine::Scene::CreateAnimatableOfType;
using Engine::Scene::FindDefaultControllerAttribute;
using Engine::Scene::FindValueTypeAttribute;
using TestSupport::ErrorOf;

constexpr const char* kUnableToConvert = "Unable to convert";

// Gives the first method of that name, or null if there is none, so callers assert the result
// before invoking it.
const CMethod* MethodNamed(const CType* pType, const char* pName)
{
    for (const CMethod* pMethod : pType->GetMethods()) {
        if (pMethod->GetName().EqualsCStr(pName))
            return pMethod;
    }
    return nullptr;
}

class SceneReflectionTest : public ::testing::Test {
protected:
    CObjectArena m_arena;
    // These objects are plain members without a counted pointer, so the tests box their addresses
    // and must not take references to them. They are made with empty params and so leave m_arena
    // empty, which the live counts below rely on.
    CTestAnimatable m_object{CCreationParams{}};
    CTestDerived m_derived{CCreationParams{}};
    CTestUnrelated m_unrelated{CCreationParams{}};
};

TEST_F(SceneReflectionTest, RegistrationMarksTheClassAndItsPointerTypesAndNamesOnlyTheClass)
{
    CType* pType = DescriptorOf<CTestAnimatable>();
    ASSERT_NE(pType->GetPointerType(), nullptr);
    ASSERT_NE(pType->GetConstPointerType(), nullptr);
    EXPECT_TRUE(pType->IsRegistered());
    EXPECT_TRUE(pType->GetPointerType()->IsRegistered());
    EXPECT_TRUE(pType->GetConstPointerType()->IsRegistered());
    EXPECT_TRUE(pType->GetConstPointerType()->IsConst());
    EXPECT_EQ(pType->GetPointerType()->GetPointee(), pType);
    EXPECT_STREQ(pType->GetPointerType()->GetScope().CStr(), "SceneTest");

    CTypeRegistry& registry = Registry();
    EXPECT_EQ(registry.FindType(CString("SceneTest::CTestAnimatable")), pType);
    // The pointer types count as registered but can't be looked up by name; they are reached
    // through the class.
    EXPECT_EQ(registry.FindType(pType->GetPointerType()->GetFullName()), nullptr);
    EXPECT_EQ(registry.FindType(pType->GetConstPointerType()->GetFullName()), nullptr);
}

TEST_F(SceneReflectionTest, ConstPointerComparerComparesAddresses)
{
    const CComparer* pComparer = DescriptorOf<CTestAnimatable>()->GetConstPointerType()->GetComparer();
    ASSERT_NE(pComparer, nullptr);
    const CTestAnimatable* pNull = nullptr;
    const CTestAnimatable* pObject = &m_object;
    EXPECT_TRUE(pComparer->Equal(Boxed(pNull), Boxed(pNull)));
    EXPECT_TRUE(pComparer->LessOrEqual(Boxed(pNull), Boxed(pObject)));
    EXPECT_TRUE(pComparer->LessOrEqual(Boxed(pNull), Boxed(pNull)));
    EXPECT_FALSE(pComparer->LessOrEqual(Boxed(pObject), Boxed(pNull)));
    // Non-const and derived pointers are converted to the class and keep their address.
    EXPECT_TRUE(pComparer->Equal(Boxed(&m_object), Boxed(pObject)));
    EXPECT_TRUE(pComparer->Equal(Boxed<CAnimatable*>(&m_derived), Boxed<const CTestAnimatable*>(&m_derived)));
    EXPECT_FALSE(pComparer->Equal(Boxed(&m_derived), Boxed(pObject)));
    // An object of an unrelated class makes the comparison throw instead of answering false.
    EXPECT_EQ(ErrorOf([&] { pComparer->Equal(Boxed(&m_unrelated), Boxed(pObject)); }), kUnableToConvert);

    // A node-less interface's comparer takes its own const pointers only.
    const CComparer* pInterface = DescriptorOf<ITestFloatValue>()->GetConstPointerType()->GetComparer();
    ASSERT_NE(pInterface, nullptr);
    const ITestFloatValue* pValue = &m_object;
    EXPECT_TRUE(pInterface->Equal(Boxed(pValue), Boxed(pValue)));
    // Even the same interface without const is refused, and so is a pointer to the class that
    // implements it, so a caller has to box exactly a const ITestFloatValue*.
    EXPECT_EQ(ErrorOf([&] { pInterface->Equal(Boxed(pValue), Boxed(static_cast<ITestFloatValue*>(&m_object))); }),
              kUnableToConvert);
    EXPECT_EQ(ErrorOf([&] { pInterface->Equal(Boxed(pValue), Boxed(pObject)); }), kUnableToConvert);
}

TEST_F(SceneReflectionTest, HoldersReportTheObjectsOwnClass)
{
    // The class is taken from the object, not from the pointer: a CTestDerived boxed as
    // CAnimatable* reports CTestDerived. A null pointer has no object to ask and falls back on the
    // declared class, while an interface pointer reports its own pointer type and not the class
    // behind it.
    EXPECT_EQ(Boxed<CAnimatable*>(&m_derived).GetHolder()->GetObjectType(), DescriptorOf<CTestDerived>());
    EXPECT_EQ(Boxed<const CAnimatable*>(&m_object).GetHolder()->GetObjectType(), DescriptorOf<CTestAnimatable>());
    EXPECT_EQ(Boxed<CTestAnimatable*>(nullptr).GetHolder()->GetObjectType(), DescriptorOf<CTestAnimatable>());
    EXPECT_EQ(Boxed<ITestFloatValue*>(&m_object).GetHolder()->GetObjectType(),
              DescriptorOf<ITestFloatValue>()->GetPointerType());
    EXPECT_EQ(Boxed(&m_object).GetHolder()->Clone(nullptr), nullptr);

    // Creation params: a nameless type of their own that converts to nothing.
    const CValue params = Boxed(CCreationParams{&m_arena, nullptr});
    EXPECT_TRUE(params.IsInRoom());
    EXPECT_TRUE(params.GetType()->GetShortName().IsEmpty());
    EXPECT_EQ(params.GetHolder()->GetObjectType(), GetRootType());
    EXPECT_EQ(params.GetHolder()->GetPointer(), nullptr);
    EXPECT_EQ(params.GetHolder()->Cast(CAnimatable::GetStaticType()), nullptr);
}

TEST_F(SceneReflectionTest, CastsConvertRelatedClassesAndRefuseOthers)
{
    const CValue derived = Boxed<CAnimatable*>(&m_derived);
    // The box holds a CAnimatable*, but the conversion goes by the object's class, so a derived
    // object comes out as its base CTestAnimatable.
    EXPECT_EQ(Unbox<CTestAnimatable*>(derived), &m_derived);
    // There are two kinds of failure: an object of the wrong class throws, while a value that is
    // no object pointer gives null. Code that unboxes has to check for null as well as expect the
    // exception.
    EXPECT_EQ(ErrorOf([&] { Unbox<CTestUnrelated*>(derived); }), kUnableToConvert);
    EXPECT_EQ(Unbox<CTestAnimatable*>(Boxed(1.0f)), nullptr);  // a plain value gives null

    // Only the pointer's identity is compared: the place entities live in a later library.
    auto* pEntity = reinterpret_cast<PlaceSDK::IPlaceEntity*>(&m_object);
    const CCreationParams params = AnyCastCreationParams(Boxed(CCreationParams{&m_arena, pEntity}));
    EXPECT_EQ(params.pArena, &m_arena);
    EXPECT_EQ(params.pTarget, pEntity);
    // Creation params have no null to fall back on, so a wrong box and an empty one both throw.
    EXPECT_EQ(ErrorOf([] { AnyCastCreationParams(Boxed(1)); }), kUnableToConvert);
    EXPECT_EQ(ErrorOf([] { AnyCastCreationParams(CValue()); }), kUnableToConvert);

    EXPECT_EQ(Engine::DynamicCast<CTestAnimatable>(static_cast<CAnimatable*>(nullptr)), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CTestAnimatable>(static_cast<CAnimatable*>(&m_unrelated)), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CTestAnimatable>(static_cast<CAnimatable*>(&m_derived)), &m_derived);
}

TEST_F(SceneReflectionTest, CreationByTypeUsesTheAllocatorAndGivesBackOnFailure)
{
    CBlockList blocks(1024);
    CAllocationRecord record;
    record.pArena = &blocks;
    CCountingAllocator allocator(&record);
    CType* pType = Registry().FindType(CString("SceneTest::CTestAnimatable"));
    ASSERT_NE(pType, nullptr);

    // A wrong argument: no constructor takes it, and called directly the constructor refuses it.
    CValue out;
    // Going by type, the arguments are matched against the constructors first and a miss throws an
    // int. Called directly, the constructor finds the mismatch itself while unboxing and throws
    // the conversion error.
    EXPECT_THROW(pType->CreateInstance(Arguments({Boxed(1)}), &allocator, out), int);
    EXPECT_EQ(ErrorOf([&] { pType->GetConstructors()[0]->Create(out, Arguments({Boxed(1)}), &allocator); }),
              kUnableToConvert);
    // A refused creation leaves no allocation on the record and the output box empty.
    EXPECT_EQ(record.nAllocations, 0);
    EXPECT_TRUE(out.IsEmpty());

    // Without an allocator: heap memory, a non-owning pointer (the caller takes the first reference).
    pType->CreateInstance(Arguments({Boxed(CCreationParams{})}), nullptr, out);
    EXPECT_EQ(out.GetType(), pType->GetPointerType());
    auto* pObject = Unbox<CTestAnimatable*>(out);
    ASSERT_NE(pObject, nullptr);
    // The count starts at 0, so nobody owns the object until a CRefPtr takes it; Reset then drops
    // that one reference and destroys it. Without this step the heap object would stay behind.
    EXPECT_EQ(pObject->GetRefCount(), 0);
    EXPECT_EQ(pObject->GetArena(), nullptr);
    CRefPtr<CTestAnimatable>(pObject).Reset();
    EXPECT_EQ(record.nAllocations, 0);
}

TEST_F(SceneReflectionTest, CreateAnimatableOfTypeAcceptsAnimatableClassesOnly)
{
    CBlockList blocks(1024);
    CAllocationRecord record;
    record.pArena = &blocks;
    CCountingAllocator allocator(&record);
    const CValueList args = Arguments({Boxed(CCreationParams{&m_arena, nullptr})});

    // Turns the thrown int into a return value, with 0 standing for no exception.
    auto thrown = [&](const CType* pType) {
        try {
            CreateAnimatableOfType(pType, args, &allocator);
        } catch (int n) {
            return n;
        }
        return 0;
    };
    EXPECT_EQ(thrown(DescriptorOf<CTestNotAnimatable>()), 1);  // constructible, but not animatable
    EXPECT_EQ(thrown(DescriptorOf<CAnimatable>()), 1);          // animatable, but no constructor
    EXPECT_EQ(record.nAllocations, 0);

    Engine::Scene::CArenaAllocator arenaAllocator(&m_arena);
    CAnimatable* pObject = CreateAnimatableOfType(DescriptorOf<CTestDerived>(), args, &arenaAllocator);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->GetType(), CTestDerived::GetStaticType());
    EXPECT_EQ(pObject->GetObjectArena(), &m_arena);
    EXPECT_EQ(pObject->GetNumParams(), 2);
    // This one creation accounts for both live allocations, and dropping the only reference gives
    // both back.
    EXPECT_EQ(m_arena.GetLiveCount(), 2);
    CRefPtr<CAnimatable>(pObject).Reset();
    EXPECT_EQ(m_arena.GetLiveCount(), 0);
}

TEST_F(SceneReflectionTest, AttributeSearchGoesThroughDeclaredBasesAndMatchesTheExactClass)
{
    const Engine::Scene::CValueTypeAttribute* pOwn = FindValueTypeAttribute(DescriptorOf<ITestFloatValue>());
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(pOwn->GetValueType(), DescriptorOf<float>());
    // The attribute sits on the interface. CTestAnimatable finds it through its base and
    // CTestDerived through one step more, and what comes back is the same attribute object, not a
    // copy.
    EXPECT_EQ(FindValueTypeAttribute(DescriptorOf<CTestAnimatable>()), pOwn);
    EXPECT_EQ(FindValueTypeAttribute(DescriptorOf<CTestDerived>()), pOwn);
    EXPECT_EQ(FindValueTypeAttribute(DescriptorOf<CTestUnrelated>()), nullptr);  // carries a derived attribute
    EXPECT_EQ(FindValueTypeAttribute(nullptr), nullptr);
    EXPECT_EQ(FindDefaultControllerAttribute(DescriptorOf<CTestDerived>()), nullptr);
}

TEST_F(SceneReflectionTest, EqualMethodBindersAreRegisteredOnce)
{
    CType* pType = DescriptorOf<CTestAnimatable>();
    const std::size_t nMethods = pType->GetMethods().size();
    const CMethod* pSetA = MethodNamed(pType, "SetA");
    ASSERT_NE(pSetA, nullptr);
    CTypeRegistry& registry = Registry();
    using Binder = CMethodBinder<CTestAnimatable, void, float>;
    // This binder has SetA's name and parameters but calls SetB. The registrar still takes it for
    // the same method, hands back the first one and leaves the list as it was, so what a binder
    // calls plays no part in the comparison.
    CMethod* pAgain = registry.Carve<Binder>(&registry, CString("SetA"), pType, GetRootType(),
                                             MakeParameters<float>({"value"}), nullptr,
                                             &Binder::CallMutable<&CTestAnimatable::SetB>);
    EXPECT_EQ(RegistrarAddMethod(RegistrarOf<CTestAnimatable>(), pAgain), pSetA);
    EXPECT_EQ(pType->GetMethods().size(), nMethods);
}

TEST_F(SceneReflectionTest, AccessorBindersCallOnlyOnAnObjectOfTheClass)
{
    CType* pType = DescriptorOf<CTestAnimatable>();
    const CMethod* pSetA = MethodNamed(pType, "SetA");
    const CMethod* pGetA = MethodNamed(pType, "GetA");
    ASSERT_NE(pSetA, nullptr);
    ASSERT_NE(pGetA, nullptr);
    CValue out;

    pSetA->Invoke(out, Boxed(&m_object), Arguments({Boxed(0.5f)}));
    EXPECT_EQ(m_object.m_fA, 0.5f);
    EXPECT_TRUE(out.IsEmpty());
    pGetA->InvokeConst(out, Boxed<CAnimatable*>(&m_object), CValueList());
    EXPECT_EQ(out.GetType(), DescriptorOf<float>());
    EXPECT_EQ(Unbox<float>(out), 0.5f);

    // The counter is static and the successful call above may have moved it, so it is zeroed
    // before the failing calls.
    CTestAnimatable::s_nSetCalls = 0;
    struct CCase {
        const char* pWhat;
        CValue target;
        CValue argument;
    };
    // The first case has a valid target, but an int is not converted to float. The others have a
    // good argument and a target that is not a pointer to an existing CTestAnimatable, so both
    // accessors refuse them.
    const CCase failures[] = {
        {"int argument", Boxed(&m_object), Boxed(1)},
        {"unrelated class", Boxed(&m_unrelated), Boxed(1.0f)},
        {"float target", Boxed(2.0f), Boxed(1.0f)},
        {"null pointer", Boxed<CTestAnimatable*>(nullptr), Boxed(1.0f)},
        {"null const pointer", Boxed<const CTestAnimatable*>(nullptr), Boxed(1.0f)},
        {"empty target", CValue(), Boxed(1.0f)},
        {"creation params", Boxed(CCreationParams{}), Boxed(1.0f)},
    };
    for (const CCase& c : failures) {
        EXPECT_EQ(ErrorOf([&] { pSetA->Invoke(out, c.target, Arguments({c.argument})); }), kUnableToConvert)
            << c.pWhat;
        // GetA takes no argument, so in the int case its target is fine and the call succeeds,
        // which ErrorOf shows as an empty string. That case is recognised by the type of its
        // argument.
        EXPECT_EQ(ErrorOf([&] { pGetA->InvokeConst(out, c.target, CValueList()); }),
                  c.argument.GetType() == DescriptorOf<int>() ? "" : kUnableToConvert)
            << c.pWhat;
    }
    // No refused call got as far as the member function: the boxes are converted first, so the
    // object is unchanged.
    EXPECT_EQ(CTestAnimatable::s_nSetCalls, 0);
    EXPECT_EQ(m_object.m_fA, 0.5f);

    // A const target and only a non-const member function.
    EXPECT_THROW(pSetA->Invoke(out, Boxed<const CTestAnimatable*>(&m_object), Arguments({Boxed(1.0f)})),
                 CInvokeNotImplementedException);
    // The const object is of the right class, so the failure has its own exception instead of the
    // conversion error, and the setter must not have run.
    EXPECT_EQ(m_object.m_fA, 0.5f);
}

}  // namespace
