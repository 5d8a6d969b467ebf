/*
 * Tests the registry of property definitions: its stored chunk, its lookups, the type objects
 * shared by all registries, and the string list format. Str, Definition and Chunk build expected
 * or damaged bytes by hand, independently of the registry's own writer, while Written and Read
 * pass a registry through Serialize. A chunk holds an id, a version and a body size, then a
 * definition count, the records and, in version 4099 but not in 4098, two trailing strings.
 */
#include "sdk/place/PlacePropertyRegistry.h"

#include "engine/core/PlaceException.h"
#include "sdk/place/tests/ArchiveBytes.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace PlaceSDK;
using PlaceTests::CBytes;
using PlaceTests::ReadBytes;
using PlaceTests::WrittenBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// A short archive string: its length byte and its characters.
CByteWriter& Str(CByteWriter& writer, const std::string& text)
{
    // One length byte covers short texts only: "first" becomes 5 and five characters. Longer
    // strings use a 0xFF marker and a 16-bit length, which this helper does not produce.
    return writer.U8(static_cast<uint8_t>(text.size())).Bytes(text);
}

// Puts the 12-byte header before a finished body. The size field counts the body alone, so the
// body must be complete before this call.
CBytes Chunk(uint32_t nId, uint32_t nVersion, const CByteWriter& body)
{
    CByteWriter chunk;
    chunk.U32(nId).U32(nVersion).U32(static_cast<uint32_t>(body.Size())).Bytes(body.Data().data(), body.Size());
    return chunk.Data();
}

// A definition record: key, name, type id and, for enum and flags, the enum name.
CByteWriter& Definition(CByteWriter& body, uint32_t nKey, const std::string& name, int32_t nTypeId,
                        const std::string& enumName = "")
{
    body.U32(nKey);
    Str(body, name).I32(nTypeId);
    // The enum name is present only for these two types. For them an empty name still takes its
    // zero length byte, since a reader expects the field.
    if (nTypeId == PROPERTY_ENUM || nTypeId == PROPERTY_FLAGS)
        Str(body, enumName);
    return body;
}

// Reads into the registry as it stands, without clearing it, so tests can check what happens to
// content already there.
void Read(CPlacePropertyRegistry& registry, const CBytes& bytes)
{
    ReadBytes(bytes, [&](CArchive& ar) { registry.Serialize(ar); });
}

CBytes Written(CPlacePropertyRegistry& registry)
{
    return WrittenBytes([&](CArchive& ar) { registry.Serialize(ar); });
}

