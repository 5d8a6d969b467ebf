/*
 * Checks that class nodes describe the real object layout and that casts built on them reach the
 * right subobject. The expected addresses come from the compiler's own static_cast on objects with
 * two bases, and the node walks and casts must return the same ones. A walk starts at the outer
 * class and moves an address by the secondary offsets on the way to a base. A cast starts at a
 * subobject pointer, asks the object for its real class and can therefore also go down or across.
 */
#include "engine/reflection/TypeNode.h"

#include <gtest/gtest.h>

#include "engine/core/Exception.h"
#include "engine/reflection/tests/TestClasses.h"

namespace {

using namespace ReflectionTest;
using Engine::Reflection::TypeNodeOf;

// Signed distance in bytes. The caller must cast to the base before passing the pointer: the
// parameters are untyped, so no base offset can be added here any more.
std::ptrdiff_t Distance(const void* pFrom, const void* pTo)
{
    return static_cast<const char*>(pTo) - static_cast<const char*>(pFrom);
}

TEST(TypeNode, NodesCarryTheCompilersLayout)
{
    const Engine::ClassTypeNode* pD = TypeNodeOf<D>();
    EXPECT_EQ(pD->m_pPrimaryBase, TypeNodeOf<A>());
    EXPECT_EQ(pD->m_pSecondaryBase, TypeNodeOf<B>());
    D object;
    EXPECT_EQ(pD->m_nSecondaryOffset, Distance(&object, static_cast<B*>(&object)));
    // Without this a layout with B at offset 0 would let the offset checks here pass on a node
    // that stores no offset at all.
    EXPECT_NE(pD->m_nSecondaryOffset, 0);
    EXPECT_EQ(TypeNodeOf<B>()->m_pPrimaryBase, TypeNodeOf<C>());
    EXPECT_EQ(TypeNodeOf<int>(), TypeNodeOf<int>());
    EXPECT_NE(TypeNodeOf<int>(), TypeNodeOf<unsigned int>());
    EXPECT_NE(TypeNodeOf<int*>(), TypeNodeOf<const int*>());
}

TEST(TypeNode, WalksAddAndSubtractTheSecondaryOffset)
{
    D object;
    const std::ptrdiff_t nOffsetB = Distance(&object, static_cast<B*>(&object));
    // C is the primary base of B and so shares its address: if B sits 16 bytes into D, both B and
    // C expect 16, while D itself and its primary base A expect 0.
    const struct {
        const Engine::ClassTypeNode* pTarget;
        std::ptrdiff_t nExpected;
    } ups[] = {{TypeNodeOf<D>(), 0}, {TypeNodeOf<A>(), 0}, {TypeNodeOf<B>(), nOffsetB}, {TypeNodeOf<C>(), nOffsetB}};
    for (const auto& c : ups) {
        // The walk changes the address in place, so each target starts again from the whole
        // object.
        void* pAddress = &object;
        EXPECT_TRUE(Engine::AddOffsetTo(TypeNodeOf<D>(), c.pTarget, pAddress));
        EXPECT_EQ(Distance(&object, pAddress), c.nExpected);
        EXPECT_TRUE(Engine::Contains(TypeNodeOf<D>(), c.pTarget));
    }

    // The reverse walk takes the address of the B part and must land on the start of D.
    void* pAddress = static_cast<B*>(&object);
    EXPECT_TRUE(Engine::SubtractOffsetTo(TypeNodeOf<D>(), TypeNodeOf<B>(), pAddress));
    EXPECT_EQ(pAddress, static_cast<void*>(&object));

    // A failed walk must leave the address as it was, not stopped halfway through the bases it
    // tried.
    pAddress = &object;
    EXPECT_FALSE(Engine::AddOffsetTo(TypeNodeOf<D>(), TypeNodeOf<CUnrelated>(), pAddress));
    EXPECT_EQ(pAddress, static_cast<void*>(&object));
    EXPECT_FALSE(Engine::Contains(TypeNodeOf<B>(), TypeNodeOf<A>()));
}

TEST(TypeNode, CheckedCastsGoUpDownAndAcross)
{
    D object;
    A* pA = &object;
    B* pB = &object;
    EXPECT_EQ(Engine::TypeNodeCast<B>(pA), pB);   // across to the sibling
    EXPECT_EQ(Engine::TypeNodeCast<C>(pA), static_cast<C*>(&object));
    EXPECT_EQ(Engine::TypeNodeCast<D>(pB), &object);  // down
    EXPECT_EQ(Engine::TypeNodeCast<A>(pB), pA);
    EXPECT_EQ(Engine::TypeNodeCast<D>(static_cast<D*>(&object)), &object);
    EXPECT_EQ(Engine::DynamicCast<B>(pA), pB);

    try {
        // TypeNodeCast reports an impossible conversion by throwing, DynamicCast by returning
        // null; the same pair of classes is tried with both.
        Engine::TypeNodeCast<CUnrelated>(pA);
        FAIL() << "unrelated class converted";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Unable to convert");
    }
    EXPECT_EQ(Engine::DynamicCast<CUnrelated>(pA), nullptr);

    A plainA;  // an A that is no D
    EXPECT_EQ(Engine::DynamicCast<D>(&plainA), nullptr);
    // A null source is no failed conversion: even the throwing cast passes it through as null.
    EXPECT_EQ(Engine::TypeNodeCast<B>(static_cast<A*>(nullptr)), nullptr);
    EXPECT_EQ(Engine::DynamicCast<B>(static_cast<A*>(nullptr)), nullptr);
}

// Inherits its base's GetType and names no node of its own.
class CNoNodeOfItsOwn : public P {};

TEST(TypeNode, AClassDeclaringItsOwnGetTypeJoinsWithoutTheMacro)
{
    static_assert(Engine::Reflection::ReflectedClass<CTally>);
    static_assert(Engine::Reflection::ReflectedClass<const CTally>);
    static_assert(Engine::Reflection::ReflectedClass<Engine::CReferenced>);
    static_assert(!Engine::Reflection::ReflectedClass<CNoNodeOfItsOwn>);
    EXPECT_EQ(TypeNodeOf<CTally>(), CTally::GetStaticType());
    EXPECT_EQ(TypeNodeOf<CTally>()->m_pPrimaryBase, TypeNodeOf<P>());
    EXPECT_NE(TypeNodeOf<CNoNodeOfItsOwn>(), TypeNodeOf<P>());  // a key of its own, never its base's node
}

TEST(TypeNode, DownCastsOverTwoBases)
{
    M object;
    P* pP = &object;
    Q* pQ = &object;
    // Precondition for the rest: with Q at the start of M, a cast that forgets the offset would
    // still look right.
    ASSERT_NE(static_cast<void*>(pQ), static_cast<void*>(&object));
    EXPECT_EQ(Engine::DynamicCast<P>(pQ), pP);
    EXPECT_EQ(static_cast<void*>(Engine::DynamicCast<P>(pQ)), static_cast<void*>(&object));
    EXPECT_EQ(Engine::DynamicCast<Q>(pP), pQ);
    EXPECT_EQ(Engine::DynamicCast<M>(pQ), &object);

    // A stated source class outside the object's tree gives null, though the target is in it.
    EXPECT_EQ(Engine::DynamicCast(&object, TypeNodeOf<M>(), TypeNodeOf<CUnrelated>(), TypeNodeOf<P>()), nullptr);
    EXPECT_EQ(Engine::DynamicCast<Q>(static_cast<P*>(nullptr)), nullptr);

    // The object is asked once for its class; a class without the target gives null.
    CTally tally;
    EXPECT_EQ(Engine::DynamicCast<Q>(static_cast<P*>(&tally)), nullptr);
    // The count proves one virtual GetType call per cast, for the failed cast above as well as for
    // the successful one below.
    EXPECT_EQ(tally.m_nTypeQueries, 1);
    EXPECT_EQ(Engine::DynamicCast<CTally>(static_cast<P*>(&tally)), &tally);
    EXPECT_EQ(tally.m_nTypeQueries, 2);
}

TEST(TypeNode, OfTwoPathsToOneBaseThePrimaryWins)
{
    CBoth object;
    CJoint* pLeftJoint = static_cast<CLeft*>(&object);
    CJoint* pRightJoint = static_cast<CRight*>(&object);
    ASSERT_NE(pLeftJoint, pRightJoint);
    EXPECT_EQ(Engine::DynamicCast<CJoint>(&object), pLeftJoint);
    // The search starts at the whole CBoth object, not at the CRight part it was given, so the
    // result is the CJoint of CLeft although CRight has one of its own.
    EXPECT_EQ(Engine::DynamicCast<CJoint>(static_cast<CRight*>(&object)), pLeftJoint);
    EXPECT_EQ(Engine::DynamicCast<CRight>(static_cast<CLeft*>(&object)), static_cast<CRight*>(&object));
}

}  // namespace
