/*
 * Tests sets of custom property values together with the registry that defines their names and
 * types. Most tests fill a CPlaceCustomProperties through SetValue, then write it to bytes, read
 * it back or assign it to another set, and compare the values. The registry has to be serialized
 * before the set, because the set's records refer to definitions by key. Values live in the
 * registry's arena, so the registry must outlive its sets, and two tests check that the arena is
 * empty once the sets are gone. The remaining checks feed in damaged records and conflicting
 * definitions, and call the record routines of the value classes directly.
 */
#include "sdk/place/PlaceCustomProperties.h"

#include "engine/core/PlaceException.h"
#include "sdk/place/tests/ArchiveBytes.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/BoxedValues.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using TestSupport::Boxed;

using namespace PlaceSDK;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using PlaceTests::CBytes;
using PlaceTests::ReadBytes;
using PlaceTests::WrittenBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// Boxes a CPlaceNames holding the given texts. The count is deduced from the braced list and the
// type id from the tag argument; as the count comes first in the template, the id could not be
// spelled out without it.
template <std::size_t nCount, int32_t nTypeId>
CValue Names(const char* const (&texts)[nCount], std::integral_constant<int32_t, nTypeId>)
{
    CPlaceNames<nTypeId, nCount> names;
    for (std::size_t i = 0; i < nCount; ++i)
        names.m_names[i] = texts[i];
    return Boxed(names);
}
template <int32_t nTypeId>
using Id = std::integral_constant<int32_t, nTypeId>;

// A non-default value of every property type, indexed by type id.
std::vector<CValue> ValueOfEveryType()
{
    // The position in the returned list is the type id, so the order must follow the ids. A new
    // property type needs its value at the matching place; the round trip test compares the size
    // with PROPERTY_TYPE_COUNT.
    CPlaceLink link;
    link.m_nIdentifier = 12;
    link.m_entries = {3, 1, 2};
    CPlaceObjectPath path;
    path.m_sFile = "place/a.place";
    path.m_sLayer = "layer";
    path.m_names = {"group", "child"};
    return {
        Boxed(Engine::CString("text")),
        Boxed(int32_t{-5}),
        Boxed(2.25f),
        Boxed(true),
        Boxed(Engine::Geometry::CVector2{3.0f, -4.0f}),
        Boxed(link),
        Boxed(Engine::CColor(0.0f, 1.0f, 0.2f, 1.0f)),
        Boxed(CPlaceEnumItem{3}),
        Boxed(CPlaceFlagBits{0x81}),
        Boxed(path),
        Names({"file", "layer"}, Id<PROPERTY_PLACE_LAYER>()),
        Names({"file"}, Id<PROPERTY_PLACE_FILE>()),
        Names({"file", "scene"}, Id<PROPERTY_PLACE_SCENE>()),
        Names({"file", "scene", "interval"}, Id<PROPERTY_PLACE_SCENE_INTERVAL>()),
        Names({"KEY"}, Id<PROPERTY_LOCALE_STRING>()),
        Names({"font"}, Id<PROPERTY_LOCALE_FONT>()),
        Names({"bank", "sample"}, Id<PROPERTY_SAMPLE>()),
        Names({"bank", "music"}, Id<PROPERTY_MUSIC>()),
        Names({"part"}, Id<PROPERTY_SAMPLE_BANK_PART>()),
        Names({"logic"}, Id<PROPERTY_LOGIC_FILE>()),
        Names({"logic", "layer"}, Id<PROPERTY_LOGIC_LAYER>()),
        Names({"logic", "layer", "block"}, Id<PROPERTY_LOGIC_BLOCK>()),
    };
}

// Two digits keep name order equal to id order: "p02" sorts before "p10", while "p2" would sort
// after it.
Engine::CString NameOf(int32_t nTypeId) { return Engine::CString::Format("p%02d", nTypeId); }

