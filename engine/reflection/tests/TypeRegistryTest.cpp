/*
 * Checks how the registry finds types by name, binds descriptors to class nodes and hands out
 * memory from its arena. Except for the last test, the tests build a registry of their own. A name
 * passes through three stages: the descriptor is created for a node, gets its name, and is entered
 * for lookup. Checks for duplicates wait until the next lookup. The arena tests follow the cursor
 * and the live count to see where an allocation went.
 */
#include "engine/reflection/TypeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>

#include "engine/reflection/ReflectionException.h"

namespace {

using Engine::CString;
using Engine::ClassTypeNode;
using Engine::Reflection::CReflectionException;
using Engine::Reflection::CType;
using Engine::Reflection::CTypeRegistry;

constexpr std::size_t kAlign = alignof(std::max_align_t);

// A registry of its own, so names entered here never meet the process-wide ones.
struct CLocalRegistry {
    // Room for eight types per test; Named takes one node for each call and does not check the
    // limit.
    ClassTypeNode nodes[8]{};  // outlives the registry, whose descriptors unbind themselves
    CTypeRegistry registry;
    int nUsed = 0;

    // Follows the order of a real registration: the name has to be set before AddTypeName enters
    // the descriptor for lookup. A fresh node for each call gives a new descriptor even when the
    // name repeats.
    CType* Named(const char* pName)
    {
        CType* pType = registry.GetType(&nodes[nUsed++]);
        pType->SetName(CString(pName));
        pType->SetRegistered(true);
        registry.AddTypeName(pType);
        return pType;
    }
};

TEST(TypeRegistry, FindTypeWithoutNamesGivesNull)
{
    CTypeRegistry registry;
    EXPECT_EQ(registry.FindType(CString("A")), nullptr);
    EXPECT_EQ(registry.FindType(CString()), nullptr);
}

TEST(TypeRegistry, LookupSortsAgainAfterEveryRegistration)
{
    CLocalRegistry local;
    CType* pA = local.Named("A");
    CType* pB = local.Named("B");
    EXPECT_EQ(local.registry.FindType(CString("B")), pB);
    // Added after a lookup has already taken place, so the names must be put in order again before
    // C can be found.
    CType* pC = local.Named("C");
    EXPECT_EQ(local.registry.FindType(CString("A")), pA);
    EXPECT_EQ(local.registry.FindType(CString("C")), pC);
    EXPECT_EQ(local.registry.FindType(CString("a")), nullptr);  // case matters
    EXPECT_EQ(local.registry.FindType(CString("A ")), nullptr);
}

TEST(TypeRegistry, DuplicateNameIsReportedOnceByTheNextLookup)
{
    CLocalRegistry local;
    CType* pFirst = local.Named("N");
    CType* pSecond = local.Named("N");
    local.Named("M");
    try {
        // The lookup asks for M, which is unique, and still throws: the check covers all entered
        // names, not just the one wanted.
        local.registry.FindType(CString("M"));
        FAIL() << "no duplicate reported";
    } catch (const CReflectionException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Duplicate type name found 'N'");
    }
    // The report comes once; later lookups work again. Either descriptor will do, as the order
    // among equal names is not fixed.
    CType* pFound = local.registry.FindType(CString("N"));
    EXPECT_TRUE(pFound == pFirst || pFound == pSecond);
}

TEST(TypeRegistry, GetTypeAdoptsAnUnregisteredDescriptorAndDuplicatesARegisteredOne)
{
    // Declared before the registry so that it is destroyed after it, since the descriptors unbind
    // themselves from their nodes.
    ClassTypeNode node{};
    CLocalRegistry local;
    CType* pEarly = local.registry.CreateType(&node);  // as a typed cast would
    EXPECT_EQ(node.m_pType, pEarly);
    EXPECT_EQ(local.registry.GetType(&node), pEarly);

    pEarly->SetName(CString("Engine::CFoo"));
    pEarly->SetRegistered(true);
    // The bound descriptor is now registered, so GetType makes a second one, copies name and scope
    // to it and binds the node to it. The new one still counts as unregistered until its own
    // registration is done.
    CType* pSecond = local.registry.GetType(&node);
    EXPECT_NE(pSecond, pEarly);
    EXPECT_EQ(node.m_pType, pSecond);
    EXPECT_STREQ(pSecond->GetShortName().CStr(), "CFoo");
    EXPECT_STREQ(pSecond->GetScope().CStr(), "Engine");
    EXPECT_FALSE(pSecond->IsRegistered());
    // Both belong to the registry: listed, and destroyed with it.
    const std::vector<CType*>& all = local.registry.GetAllTypes();
    EXPECT_NE(std::find(all.begin(), all.end(), pEarly), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), pSecond), all.end());
}

