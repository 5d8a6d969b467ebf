/*
 * Tests the name-sorted map behind the settings, together with the setting values it points to.
 * Both live in a CBlockList arena, so objects are built there with placement new and destroyed by
 * an explicit destructor call, and the arena's live count shows whether memory was given back. The
 * map tests fill the map through a small helper that looks up the position before inserting. The
 * last test leaves the map aside and checks how values of different kinds compare and assign.
 */
#include "engine/values/SortedNameMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Exception.h"
#include "engine/values/SettingValue.h"
#include "engine/reflection/BuiltinTypes.h"

namespace {

using Engine::CBlockList;
using Engine::CColor;
using Engine::CSettingValue;
using Engine::CSortedNameMap;
using Engine::CString;
using Engine::Reflection::CValue;

// Counts destructor calls so that DeleteValues is seen to go through the virtual destructor.
int g_nDestroyed = 0;

class CCountedValue final : public CSettingValue {
public:
    ~CCountedValue() override { ++g_nDestroyed; }
    Engine::ClassTypeNode* GetTypeKey() const override { return Engine::Reflection::TypeNodeOf<CCountedValue>(); }
    void Assign(const CSettingValue&) override {}
    bool Equals(const CSettingValue&) const override { return false; }
};

// The memory belongs to the arena, so the result must not be passed to delete. DeleteValues runs
// its destructor and returns the memory.
CSettingValue* NewValue(CBlockList& arena)
{
    return new (arena.Allocate(sizeof(CCountedValue))) CCountedValue();
}

// InsertAt is told the position, so the order of the map rests on LowerBound being asked first.
// The helper does not look for duplicates; its callers pass names that are not in the map yet. The
// arena must be the one the map was built with.
void Insert(CSortedNameMap& map, CBlockList& arena, const char* pName)
{
    const CString name(pName);
    map.InsertAt(map.LowerBound(name), name, NewValue(arena));
}

std::vector<std::string> Names(const CSortedNameMap& map)
{
    std::vector<std::string> names;
    for (const auto& entry : map)
        names.push_back(entry.name.CStr());
    return names;
}

TEST(SortedNameMap, InsertsInByteOrderAndFindsExactNames)
{
    CBlockList arena(8188);
    CSortedNameMap map(arena);
    for (const char* pName : {"m", "b", "\xc3\xa9t\xc3\xa9", "B", "z", "ba", "a"})
        Insert(map, arena, pName);
    // Names sort by unsigned byte value: "B" (0x42) comes before "a" (0x61), and the name starting
    // with 0xC3 comes last. Comparing signed chars would put it first.
    EXPECT_EQ(Names(map), (std::vector<std::string>{"B", "a", "b", "ba", "m", "z", "\xc3\xa9t\xc3\xa9"}));

    for (const char* pName : {"a", "B", "ba", "\xc3\xa9t\xc3\xa9"}) {
        EXPECT_NE(map.Find(pName), nullptr) << pName;
        EXPECT_EQ(map.FindSafe(pName), map.FindSafeByString(CString(pName)));
        EXPECT_TRUE(map.Contains(CString(pName)));
    }
    for (const char* pName : {"A", "c", "", "bb"}) {
        EXPECT_EQ(map.Find(pName), nullptr) << pName;
        EXPECT_FALSE(map.Contains(pName));
    }
    // A null name is allowed: it finds nothing, and its lower bound is 0.
    EXPECT_EQ(map.Find(nullptr), nullptr);
    // "bb" belongs after "ba" at index 3, so its place is 4. Likewise "zz" falls between "z" at 5
    // and the non-ASCII name at 6.
    EXPECT_EQ(map.LowerBoundCStr("bb"), 4u);
    EXPECT_EQ(map.LowerBoundCStr(nullptr), 0u);
    EXPECT_EQ(map.LowerBound(CString("zz")), 6u);
    try {
        map.FindSafe("c");
        ADD_FAILURE();
    } catch (const Engine::CException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Can't find setting named 'c'");
    }
    map.DeleteValues();
}

TEST(SortedNameMap, TheSharedEmptyNameSortsFirst)
{
    CBlockList arena(8188);
    CSortedNameMap map(arena);
    Insert(map, arena, "a");
    Insert(map, arena, "");
    EXPECT_EQ(Names(map), (std::vector<std::string>{"", "a"}));
    // The entry was added under the literal "", and a default-constructed CString has to find it
    // as well.
    EXPECT_TRUE(map.Contains(CString()));
    EXPECT_NE(map.FindSafeByString(CString()), nullptr);
    EXPECT_EQ(map.LowerBoundCStr("a"), 1u);
    map.DeleteValues();
}

TEST(SortedNameMap, StorageGrowsInTheArenaAndValuesAreDestroyedInPlace)
{
    CBlockList arena(8188);
    CSortedNameMap map(arena);
    map.Reserve(3);
    EXPECT_EQ(map.Capacity(), 3u);
    // Far more entries than one block holds: the storage moves to a block of its own.
    for (int i = 999; i >= 0; --i)
        Insert(map, arena, ("n" + std::to_string(1000 + i)).c_str());
    ASSERT_EQ(map.Size(), 1000u);
    // The names went in backwards, so each insertion landed at the front and moved the existing
    // entries up. Starting at 1000 keeps four digits in each number, which makes byte order the
    // same as number order.
    for (std::uint32_t i = 0; i < map.Size(); ++i)
        ASSERT_EQ(std::string(map[i].name.CStr()), "n" + std::to_string(1000 + i));
    // 1000 values plus one storage block: the smaller storages left behind while growing were
    // given back.
    EXPECT_EQ(arena.GetLiveCount(), 1001);

    // The counter is global and other tests raise it too, so it starts from 0 here.
    g_nDestroyed = 0;
    map.DeleteValues();
    EXPECT_EQ(g_nDestroyed, 1000);
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(arena.GetLiveCount(), 1);
    // The values go first, because the entries in this storage are what leads to them.
    map.FreeStorage();
    EXPECT_EQ(arena.GetLiveCount(), 0);
    EXPECT_EQ(map.Capacity(), 0u);
    arena.FreeAll();
    EXPECT_EQ(arena.GetBlockCount(), 0u);
}

TEST(SortedNameMap, DestroyingARangeOfStringPairsReleasesBothStringsOfEachEntryInIt)
{
    const CString first("first name"), second("second name");
    // Raw bytes, so the compiler does not destroy the pairs at the end of the scope. The calls to
    // DestroyPairRange are then the single release of each string.
    alignas(Engine::CStringPair) unsigned char storage[3 * sizeof(Engine::CStringPair)];
    auto* pPairs = reinterpret_cast<Engine::CStringPair*>(storage);
    for (int i = 0; i < 3; ++i) {
        new (&pPairs[i]) Engine::CStringPair();
        pPairs[i].first = first;
        pPairs[i].second = second;
    }
    const auto shares = [](const CString& text) { return text.GetHeader()->shareCount.load(); };
    // The local string holds one share and the three pairs hold one each, which makes 4.
    ASSERT_EQ(shares(first), 4);
    ASSERT_EQ(shares(second), 4);
    // The end is exclusive: pairs 0 and 1 are destroyed, taking the count from 4 to 2, and pair 2
    // keeps its share.
    CSortedNameMap::DestroyPairRange(pPairs, pPairs + 2);
    EXPECT_EQ(shares(first), 2);
    EXPECT_EQ(shares(second), 2);
    CSortedNameMap::DestroyPairRange(pPairs + 2, pPairs + 3);
    EXPECT_EQ(shares(first), 1);
    EXPECT_EQ(shares(second), 1);
}

TEST(SettingValue, KindsCompareAndAssignOnlyWithinTheirKind)
{
    CBlockList arena(8188);
    CValue boxed;
    Engine::Reflection::Box(boxed, CColor(NAN, 0, 0, 1));
    CSettingValue* pNaN = Engine::SettingValueTypeOf<CColor>()->Create(arena, &boxed);
    // Equality goes by the components, not by the object's address, so a colour with NaN differs
    // from itself.
    EXPECT_FALSE(pNaN->Equals(*pNaN));
    // Without a boxed value Create makes a default one, and two defaults of a kind are equal.
    CSettingValue* pZero = Engine::SettingValueTypeOf<CColor>()->Create(arena, nullptr);
    CSettingValue* pOther = Engine::SettingValueTypeOf<CColor>()->Create(arena, nullptr);
    EXPECT_TRUE(pZero->Equals(*pOther));

    Engine::Reflection::Box(boxed, 5);
    CSettingValue* pInt = Engine::SettingValueTypeOf<std::int32_t>()->Create(arena, &boxed);
    Engine::Reflection::Box(boxed, 5u);
    CSettingValue* pUInt = Engine::SettingValueTypeOf<std::uint32_t>()->Create(arena, &boxed);
    // Both hold 5, but int and unsigned int are different kinds. Equals answers false for that,
    // while Assign throws.
    EXPECT_FALSE(pInt->Equals(*pUInt));
    EXPECT_THROW(pInt->Assign(*pUInt), Engine::CException);
    CSettingValue* pZeroInt = Engine::SettingValueTypeOf<std::int32_t>()->Create(arena, nullptr);
    pZeroInt->Assign(*pInt);
    EXPECT_TRUE(pZeroInt->Equals(*pInt));
    // A boxed value of another type is refused.
    EXPECT_THROW(Engine::SettingValueTypeOf<float>()->Create(arena, &boxed), Engine::CException);
    // One value type per kind for the whole run.
    EXPECT_EQ(Engine::SettingValueTypeOf<float>(), Engine::SettingValueTypeOf<float>());
    EXPECT_NE(CSettingValue::GetStaticType(), nullptr);
    EXPECT_EQ(CSettingValue::GetStaticType()->m_pPrimaryBase, nullptr);
    // Create placed these in the arena, so their destructors are called by hand.
    for (CSettingValue* pValue : {pNaN, pZero, pOther, pInt, pUInt, pZeroInt})
        pValue->~CSettingValue();
}

}  // namespace
