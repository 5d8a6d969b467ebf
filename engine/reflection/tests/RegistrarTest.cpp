/*
 * Registers classes in the middle of a test and compares the registry before and after, then
 * checks the pointer types that come with a class. CClassRegistration fills the descriptor that a
 * class's type node refers to, and lookups by name or by type must then lead to that same
 * descriptor. Nodes and registry are shared by the whole process, so the registration tests use
 * classes of their own and do not depend on the order they run in. The pointer tests use
 * ReflectionTest::B, which is registered elsewhere.
 */
#include "engine/reflection/Registrar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/tests/TestClasses.h"
#include "engine/reflection/tests/ValueTestSupport.h"

namespace RegistrarTest {

// Classes registered inside the tests below, so each test sees the registry before and after.
class CBaseLater {
    QV_CLASS_TYPE_NODE(CBaseLater)
public:
    virtual ~CBaseLater() = default;
};

// The base is named to the macro as well as in the class head, and the test also declares it
// through Base<CBaseLater>().
class CDerivedFirst : public CBaseLater {
    QV_CLASS_TYPE_NODE(CDerivedFirst, CBaseLater)
};

class CPreNamed {
    QV_CLASS_TYPE_NODE(CPreNamed)
public:
    virtual ~CPreNamed() = default;
};

class CThrowingAttribute : public Engine::Reflection::CAttribute {
    QV_CLASS_TYPE_NODE(CThrowingAttribute, Engine::Reflection::CAttribute)
public:
    // Throws during construction, so the attribute never exists as an object and the memory set
    // aside for it has to be given back.
    CThrowingAttribute() { throw std::runtime_error("attribute failed"); }
};

// The two methods give the registration something pending to release when a later step fails.
class CFailing {
    QV_CLASS_TYPE_NODE(CFailing)
public:
    virtual ~CFailing() = default;
    void Run() {}
    int Count() const { return 0; }
};

class CNodeBase {
    QV_CLASS_TYPE_NODE(CNodeBase)
public:
    virtual ~CNodeBase() = default;
};

class CNodeDerived : public CNodeBase {
    QV_CLASS_TYPE_NODE(CNodeDerived, CNodeBase)
};

class CLateRegistered {
    QV_CLASS_TYPE_NODE(CLateRegistered)
public:
    virtual ~CLateRegistered() = default;
};

// A quest logic object's constructor: the game part, then the action-object block, which is flagged.
class CFlaggedParameters {
    QV_CLASS_TYPE_NODE(CFlaggedParameters)
public:
    CFlaggedParameters(int, int) {}
    virtual ~CFlaggedParameters() = default;
};

namespace {

using namespace Engine::Reflection;
using Engine::ClassTypeNode;
using Engine::CString;
using ReflectionTest::B;
using ReflectionTest::CRecordingAllocator;
using ValueTest::Boxed;
using ValueTest::Find;
using ValueTest::RaisesUnableToConvert;

TEST(Registrar, ADerivedClassRegisteredFirstLinksTheDescriptorItsBaseLaterNames)
{
    // The temporary registration ends with this statement, so the derived class is finished while
    // its base is known only as a nameless descriptor.
    CClassRegistration<CDerivedFirst>("RegistrarTest::CDerivedFirst").Base<CBaseLater>();
    // Read straight from the node, because DescriptorOf creates a descriptor when there is none
    // and would hide whether Base<>() had made one.
    CType* pBase = TypeNodeOf<CBaseLater>()->m_pType;
    ASSERT_NE(pBase, nullptr);
    EXPECT_TRUE(pBase->GetFullName().IsEmpty());
    EXPECT_EQ(Find("RegistrarTest::CBaseLater"), nullptr);
    EXPECT_EQ(Find("RegistrarTest::CDerivedFirst")->GetBases(), std::vector<CType*>{pBase});

    CClassRegistration<CBaseLater>("RegistrarTest::CBaseLater");
    // The registration must fill the existing descriptor in place. The derived class already
    // stores its address, so a new one would leave that link pointing at a nameless descriptor.
    EXPECT_EQ(DescriptorOf<CBaseLater>(), pBase);
    EXPECT_EQ(Find("RegistrarTest::CBaseLater"), pBase);
    EXPECT_EQ(std::string(pBase->GetFullName().CStr()), "RegistrarTest::CBaseLater");
    EXPECT_EQ(Find("RegistrarTest::CDerivedFirst")->GetBases(), std::vector<CType*>{pBase});
}

TEST(Registrar, ConstructorParametersCarryTheFlagsTheRegistrationGivesThem)
{
    // A parameter given as a bare name gets flags 0, while the braced pair sets them. Both
    // constructors take two ints and use the same names, so the flag 1 on the second parameter is
    // their only difference.
    CClassRegistration<CFlaggedParameters>("RegistrarTest::CFlaggedParameters")
        .Constructor<int, int>({"pPartGame", {"pActionObjectBlock", 1}})
        .Constructor<int, int>({"pPartGame", "pActionObjectBlock"});
    const std::vector<CConstructor*>& constructors = DescriptorOf<CFlaggedParameters>()->GetConstructors();
    // Both constructors must be kept: had the second been taken for a duplicate of the first, the
    // index 1 used below would be out of range.
    ASSERT_EQ(constructors.size(), 2u);
    const std::vector<CParameter*>& flagged = constructors[0]->GetParameters();
    ASSERT_EQ(flagged.size(), 2u);
    EXPECT_EQ(std::string(flagged[0]->name.CStr()), "pPartGame");
    EXPECT_EQ(flagged[0]->nFlags, 0u);
    EXPECT_EQ(std::string(flagged[1]->name.CStr()), "pActionObjectBlock");
    EXPECT_EQ(flagged[1]->nFlags, 1u);
    // The flags tell two constructors of the same parameter types apart.
    EXPECT_FALSE(SameParameters(flagged, constructors[1]->GetParameters()));
    EXPECT_TRUE(SameParameters(flagged, flagged));
}

TEST(Registrar, ADescriptorNamedBeforeItsRegistrationKeepsItsName)
{
    // The lookup creates the descriptor, so it can be named before registration. The first name
    // wins and is also the one the registry indexes; the name passed to CClassRegistration then
    // finds nothing.
    CType* pType = DescriptorOf<CPreNamed>();
    pType->SetName(CString("Elsewhere::CFirstName"));
    CClassRegistration<CPreNamed>("RegistrarTest::CPreNamed");
    EXPECT_EQ(DescriptorOf<CPreNamed>(), pType);
    EXPECT_EQ(std::string(pType->GetFullName().CStr()), "Elsewhere::CFirstName");
    EXPECT_EQ(Find("Elsewhere::CFirstName"), pType);
    EXPECT_EQ(Find("RegistrarTest::CPreNamed"), nullptr);
}

TEST(Registrar, AFailingStepReleasesTheMethodListAndTheFailedBlock)
{
    CTypeRegistry& registry = Registry();
    // Starts at a value no live count can have, so leaving the try block before the real count is
    // taken cannot pass as a match.
    std::int32_t nLiveBefore = -1;
    try {
        // Lives inside the try block, so unwinding destroys it before the checks after the handler
        // run.
        CClassRegistration<CFailing> registration("RegistrarTest::CFailing");
        registration.Method<&CFailing::Run>("Run").Method<&CFailing::Count>("Count");
        ASSERT_EQ(RegistrarOf<CFailing>().methods.size(), 2u);
        // Counted after the methods were added, because their blocks stay allocated. Only what the
        // failing attribute step takes has to be returned.
        nLiveBefore = registry.GetArena().GetLiveCount();
        registration.Attribute<CThrowingAttribute>();
        FAIL() << "the attribute did not throw";
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(RegistrarOf<CFailing>().methods.empty());
    // Zero capacity shows that the list gave up its storage; a list that was merely cleared would
    // be empty but still hold memory.
    EXPECT_EQ(RegistrarOf<CFailing>().methods.capacity(), 0u);
    EXPECT_EQ(registry.GetArena().GetLiveCount(), nLiveBefore);
    // The steps before the failure stay done: the descriptor keeps its methods.
    EXPECT_EQ(DescriptorOf<CFailing>()->GetMethods().size(), 2u);
}

TEST(Registrar, TypeOfADerivedClassBuildsItsBasesNodeFirst)
{
    // Only the derived class is asked for, and its node must still come out linked to the node of
    // its base. With a single base the secondary link stays null and its offset 0.
    CType* pDerived = TypeOf<CNodeDerived>();
    const ClassTypeNode* pNode = TypeNodeOf<CNodeDerived>();
    EXPECT_EQ(pNode->m_pType, pDerived);
    EXPECT_EQ(pNode->m_pPrimaryBase, TypeNodeOf<CNodeBase>());
    EXPECT_EQ(pNode->m_pSecondaryBase, nullptr);
    EXPECT_EQ(pNode->m_nSecondaryOffset, 0);
    EXPECT_EQ(TypeNodeOf<CNodeBase>()->m_pPrimaryBase, nullptr);
}

TEST(Registrar, GettersBeforeAndAfterTheRegistration)
{
    // The pointer type can exist before its class is registered, but it then has neither a name
    // nor a pointee.
    CType* pPointer = TypeOf<CLateRegistered*>();
    EXPECT_TRUE(pPointer->GetFullName().IsEmpty());
    EXPECT_EQ(pPointer->GetPointee(), nullptr);
    CType* pEarly = DescriptorOf<CLateRegistered>();

    CClassRegistration<CLateRegistered>("RegistrarTest::CLateRegistered").Constructor<>();
    CType* pClass = DescriptorOf<CLateRegistered>();
    EXPECT_EQ(pClass, pEarly);  // the registration fills what a lookup made
    // Registration completes the early pointer descriptor instead of making another, so the
    // address held since before stays valid and gains its name and pointee.
    EXPECT_EQ(pClass->GetPointerType(), pPointer);
    EXPECT_EQ(pPointer->GetPointee(), pClass);
    EXPECT_EQ(std::string(pPointer->GetFullName().CStr()), "RegistrarTest::CLateRegistered *");
    EXPECT_EQ(DescriptorOf<CLateRegistered*>(), pPointer);
    EXPECT_EQ(DescriptorOf<CLateRegistered>(), pClass);  // the plain lookup never replaces

    // The registration getter asked again hands out a fresh descriptor with the names and nothing else.
    CType* pFresh = TypeOf<CLateRegistered>();
    EXPECT_NE(pFresh, pClass);
    EXPECT_EQ(std::string(pFresh->GetShortName().CStr()), "CLateRegistered");
    EXPECT_EQ(std::string(pFresh->GetScope().CStr()), "RegistrarTest");
    EXPECT_TRUE(pFresh->GetConstructors().empty());
    EXPECT_EQ(pFresh->GetPointerType(), nullptr);
    EXPECT_EQ(pFresh->GetConstPointerType(), nullptr);
    EXPECT_FALSE(pFresh->IsRegistered());
    // The repeated TypeOf call has also replaced the descriptor in the shared node, so lookups by
    // type now lead to the bare one.
    EXPECT_EQ(DescriptorOf<CLateRegistered>(), pFresh);
    // Puts the registered descriptor back, since later lookups of this class would otherwise get
    // one without constructors or pointer types.
    TypeNodeOf<CLateRegistered>()->m_pType = pClass;
}

TEST(PointerTypes, LinksFlagsComparersAndNames)
{
    CType* pClass = Find("ReflectionTest::B");
    ASSERT_NE(pClass, nullptr);
    CType* pPointer = pClass->GetPointerType();
    CType* pConst = pClass->GetConstPointerType();
    ASSERT_NE(pPointer, nullptr);
    ASSERT_NE(pConst, nullptr);
    EXPECT_NE(pPointer, pConst);
    EXPECT_EQ(pPointer->GetClassNode(), TypeNodeOf<B*>());
    EXPECT_EQ(pConst->GetClassNode(), TypeNodeOf<const B*>());
    EXPECT_EQ(pPointer->GetPointee(), pClass);
    EXPECT_EQ(pConst->GetPointee(), pClass);
    // Constness belongs to the pointer descriptor; both forms refer to the same pointee.
    EXPECT_FALSE(pPointer->IsConst());
    EXPECT_TRUE(pConst->IsConst());
    EXPECT_EQ(pPointer->GetComparer(), nullptr);
    EXPECT_NE(pConst->GetComparer(), nullptr);
    EXPECT_TRUE(pClass->IsRegistered());
    EXPECT_TRUE(pPointer->IsRegistered());
    EXPECT_TRUE(pConst->IsRegistered());
    EXPECT_EQ(std::string(pPointer->GetFullName().CStr()), "ReflectionTest::B *");
    EXPECT_EQ(std::string(pConst->GetFullName().CStr()), "const ReflectionTest::B *");
    // Pointer names can be read from the descriptor but not searched for, as with the built-in
    // types.
    EXPECT_EQ(Find("ReflectionTest::B *"), nullptr);
    EXPECT_EQ(Find("const ReflectionTest::B *"), nullptr);
}

TEST(PointerTypes, CreationWithoutArgumentsBoxesANullOfExactlyThatType)
{
    CType* pClass = DescriptorOf<B>();
    for (CType* pType : {pClass->GetPointerType(), pClass->GetConstPointerType()}) {
        // Records requested sizes. A null pointer needs no object, so the list must still be empty
        // after the creation.
        CRecordingAllocator allocator;
        CValue out;
        pType->CreateInstance(CValueList(), &allocator, out);
        EXPECT_EQ(out.GetType(), pType);
        ASSERT_NE(out.GetHolder(), nullptr);
        EXPECT_TRUE(out.GetHolder()->IsPointer());
        EXPECT_EQ(out.GetHolder()->GetPointer(), nullptr);
        EXPECT_TRUE(allocator.sizes.empty());

        // A pointer type takes no initial value: any argument is refused with an int, as for a
        // parameterless constructor.
        CValueList arguments;
        arguments.PushBack(Boxed(1));
        EXPECT_THROW(pType->CreateInstance(arguments, nullptr, out), int);
    }
}

TEST(PointerTypes, OnlyTheConstFormComparesAndItComparesAddressesUnsigned)
{
    B object;
    const CValue mutablePointer = Boxed(&object);
    const CValue constPointer = Boxed(static_cast<const B*>(&object));
    // With two mutable pointers neither side has a comparer, so the comparison is refused. One
    // const side is enough to supply it, and it may be on the left or the right.
    EXPECT_THROW(CValue::Equals(mutablePointer, Boxed(&object)), CComparisonNotPermittedException);
    EXPECT_TRUE(CValue::Equals(mutablePointer, constPointer));
    EXPECT_TRUE(CValue::Equals(constPointer, mutablePointer));

    const CComparer* pComparer = DescriptorOf<B>()->GetConstPointerType()->GetComparer();
    // The addresses are made up. They are only compared and never dereferenced, so no B has to
    // exist there.
    const auto box = [](std::uintptr_t nAddress) { return Boxed(reinterpret_cast<const B*>(nAddress)); };
    const std::uintptr_t nHigh = ~std::uintptr_t{0} - 0xFFF;  // top bit set: negative if read as signed
    const struct {
        std::uintptr_t a;
        std::uintptr_t b;
        bool bLessOrEqual;
    } cases[] = {
        {0x1000, 0x1000, true}, {0x2000, 0x1000, false}, {0x1000, 0x2000, true},
        {nHigh, 0x1000, false}, {0x1000, nHigh, true},   {0, 0, true},
    };
    for (const auto& c : cases) {
        const CValue a = box(c.a);
        const CValue b = box(c.b);
        EXPECT_EQ(pComparer->LessOrEqual(a, b), c.bLessOrEqual) << c.a << " " << c.b;
        // Equality must agree with the ordering in both directions. For 0x2000 and 0x1000 the
        // first LessOrEqual is false, so Equal must be false too; for 0x1000 twice both are true.
        EXPECT_EQ(pComparer->LessOrEqual(a, b) && pComparer->LessOrEqual(b, a), pComparer->Equal(a, b))
            << c.a << " " << c.b;
    }
    // A number is no pointer, not even a null one.
    EXPECT_TRUE(RaisesUnableToConvert([&] { pComparer->Equal(Boxed(0.0f), box(0)); }));
    EXPECT_TRUE(RaisesUnableToConvert([&] { pComparer->LessOrEqual(box(0), Boxed(0)); }));
}

}  // namespace
}  // namespace RegistrarTest
