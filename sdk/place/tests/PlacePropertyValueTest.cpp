/*
 * Tests the property values themselves: stored bytes, equality, assignment, defaults, boxing, text
 * conversion and class nodes. The fixture makes each value through its type object in the arena of
 * its own registry and records it, so that TearDown can release it and check that nothing stays
 * live. Tests reach the typed content through PayloadOf, and pass payloads in through CreateFrom,
 * which boxes them first.
 */
#include "sdk/place/PlacePropertyRegistry.h"

#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/ReflectionException.h"
#include "sdk/place/tests/ArchiveBytes.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace PlaceSDK;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using PlaceTests::CBytes;
using PlaceTests::ReadBytes;
using PlaceTests::WrittenBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// Owns the values its tests create. Tests receive plain pointers and must not free them, or
// TearDown would release them a second time.
class PlacePropertyValueTest : public ::testing::Test {
protected:
    // Every value made is given back, so the arena's live count returns to zero.
    void TearDown() override
    {
        for (CPlacePropertyValue* pValue : m_created) {
            // Destruction comes first because it needs the memory that Free hands back. The list
            // holds raw pointers, so nothing else would run these destructors.
            pValue->~CPlacePropertyValue();
            m_registry.GetArena().Free(pValue);
        }
        EXPECT_EQ(m_registry.GetArena().GetLiveCount(), 0);
    }

    CPlacePropertyValue* Create(int32_t nTypeId, const CValue& source = CValue())
    {
        CPlacePropertyValue* pValue = GetPropertyTypeById(nTypeId)->CreateValue(m_registry.GetArena(), source);
        // Reached only when creation succeeds. If CreateValue throws, there is nothing to record
        // and TearDown does not meet a half-made value.
        m_created.push_back(pValue);
        return pValue;
    }
    template <class TPayload>
    CPlacePropertyValue* CreateFrom(int32_t nTypeId, const TPayload& payload)
    {
        // The box is local to this call, so the value has to be made from it before it goes out of
        // scope.
        CValue boxed;
        return Create(nTypeId, Box(boxed, payload));
    }
    // A value of the type read from the bytes.
    CPlacePropertyValue* Read(int32_t nTypeId, const CBytes& bytes)
    {
        // The value is created and recorded before any byte is read, so it is still released when
        // a short read throws.
        CPlacePropertyValue* pValue = Create(nTypeId);
        ReadBytes(bytes, [&](CArchive& ar) { pValue->Serialize(ar); });
        return pValue;
    }
    static CBytes Written(CPlacePropertyValue* pValue)
    {
        return WrittenBytes([&](CArchive& ar) { pValue->Serialize(ar); });
    }

    CPlacePropertyRegistry m_registry;
    std::vector<CPlacePropertyValue*> m_created;
};

// V is the value class rather than the payload type: PayloadOf<CPlaceIntValue> gives the int
// inside.
template <class V>
const typename V::Payload& PayloadOf(const CPlacePropertyValue* pValue)
{
    const V* pTyped = ValueAs<V>(pValue);
    EXPECT_NE(pTyped, nullptr);
    return pTyped->GetValue();
}