// Equal payloads; links, which never equal, field by field.
void ExpectSamePayload(const CPlacePropertyValue& a, const CPlacePropertyValue& b, const char* sName)
{
    if (const CPlaceLinkValue* pLink = ValueAs<CPlaceLinkValue>(&a)) {
        const CPlaceLinkValue* pOther = ValueAs<CPlaceLinkValue>(&b);
        // Stops here if the other value is missing or of another type, since the next lines read
        // through the pointer.
        ASSERT_NE(pOther, nullptr) << sName;
        EXPECT_EQ(pLink->GetValue().m_nIdentifier, pOther->GetValue().m_nIdentifier) << sName;
        EXPECT_EQ(pLink->GetValue().m_entries, pOther->GetValue().m_entries) << sName;
        // Leaves before the general comparison, which would fail even for identical links.
        return;
    }
    EXPECT_TRUE(a.Equals(b)) << sName;
}

// Builds a chunk by hand: id, the word 257, the body's length in bytes, then the body. The length
// leaves out the 12 header bytes, so a body of one word gives 4. Chunk(0xCDCD, one zero word)
// yields the same 16 bytes that the empty set writes in the next test.
CBytes Chunk(uint32_t nId, const CByteWriter& body)
{
    CByteWriter chunk;
    chunk.U32(nId).U32(257).U32(static_cast<uint32_t>(body.Size())).Bytes(body.Data().data(), body.Size());
    return chunk.Data();
}

