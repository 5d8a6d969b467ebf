/*
 * Pins down the binary records of the animation wrappers, their links to place objects and the
 * errors raised for bad input. Expected bytes are built by hand with CByteWriter and compared with
 * what Serialize writes, while reading goes mostly through ReadWrapper. A record starts with a
 * common part naming the object by id, and sprite and emitter wrappers add a chunk of their own.
 * Ids resolve against the current place, which the error test sets and clears by hand because it
 * calls Serialize directly.
 */
#include <gtest/gtest.h>

#include "engine/anim/tests/AniTestPlace.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace AniTests;
using Engine::CRefPtr;
using PlaceTests::CBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// The first argument is taken by value, so appending to it leaves the caller's bytes unchanged.
CBytes Concat(CBytes a, const CBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Runs the wrapper's Serialize into a fresh byte buffer. When pDone is given it receives the
// result of Serialize, which tells a full record (true) from a mere reference (false) in version
// 261.
CBytes Written(Engine::Scene::CAnimatable& wrapper, uint32_t nVersion, bool* pDone = nullptr)
{
    return PlaceTests::WrittenBytes([&](CArchive& ar) {
        const bool bDone = wrapper.Serialize(ar, nVersion);
        if (pDone)
            *pDone = bDone;
    });
}

TEST(AniRecordTest, WrittenRecordsByteForByte)
{
    CAniPlace place;
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    CPlaceObject* pSprite = place.Sprite(4);
    CPlaceObject* pGlim = place.Add(CPlaceObject::TYPE_EMITTER);
    const uint32_t nPoint = place.Document().IdOf(pPoint);
    // Id 0 stands for no object, so a real object must have another one for the comparison to mean
    // anything.
    ASSERT_NE(nPoint, 0u);

    // Four 32-bit fields: chunk id, version 257, body size 4 and the object id. The literal bytes
    // below fix the little-endian order independently of CByteWriter. They hold the id in a single
    // byte, so it has to stay below 256.
    const CBytes point = CByteWriter().U32(0x4545).U32(0x101).U32(4).U32(nPoint).Data();
    ASSERT_EQ(point, (CBytes{0x45, 0x45, 0, 0, 0x01, 0x01, 0, 0, 0x04, 0, 0, 0, static_cast<uint8_t>(nPoint), 0, 0, 0}));
    EXPECT_EQ(Written(*place.Wrap<CAniPointObject>(pPoint), 260), point);
    // The sprite chunk carries version 258 and a 4-byte flag word. Its value 1 means percent
    // without wrap, the state of a wrapper fresh from Wrap. The emitter chunk below has a header
    // only, with size 0.
    EXPECT_EQ(Written(*place.Wrap<CAniSpriteObject>(pSprite), 260),
              Concat(PlaceRecord(place.Document().IdOf(pSprite)), CByteWriter().U32(0x5050).U32(0x102).U32(4).U32(1).Data()));
    EXPECT_EQ(Written(*place.Wrap<CAniGlimObject>(pGlim), 260),
              Concat(PlaceRecord(place.Document().IdOf(pGlim)), CByteWriter().U32(0xACDC).U32(0x101).U32(0).Data()));
    // A detached wrapper names object 0.
    CRefPtr<CAniMeshObject> detached = place.ReadWrapper<CAniMeshObject>(PlaceRecord(0));
    EXPECT_EQ(Written(*detached, 260), PlaceRecord(0));
    // Flags: bit 0 percent, bit 1 wrap.
    CRefPtr<CAniSpriteObject> wrapping = place.ReadWrapper<CAniSpriteObject>(SpriteRecord(0, 2));
    EXPECT_EQ(Written(*wrapping, 260), SpriteRecord(0, 2));
}

// From version 261 the animatable's own record comes first; a wrapper met again in the same pass is a reference
// only (its class name and tag).
TEST(AniRecordTest, AnimatableRecordFirstAndReferencesFromVersion261)
{
    CAniPlace place;
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    const uint32_t nId = place.IdOf(pPoint);
    auto* pWrapper = place.Wrap<CAniPointObject>(pPoint);
    bool bDone = false;
    const CBytes first = Written(*pWrapper, 261, &bDone);
    EXPECT_TRUE(bDone);
    // The expected reference is written by hand: the class name, then tag 1 for the first object
    // of the pass.
    const CBytes reference = PlaceTests::WrittenBytes([](CArchive& ar) {
        ar.WriteString(Engine::CString("CAniPointObject"));
        ar.WriteUInt32(1);
    });
    // Guards the slices below, which take bytes after the reference and the last 16 bytes; a
    // shorter record would put the iterators out of range.
    ASSERT_GT(first.size(), reference.size() + 16);
    EXPECT_EQ(CBytes(first.begin(), first.begin() + static_cast<long>(reference.size())), reference);
    // The 0xCCDD chunk follows the tag, and the wrapper's own record ends the bytes.
    const CBytes animatable = CByteWriter().U32(0xCCDD).U32(258).Data();
    // Only the chunk id and version are compared, 8 bytes in all. What follows them up to the
    // final 16 bytes is not pinned here.
    EXPECT_EQ(CBytes(first.begin() + static_cast<long>(reference.size()),
                     first.begin() + static_cast<long>(reference.size() + 8)),
              animatable);
    EXPECT_EQ(CBytes(first.end() - 16, first.end()), PlaceRecord(nId));

    // The second write happens before the arena's objects are cleared, so the wrapper counts as
    // already met and nothing follows its name and tag.
    EXPECT_EQ(Written(*pWrapper, 261, &bDone), reference);
    EXPECT_FALSE(bDone);
    place.Arena().ClearObjects();

    // Read back: the animatable record, then the object.
    const CBytes body(first.begin() + static_cast<long>(reference.size()), first.end());
    // The body starts behind the class name and tag. The wrapper read from it replaces pWrapper as
    // the object's wrapper.
    CRefPtr<CAniPointObject> read = place.ReadWrapper<CAniPointObject>(body, 261);
    EXPECT_EQ(read->GetPlaceObject(), pPoint);
    EXPECT_EQ(pPoint->GetAnimObject(), read);
}

TEST(AniRecordTest, ReadingResolvesTheObjectById)
{
    CAniPlace place;
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT, "lamp");
    const uint32_t nId = place.IdOf(pPoint);

    // The header is taken as it stands: another id and version still name the object.
    CRefPtr<CAniPointObject> read =
        place.ReadWrapper<CAniPointObject>(CByteWriter().U32(0x1234).U32(7).U32(4).U32(nId).Data());
    EXPECT_EQ(read->GetPlaceObject(), pPoint);
    EXPECT_EQ(pPoint->GetAnimObject(), read);
    EXPECT_EQ(read->GetName(), Engine::CString("lamp"));

    // ID 0: detached, and the object keeps its wrapper.
    CRefPtr<CAniPointObject> none = place.ReadWrapper<CAniPointObject>(PlaceRecord(0));
    EXPECT_EQ(none->GetPlaceObject(), nullptr);
    EXPECT_EQ(pPoint->GetAnimObject(), read);

    // The place holds a single object, so 99 matches nothing and the read must fail instead of
    // giving a detached wrapper as id 0 does.
    EXPECT_EQ(ErrorOf([&] { place.ReadWrapper<CAniPointObject>(PlaceRecord(99)); }), "Can't find object by ID : '99'");
    // Outside a place's reading no id can be resolved.
    CRefPtr<CAniPointObject> outside = place.MakeByName<CAniPointObject>();
    // The id is valid, but Serialize is called without a current place, so the same error appears
    // and the wrapper stays detached.
    EXPECT_EQ(ErrorOf([&] {
                  PlaceTests::ReadBytes(PlaceRecord(nId), [&](CArchive& ar) { outside->Serialize(ar, 260); });
              }),
              "Can't find object by ID : '" + std::to_string(nId) + "'");
    EXPECT_EQ(outside->GetPlaceObject(), nullptr);
}