TEST_F(PlacePropertyValueTest, StoredFormsReadAndWriteBack)
{
    // 300 does not fit in a length byte, so this string needs the long form: a 0xFF marker, then a
    // 16-bit length.
    const std::string sLong(300, 'q');
    struct SCase {
        const char* sWhat;
        int32_t nTypeId;
        // Stored and written bytes are separate because reading can normalise. A bool byte of 2 is
        // written back as 1, and a link drops a repeated entry.
        CBytes stored;
        CBytes written;  // what the value read from stored writes
        std::function<void(const CPlacePropertyValue*)> check;
    };
    const SCase cases[] = {
        {"bool byte 2", PROPERTY_BOOL, {2}, {1},
         [](const CPlacePropertyValue* p) { EXPECT_TRUE(PayloadOf<CPlaceBoolValue>(p)); }},
        {"colour", PROPERTY_COLOR, {0xFF, 0x7F, 0x00, 0xFF}, {0xFF, 0x7F, 0x00, 0xFF},
         [](const CPlacePropertyValue* p) {
             const Engine::CColor& color = PayloadOf<CPlaceColorValue>(p);
             EXPECT_EQ(color.r, 1.0f);
             // A channel is its byte divided by 255, so 0x7F gives 127/255, about 0.498 and not
             // exactly 0.5.
             EXPECT_EQ(color.g, 127.0f / 255.0f);
             EXPECT_EQ(color.b, 0.0f);
             EXPECT_EQ(color.a, 1.0f);
         }},
        {"link with a repeated identifier", PROPERTY_LINK, CByteWriter().U32(3).U32(3).U32(7).U32(7).U32(9).Data(),
         CByteWriter().U32(3).U32(2).U32(7).U32(9).Data(),
         [](const CPlacePropertyValue* p) {
             // The stored fields are identifier 3, count 3 and entries 7, 7, 9. The repeated 7 is
             // dropped on reading, so the link is written with count 2 and entries 7, 9.
             EXPECT_EQ(PayloadOf<CPlaceLinkValue>(p).m_nIdentifier, 3);
             EXPECT_EQ(PayloadOf<CPlaceLinkValue>(p).m_entries, (std::vector<uint32_t>{7, 9}));
         }},
        {"300 characters", PROPERTY_STRING, CByteWriter().U8(0xFF).U16(300).Bytes(sLong).Data(),
         CByteWriter().U8(0xFF).U16(300).Bytes(sLong).Data(),
         [&](const CPlacePropertyValue* p) {
             EXPECT_EQ(std::string(PayloadOf<CPlaceStringValue>(p).CStr()), sLong);
         }},
        {"int", PROPERTY_INT, {0xFE, 0xFF, 0xFF, 0xFF}, {0xFE, 0xFF, 0xFF, 0xFF},
         [](const CPlacePropertyValue* p) { EXPECT_EQ(PayloadOf<CPlaceIntValue>(p), -2); }},
        {"control point", PROPERTY_CONTROL_POINT, CByteWriter().F32(1.5f).F32(-2.0f).Data(),
         CByteWriter().F32(1.5f).F32(-2.0f).Data(),
         [](const CPlacePropertyValue* p) {
             EXPECT_EQ(PayloadOf<CPlaceControlPointValue>(p).x, 1.5f);
             EXPECT_EQ(PayloadOf<CPlaceControlPointValue>(p).y, -2.0f);
         }},
        {"place object", PROPERTY_PLACE_OBJECT, CByteWriter().U8(1).Bytes("f").U8(1).Bytes("l").U32(2).U8(1).Bytes(
                                                    "g").U8(1).Bytes("o").Data(),
         CByteWriter().U8(1).Bytes("f").U8(1).Bytes("l").U32(2).U8(1).Bytes("g").U8(1).Bytes("o").Data(),
         [](const CPlacePropertyValue* p) {
             // The stored order is file, layer, a 4-byte count of names, then the names. Here the
             // count is 2, for "g" and "o".
             const CPlaceObjectPath& path = PayloadOf<CPlaceObjectRefValue>(p);
             EXPECT_EQ(path.m_sFile, Engine::CString("f"));
             EXPECT_EQ(path.m_sLayer, Engine::CString("l"));
             EXPECT_EQ(path.m_names, (std::vector<Engine::CString>{"g", "o"}));
         }},
        {"scene interval", PROPERTY_PLACE_SCENE_INTERVAL, {1, 'a', 0, 1, 'c'}, {1, 'a', 0, 1, 'c'},
         [](const CPlacePropertyValue* p) {
             // The three names are stored without a count, so an unused one still takes its zero
             // length byte. Without it "c" would be read into the middle place.
             const CPlaceSceneIntervalName& names = PayloadOf<CPlaceSceneIntervalRefValue>(p);
             EXPECT_EQ(names.m_names[0], Engine::CString("a"));
             EXPECT_TRUE(names.m_names[1].IsEmpty());
             EXPECT_EQ(names.m_names[2], Engine::CString("c"));
         }},
        {"flags", PROPERTY_FLAGS, {0x01, 0x00, 0x00, 0x80}, {0x01, 0x00, 0x00, 0x80},
         [](const CPlacePropertyValue* p) { EXPECT_EQ(PayloadOf<CPlaceFlagsValue>(p).m_nBits, 0x80000001u); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sWhat);
        CPlacePropertyValue* pValue = Read(c.nTypeId, c.stored);
        c.check(pValue);
        // For flags the bytes 01 00 00 80 are 0x80000001, which shows that the top bit survives
        // both directions.
        EXPECT_EQ(Written(pValue), c.written);
    }

    // Half intensity is 0.5 * 255 = 127.5, which is cut to 127 (0x7F). Rounding up would store
    // 0x80 and change the bytes of a colour that was read and written again.
    EXPECT_EQ(Written(CreateFrom(PROPERTY_COLOR, Engine::CColor(1.0f, 0.5f, 0.0f, 1.0f))),
              (CBytes{0xFF, 0x7F, 0x00, 0xFF}));
}

// The message gives the bytes asked for and those available. In the link case the count of 2 asks
// for 2 * 4 = 8 bytes and none follow it.
TEST_F(PlacePropertyValueTest, ShortReadsThrowTheArchiveMessage)
{
    EXPECT_EQ(ErrorOf([&] { Read(PROPERTY_INT, {1, 2}); }), "Archive serialization error: Cannot read 4 bytes, 2 readed");
    // A bool reads its byte before it changes.
    CPlacePropertyValue* pBool = CreateFrom(PROPERTY_BOOL, true);
    EXPECT_EQ(ErrorOf([&] { ReadBytes({}, [&](CArchive& ar) { pBool->Serialize(ar); }); }),
              "Archive serialization error: Cannot read 1 bytes, 0 readed");
    // The failed read must leave the earlier true in place.
    EXPECT_TRUE(PayloadOf<CPlaceBoolValue>(pBool));
    // Counts are checked against the bytes left before anything is sized by them.
    EXPECT_EQ(ErrorOf([&] { Read(PROPERTY_LINK, CByteWriter().U32(1).U32(2).Data()); }),
              "Archive serialization error: Cannot read 8 bytes, 0 readed");
}

TEST_F(PlacePropertyValueTest, Equality)
{
    // Floats compare by value, not by their bits: NaN differs from itself, while 0.0 equals -0.0.
    // A bytewise comparison would reverse both results.
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    CPlaceObjectPath shortPath;
    shortPath.m_sFile = "f";
    shortPath.m_names = {"a"};
    // The longer path begins with the whole of the shorter one, so comparing only the names they
    // have in common would wrongly call them equal.
    CPlaceObjectPath longPath = shortPath;
    longPath.m_names.push_back("b");
    CPlaceLink link;
    link.m_entries = {1};
    // Used on both sides of one case. Links compare unequal even to themselves, so a false result
    // from Equals does not show that two links differ in content.
    CPlacePropertyValue* pLink = CreateFrom(PROPERTY_LINK, link);
    struct SCase {
        const char* sWhat;
        CPlacePropertyValue* pA;
        CPlacePropertyValue* pB;
        bool bEqual;
    };
    const SCase cases[] = {
        {"NaN floats", CreateFrom(PROPERTY_FLOAT, fNaN), CreateFrom(PROPERTY_FLOAT, fNaN), false},
        {"0.0 and -0.0", CreateFrom(PROPERTY_FLOAT, 0.0f), CreateFrom(PROPERTY_FLOAT, -0.0f), true},
        {"paths of different length", CreateFrom(PROPERTY_PLACE_OBJECT, shortPath),
         CreateFrom(PROPERTY_PLACE_OBJECT, longPath), false},
        {"empty object references", Create(PROPERTY_PLACE_OBJECT), Create(PROPERTY_PLACE_OBJECT), true},
        {"a link and itself", pLink, pLink, false},
        {"a link and its copy", pLink, CreateFrom(PROPERTY_LINK, link), false},
        {"colours", CreateFrom(PROPERTY_COLOR, Engine::CColor(1, 0, 0, 1)),
         CreateFrom(PROPERTY_COLOR, Engine::CColor(1, 0, 0, 0.5f)), false},
        {"strings", CreateFrom(PROPERTY_STRING, Engine::CString("a")), CreateFrom(PROPERTY_STRING, Engine::CString("a")),
         true},
        {"an int and an enum", CreateFrom(PROPERTY_INT, 0), Create(PROPERTY_ENUM), false},
    };
    // The last case pairs an int 0 with a default enum: values of different classes are unequal
    // and the comparison does not throw.
    for (const SCase& c : cases)
        EXPECT_EQ(c.pA->Equals(*c.pB), c.bEqual) << c.sWhat;
}

TEST_F(PlacePropertyValueTest, AssignCopiesThePayloadOfTheSameClassOnly)
{
    CPlaceLink link;
    link.m_nIdentifier = 4;
    link.m_entries = {5, 6};
    CPlacePropertyValue* pTarget = Create(PROPERTY_LINK);
    // The target starts as a default link, with identifier -1 and no entries, so both fields
    // checked below must come from the source.
    pTarget->Assign(*CreateFrom(PROPERTY_LINK, link));
    EXPECT_EQ(PayloadOf<CPlaceLinkValue>(pTarget).m_nIdentifier, 4);
    EXPECT_EQ(PayloadOf<CPlaceLinkValue>(pTarget).m_entries, link.m_entries);
    // Unlike Equals, Assign throws when the classes differ.
    EXPECT_EQ(ErrorOf([&] { pTarget->Assign(*Create(PROPERTY_INT)); }), "Unable to convert");
}

TEST_F(PlacePropertyValueTest, DefaultsOfAnEmptySource)
{
    // An empty box selects the defaults. A link starts with identifier -1, not 0, so code must not
    // take zero to mean an unset link.
    const CPlaceLink& link = PayloadOf<CPlaceLinkValue>(Create(PROPERTY_LINK));
    EXPECT_EQ(link.m_nIdentifier, -1);
    EXPECT_TRUE(link.m_entries.empty());
    // Alpha is 0 as well, so the default colour is fully transparent rather than opaque black.
    const Engine::CColor& color = PayloadOf<CPlaceColorValue>(Create(PROPERTY_COLOR));
    EXPECT_EQ(color.r, 0.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_EQ(color.b, 0.0f);
    EXPECT_EQ(color.a, 0.0f);
    EXPECT_EQ(PayloadOf<CPlaceIntValue>(Create(PROPERTY_INT)), 0);
    EXPECT_FALSE(PayloadOf<CPlaceBoolValue>(Create(PROPERTY_BOOL)));
    // A default string uses the shared empty string, which is a stricter check than comparing its
    // text with "".
    EXPECT_TRUE(PayloadOf<CPlaceStringValue>(Create(PROPERTY_STRING)).IsSharedEmpty());
    EXPECT_TRUE(PayloadOf<CPlaceLogicBlockRefValue>(Create(PROPERTY_LOGIC_BLOCK)).m_names[2].IsEmpty());
    // Every type makes a value of its own class.
    for (int32_t nId = 0; nId < PROPERTY_TYPE_COUNT; ++nId) {
        const CPlacePropertyValue* pValue = Create(nId);
        // The type object and the value it makes must report the same class node.
        EXPECT_EQ(pValue->GetTypeKey(), GetPropertyTypeById(nId)->GetTypeKey()) << nId;
    }
}

TEST_F(PlacePropertyValueTest, BoxedSourcesMustHoldTheTypesOwnPayload)
{
    EXPECT_EQ(PayloadOf<CPlaceIntValue>(CreateFrom(PROPERTY_INT, 42)), 42);
    // A locale string payload is offered to the locale font type below. The two payloads are
    // distinct types, so it is refused.
    CPlaceLocaleString key;
    key.m_names[0] = "HELLO";
    // Taken before the refused creations, so the comparison after them shows that a failed
    // conversion leaves no extra live value in the arena.
    const int32_t nLive = m_registry.GetArena().GetLiveCount();
    EXPECT_EQ(ErrorOf([&] { CreateFrom(PROPERTY_LOCALE_FONT, key); }), "Unable to convert");
    // No numeric conversion takes place: the int 1 is refused by the float type and is not turned
    // into 1.0.
    EXPECT_EQ(ErrorOf([&] { CreateFrom(PROPERTY_FLOAT, 1); }), "Unable to convert");
    EXPECT_EQ(m_registry.GetArena().GetLiveCount(), nLive);
    EXPECT_EQ(PayloadOf<CPlaceLocaleStringValue>(CreateFrom(PROPERTY_LOCALE_STRING, key)).m_names[0],
              Engine::CString("HELLO"));

    // A value boxes a copy of its payload, which makes an equal value.
    CPlaceObjectPath path;
    path.m_sLayer = "l";
    path.m_names = {"x", "y"};
    CPlacePropertyValue* pPath = CreateFrom(PROPERTY_PLACE_OBJECT, path);
    CValue boxed;
    // Goes from value to box to a new value. Object paths suit this check because, unlike links,
    // equal contents compare equal.
    pPath->ToValue(boxed);
    EXPECT_TRUE(pPath->Equals(*Create(PROPERTY_PLACE_OBJECT, boxed)));
}

TEST_F(PlacePropertyValueTest, TextThroughTheReflectionFormattersAndParsers)
{
    // One buffer serves all the calls, so each result is turned into a std::string and compared
    // before the next call reuses it.
    Engine::CString text;
    EXPECT_EQ(std::string(CreateFrom(PROPERTY_INT, 7)->ToString(text).CStr()), "7");
    EXPECT_EQ(std::string(CreateFrom(PROPERTY_FLOAT, 1.5f)->ToString(text).CStr()), "1.500000");
    EXPECT_EQ(std::string(CreateFrom(PROPERTY_BOOL, true)->ToString(text).CStr()), "true");
    EXPECT_EQ(std::string(CreateFrom(PROPERTY_STRING, Engine::CString("as is"))->ToString(text).CStr()), "as is");
    const std::string sNoFormatter = ErrorOf([&] { Create(PROPERTY_LINK)->ToString(text); });
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // type name that follows open. The full message is printed on failure.
    EXPECT_EQ(sNoFormatter.rfind("Can't find formatter for type '", 0), 0u) << sNoFormatter;

    CValue parsed;
    // Parsing fills a box rather than a value. The box is then the source for Create, so "42"
    // reaches the int value as 42.
    GetPropertyTypeById(PROPERTY_INT)->ParseValue(parsed, "42");
    EXPECT_EQ(PayloadOf<CPlaceIntValue>(Create(PROPERTY_INT, parsed)), 42);
    // These types have no parser, and asking for one throws instead of leaving the box unchanged
    // without notice.
    for (int32_t nId : {PROPERTY_PLACE_FILE, PROPERTY_LINK, PROPERTY_ENUM, PROPERTY_LOGIC_BLOCK}) {
        const std::string sNoParser = ErrorOf([&] { GetPropertyTypeById(nId)->ParseValue(parsed, "x"); });
        EXPECT_EQ(sNoParser.rfind("Can't find parser for type '", 0), 0u) << nId << ": " << sNoParser;
    }
    EXPECT_THROW(GetPropertyTypeById(PROPERTY_PLACE_FILE)->ParseValue(parsed, "x"),
                 Engine::Reflection::CReflectionException);
}

TEST_F(PlacePropertyValueTest, ClassNodesLeadToThePropertyValueRoot)
{
    // Repeated calls must give the same node, because classes are told apart by node address.
    Engine::ClassTypeNode* pRoot = CPlacePropertyValue::TypeRef();
    EXPECT_EQ(CPlacePropertyValue::TypeRef(), pRoot);
    EXPECT_EQ(pRoot->m_pPrimaryBase, Engine::CSettingValue::GetStaticType());
    EXPECT_EQ(pRoot->m_pSecondaryBase, nullptr);
    EXPECT_EQ(pRoot->m_pType, nullptr);
    const Engine::ClassTypeNode* pColor = Create(PROPERTY_COLOR)->GetTypeKey();
    EXPECT_EQ(pColor, CPlaceColorValue::GetStaticType());
    ASSERT_NE(pColor->m_pPrimaryBase, nullptr);
    // One node stands between a value class and the root, so the root is reached in two steps from
    // the colour node.
    EXPECT_NE(pColor->m_pPrimaryBase, pRoot);
    EXPECT_EQ(pColor->m_pPrimaryBase->m_pPrimaryBase, pRoot);
    // Every value class has a node of its own.
    for (int32_t nId = 0; nId < PROPERTY_TYPE_COUNT; ++nId) {
        const Engine::ClassTypeNode* pNode = GetPropertyTypeById(nId)->GetTypeKey();
        // The same two-step depth holds for every type id, so a value class derived directly from
        // the root, or one level deeper, would fail here.
        EXPECT_EQ(pNode->m_pPrimaryBase->m_pPrimaryBase, pRoot) << nId;
        for (int32_t nOther = 0; nOther < nId; ++nOther)
            EXPECT_NE(pNode, GetPropertyTypeById(nOther)->GetTypeKey()) << nId << " " << nOther;
    }
}

}  // namespace