TEST(PlacePropertyRegistryTest, EmptyRegistryWritesHeaderCountAndTwoEmptyStringsAndReadsBackEmpty)
{
    CPlacePropertyRegistry empty;
    const CBytes bytes = Written(empty);
    // Little-endian fields: id 0xC0C0, version 0x1003 (4099), body size 6. The six body bytes are
    // a zero count (4) and two empty strings of one length byte each.
    EXPECT_EQ(bytes, (CBytes{0xC0, 0xC0, 0, 0, 0x03, 0x10, 0, 0, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    CPlacePropertyRegistry read;
    // Set beforehand to show that reading a 4099 chunk replaces a trailing string even when the
    // stored one is empty.
    read.SetTrailingString(0, "kept?");
    Read(read, bytes);
    EXPECT_TRUE(read.GetSettings().empty());
    EXPECT_TRUE(read.GetTrailingString(0).IsEmpty());
    EXPECT_TRUE(read.GetTrailingString(1).IsEmpty());
}

TEST(PlacePropertyRegistryTest, DefinitionsAndTrailingStringsRoundTripWithEnumNamesOnlyForEnumAndFlags)
{
    CPlacePropertyRegistry registry;
    // Added as mode, bits, count, these get keys 1, 2 and 3. The records are written by name, so
    // the keys appear in the body as 2, 3, 1.
    registry.AddSetting("mode", GetPropertyTypeById(PROPERTY_ENUM));
    registry.SetEnumName("mode", "EMode");
    registry.AddSetting("bits", GetPropertyTypeById(PROPERTY_FLAGS));
    registry.SetEnumName("bits", "EBits");
    registry.AddSetting("count", GetPropertyTypeById(PROPERTY_INT));
    // The registry accepts an enum name for an int, but the record has no field for it, so the
    // name comes back empty after the round trip.
    registry.SetEnumName("count", "not stored");
    registry.SetTrailingString(0, "first");
    registry.SetTrailingString(1, "second");

    // Name order: bits, count, mode; keys are the order of adding.
    CByteWriter body;
    body.U32(3);
    Definition(body, 2, "bits", PROPERTY_FLAGS, "EBits");
    Definition(body, 3, "count", PROPERTY_INT);
    Definition(body, 1, "mode", PROPERTY_ENUM, "EMode");
    Str(Str(body, "first"), "second");
    EXPECT_EQ(Written(registry), Chunk(0xC0C0, 4099, body));

    CPlacePropertyRegistry read;
    Read(read, Written(registry));
    ASSERT_EQ(read.GetSettings().size(), 3u);
    EXPECT_EQ(read.GetEnumName("mode"), Engine::CString("EMode"));
    EXPECT_EQ(read.GetEnumName("bits"), Engine::CString("EBits"));
    EXPECT_TRUE(read.GetEnumName("count").IsEmpty());
    EXPECT_EQ(FindSettingDefinition(read, "count"), GetPropertyTypeById(PROPERTY_INT));
    EXPECT_EQ(read.GetTrailingString(0), Engine::CString("first"));
    EXPECT_EQ(read.GetTrailingString(1), Engine::CString("second"));
}

TEST(PlacePropertyRegistryTest, OlderChunkHasNoTrailingStringsAndLeavesThemAndTheDefinitionsPresent)
{
    // The body ends right after its single record, because a 4098 chunk carries no trailing
    // strings. A reader that asked for them regardless of the version would run out of data.
    CByteWriter body;
    body.U32(1);
    Definition(body, 5, "a", PROPERTY_STRING);
    CPlacePropertyRegistry registry;
    registry.AddSetting("present", GetPropertyTypeById(PROPERTY_BOOL));
    registry.SetTrailingString(0, "x");
    registry.SetTrailingString(1, "y");
    Read(registry, Chunk(0xC0C0, 4098, body));
    // Reading adds to the definitions present.
    EXPECT_NE(registry.Find("a"), nullptr);
    EXPECT_NE(registry.Find("present"), nullptr);
    EXPECT_EQ(registry.GetTrailingString(0), Engine::CString("x"));
    EXPECT_EQ(registry.GetTrailingString(1), Engine::CString("y"));
}

TEST(PlacePropertyRegistryTest, KeysInAnyOrderAllResolveAfterReading)
{
    CByteWriter body;
    body.U32(3);
    // The keys arrive as 30, 10, 20, so key lookup may not rely on records being stored in key
    // order.
    Definition(body, 30, "thirty", PROPERTY_INT);
    Definition(body, 10, "ten", PROPERTY_INT);
    Definition(body, 20, "twenty", PROPERTY_INT);
    // A 4099 body must end with both trailing strings, even empty ones.
    Str(Str(body, ""), "");
    CPlacePropertyRegistry registry;
    Read(registry, Chunk(0xC0C0, 4099, body));
    for (const auto& [nKey, name] : {std::pair{10u, "ten"}, std::pair{20u, "twenty"}, std::pair{30u, "thirty"}}) {
        const Engine::CString* pName = registry.FindKeyName(nKey);
        ASSERT_NE(pName, nullptr) << nKey;
        EXPECT_EQ(*pName, Engine::CString(name));
    }
    // 15 lies between the stored keys 10 and 20, so a lookup that settles for the nearest key
    // would fail here.
    EXPECT_EQ(registry.FindKeyName(15), nullptr);
}

TEST(PlacePropertyRegistryTest, EmptyNameIsWrittenWithKeyZeroAndOthersWithDistinctNonZeroKeys)
{
    CPlacePropertyRegistry registry;
    registry.AddSetting("b", GetPropertyTypeById(PROPERTY_INT));
    registry.AddSetting("", GetPropertyTypeById(PROPERTY_INT));
    registry.AddSetting("a", GetPropertyTypeById(PROPERTY_INT));
    // The settings are sorted by name, which puts the empty name at index 0 although it was added
    // second.
    const auto& settings = registry.GetSettings();
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_TRUE(settings[0].m_sName.IsEmpty());
    EXPECT_EQ(settings[0].m_nKey, 0u);
    EXPECT_NE(settings[1].m_nKey, 0u);
    EXPECT_NE(settings[2].m_nKey, 0u);
    EXPECT_NE(settings[1].m_nKey, settings[2].m_nKey);
    // The first record after the count is the empty name's.
    const CBytes bytes = Written(registry);
    // The first record starts at offset 16, after the 12-byte header and the 4-byte count. Its
    // first five bytes are the zero key and the zero length of the name.
    EXPECT_EQ(CBytes(bytes.begin() + 16, bytes.begin() + 21), (CBytes{0, 0, 0, 0, 0}));
}

// Reading is not all or nothing: a definition accepted before the failure stays in the registry.
// Each case states the expected error and how many definitions remain.
TEST(PlacePropertyRegistryTest, DamagedChunksAreRefusedKeepingTheDefinitionsReadBefore)
{
    struct SCase {
        const char* sWhat;
        CBytes bytes;
        const char* sMessage;  // null: CPlaceException
        size_t nKept;          // definitions read before the failure
    };
    // Type ids run from 0 to 21, so 22 is the first one out of range. The valid record before it
    // is kept.
    CByteWriter badType;
    Definition(badType.U32(2), 1, "good", PROPERTY_INT);
    Definition(badType, 2, "bad", 22);
    // The second "good" has its own key and another type, so only the name clashes.
    CByteWriter duplicate;
    Definition(duplicate.U32(2), 1, "good", PROPERTY_INT);
    Definition(duplicate, 2, "good", PROPERTY_FLOAT);
    // The count claims 1000 records but one follows. Nothing is kept, not even the valid record,
    // so the count is refused before any record is added.
    CByteWriter tooMany;
    Definition(tooMany.U32(1000), 1, "good", PROPERTY_INT);
    CByteWriter truncated;
    Definition(truncated.U32(1), 1, "good", PROPERTY_ENUM, "E");
    CBytes cut = Chunk(0xC0C0, 4099, truncated);
    // Removes the "E" while its length byte still says 1, so the reader asks for one byte and
    // finds none. The definition itself is kept, as it is added before its enum name is read.
    cut.pop_back();
    const SCase cases[] = {
        {"type id 22", Chunk(0xC0C0, 4099, badType), nullptr, 1},
        {"a name twice", Chunk(0xC0C0, 4099, duplicate), "Setting named 'good' has been already added", 1},
        {"a count beyond the data", Chunk(0xC0C0, 4099, tooMany), nullptr, 0},
        {"another chunk", Chunk(0xCDCD, 4099, CByteWriter().U32(0)), nullptr, 0},
        {"a cut enum name", cut, "Archive serialization error: Cannot read 1 bytes, 0 readed", 1},
    };
    for (const SCase& c : cases) {
        CPlacePropertyRegistry registry;
        if (c.sMessage == nullptr)
            EXPECT_THROW(Read(registry, c.bytes), CPlaceException) << c.sWhat;
        else
            EXPECT_EQ(ErrorOf([&] { Read(registry, c.bytes); }), c.sMessage) << c.sWhat;
        EXPECT_EQ(registry.GetSettings().size(), c.nKept) << c.sWhat;
        // Key 1 belongs to "good" in the cases that keep a definition, so the key lookup must
        // agree with the list of settings.
        EXPECT_EQ(registry.FindKeyName(1) != nullptr, c.nKept == 1) << c.sWhat;
    }
}

TEST(PlacePropertyRegistryTest, TypesAreNumberedAndNamedOnceForTheWholeRun)
{
    const char* const names[PROPERTY_TYPE_COUNT] = {
        "string", "int", "float", "bool", "control point", "link", "color", "enum", "flags", "place object",
        "place layer", "place file", "place scene", "place scene interval", "locale string", "locale font", "sample",
        "music", "sample bank part", "logic file", "logic layer", "logic block"};
    CPlacePropertyRegistry first;
    CPlacePropertyType* pTypes[PROPERTY_TYPE_COUNT];
    for (int32_t nId = 0; nId < PROPERTY_TYPE_COUNT; ++nId) {
        pTypes[nId] = GetPropertyTypeById(nId);
        ASSERT_NE(pTypes[nId], nullptr) << nId;
        EXPECT_EQ(pTypes[nId]->GetId(), nId);
        EXPECT_EQ(pTypes[nId]->GetName(), Engine::CString(names[nId])) << nId;
        // Comparing with the lower ids alone covers each pair once and proves that no two ids
        // share a type object.
        for (int32_t nOther = 0; nOther < nId; ++nOther)
            EXPECT_NE(pTypes[nId], pTypes[nOther]) << nId << " " << nOther;
    }
    // Creating another registry must not replace the types: the pointers taken earlier have to
    // stay valid and identical, since type objects are compared by address.
    CPlacePropertyRegistry second;
    for (int32_t nId = 0; nId < PROPERTY_TYPE_COUNT; ++nId)
        EXPECT_EQ(GetPropertyTypeById(nId), pTypes[nId]) << nId;
    // Ids just outside both ends of the range give null instead of throwing.
    EXPECT_EQ(GetPropertyTypeById(-1), nullptr);
    EXPECT_EQ(GetPropertyTypeById(PROPERTY_TYPE_COUNT), nullptr);
    EXPECT_EQ(GetPropertyTypeInstance<CPlaceLocaleString>(), GetPropertyTypeById(PROPERTY_LOCALE_STRING));
}

TEST(PlacePropertyRegistryTest, DefinitionLookupsAndTheirFailures)
{
    CPlacePropertyRegistry registry;
    CPlacePropertyType* pInt = GetPropertyTypeById(PROPERTY_INT);
    registry.AddSetting("b", pInt);
    registry.AddSetting("a", GetPropertyTypeById(PROPERTY_ENUM));
    // A repeated name is refused even with a different type, and "b" keeps its int type, as the
    // FindSetting check below confirms.
    EXPECT_EQ(ErrorOf([&] { registry.AddSetting("b", GetPropertyTypeById(PROPERTY_STRING)); }),
              "Setting named 'b' has been already added");
    ASSERT_EQ(registry.GetSettings().size(), 2u);
    EXPECT_EQ(registry.GetSettings()[0].m_sName, Engine::CString("a"));
    EXPECT_EQ(registry.FindSetting("b").m_pType, pInt);

    for (const auto& lookup : std::initializer_list<std::function<void()>>{
             [&] { registry.FindSetting("c"); }, [&] { registry.GetEnumName("c"); },
             [&] { registry.SetEnumName("c", "E"); }, [&] { FindSettingDefinition(registry, "c"); },
             [&] { registry.CreateValue("c"); }})
        EXPECT_EQ(ErrorOf(lookup), "Can't find setting named 'c'");
    // Find reports an unknown name as null, unlike the throwing lookups above. The arena count
    // then shows that the failed CreateValue left no live value behind.
    EXPECT_EQ(registry.Find("c"), nullptr);
    EXPECT_EQ(registry.GetArena().GetLiveCount(), 0);

    CPlacePropertyValue* pValue = registry.CreateValue("a");
    EXPECT_NE(ValueAs<CPlaceEnumValue>(pValue), nullptr);
    EXPECT_EQ(registry.GetArena().GetLiveCount(), 1);
    // The value lives in the arena, so its destructor is called by hand before the memory is given
    // back. The reverse order would run the destructor on released memory.
    pValue->~CPlacePropertyValue();
    registry.GetArena().Free(pValue);
}

TEST(PlacePropertyRegistryTest, StringListRoundTripsAndReadingReplacesTheList)
{
    std::vector<Engine::CString> strings{"one", "", "three"};
    const CBytes bytes = WrittenBytes([&](CArchive& ar) { SerializeStringList(ar, strings); });
    // A 4-byte count comes first, then each string with its length byte, so the empty string is a
    // single 0.
    EXPECT_EQ(bytes, (CBytes{3, 0, 0, 0, 3, 'o', 'n', 'e', 0, 5, 't', 'h', 'r', 'e', 'e'}));
    std::vector<Engine::CString> read{"old"};
    ReadBytes(bytes, [&](CArchive& ar) { SerializeStringList(ar, read); });
    EXPECT_EQ(read, strings);
    // Nine strings need at least nine length bytes, but one byte is left after the count, so the
    // count itself is refused.
    EXPECT_EQ(ErrorOf([&] { ReadBytes(CBytes{9, 0, 0, 0, 0}, [&](CArchive& ar) { SerializeStringList(ar, read); }); }),
              "Archive serialization error: Cannot read 9 bytes, 1 readed");
}

}  // namespace
