#include "engine/reflection/TypeNode.h"

#include <gtest/gtest.h>

#include "engine/core/Exception.h"
#include "engine/reflection/tests/TestClasses.h"

namespace {

using namespace ReflectionTest;
using Engine::Reflection::TypeNodeOf;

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
    const struct {
        const Engine::ClassTypeNode* pTarget;
        std::ptrdiff_t nExpected;
    } ups[] = {{TypeNodeOf<D>(), 0}, {TypeNodeOf<A>(), 0}, {TypeNodeOf<B>(), nOffsetB}, {TypeNodeOf<C>(), nOffsetB}};
    for (const auto& c : ups) {
        void* pAddress = &object;
        EXPECT_TRUE(Engine::AddOffsetTo(TypeNodeOf<D>(), c.pTarget, pAddress));
        EXPECT_EQ(Distance(&object, pAddress), c.nExpected);
        EXPECT_TRUE(Engine::Contains(TypeNodeOf<D>(), c.pTarget));
    }

    void* pAddress = static_cast<B*>(&object);
    EXPECT_TRUE(Engine::SubtractOffsetTo(TypeNodeOf<D>(), TypeNodeOf<B>(), pAddress));
    EXPECT_EQ(pAddress, static_cast<void*>(&object));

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
        Engine::TypeNodeCast<CUnrelated>(pA);
        FAIL() << "unrelated class converted";
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Unable to convert");
    }
    EXPECT_EQ(Engine::DynamicCast<CUnrelated>(pA), nullptr);

    A plainA;  // an A that is no D
    EXPECT_EQ(Engine::DynamicCast<D>(&plainA), nullptr);
    EXPECT_EQ(Engine::TypeNodeCast<B>(static_cast<A*>(nullptr)), nullptr);
    EXPECT_EQ(Engine::DynamicCast<B>(static_cast<A*>(nullptr)), nullptr);
}

}  // namespace