// Two records naming one object: the first wrapper is detached before the second takes its place, so no wrapper
// keeps pointing at an object that would never tell it that it goes.
TEST(AniRecordTest, SecondWrapperOfAnObjectDetachesTheFirst)
{
    CAniPlace place;
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    const uint32_t nId = place.IdOf(pPoint);
    // The two wrappers are of different classes on purpose: the takeover does not depend on the
    // kind of wrapper.
    CRefPtr<CAniPointObject> first = place.ReadWrapper<CAniPointObject>(PlaceRecord(nId));
    CRefPtr<CAniSpriteObject> second = place.ReadWrapper<CAniSpriteObject>(SpriteRecord(nId, 1));
    EXPECT_EQ(first->GetPlaceObject(), nullptr);
    EXPECT_EQ(first->GetNumParams(), 0);
    EXPECT_EQ(second->GetPlaceObject(), pPoint);
    EXPECT_EQ(pPoint->GetAnimObject(), second);
    // One reference remains, the one held by this test, which shows that the object released its
    // own when it changed wrappers.
    EXPECT_EQ(first->GetRefCount(), 1);

    // The wrapper outlives the object because the test still holds it. Destruction must therefore
    // clear its pointer, leaving it empty and not dangling.
    place.Document().GetFactory().DestroyObject(pPoint);
    EXPECT_EQ(second->GetPlaceObject(), nullptr);
    EXPECT_EQ(second->GetNumSubAnims(), 0);
}