TEST(TypeRegistry, CopyStringTakesHeaderAndTextFromTheArena)
{
    CTypeRegistry registry;
    registry.Allocate(1);  // first block
    const unsigned char* pBefore = registry.GetArena().GetCursor();
    CString copy = registry.CopyString(CString("abcd"));
    // 16 bytes of header plus four letters and the terminator make 21, rounded up to the
    // alignment: with kAlign 16, (21 + 15) / 16 * 16 = 32.
    EXPECT_EQ(static_cast<std::size_t>(registry.GetArena().GetCursor() - pBefore), (16 + 5 + kAlign - 1) / kAlign * kAlign);
    EXPECT_STREQ(copy.CStr(), "abcd");
    EXPECT_EQ(copy.GetHeader()->poolClass, -1);
    {
        CString shared(copy);  // shares the arena buffer
        EXPECT_EQ(shared.CStr(), copy.CStr());
    }
    // Destroying the sharing string must not release or alter the buffer, which belongs to the
    // arena.
    EXPECT_STREQ(copy.CStr(), "abcd");

    pBefore = registry.GetArena().GetCursor();
    // Empty text uses the shared empty string and takes nothing from the arena, so the cursor
    // stays put.
    CString empty = registry.CopyString(CString(""));
    EXPECT_TRUE(empty.IsSharedEmpty());
    EXPECT_EQ(registry.GetArena().GetCursor(), pBefore);
}

TEST(TypeRegistry, ArenaStartsANewChunkWhenTheRestIsTooSmall)
{
    CTypeRegistry registry;
    const std::size_t nBlock = registry.GetArena().GetBlockSize();
    // Leaves at most kAlign bytes in the first block, too few for the 2 * kAlign asked for next.
    void* pFirst = registry.Allocate(nBlock - kAlign);
    void* pSecond = registry.Allocate(2 * kAlign);
    EXPECT_EQ(registry.GetArena().GetBlockCount(), 2u);
    EXPECT_EQ(registry.GetArena().GetLiveCount(), 2);
    const unsigned char* pCursor = registry.GetArena().GetCursor();
    // Free just lowers the live count; the cursor does not move back, so the space is not handed
    // out again.
    registry.Free(pFirst);
    registry.Free(pSecond);
    EXPECT_EQ(registry.GetArena().GetLiveCount(), 0);
    EXPECT_EQ(registry.GetArena().GetCursor(), pCursor);

    // A request larger than a block gets storage of its own and leaves the current block in use.
    // Writing the last byte touches the far end of that storage.
    auto* pHuge = static_cast<unsigned char*>(registry.Allocate(nBlock * 3));
    pHuge[nBlock * 3 - 1] = 1;
    EXPECT_EQ(registry.GetArena().GetCursor(), pCursor);
}

TEST(TypeRegistry, ProcessRegistryHasTheVoidRootType)
{
    CTypeRegistry& registry = Engine::Reflection::GetTypeRegistry().GetInstance();
    ASSERT_NE(registry.GetRootType(), nullptr);
    EXPECT_EQ(registry.GetRootType()->GetClassNode(), Engine::Reflection::TypeNodeOf<void>());
    // Asking twice must give the same object, as descriptors are shared by the whole process.
    EXPECT_EQ(&registry, &Engine::Reflection::GetTypeRegistry().GetInstance());
}

}  // namespace
