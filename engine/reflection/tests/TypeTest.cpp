/*
 * Checks the type descriptors: their names, pointer types, bases, properties, attributes and
 * enumerators. Most tests read descriptors that static registration has put into the process-wide
 * registry for the classes in TestClasses.h; the tests for names and enumerators use a local
 * registry and node. Questions about inheritance are answered by walking the base descriptors, and
 * the order of that walk decides which member or attribute comes first. One test adds attributes
 * to the shared descriptors, and these stay there for the tests that run after it.
 */
#include "engine/reflection/Type.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/reflection/Binders.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/tests/TestClasses.h"

namespace {

using namespace ReflectionTest;
using Engine::CString;
using Engine::Reflection::CProperty;
using Engine::Reflection::CReflectionException;
using Engine::Reflection::CType;
using Engine::Reflection::CTypeHierarchyIterator;
using Engine::Reflection::CTypeRegistry;
using Engine::Reflection::DescriptorOf;

// Looks up by full name with scope in the process-wide registry and gives null for an unknown
// name. A duplicate name among the registered types would make it throw.
CType* Find(const char* pName)
{
    return Engine::Reflection::GetTypeRegistry().GetInstance().FindType(CString(pName));
}

TEST(Type, SetNameSplitsAtTheLastTopLevelScope)
{
    // Two rules meet here. A scope mark inside angle brackets does not split the name, so X<Y::Z>
    // has no scope while A<B::C>::D splits before D. The word COMMA with the blank before it
    // becomes a comma, so "A COMMA B" reads "A, B".
    const struct {
        const char* pFull;
        const char* pScope;
        const char* pShort;
    } cases[] = {
        {"A<B::C>::D", "A<B::C>", "D"},
        {"unsigned short int", "", "unsigned short int"},
        {"Engine::Scene::CKey::CValue", "Engine::Scene::CKey", "CValue"},
        {"A COMMA B", "", "A, B"},
        {"N::Map<K COMMA V>", "N", "Map<K, V>"},
        {"X<Y::Z>", "", "X<Y::Z>"},
    };
    for (const auto& c : cases) {
        // A new node for each case, declared outside the inner block so that the registry is
        // destroyed first and can still unbind its descriptor from it.
        Engine::ClassTypeNode node{};
        {
            Engine::Reflection::CTypeRegistry registry;
            CType* pType = registry.CreateType(&node);
            pType->SetName(CString(c.pFull));
            EXPECT_STREQ(pType->GetScope().CStr(), c.pScope) << c.pFull;
            EXPECT_STREQ(pType->GetShortName().CStr(), c.pShort) << c.pFull;
        }
    }
}

TEST(Type, PointerDescriptorsAreNamedButNotFound)
{
    CType* pFishing = Find("CMiniGameFishing");
    ASSERT_NE(pFishing, nullptr);
    EXPECT_EQ(pFishing, DescriptorOf<CMiniGameFishing>());
    EXPECT_STREQ(pFishing->GetFullName().CStr(), "CMiniGameFishing");
    EXPECT_STREQ(pFishing->GetPointerType()->GetFullName().CStr(), "CMiniGameFishing *");
    EXPECT_STREQ(pFishing->GetConstPointerType()->GetFullName().CStr(), "const CMiniGameFishing *");
    // Pointer descriptors are reached through their class and are not entered for lookup, although
    // they have a full name and count as registered.
    EXPECT_EQ(Find("CMiniGameFishing *"), nullptr);
    EXPECT_EQ(Find("const CMiniGameFishing *"), nullptr);

    CType* pWidget = DescriptorOf<CWidget>();
    EXPECT_STREQ(pWidget->GetPointerType()->GetFullName().CStr(), "ReflectionTest::CWidget *");
    EXPECT_STREQ(pWidget->GetConstPointerType()->GetFullName().CStr(), "const ReflectionTest::CWidget *");
    // The pointer type leads back to the very same class descriptor, not to a copy.
    EXPECT_EQ(pWidget->GetPointerType()->GetPointee(), pWidget);
    EXPECT_TRUE(pWidget->GetConstPointerType()->IsConst());
    EXPECT_TRUE(pWidget->IsRegistered());
    EXPECT_TRUE(pWidget->GetPointerType()->IsRegistered());
    // Only the const pointer compares addresses; neither calculates nor has text forms.
    EXPECT_EQ(pWidget->GetPointerType()->GetComparer(), nullptr);
    EXPECT_NE(pWidget->GetConstPointerType()->GetComparer(), nullptr);
    EXPECT_EQ(pWidget->GetConstPointerType()->GetCalculator(), nullptr);
}

TEST(Type, MissingFormatterOrParserRaisesWithTheFullName)
{
    CType* pWidget = DescriptorOf<CWidget>();
    try {
        // GetFormatter throws when there is none, unlike GetComparer and GetCalculator, which
        // return null; callers have to treat the two kinds differently.
        pWidget->GetFormatter();
        FAIL();
    } catch (const CReflectionException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Can't find formatter for type 'ReflectionTest::CWidget'");
    }
    try {
        pWidget->GetConstPointerType()->GetParser();
        FAIL();
    } catch (const CReflectionException& e) {
        EXPECT_STREQ(e.GetMessage().CStr(), "Can't find parser for type 'const ReflectionTest::CWidget *'");
    }
}

TEST(Type, LaterRegistrationFillsTheDescriptorAnEarlierOneNamedAsBase)
{
    CType* pLate = Find("ReflectionTest::CLateBase");
    ASSERT_NE(pLate, nullptr);
    ASSERT_EQ(DescriptorOf<CEarly>()->GetBases().size(), 1u);
    // CEarly was registered first and had to create a bare descriptor for its base. Registration
    // of CLateBase must fill that same descriptor; a second one would leave CEarly pointing at a
    // type without a name.
    EXPECT_EQ(DescriptorOf<CEarly>()->GetBases()[0], pLate);
}

TEST(Type, IsDerivedFromFollowsBasesButNotItself)
{
    CType* pLeaf = DescriptorOf<CLeaf>();
    // The relation is strict: a type is not derived from itself, so a caller that wants "same or
    // derived" has to compare for equality too.
    EXPECT_FALSE(pLeaf->IsDerivedFrom(pLeaf));
    EXPECT_TRUE(pLeaf->IsDerivedFrom(DescriptorOf<CRoot>()));  // its base's base
    EXPECT_TRUE(pLeaf->IsDerivedFrom(DescriptorOf<CMiddle2>()));
    EXPECT_FALSE(DescriptorOf<CRoot>()->IsDerivedFrom(pLeaf));
    EXPECT_FALSE(pLeaf->IsDerivedFrom(DescriptorOf<A>()));
}

TEST(Type, GetAllPropertiesListsInheritedOnesFirst)
{
    std::vector<CProperty*> properties;
    DescriptorOf<CLeaf>()->GetAllProperties(properties);
    std::vector<std::string> names;
    for (CProperty* pProperty : properties)
        names.emplace_back(pProperty->GetName().CStr());
    // P and Q come from CRoot, two levels up, and precede R, which CLeaf declares itself.
    EXPECT_EQ(names, (std::vector<std::string>{"P", "Q", "R"}));
}

TEST(Type, HierarchyWalkIsPreOrder)
{
    std::vector<CType*> visited;
    // Next has to be called before the first GetCurrent: it moves to the first type as well as to
    // the later ones. CMiddle1 is followed down to CRoot before its sibling CMiddle2 is visited.
    CTypeHierarchyIterator it(DescriptorOf<CLeaf>());
    while (it.Next())
        visited.push_back(it.GetCurrent());
    EXPECT_EQ(visited, (std::vector<CType*>{DescriptorOf<CLeaf>(), DescriptorOf<CMiddle1>(), DescriptorOf<CRoot>(),
                                            DescriptorOf<CMiddle2>()}));
    // Calling Next again after the end still gives false and does not start over.
    EXPECT_FALSE(it.Next());

    CTypeHierarchyIterator single(DescriptorOf<CMiddle2>());
    EXPECT_TRUE(single.Next());
    EXPECT_EQ(single.GetCurrent(), DescriptorOf<CMiddle2>());
    EXPECT_FALSE(single.Next());

    CTypeHierarchyIterator basesOnly(DescriptorOf<CLeaf>());
    // Leaving out the root drops CLeaf, and not descending drops CRoot, so just the two direct
    // bases remain.
    basesOnly.SetIncludeRoot(false);
    basesOnly.SetDescend(false);
    visited.clear();
    while (basesOnly.Next())
        visited.push_back(basesOnly.GetCurrent());
    EXPECT_EQ(visited, (std::vector<CType*>{DescriptorOf<CMiddle1>(), DescriptorOf<CMiddle2>()}));
}

TEST(Type, FindAttributeSearchesOwnThenBases)
{
    auto* pOwn = DescriptorOf<CRoot>()->FindAttribute<CStyleAttribute>();
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(pOwn->m_nStyle, 0x1234u);
    // The derived type returns the attribute object of CRoot itself, so a change made through
    // either type shows in both.
    EXPECT_EQ(DescriptorOf<CLeaf>()->FindAttribute<CStyleAttribute>(), pOwn);
    EXPECT_EQ(DescriptorOf<CMiddle2>()->FindAttribute<CStyleAttribute>(), nullptr);
    // A class that no attribute of the type belongs to gives null, not an error.
    EXPECT_EQ(DescriptorOf<CRoot>()->FindAttribute(Engine::Reflection::TypeNodeOf<CUnrelated>()), nullptr);
}

TEST(Type, MemberAttributesAreFoundOnTheSameMemberOfABase)
{
    CTypeRegistry& registry = Engine::Reflection::GetTypeRegistry().GetInstance();
    CType* pRoot = DescriptorOf<CRoot>();
    CType* pOverride = DescriptorOf<CRootOverride>();
    CProperty* pRootP = pRoot->GetProperties()[0];
    ASSERT_STREQ(pRootP->GetName().CStr(), "P");
    // Three different numbers on property, setter and constructor show below that each member
    // looks up its own counterpart and does not pick up a neighbour's attribute. The attributes
    // are carved from the process-wide registry, as are the descriptors they are attached to.
    pRootP->AddAttribute(registry.Carve<CStyleAttribute>(1u));
    pRootP->GetSetter()->AddAttribute(registry.Carve<CStyleAttribute>(2u));
    pRoot->GetConstructors()[0]->AddAttribute(registry.Carve<CStyleAttribute>(3u));

    // None of the override's members has an attribute of its own, so whatever is found comes from
    // CRoot: the property matches by name, the constructor by its parameters.
    const CProperty* pOverrideP = pOverride->GetProperties()[0];
    auto* pFromProperty = pOverrideP->FindAttribute<CStyleAttribute>();
    auto* pFromSetter = pOverrideP->GetSetter()->FindAttribute<CStyleAttribute>();
    auto* pFromConstructor = pOverride->GetConstructors()[0]->FindAttribute<CStyleAttribute>();
    ASSERT_NE(pFromProperty, nullptr);
    ASSERT_NE(pFromSetter, nullptr);
    ASSERT_NE(pFromConstructor, nullptr);
    EXPECT_EQ(pFromProperty->m_nStyle, 1u);
    EXPECT_EQ(pFromSetter->m_nStyle, 2u);
    EXPECT_EQ(pFromConstructor->m_nStyle, 3u);
    // A getter has other parameters than the setter: no match in the base.
    EXPECT_EQ(pOverrideP->GetGetter()->FindAttribute<CStyleAttribute>(), nullptr);
}

TEST(Type, EnumeratorsKeepTheNameBehindTheLastScope)
{
    Engine::ClassTypeNode node{};
    Engine::Reflection::CTypeRegistry registry;
    CType* pType = registry.CreateType(&node);
    // There is no table until the first enumerator is added, so readers must check for null.
    EXPECT_EQ(pType->GetEnumerators(), nullptr);
    pType->AddEnumerator(CString("Engine::Controls::CFlags::Pushed"), 4);
    pType->AddEnumerator(CString("Plain"), 1);
    ASSERT_NE(pType->GetEnumerators(), nullptr);
    // The table is keyed by the enumerator's value. "Engine::Controls::CFlags::Pushed" loses
    // everything up to the last scope mark, while "Plain" has none and stays whole.
    EXPECT_STREQ(pType->GetEnumerators()->at(4).CStr(), "Pushed");
    EXPECT_STREQ(pType->GetEnumerators()->at(1).CStr(), "Plain");
}

}  // namespace