TEST(AniRecordTest, SpriteAndEmitterChunkErrors)
{
    CAniPlace place;
    CPlaceObject* pSprite = place.Sprite(4);
    const uint32_t nId = place.IdOf(pSprite);
    // Flags 2 have bit 0 clear and bit 1 set, so both answers are the opposite of the defaults
    // that the failed reads below must keep.
    CRefPtr<CAniSpriteObject> wrapping = place.ReadWrapper<CAniSpriteObject>(SpriteRecord(nId, 2));
    EXPECT_FALSE(wrapping->IsPercent());
    EXPECT_FALSE(wrapping->IsClamped());

    struct SCase {
        const char* pWhat;
        CBytes record;
        const char* pError;
    };
    // The first row has a wrong chunk id, the second announces 4 bytes but holds 2, and the third
    // ends inside the object id, before any sprite chunk is reached.
    const SCase cases[] = {
        {"another chunk", Concat(PlaceRecord(nId), CByteWriter().U32(0x5051).U32(258).U32(4).U32(3).Data()),
         "Invalid chunk"},
        {"a 2-byte body", Concat(PlaceRecord(nId), CByteWriter().U32(0x5050).U32(258).U32(4).U16(3).Data()),
         "Archive serialization error: Cannot read 4 bytes, 2 readed"},
        {"a short object id", CByteWriter().U32(0x4545).U32(257).U32(4).U16(1).Data(),
         "Archive serialization error: Cannot read 4 bytes, 2 readed"},
    };
    for (const SCase& c : cases) {
        CRefPtr<CAniSpriteObject> wrapper = place.MakeByName<CAniSpriteObject>();
        // With the place set, the object id resolves and the first two rows fail in the sprite
        // chunk as intended. It is cleared again after each read because this state is shared
        // beyond the wrapper.
        PlaceSDK::CAniCurrentPlace::Set(&place.Document());
        EXPECT_EQ(ErrorOf([&] { PlaceTests::ReadBytes(c.record, [&](CArchive& ar) { wrapper->Serialize(ar, 260); }); }),
                  c.pError)
            << c.pWhat;
        PlaceSDK::CAniCurrentPlace::Set(nullptr);
        // The first two records carry flags 3, which would turn clamping off. Finding both
        // defaults intact shows that a failed read applies no flags.
        EXPECT_TRUE(wrapper->IsPercent()) << c.pWhat;
        EXPECT_TRUE(wrapper->IsClamped()) << c.pWhat;
    }

    CPlaceObject* pGlim = place.Add(CPlaceObject::TYPE_EMITTER);
    EXPECT_EQ(ErrorOf([&] {
                  place.ReadWrapper<CAniGlimObject>(
                      Concat(PlaceRecord(place.IdOf(pGlim)), CByteWriter().U32(0x5050).U32(257).U32(0).Data()));
              }),
              "Invalid chunk");
    // The chunk id is checked but the version is not: 1 is accepted here in place of the 257 that
    // is written.
    CRefPtr<CAniGlimObject> glim = place.ReadWrapper<CAniGlimObject>(
        Concat(PlaceRecord(place.IdOf(pGlim)), CByteWriter().U32(0xACDC).U32(1).U32(0).Data()));
    EXPECT_EQ(glim->GetPlaceObject(), pGlim);
}

}  // namespace