// Four little-endian words: the chunk id 0xCDCD, 257, a body length of 4 and a count of 0.
TEST(PlaceCustomPropertiesTest, EmptySetWritesTheCountAlone)
{
    CPlacePropertyRegistry registry;
    CPlaceCustomProperties properties(registry);
    EXPECT_EQ(WrittenBytes([&](CArchive& ar) { properties.Serialize(ar); }),
              (CBytes{0xCD, 0xCD, 0, 0, 0x01, 0x01, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PlaceCustomPropertiesTest, EveryTypeReadsBackIntoAFreshDocumentWithItsRegistry)
{
    const std::vector<CValue> values = ValueOfEveryType();
    // The loop below indexes the list by type id, so a missing entry has to stop the test here.
    ASSERT_EQ(values.size(), static_cast<size_t>(PROPERTY_TYPE_COUNT));
    CPlacePropertyRegistry registry;
    CBytes bytes;
    {
        // The inner block destroys the sets before the arena of the outer registry is counted at
        // the end.
        CPlaceCustomProperties properties(registry);
        // Adds the names in descending order, so the set cannot rely on values arriving sorted.
        // Each SetValue also defines its name in the registry.
        for (int32_t nId = PROPERTY_TYPE_COUNT - 1; nId >= 0; --nId)
            properties.SetValue(NameOf(nId), GetPropertyTypeById(nId), values[static_cast<size_t>(nId)]);
        // Set after the values, because the enum name belongs to a definition that SetValue has
        // just created. It travels with the registry's bytes, not the set's.
        registry.SetEnumName(NameOf(PROPERTY_ENUM), "EKind");
        bytes = WrittenBytes([&](CArchive& ar) {
            registry.Serialize(ar);
            properties.Serialize(ar);
        });

        CPlacePropertyRegistry freshRegistry;
        CPlaceCustomProperties fresh(freshRegistry);
        ReadBytes(bytes, [&](CArchive& ar) {
            freshRegistry.Serialize(ar);
            fresh.Serialize(ar);
            // Reading must use up exactly what was written; a leftover byte would mean that a
            // reader and its writer disagree on the layout.
            EXPECT_EQ(ar.GetBytesLeft(), 0);
        });
        ASSERT_EQ(fresh.GetValues().Size(), properties.GetValues().Size());
        for (int32_t nId = 0; nId < PROPERTY_TYPE_COUNT; ++nId) {
            const Engine::CString name = NameOf(nId);
            EXPECT_EQ(FindSettingDefinition(freshRegistry, name), GetPropertyTypeById(nId)) << name.CStr();
            const CPlacePropertyValue* pRead = fresh.FindValue(name);
            ASSERT_NE(pRead, nullptr) << name.CStr();
            ExpectSamePayload(*properties.FindValue(name), *pRead, name.CStr());
        }
        EXPECT_EQ(freshRegistry.GetEnumName(NameOf(PROPERTY_ENUM)), Engine::CString("EKind"));

        // Written again, the read registry gives fresh keys, and the read set names its definitions by them.
        const CBytes again = WrittenBytes([&](CArchive& ar) {
            freshRegistry.Serialize(ar);
            fresh.Serialize(ar);
        });
        CPlacePropertyRegistry thirdRegistry;
        CPlaceCustomProperties third(thirdRegistry);
        ReadBytes(again, [&](CArchive& ar) {
            thirdRegistry.Serialize(ar);
            third.Serialize(ar);
        });
        ASSERT_EQ(third.GetValues().Size(), properties.GetValues().Size());
        // Compares with the first set, not the second, so a loss in either of the two passes shows
        // up.
        for (const auto& entry : properties.GetValues()) {
            ASSERT_NE(third.FindValue(entry.name), nullptr) << entry.name.CStr();
            ExpectSamePayload(*entry.pValue, *third.FindValue(entry.name), entry.name.CStr());
        }
    }
    // Destroying the set gives every value and its entries back to the arena.
    EXPECT_EQ(registry.GetArena().GetLiveCount(), 0);
}

TEST(PlaceCustomPropertiesTest, DamagedRecordsAreRefusedKeepingTheValuesReadBefore)
{
    CPlacePropertyRegistry registry;
    registry.AddSetting("a", GetPropertyTypeById(PROPERTY_INT));
    registry.AddSetting("b", GetPropertyTypeById(PROPERTY_INT));
    const CBytes definitions = WrittenBytes([&](CArchive& ar) { registry.Serialize(ar); });
    // Looked up after the registry was written, so that it is the key the definition bytes
    // contain.
    const uint32_t nKeyA = registry.FindSetting("a").m_nKey;

    // One damaged record, the expected error and the number of values that stay in the set. A
    // repeated or unknown key keeps the value read before it. A count of 3 with data for one entry
    // is refused before anything is read, hence 0. The cut value leaves 1, because its entry is
    // already in the set when reading its four bytes fails after two.
    struct SCase {
        const char* sWhat;
        CBytes record;
        const char* sMessage;  // null: CPlaceException
        uint32_t nKept;
    };
    const SCase cases[] = {
        {"a property twice", Chunk(0xCDCD, CByteWriter().U32(2).U32(nKeyA).I32(1).U32(nKeyA).I32(2)),
         "Setting named 'a' has been already added", 1},
        {"an unknown key", Chunk(0xCDCD, CByteWriter().U32(2).U32(nKeyA).I32(1).U32(999).I32(2)), nullptr, 1},
        {"a count beyond the data", Chunk(0xCDCD, CByteWriter().U32(3).U32(nKeyA).I32(1)), nullptr, 0},
        {"another chunk", Chunk(0xC0C0, CByteWriter().U32(0)), nullptr, 0},
        {"a cut value", Chunk(0xCDCD, CByteWriter().U32(1).U32(nKeyA).U8(1).U8(2)),
         "Archive serialization error: Cannot read 4 bytes, 2 readed", 1},
    };
    for (const SCase& c : cases) {
        CPlacePropertyRegistry readRegistry;
        CPlaceCustomProperties properties(readRegistry);
        // Valid definitions come first in every case, so the keys resolve and the failure comes
        // from the record that follows.
        CBytes bytes = definitions;
        bytes.insert(bytes.end(), c.record.begin(), c.record.end());
        const auto read = [&] {
            ReadBytes(bytes, [&](CArchive& ar) {
                readRegistry.Serialize(ar);
                properties.Serialize(ar);
            });
        };
        // Where no message is given only the exception type is checked; otherwise the text must
        // match exactly.
        if (c.sMessage == nullptr)
            EXPECT_THROW(read(), CPlaceException) << c.sWhat;
        else
            EXPECT_EQ(ErrorOf(read), c.sMessage) << c.sWhat;
        // The set stays usable after the exception, and its size shows how far the reading got.
        EXPECT_EQ(properties.GetValues().Size(), c.nKept) << c.sWhat;
    }
}

TEST(PlaceCustomPropertiesTest, SetValueDefinesUnknownNamesAndRefusesAnotherType)
{
    CPlacePropertyRegistry registry;
    CPlaceCustomProperties properties(registry);
    CPlacePropertyType* pInt = GetPropertyTypeById(PROPERTY_INT);
    properties.SetValue("n", pInt, Boxed(int32_t{1}));
    EXPECT_EQ(FindSettingDefinition(registry, "n"), pInt);

    // A name keeps the type it was first defined with. The refused call must leave the old value
    // of 1 alone.
    EXPECT_EQ(ErrorOf([&] { properties.SetValue("n", GetPropertyTypeById(PROPERTY_FLOAT), Boxed(2.0f)); }),
              "Property types don't match");
    EXPECT_EQ(ValueAs<CPlaceIntValue>(properties.FindValue("n"))->GetValue(), 1);

    // Setting a held name again replaces its value and adds no second entry.
    properties.SetValue("n", pInt, Boxed(int32_t{7}));
    EXPECT_EQ(properties.GetValues().Size(), 1u);
    EXPECT_EQ(ValueAs<CPlaceIntValue>(properties.FindValue("n"))->GetValue(), 7);

    // A value the type refuses defines nothing.
    EXPECT_EQ(ErrorOf([&] { properties.SetValue("m", pInt, Boxed(2.0f)); }), "Unable to convert");
    EXPECT_EQ(registry.Find("m"), nullptr);
    // The same refusal on a name that is already held must not disturb the 7.
    EXPECT_EQ(ErrorOf([&] { properties.SetValue("n", pInt, Boxed(2.0f)); }), "Unable to convert");
    EXPECT_EQ(ValueAs<CPlaceIntValue>(properties.FindValue("n"))->GetValue(), 7);

    // A name defined but not held is inserted in name order.
    registry.AddSetting("a", pInt);
    // An empty CValue stands for the type's default, which is 0 for an int.
    properties.SetValue("a", pInt, CValue());
    EXPECT_EQ(properties.GetValues()[0].name, Engine::CString("a"));
    EXPECT_EQ(ValueAs<CPlaceIntValue>(properties.GetValues()[0].pValue)->GetValue(), 0);
}

TEST(PlaceCustomPropertiesTest, AssignFromAnotherRegistryAddsDefinitionsAndRefusesClashes)
{
    // The source has its own registry, so assigning must carry over the definitions, enum name
    // included, along with the values.
    CPlacePropertyRegistry sourceRegistry;
    CPlaceCustomProperties source(sourceRegistry);
    source.SetValue("kind", GetPropertyTypeById(PROPERTY_ENUM), Boxed(CPlaceEnumItem{2}));
    sourceRegistry.SetEnumName("kind", "EKind");
    source.SetValue("size", GetPropertyTypeById(PROPERTY_FLOAT), Boxed(1.5f));

    CPlacePropertyRegistry registry;
    {
        CPlaceCustomProperties target(registry);
        target.SetValue("old", GetPropertyTypeById(PROPERTY_INT), Boxed(int32_t{1}));
        // Replaces the contents instead of merging them: "old" disappears, although the source
        // never mentions it.
        target.AssignFrom(source);
        EXPECT_EQ(target.GetValues().Size(), 2u);
        EXPECT_FALSE(target.HasValue("old"));
        EXPECT_EQ(registry.GetEnumName("kind"), Engine::CString("EKind"));
        EXPECT_EQ(FindSettingDefinition(registry, "size"), GetPropertyTypeById(PROPERTY_FLOAT));
        EXPECT_TRUE(target.FindValue("kind")->Equals(*source.FindValue("kind")));
        EXPECT_TRUE(target.FindValue("size")->Equals(*source.FindValue("size")));
    }
    // Covers the dropped "old" value as well as the copies, all of which must be back in the arena
    // once the target is destroyed.
    EXPECT_EQ(registry.GetArena().GetLiveCount(), 0);

    CPlacePropertyRegistry otherEnum;
    otherEnum.AddSetting("kind", GetPropertyTypeById(PROPERTY_ENUM));
    otherEnum.SetEnumName("kind", "EOther");
    // This set is empty, so the clash is found between the definitions in the two registries, not
    // between held values. Matching types are not enough for an enum; its enum name must match
    // too.
    CPlaceCustomProperties withOtherEnum(otherEnum);
    EXPECT_EQ(ErrorOf([&] { withOtherEnum.AssignFrom(source); }),
              "Property enum names are different: 'EOther' and 'EKind' for property 'kind'");

    // Only "size" clashes here. Values are copied in name order, so "kind" has already been taken
    // over when the exception comes.
    CPlacePropertyRegistry otherType;
    otherType.AddSetting("size", GetPropertyTypeById(PROPERTY_INT));
    CPlaceCustomProperties withOtherType(otherType);
    EXPECT_EQ(ErrorOf([&] { withOtherType.AssignFrom(source); }), "Property types are different for property 'size'");
    // The copies made before the clash stay.
    EXPECT_TRUE(withOtherType.HasValue("kind"));
    EXPECT_FALSE(withOtherType.HasValue("size"));
}

TEST(PlaceCustomPropertiesTest, AssignFromTheSameRegistryNeverAddsADefinition)
{
    CPlacePropertyRegistry registry;
    CPlaceCustomProperties source(registry);
    source.SetValue("b", GetPropertyTypeById(PROPERTY_STRING), Boxed(Engine::CString("x")));
    source.SetValue("a", GetPropertyTypeById(PROPERTY_BOOL), Boxed(true));
    // Defined but held by neither set. It must count among the registry's three settings and stay
    // out of the target's two values.
    registry.AddSetting("unused", GetPropertyTypeById(PROPERTY_INT));
    CPlaceCustomProperties target(registry);
    target.AssignFrom(source);
    // Assigning a set to itself must keep its values, although assignment otherwise drops what the
    // target held.
    target.AssignFrom(target);
    EXPECT_EQ(registry.GetSettings().size(), 3u);
    ASSERT_EQ(target.GetValues().Size(), 2u);
    EXPECT_EQ(target.GetValues()[0].name, Engine::CString("a"));
    EXPECT_TRUE(target.GetValues()[1].pValue->Equals(*source.FindValue("b")));
    // Equal content at a different address: the target owns a copy, so changing or destroying one
    // set leaves the other's value alone.
    EXPECT_NE(target.GetValues()[1].pValue, source.FindValue("b"));
}

TEST(PlaceCustomPropertiesTest, RecordRoutinesOfTheValueClasses)
{
    CPlaceLink link;
    // The words are the identifier 1, a count of 3 and the entries 5, 5 and 7. The repeated 5 is
    // stored once, so fewer entries can remain than the count announced.
    ReadBytes(CByteWriter().U32(1).U32(3).U32(5).U32(5).U32(7).Data(),
              [&](CArchive& ar) { SerializeIdSet(ar, link); });
    EXPECT_EQ(link.m_nIdentifier, 1);
    EXPECT_EQ(link.m_entries, (std::vector<uint32_t>{5, 7}));

    CPlaceObjectPath path;
    // Reading adds to the names already present and does not clear them, so a caller that wants
    // only the stored names must start with an empty path. The bytes hold the file "f", an empty
    // layer and one name.
    path.m_names = {"kept"};
    ReadBytes(CByteWriter().U8(1).Bytes("f").U8(0).U32(1).U8(1).Bytes("n").Data(),
              [&](CArchive& ar) { SerializeNameList(ar, path); });
    EXPECT_EQ(path.m_names, (std::vector<Engine::CString>{"kept", "n"}));
    // Claims five names with no data behind them. The read must fail with an error instead of
    // adding empty names.
    EXPECT_EQ(ErrorOf([&] {
                  ReadBytes(CByteWriter().U8(0).U8(0).U32(5).Data(),
                            [&](CArchive& ar) { SerializeNameList(ar, path); });
              }),
              "Archive serialization error: Cannot read 5 bytes, 0 readed");

    CPlaceObjectPath same = path;
    EXPECT_TRUE(NameListEquals(path, same));
    // Changing the layer alone is enough to make two paths differ, even with the same file and
    // names.
    same.m_sLayer = "other";
    EXPECT_FALSE(NameListEquals(path, same));

    // The lowest byte comes first, so 0xA1B2C3D4 starts with 0xD4. A bare word has no chunk header
    // around it.
    uint32_t nWord = 0xA1B2C3D4;
    EXPECT_EQ(WrittenBytes([&](CArchive& ar) { SerializeWord(ar, nWord); }), (CBytes{0xD4, 0xC3, 0xB2, 0xA1}));
}

}  // namespace
