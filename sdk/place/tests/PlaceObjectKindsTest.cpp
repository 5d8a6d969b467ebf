/*
 * Checks the object kinds of a place, mostly by writing an object to bytes in one CTestPlace and
 * reading them into a second one, so nothing can leak over except through the record. Links to
 * sprites, emitters and layers are found by id, so the target place needs its tables filled before
 * the link is looked up. Hand-made records cover older versions and refused input, with WithBase
 * supplying the part that all kinds share. CTestModifier reports what meshes do with their
 * modifiers through members and static counters, which persist between tests. The last part checks
 * how animation wrappers are made and detached.
 */
#include "engine/core/Exception.h"
#include "engine/core/PlaceException.h"
#include "engine/core/Random.h"
#include "engine/core/SplinePointArray.h"
#include "engine/graphics/sprites/AnimBitmap.h"
#include "engine/reflection/Registrar.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace PlaceTests {

// A modifier that stores one number and counts what its mesh forwards to it.
class CTestModifier : public PlaceSDK::CPlaceBaseMeshModifier {
    QV_CLASS_TYPE_NODE(CTestModifier, PlaceSDK::CPlaceBaseMeshModifier)
public:
    // The mesh is kept so that tests can check which one a modifier was made for. The live count
    // rises here and falls in the destructor, so comparing it before and after an operation
    // reveals a modifier that was left behind.
    explicit CTestModifier(PlaceSDK::CPlaceMeshObject* pMesh) : CPlaceBaseMeshModifier(pMesh), m_pMesh(pMesh)
    {
        ++s_nLive;
    }
    ~CTestModifier() override { --s_nLive; }
    // Both directions use a single 32-bit number without a header, which lets tests append a
    // modifier's record by hand.
    void Serialize(CArchive& ar, int32_t) override
    {
        if (ar.IsWriting()) {
            ar.WriteInt32(m_nValue);
            return;
        }
        m_nValue = ar.ReadInt32();
        // The failure comes after the number has been read, when the modifier has already been
        // created, so the caller is left with an object that it must destroy.
        if (s_bFailReads)
            throw Engine::CException("Can't read modifier chunk");
    }
    void Reset() override { ++m_nStarts; }
    void Refresh() override { ++m_nRefreshes; }
    void RemapObjects(PlaceSDK::IPlaceObjectVisitor& visitor) override
    {
        // The call is counted and still passed on, so the base class does its normal work.
        ++s_nRemaps;
        CPlaceBaseMeshModifier::RemapObjects(visitor);
    }
    // Just the first argument is kept; its history shows both how often and with what time the
    // mesh applied the modifier.
    void Apply(double dTime, double) override { m_applied.push_back(dTime); }
    Engine::CRefPtr<PlaceSDK::CPlaceAnimObject> CreateAnimObject() override { return nullptr; }

    PlaceSDK::CPlaceMeshObject* m_pMesh;
    int32_t m_nValue = 0;
    int m_nStarts = 0;
    int m_nRefreshes = 0;
    std::vector<double> m_applied;
    // These statics are shared by all tests in the program. A test that uses the counters sets
    // them to 0 or compares with an earlier value, and one that sets s_bFailReads must clear it,
    // or later reads would throw.
    static inline int s_nLive = 0;
    static inline int s_nRemaps = 0;
    static inline bool s_bFailReads = false;
};

// Registered as a modifier class, and one that is not.
class CNotAModifier : public PlaceSDK::IPlaceEntity {
    QV_CLASS_TYPE_NODE(CNotAModifier, PlaceSDK::IPlaceEntity)
public:
    // The constructor takes the same mesh argument as CTestModifier, so the missing base class is
    // what must get it refused.
    explicit CNotAModifier(PlaceSDK::CPlaceMeshObject*) {}
};

namespace {
// The lambda runs during static initialization, so both names can be looked up by the time a test
// body asks the registry for them.
const bool s_bRegistered = [] {
    Engine::Reflection::CClassRegistration<CTestModifier>("PlaceTests::CTestModifier")
        .Base<PlaceSDK::CPlaceBaseMeshModifier>()
        .Constructor<PlaceSDK::CPlaceMeshObject*>({"Mesh"});
    // No base is registered here, unlike above.
    Engine::Reflection::CClassRegistration<CNotAModifier>("PlaceTests::CNotAModifier")
        .Constructor<PlaceSDK::CPlaceMeshObject*>({"Mesh"});
    return true;
}();
}  // namespace

}  // namespace PlaceTests

namespace {

using namespace PlaceSDK;
using Engine::CColor;
using Engine::CRefPtr;
using Engine::CString;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using PlaceTests::CBytes;
using PlaceTests::CTestModifier;
using PlaceTests::CTestPlace;
using PlaceTests::ReadBytes;
using PlaceTests::WriteObject;
using PlaceTests::WrittenBytes;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// The bytes of an object's kind record: what follows the record of a plain point of the same name.
CBytes KindRecord(CPlaceObject& object)
{
    CTestPlace place;
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    // The name is part of the base record and changes its length, so both objects must carry the
    // same one for the cut to fall in the right place.
    pPoint->SetName(object.GetName());
    const CBytes base = WriteObject(*pPoint);
    const CBytes all = WriteObject(object);
    // The cut goes by length alone: whatever goes beyond the point's record is taken as the kind's
    // own bytes.
    return CBytes(all.begin() + static_cast<std::ptrdiff_t>(base.size()), all.end());
}

// The base record of an object of the type, then the given kind bytes.
CBytes WithBase(uint32_t nType, const CBytes& kind)
{
    CTestPlace place;
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    // The object stays a point and so writes no kind data, but its record now claims the wanted
    // type. The reader therefore creates that type and continues with the bytes appended below.
    pPoint->SetTypeId(static_cast<int32_t>(nType));
    CBytes bytes = WriteObject(*pPoint);
    bytes.insert(bytes.end(), kind.begin(), kind.end());
    return bytes;
}

TEST(PlaceSpriteObjectTest, RecordRoundTripAndTheTypeFollowsTheSprite)
{
    CTestPlace place;
    const CBytes list = CByteWriter()
                            .U32(0x9090).U32(4099).U32(0).U32(1).U32(1)
                            .U8(9).Bytes("spr/a.spr").U32(1)
                            .U32(0x2020).U32(257).U32(0).U32(5).U8(4).Bytes("door").U32(0).U32(0).I32(-1).I32(-1)
                            .U32(0).U32(0)
                            .Data();
    // Strings in this list have their length in front, as in 9 for the path and 4 for the name.
    // The hand-made bytes fill the sprite table, from which the reference is taken next.
    ReadBytes(list, [&](CArchive& ar) { place.Document().GetSpriteFiles().Serialize(ar); });
    CPlaceSpriteRef* pKept = place.Document().GetSpriteFiles().GetFile(0)->GetReferences()[0];
    auto* pSprite = place.Add<CPlaceSpriteObject>(CPlaceObject::TYPE_SPRITE_WITHOUT_SPRITE, "s");
    pSprite->SetSprite(pKept);
    // The object was created as the type without a sprite; setting one switches the type.
    EXPECT_EQ(pSprite->GetTypeId(), CPlaceObject::TYPE_SPRITE);
    pSprite->m_fOffsetX = 1.5f;
    pSprite->m_fOffsetY = -2.0f;
    pSprite->m_fTileX = 3.0f;
    pSprite->m_fTileY = 4.0f;
    pSprite->m_nSpriteFlags = CPlaceSpriteObject::SPRITE_TILE_Y | CPlaceSpriteObject::SPRITE_ANIMATED |
                              CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY;
    pSprite->m_nBlendMode = 3;
    pSprite->SetFrame(7);
    const CBytes bytes = WriteObject(*pSprite);

    CTestPlace copy;
    // The copy needs the sprite files before the object is read, since the record refers to its
    // sprite by id.
    ReadBytes(WrittenBytes([&](CArchive& ar) { place.Document().GetSpriteFiles().Serialize(ar); }),
              [&](CArchive& ar) { copy.Document().GetSpriteFiles().Serialize(ar); });
    auto* pRead = copy.Read<CPlaceSpriteObject>(bytes);
    ASSERT_NE(pRead, nullptr);
    ASSERT_NE(pRead->GetSprite(), nullptr);
    EXPECT_EQ(pRead->GetSprite()->m_name, CString("door"));
    EXPECT_EQ(pRead->GetTypeId(), CPlaceObject::TYPE_SPRITE);
    EXPECT_EQ(pRead->m_fOffsetX, 1.5f);
    EXPECT_EQ(pRead->m_fOffsetY, -2.0f);
    EXPECT_EQ(pRead->m_fTileX, 3.0f);
    EXPECT_EQ(pRead->m_fTileY, 4.0f);
    // The flags come back with SPRITE_RESERVED_3 added, a bit that was not set before writing.
    EXPECT_EQ(pRead->m_nSpriteFlags, CPlaceSpriteObject::SPRITE_TILE_Y | CPlaceSpriteObject::SPRITE_ANIMATED |
                                         CPlaceSpriteObject::SPRITE_GRAPHICS_DIRTY |
                                         CPlaceSpriteObject::SPRITE_RESERVED_3);
    EXPECT_EQ(pRead->m_nBlendMode, 3);
    EXPECT_EQ(pRead->GetFrame(), 7);

    // A cleared sprite is written as type 3 and read back so, although the kind is the sprite kind.
    pSprite->SetSprite(nullptr);
    // The record goes into the place that does list the sprite, so the missing sprite here comes
    // from the record itself.
    auto* pCleared = copy.Read<CPlaceSpriteObject>(WriteObject(*pSprite));
    ASSERT_NE(pCleared, nullptr);
    EXPECT_EQ(pCleared->GetTypeId(), CPlaceObject::TYPE_SPRITE_WITHOUT_SPRITE);
    // An id the sprite files do not list is no error: no sprite, written back as type 3.
    CTestPlace empty;
    auto* pUnknown = empty.Read<CPlaceSpriteObject>(bytes);
    EXPECT_EQ(pUnknown->GetSprite(), nullptr);
    // The object keeps the type named in its record, although the lookup found nothing. The type
    // is worked out again on writing, where the missing sprite decides it.
    EXPECT_EQ(pUnknown->GetTypeId(), CPlaceObject::TYPE_SPRITE);
    uint32_t nType = 0;
    // A record starts with its type word. The temporary buffer lives until the end of this
    // statement, long enough for the copy.
    std::memcpy(&nType, WriteObject(*pUnknown).data(), 4);
    EXPECT_EQ(nType, 3u);
}

TEST(PlaceGroupObjectTest, ChildrenRoundTripAndDeepNestingIsRefused)
{
    CTestPlace place;
    auto* pGroup = place.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP, "g");
    // Appending with -1 keeps this order, so child 0 is type 5, child 1 the nested group and child
    // 2 the object named child2.
    for (uint32_t nType : {5u, 4u, 2u}) {
        CPlaceObject* pChild = CPlaceDocument::CreateObjectByType(place.Document(), nType);
        pChild->SetName(CString::Format("child%u", nType));
        place.File().MoveToGroup(*pGroup, pChild, -1);
    }
    CTestPlace copy;
    auto* pRead = copy.Read<CPlaceGroupObject>(WriteObject(*pGroup));
    ASSERT_EQ(pRead->GetChildCount(), 3);
    EXPECT_EQ(pRead->GetChild(1)->GetTypeId(), CPlaceObject::TYPE_GROUP);
    EXPECT_EQ(pRead->GetChild(2)->GetName(), CString("child2"));
    // Reading also restores the link from child to parent, which must point to the new group.
    EXPECT_EQ(pRead->GetChild(0)->GetParentGroup(), pRead);
    // The count goes into groups: the group itself and its three children.
    EXPECT_EQ(copy.Document().CountObjects(), 4);

    // 257 groups inside each other.
    CTestPlace deep;
    CPlaceGroupObject* pOuter = deep.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP);
    CPlaceGroupObject* pInner = pOuter;
    // Together with the outer group this makes 258 levels. Writing them works; the limit is
    // applied on reading.
    for (int i = 0; i < 257; ++i) {
        auto* pNext = Engine::DynamicCast<CPlaceGroupObject>(CPlaceDocument::CreateObjectByType(deep.Document(), 4));
        deep.File().MoveToGroup(*pInner, pNext, -1);
        pInner = pNext;
    }
    const CBytes deepBytes = WriteObject(*pOuter);
    CTestPlace deepCopy;
    EXPECT_THROW(deepCopy.Read(deepBytes), CPlaceException);

    // A child count the stream cannot hold is refused before anything is made.
    CBytes huge = WithBase(4, CByteWriter().U32(0xABAB).U32(257).U32(0).U32(0x01000000).U32(0x100).U32(1).U32(0).Data());
    EXPECT_THROW(copy.Read(huge), CPlaceException);
}

TEST(PlaceEmitterObjectTest, RecordDefaultsOldVersionsAndTheEmitterLink)
{
    CTestPlace place;
    auto* pEmitter = place.Add<CPlaceGlimObject>(CPlaceObject::TYPE_EMITTER, "e");
    // The defaults give the flags word 1.
    const CBytes kind = KindRecord(*pEmitter);
    uint32_t nWord = 0;
    // The offset of 32 skips a 12-byte header and five 4-byte values to reach the flags word.
    std::memcpy(&nWord, kind.data() + 12 + 5 * 4, 4);
    EXPECT_EQ(nWord, 1u);

    // Version 257: the fixed times, bits 1 and 3 set, bits 6 and 7 kept.
    CTestPlace old;
    auto* pOld = old.Add<CPlaceGlimObject>(CPlaceObject::TYPE_EMITTER);
    // Values unlike the expected ones are put in first, so the checks below prove that the read
    // replaced them. Setting all eight flag bits shows which ones are kept.
    pOld->m_nEmitterFlags = 0xFF;
    pOld->m_fMinimumAge = 9;
    pOld->m_fLifetime = 9;
    const CBytes oldBytes = WithBase(6, CByteWriter().U32(0x5151).U32(257).U32(0).U32(0x5151).U32(257).U32(4).U32(0).Data());
    ReadBytes(oldBytes, [&](CArchive& ar) {
        // Serialize is called on the prepared object instead of letting the place create one, so
        // the leading type word has to be consumed here.
        ar.ReadUInt32();
        pOld->Serialize(ar, PlaceTests::kPlaceVersion);
    });
    EXPECT_EQ(pOld->m_fMinimumAge, 0.0f);
    EXPECT_EQ(pOld->m_fInactiveTime, 0.2f);
    EXPECT_EQ(pOld->m_fLifetime, 3.0f);
    // Starting from 0xFF, bits 6 and 7 stay, bits 1 and 3 are set and the rest are cleared: 0x80 +
    // 0x40 + 0x08 + 0x02 = 0xCA.
    EXPECT_EQ(pOld->m_nEmitterFlags, 0xCA);
    EXPECT_EQ(pOld->GetEmitter(), nullptr);
    // An emitter without a runtime is still attached to the place's file, exactly once.
    EXPECT_EQ(old.File().m_attached, std::vector<CPlaceGlimObject*>{pOld});

    // A runtime is linked by id through the place's emitter references, with its state.
    CRefPtr<CPlaceGlimFile> pFile = place.Document().GetGlimFiles().CreateFile("fx/fire.glim");
    // The state set below differs from one field to the next, so a swapped or skipped field shows
    // after the round trip.
    pEmitter->SetEmitter(place.File().CreateEmitterRuntime(pFile.Get(), "flame"));
    pEmitter->GetEmitter()->m_bEmitting = false;
    pEmitter->GetEmitter()->m_fOpacity = 0.5f;
    pEmitter->GetEmitter()->m_tint = CColor::Unpack(0xFF0080FF);
    pEmitter->m_fSpawnRate = 4;
    pEmitter->m_nMaxSlots = 12;
    pEmitter->m_nShapeFlags = CPlaceGlimObject::SHAPE_RATE_MODE;
    pEmitter->m_nEmitterFlags = CPlaceGlimObject::EMITTER_FROM_KEY_POINTS | CPlaceGlimObject::EMITTER_NO_RESTART;
    const CBytes bytes = WriteObject(*pEmitter);
    // This is the id that the record stores for the runtime; the target place must list a
    // reference under the same number.
    const uint32_t nId = place.Document().IdOf(pEmitter->GetEmitter());

    CTestPlace copy;
    CRefPtr<CPlaceGlimFile> pCopyFile = copy.Document().GetGlimFiles().CreateFile("fx/fire.glim");
    // Having a file of the same path is not enough. Until the reference table has the id, reading
    // fails and names it.
    EXPECT_EQ(ErrorOf([&] { copy.Read(bytes); }), CString::Format("Can't find emitter by ID '%d'", nId).CStr());
    // With the entry in place, the same bytes can be read. Reading makes a runtime from the
    // entry's name and file, and marks the entry as used.
    copy.Document().GetGlimFiles().GetReferences()[nId] = {"flame", pCopyFile.Get(), false};
    auto* pRead = copy.Read<CPlaceGlimObject>(bytes);
    ASSERT_NE(pRead->GetEmitter(), nullptr);
    EXPECT_TRUE(copy.Document().GetGlimFiles().GetReferences()[nId].bUsed);
    EXPECT_EQ(pRead->GetEmitter()->GetFile(), pCopyFile.Get());
    EXPECT_EQ(pRead->GetEmitter()->GetEmitterName(), CString("flame"));
    EXPECT_FALSE(pRead->GetEmitter()->m_bEmitting);
    EXPECT_EQ(pRead->GetEmitter()->m_fOpacity, 0.5f);
    EXPECT_EQ(CColor::Pack(pRead->GetEmitter()->m_tint), 0xFF0080FFu);
    // The new runtime must call back to the object that was read, not to the one that was written.
    EXPECT_EQ(pRead->GetEmitter()->GetCallbackObject(), pRead);
    EXPECT_EQ(pRead->m_fSpawnRate, 4.0f);
    EXPECT_EQ(pRead->m_nMaxSlots, 12);
    EXPECT_EQ(pRead->m_nShapeFlags, CPlaceGlimObject::SHAPE_RATE_MODE);
    EXPECT_EQ(pRead->m_nEmitterFlags, CPlaceGlimObject::EMITTER_FROM_KEY_POINTS | CPlaceGlimObject::EMITTER_NO_RESTART);
}

TEST(PlaceEmitterObjectTest, TimeWindowAndSpawnCounts)
{
    CTestPlace place;
    auto* pEmitter = place.Add<CPlaceGlimObject>(CPlaceObject::TYPE_EMITTER);
    float t = 0.1f;
    // UpdateTime changes its argument in place, so t is set again before each call.
    pEmitter->UpdateTime(t, true);
    EXPECT_EQ(t, 0.1f);
    t = 0.25f;
    pEmitter->UpdateTime(t, false);
    EXPECT_EQ(t, 0.25f);
    t = 0.35f;
    // With the default flags and false as the second argument, 0.25 is kept while 0.35 starts
    // again at 0.
    pEmitter->UpdateTime(t, false);
    EXPECT_EQ(t, 0.0f);
    // With the flags cleared the window reaches up to 3.0 with the end excluded: 2.9 stays and 3.0
    // returns to 0.
    pEmitter->m_nEmitterFlags = 0;
    t = 2.9f;
    pEmitter->UpdateTime(t, false);
    EXPECT_EQ(t, 2.9f);
    t = 3.0f;
    pEmitter->UpdateTime(t, false);
    EXPECT_EQ(t, 0.0f);
    // This flag switches the return to 0 off, so even a time ten times the window passes
    // unchanged.
    pEmitter->m_nEmitterFlags = CPlaceGlimObject::EMITTER_NO_RESTART;
    t = 30.0f;
    pEmitter->UpdateTime(t, false);
    EXPECT_EQ(t, 30.0f);

    CPlaceEmitterRuntime runtime(nullptr, "e");
    // Outside rate mode, 5 and 2 give 5 - 2 = 3. With 7 in place of 2 the result is 0, not -2.
    EXPECT_EQ(CountEmittersToSpawn(5, 2, runtime, false, 3), 3);
    EXPECT_EQ(CountEmittersToSpawn(5, 7, runtime, false, 3), 0);
    struct SStep {
        float fTime;
        int32_t nCount;
        float fCarry;
    };
    // The steps share one runtime and must stay in this order, as each builds on the time and
    // carry before it. Half a second at rate 3 is 1.5, giving 1 and carrying 0.5; the next half
    // second makes 1.5 + 0.5 = 2 and carries nothing.
    for (const SStep& step : {SStep{0.0f, 0, 0.0f}, SStep{0.5f, 1, 0.5f}, SStep{1.0f, 2, 0.0f}}) {
        runtime.m_fTime = step.fTime;
        EXPECT_EQ(CountEmittersToSpawn(0, 0, runtime, true, 3), step.nCount) << step.fTime;
        EXPECT_FLOAT_EQ(runtime.m_fSpawnCarry, step.fCarry) << step.fTime;
    }
}

TEST(PlaceEmitterObjectTest, EmitPointsAndShape)
{
    CTestPlace place;
    auto* pEmitter = place.Add<CPlaceGlimObject>(CPlaceObject::TYPE_EMITTER);
    // A position far from the origin and a size of 10 keep two effects apart: emit points below
    // are scaled by the size but do not contain the 100.
    pEmitter->GetTransform().position = {100, 0, 0};
    pEmitter->GetTransform().size = {10, 10, 0};
    pEmitter->GetTransform().pivot = {0, 0, 0};
    // No shape bits: the origin.
    EXPECT_EQ(pEmitter->GetEmitPoint(0), (CVector3{0, 0, 0}));
    // The reference is to the emitter's own mask, so keys changed through it are seen by the
    // emitter.
    CSpline& spline = pEmitter->EnsureMask();
    pEmitter->m_nEmitterFlags = CPlaceGlimObject::EMITTER_FROM_KEY_POINTS;
    // A spline without key points.
    EXPECT_EQ(pEmitter->GetEmitPoint(3), (CVector3{0, 0, 0}));
    // Three keys make the wrap-around visible: index 4 is 4 % 3 = 1, whose 0.5 becomes 5 at size
    // 10.
    for (float x : {0.0f, 0.5f, 1.0f})
        spline.AddKey({{x, 0.5f, 0}, {x, 0.5f, 0}, {x, 0.5f, 0}, 3, 3});
    // Index 4 is key 1, relative to the object's world origin.
    EXPECT_EQ(pEmitter->GetEmitPoint(4), (CVector3{5, 5, 0}));

    // Area emission with two key points has no triangles; with a square it has.
    CSpline& line = spline;
    // This is the same spline under another name. Cutting it to two keys leaves an outline without
    // an area.
    line.GetKeys().resize(2);
    pEmitter->m_nEmitterFlags = CPlaceGlimObject::EMITTER_ALONG_SPLINE;
    pEmitter->m_nShapeFlags = CPlaceGlimObject::SHAPE_AREA_MASK;
    // The triangles are stored in the emitter, so RebuildShape has to follow a change of keys or
    // flags before they are looked at.
    pEmitter->RebuildShape();
    EXPECT_EQ(pEmitter->GetTriangles().GetTriangleCount(), 0);
    // With no triangles to pick from, the emit point falls back to the origin.
    EXPECT_EQ(pEmitter->GetEmitPoint(0), (CVector3{0, 0, 0}));
    line.GetKeys().clear();
    for (CVector3 p : {CVector3{0, 0, 0}, CVector3{1, 0, 0}, CVector3{1, 1, 0}, CVector3{0, 1, 0}})
        line.AddKey({p, p, p, 3, 3});
    // Closing the outline of four keys gives a square, which splits into two triangles.
    line.SetClosed(true);
    pEmitter->RebuildShape();
    EXPECT_EQ(pEmitter->GetTriangles().GetTriangleCount(), 2);
    // The area is that of the unit square in the mask's own coordinates, before the object's size
    // of 10 is applied.
    EXPECT_NEAR(pEmitter->GetTriangles().GetTotalArea(), 1.0f, 1e-4f);
    // The point is picked at random, so the test checks that it lies in the scaled square instead
    // of comparing it with fixed numbers.
    const CVector3 inside = pEmitter->GetEmitPoint(0);
    EXPECT_TRUE(inside.x >= 0 && inside.x <= 10 && inside.y >= 0 && inside.y <= 10);
    // Without the emitter bit the shape is dropped.
    pEmitter->m_nEmitterFlags = 0;
    pEmitter->RebuildShape();
    EXPECT_EQ(pEmitter->GetTriangles().GetTriangleCount(), 0);

    // Along the spline in rate mode a spread of exactly 1 ignores the offset.
    pEmitter->m_nEmitterFlags = CPlaceGlimObject::EMITTER_ALONG_SPLINE;
    pEmitter->m_nShapeFlags = CPlaceGlimObject::SHAPE_RATE_MODE;
    pEmitter->m_fShapeOffset = 0.5f;
    pEmitter->RebuildShape();
    // Seeding twice with the same number lets the test draw the value that GetEmitPoint used. That
    // value is the position along the spline, with the offset of 0.5 left out.
    Engine::GetGlobalRandom().Seed(7);
    const CVector3 first = pEmitter->GetEmitPoint(0);
    Engine::GetGlobalRandom().Seed(7);
    const float r = Engine::GetGlobalRandom().NextFloat();
    const CVector3 expected = line.GetPointAt(r);
    EXPECT_NEAR(first.x, expected.x * 10, 1e-4f);
    EXPECT_NEAR(first.y, expected.y * 10, 1e-4f);
    // Without rate mode the point is the one at the offset.
    pEmitter->m_nShapeFlags = 0;
    // No random number is involved here, so two calls give the same point and x and y can be
    // checked separately.
    const CVector3 atOffset = line.GetPointAt(0.5f);
    EXPECT_NEAR(pEmitter->GetEmitPoint(0).x, atOffset.x * 10, 1e-4f);
    EXPECT_NEAR(pEmitter->GetEmitPoint(0).y, atOffset.y * 10, 1e-4f);
}

TEST(PlaceCameraObjectTest, DefaultsRecordAndLayers)
{
    CTestPlace place;
    auto* pCamera = place.Add<CPlaceCameraObject>(CPlaceObject::TYPE_CAMERA, "cam");
    EXPECT_NEAR(pCamera->m_fScale, 0.0241421f, 1e-7f);
    EXPECT_TRUE(pCamera->HasFlag(CPlaceObject::FLAG_FLIP_Y));
    struct SAspect {
        int32_t n, d, rn, rd;
    };
    // The aspect is reduced by the greatest common divisor: 8:6 by 2 to 4:3, and 0:5 by 5 to 0:1.
    // For 0:0 that divisor is 0, so the pair must be left as it is instead of being divided.
    for (const SAspect& a : {SAspect{8, 6, 4, 3}, SAspect{16, 9, 16, 9}, SAspect{0, 0, 0, 0}, SAspect{0, 5, 0, 1}}) {
        pCamera->SetAspect(a.n, a.d);
        EXPECT_EQ(pCamera->GetAspectNumerator(), a.rn) << a.n << ":" << a.d;
        EXPECT_EQ(pCamera->GetAspectDenominator(), a.rd) << a.n << ":" << a.d;
    }
    pCamera->SetAspect(16, 9);
    pCamera->m_fDistance = 50;
    pCamera->m_nCameraFlags = CPlaceCameraObject::CAMERA_DEPTH_TEST | CPlaceCameraObject::CAMERA_PERSPECTIVE;
    // An empty entry in the layer list is valid and must keep its position through the round trip.
    pCamera->m_layers = {place.Layer(), nullptr};
    // The defaults give a flags word of 0.
    auto* pDefault = place.Add<CPlaceCameraObject>(CPlaceObject::TYPE_CAMERA, "cam");
    uint32_t nWord = 1;
    // The offset skips the 12-byte header and the two aspect words. The variable starts at 1, so
    // the 0 expected below must come from the record.
    std::memcpy(&nWord, KindRecord(*pDefault).data() + 12 + 8, 4);
    EXPECT_EQ(nWord, 0u);

    const CBytes bytes = WriteObject(*pCamera);
    CTestPlace copy;
    auto* pRead = copy.Read<CPlaceCameraObject>(bytes);
    // Layers are linked after the object has been read. The copy's own layer is entered under the
    // id that the source place used, the tables are sorted, and FinishLoad then turns the ids into
    // pointers, so this order has to stay.
    copy.Document().AddLayerId(place.Document().IdOf(place.Layer()), copy.Layer());
    copy.Document().SortIdMaps();
    copy.Document().FinishLoad(true);
    EXPECT_EQ(pRead->GetAspectNumerator(), 16);
    EXPECT_EQ(pRead->m_fDistance, 50.0f);
    EXPECT_EQ(pRead->m_nCameraFlags, CPlaceCameraObject::CAMERA_DEPTH_TEST | CPlaceCameraObject::CAMERA_PERSPECTIVE);
    EXPECT_EQ(pRead->m_layers, (std::vector<CPlaceLayer*>{copy.Layer(), nullptr}));
    EXPECT_TRUE(pRead->HasFlag(CPlaceObject::FLAG_FLIP_Y));

    // Version 256: no distance, scale or field of view, and the flip the base record gave (clear) is toggled.
    const CBytes old = WithBase(7, CByteWriter().U32(0xCAAA).U32(256).U32(0).U32(8).U32(6).U32(0)
                                      .U32(0xCAAD).U32(256).U32(8).U32(1).U32(99).Data());
    auto* pOld = copy.Read<CPlaceCameraObject>(old);
    EXPECT_TRUE(pOld->HasFlag(CPlaceObject::FLAG_FLIP_Y));
    // The record holds 8:6, so reading reduces the aspect as SetAspect does.
    EXPECT_EQ(pOld->GetAspectNumerator(), 4);
    // The old record has no distance, and the object ends up with 100.
    EXPECT_EQ(pOld->m_fDistance, 100.0f);
    // The layer id waits in this list until the links are resolved. No layer has the id 99, so
    // resolving fails, while reading itself succeeded.
    EXPECT_EQ(pOld->m_pendingLayerIds, std::vector<uint32_t>{99});
    EXPECT_EQ(ErrorOf([&] { pOld->ResolveLinks(); }), "Can't find layer by ID : '99'");

    // The camera part is expected to start with 0xCAAA; this record has 0xCAAB in its place.
    const CBytes badCamera = WithBase(7, CByteWriter().U32(0xCAAB).U32(258).U32(0).Data());
    EXPECT_EQ(ErrorOf([&] { copy.Read(badCamera); }), "Invalid camera chunk");
    // The camera part is valid this time and the fault sits in the second part, 0xCAAE where
    // 0xCAAD belongs, so the error names the layers chunk.
    const CBytes badLayers = WithBase(7, CByteWriter().U32(0xCAAA).U32(258).U32(0).U32(4).U32(3).U32(0)
                                             .F32(1).F32(1).F32(1).U32(0xCAAE).U32(256).U32(4).U32(0).Data());
    EXPECT_EQ(ErrorOf([&] { copy.Read(badLayers); }), "Invalid camera layers chunk");
}

TEST(PlaceCameraObjectTest, NestedCamerasAndViewExtents)
{
    CTestPlace place;
    CPlaceLayer* pFirst = place.Layer();
    // Creating a layer does not place it in the document; that takes the AddLayer call after it.
    CPlaceLayer* pSecond = place.File().CreateLayer(place.Document());
    place.File().AddLayer(place.Document(), pSecond, -1);
    auto* pA = place.Add<CPlaceCameraObject>(CPlaceObject::TYPE_CAMERA, "a");
    // Puts a named camera on a chosen layer, which the test needs for cameras on the second one.
    auto makeOn = [&](CPlaceLayer* pLayer, const char* sName) {
        auto* pCamera = Engine::DynamicCast<CPlaceCameraObject>(CPlaceDocument::CreateObjectByType(place.Document(), 7));
        pCamera->SetName(sName);
        pLayer->AddObject(pCamera);
        return pCamera;
    };
    CPlaceCameraObject* pB = makeOn(pSecond, "b");
    CPlaceCameraObject* pHidden = makeOn(pSecond, "hidden");
    pHidden->SetFlag(CPlaceObject::FLAG_HIDDEN, true);
    // The hidden camera shows a layer too, so following it by mistake would be possible and would
    // change the collected names.
    pHidden->m_layers = {pFirst};
    // The names are joined in the order of collection, so one comparison checks the members, their
    // order and the absence of duplicates.
    auto names = [&](CPlaceCameraObject* pStart) {
        std::vector<CPlaceCameraObject*> out;
        CPlaceCameraObject::CollectNestedCameras(place.Document(), pStart, out);
        std::string text;
        for (CPlaceCameraObject* pCamera : out)
            text += pCamera->GetName().CStr();
        return text;
    };
    // A camera showing its own layer is collected once.
    pA->m_layers = {pFirst};
    EXPECT_EQ(names(pA), "a");
    // Through the second layer b; the hidden camera is not followed.
    pA->m_layers = {pSecond, pFirst};
    pB->m_layers = {pFirst};
    // The two cameras show each other's layers, and the walk still ends with each listed once. The
    // nested camera comes before the one that the walk started from.
    EXPECT_EQ(names(pB), "ab");
    // Setting this flag on the second layer keeps its cameras out of the result, so b is gone.
    pSecond->m_bFlagB = true;
    EXPECT_EQ(names(pA), "a");

    // Without a camera the view is the target; with one it follows the camera's aspect.
    const CVector2 plain = CPlaceCameraObject::GetViewExtents(nullptr, 0, false, true, 0, 2, 800, 600);
    // A view angle of 0 has a tangent of 0, so both extents are 0.
    EXPECT_EQ(plain, (CVector2{0, 0}));
    // The extents use the tangent of half the angle, and the calls below pass an angle of 1.
    const float g = std::tan(0.5f);
    const CVector2 both = CPlaceCameraObject::GetViewExtents(nullptr, 1.0f, true, true, 0, 2, 800, 600);
    EXPECT_NEAR(both.x, g * 800 * 100 * 2, 1e-2f);
    EXPECT_NEAR(both.y, g * 600 * 100 * 2, 1e-2f);
    pA->GetTransform().size = {100, 100, 0};
    const CVector2 square = CPlaceCameraObject::GetViewExtents(pA, 1.0f, false, true, 0, 1, 800, 600);
    // 4:3 is wider than the camera's 1:1: the view is the camera's height at the target's aspect.
    EXPECT_NEAR(square.x, g * 800.0f / 600.0f * 100, 1e-3f);
    // Both numbers come from the camera's 100: the height is about 54.6 and the width 4/3 of it,
    // about 72.8.
    EXPECT_NEAR(square.y, g * 100, 1e-3f);
    // With both switches off, the camera's size and the pixel counts drop out. What remains is
    // twice the tangent for the height, about 1.09, and 4/3 of it for the width.
    const CVector2 neither = CPlaceCameraObject::GetViewExtents(pA, 1.0f, false, false, 0, 0, 800, 600);
    EXPECT_NEAR(neither.x, 2 * g * (800.0f / 600.0f), 1e-4f);
    EXPECT_NEAR(neither.y, 2 * g, 1e-4f);
}

TEST(PlaceMeshObjectTest, ModifiersRoundTripCopyAndUpdate)
{
    CTestPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "m");
    Engine::Reflection::CType* pType = Engine::Reflection::Registry().FindType("PlaceTests::CTestModifier");
    ASSERT_NE(pType, nullptr);
    for (int32_t nValue : {11, 22}) {
        // CreateModifier makes the modifier for the mesh but does not add it to the mesh's list;
        // AttachModifier does that below.
        auto* pModifier = static_cast<CTestModifier*>(place.File().CreateModifier(pType, *pMesh));
        EXPECT_EQ(pModifier->m_pMesh, pMesh);
        pModifier->m_nValue = nValue;
        place.File().AttachModifier(*pMesh, pModifier);
    }
    pMesh->m_bRenderFlag2 = true;
    pMesh->m_nBlendMode = 2;
    const CBytes bytes = WriteObject(*pMesh);

    CTestPlace copy;
    auto* pRead = copy.Read<CPlaceMeshObject>(bytes);
    ASSERT_EQ(pRead->GetModifiers().size(), 2u);
    // The second value is checked at index 1, so the order of attachment must survive the round
    // trip.
    EXPECT_EQ(static_cast<CTestModifier*>(pRead->GetModifiers()[1])->m_nValue, 22);
    EXPECT_TRUE(pRead->m_bRenderFlag2);
    EXPECT_FALSE(pRead->m_bRenderFlag1);
    EXPECT_EQ(pRead->m_nBlendMode, 2);
    // Before 4130 the mesh word is absent: a place-4129 base record (axis, no scale or stretch), then the count.
    CByteWriter old;
    // The leading 8 is the type word of a mesh, which lets the reader create the right kind before
    // it goes through the older layout.
    old.U32(8).U32(0x1111).U32(260).U32(0).U8(0).U32(1);
    for (int i = 0; i < 13; ++i)
        old.F32(0.5f);
    old.U32(0).U32(0xFFFFFFFF).U32(0).U32(0).U32(256).U32(13).U32(0x7383).U32(257).U32(1).U8(0);
    const CBytes properties = PlaceTests::EmptyProperties();
    old.Bytes(properties.data(), properties.size());
    // One modifier follows: its class name of 25 characters with the length in front, then the
    // single number that CTestModifier reads.
    old.U32(1).U8(25).Bytes("PlaceTests::CTestModifier").I32(33);
    // The place version is passed in, and it is what tells the reader to expect no mesh word.
    auto* pOld = copy.Read<CPlaceMeshObject>(old.Data(), 4129);
    ASSERT_EQ(pOld->GetModifiers().size(), 1u);
    EXPECT_EQ(static_cast<CTestModifier*>(pOld->GetModifiers()[0])->m_nValue, 33);
    EXPECT_FALSE(pOld->m_bRenderFlag2);

    // A copy appends its copies to what the target had.
    pMesh->CopyTo(*pRead);
    ASSERT_EQ(pRead->GetModifiers().size(), 4u);
    EXPECT_EQ(static_cast<CTestModifier*>(pRead->GetModifiers()[3])->m_nValue, 22);
    // The copies are made for the target mesh, not shared with the source: the last one, with
    // value 22, points to pRead.
    EXPECT_EQ(static_cast<CTestModifier*>(pRead->GetModifiers()[3])->m_pMesh, pRead);

    AnimSDK::CAnimBitmap texture;
    pRead->GetParts().push_back({5, &texture});
    // Update takes the texture off the part but leaves its triangle count, then hands its first
    // argument to the modifiers as the time.
    pRead->Update(1.5, 0.5);
    EXPECT_EQ(pRead->GetParts()[0].pTexture, nullptr);
    EXPECT_EQ(pRead->GetParts()[0].nTriangles, 5);
    EXPECT_EQ(static_cast<CTestModifier*>(pRead->GetModifiers()[0])->m_applied, std::vector<double>{1.5});
    pRead->RebuildShape();
    // Index 2 is the first of the copied modifiers, so the refresh reaches appended modifiers as
    // well, one time each here.
    EXPECT_EQ(static_cast<CTestModifier*>(pRead->GetModifiers()[2])->m_nRefreshes, 1);

    // Unknown and non-modifier classes.
    CBytes unknown = WithBase(8, CByteWriter().U32(0).U32(1).U8(4).Bytes("Nope").Data());
    // The class name is looked up while the record is read, and the error repeats the name that
    // was not found.
    EXPECT_EQ(ErrorOf([&] { copy.Read(unknown); }), "Can't find modifier by type name 'Nope'");
    Engine::Reflection::CType* pWrong = Engine::Reflection::Registry().FindType("PlaceTests::CNotAModifier");
    EXPECT_EQ(ErrorOf([&] { place.File().CreateModifier(pWrong, *pMesh); }),
              "Class 'PlaceTests::CNotAModifier' must be derived from PlaceSDK::CPlaceBaseModifier");
    Engine::Reflection::CType* pBase = Engine::Reflection::Registry().FindType("PlaceSDK::CPlaceBaseMeshModifier");
    // The mesh modifier base class is refused with the same message, although a class derived from
    // it, such as CTestModifier, is accepted.
    EXPECT_EQ(ErrorOf([&] { place.File().CreateModifier(pBase, *pMesh); }),
              "Class 'PlaceSDK::CPlaceBaseMeshModifier' must be derived from PlaceSDK::CPlaceBaseModifier");
}

// A modifier whose record fails to read is neither attached nor kept: reading and copying used to lose it.
TEST(PlaceMeshObjectTest, AModifierThatFailsToReadIsDestroyed)
{
    CTestPlace place;
    auto* pMesh = place.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "m");
    Engine::Reflection::CType* pType = Engine::Reflection::Registry().FindType("PlaceTests::CTestModifier");
    ASSERT_NE(pType, nullptr);
    place.File().AttachModifier(*pMesh, place.File().CreateModifier(pType, *pMesh));
    // The count is taken with the source mesh's own modifier alive, so a return to this number
    // means that no further one remains.
    const int nLive = CTestModifier::s_nLive;
    const CBytes bytes = WriteObject(*pMesh);

    // A record cut inside the modifier's chunk.
    CTestPlace cut;
    // The record ends with the modifier's 4-byte number. Cutting 2 bytes leaves half of it, so the
    // read fails after the modifier has been created.
    EXPECT_NE(ErrorOf([&] { cut.Read(CBytes(bytes.begin(), bytes.end() - 2)); }), "");
    EXPECT_EQ(CTestModifier::s_nLive, nLive);

    CTestPlace copy;
    auto* pTarget = copy.Add<CPlaceMeshObject>(CPlaceObject::TYPE_MESH, "t");
    // CopyTo passes modifiers through their Serialize, so a failing read also breaks a copy.
    // ErrorOf catches the exception, which lets the next lines run and switch the flag off again.
    CTestModifier::s_bFailReads = true;
    EXPECT_EQ(ErrorOf([&] { pMesh->CopyTo(*pTarget); }), "Can't read modifier chunk");
    CTestModifier::s_bFailReads = false;
    EXPECT_TRUE(pTarget->GetModifiers().empty());
    EXPECT_EQ(CTestModifier::s_nLive, nLive);
}

// An object that dies while its place lives clears the references to it in the meshes on the layers. When the whole
// place goes there is nothing left to clear: each dying object used to visit every mesh of the later layers.
TEST(PlaceMeshObjectTest, ThePlaceGoingVisitsNoMeshPerDyingObject)
{
    Engine::Reflection::CType* pType = Engine::Reflection::Registry().FindType("PlaceTests::CTestModifier");
    ASSERT_NE(pType, nullptr);
    // The pointers are good while the place lives; after the inner block they are not to be
    // followed.
    std::vector<CPlaceMeshObject*> meshes;
    {
        CTestPlace place;
        for (int nLayer = 0; nLayer < 4; ++nLayer) {
            CPlaceLayer* pLayer = nLayer == 0 ? place.Layer() : place.File().CreateLayer(place.Document());
            if (nLayer > 0)
                place.File().AddLayer(place.Document(), pLayer, -1);
            for (int i = 0; i < 5; ++i) {
                CPlaceObject* pObject = CPlaceDocument::CreateObjectByType(place.Document(), CPlaceObject::TYPE_MESH);
                pLayer->AddObject(pObject);
                auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(pObject);
                place.File().AttachModifier(*pMesh, place.File().CreateModifier(pType, *pMesh));
                meshes.push_back(pMesh);
            }
        }
        CTestModifier::s_nRemaps = 0;
        // Four layers of five meshes with a modifier each make 20. Destroying the last leaves 19
        // meshes to visit, and so 19 calls.
        place.File().DestroyObject(meshes.back());
        EXPECT_EQ(CTestModifier::s_nRemaps, 19);
        // The counter is cleared as the last step in the block, since the place is destroyed at
        // the brace below. The 0 expected after it covers that destruction alone.
        CTestModifier::s_nRemaps = 0;
    }
    EXPECT_EQ(CTestModifier::s_nRemaps, 0);
}

TEST(PlaceSplineObjectTest, SplineRecordRoundTrips)
{
    CTestPlace place;
    auto* pSpline = place.Add<CPlaceSplineObject>(CPlaceObject::TYPE_SPLINE);
    pSpline->GetSpline().AddKey({{2, 4, 0}, {2, 4, 0}, {2, 4, 0}, 3, 3});
    pSpline->GetSpline().SetClosed(false);
    CTestPlace copy;
    auto* pRead = copy.Read<CPlaceSplineObject>(WriteObject(*pSpline));
    // The key count, the position and the closed state are checked separately, as the record has
    // to bring back all three.
    ASSERT_EQ(pRead->GetSpline().GetKeyCount(), 1);
    EXPECT_EQ(pRead->GetSpline().GetKeys()[0].position, (CVector3{2, 4, 0}));
    EXPECT_FALSE(pRead->GetSpline().IsClosed());
}

}  // namespace

namespace {

// A wrapper that notes its detaching.
class CTestWrapper : public PlaceSDK::CPlaceAnimObject {
public:
    explicit CTestWrapper(PlaceSDK::CPlaceObject& object) : CPlaceAnimObject({nullptr, &object}), m_pObject(&object)
    {
    }
    Engine::CString GetName() const override { return "wrapper"; }
    // The wrapper can outlive its object, so it drops the pointer here. The count lets a test see
    // that the call came.
    void DetachFromObject() override
    {
        m_pObject = nullptr;
        ++s_nDetached;
    }
    PlaceSDK::CPlaceObject* m_pObject;
    // The count is static so that it can be read without a wrapper at hand; a test sets it to 0
    // before the step it measures.
    static int s_nDetached;
};
int CTestWrapper::s_nDetached = 0;

// Has the form that SetPlaceAnimCreator takes. The arena argument is not used.
Engine::CRefPtr<PlaceSDK::CPlaceAnimObject> MakeCameraWrapper(PlaceSDK::CPlaceObject& object,
                                                             Engine::Scene::CObjectArena*)
{
    return Engine::CRefPtr<PlaceSDK::CPlaceAnimObject>(new CTestWrapper(object));
}

// Wrappers come from the creator of the object's kind; with none registered no wrapper is made.
TEST(PlaceAnimWrapperTest, CreatorsByKindAndDetachingOnRelease)
{
    CTestPlace place;
    CPlaceObject* pCamera = place.Add(CPlaceObject::TYPE_CAMERA);
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    // No creator is registered for cameras at this point, so the call returns null and the later
    // call can still make a wrapper.
    EXPECT_EQ(pCamera->EnsureAnimObject(nullptr), nullptr);
    SetPlaceAnimCreator(ANIM_CAMERA, &MakeCameraWrapper);
    CRefPtr<CPlaceAnimObject> pWrapper = pCamera->EnsureAnimObject(nullptr);
    // The camera's creator is registered, but a point is another kind and gets nothing from it.
    EXPECT_EQ(pPoint->EnsureAnimObject(nullptr), nullptr);
    // Creators are registered for the whole program. This one is removed before the ASSERT below,
    // which would leave the test at once on failure and let the creator reach other tests.
    SetPlaceAnimCreator(ANIM_CAMERA, nullptr);
    ASSERT_NE(pWrapper, nullptr);
    // The camera keeps the wrapper that it returned, so both pointers must be the same.
    EXPECT_EQ(pCamera->GetAnimObject(), pWrapper);
    EXPECT_EQ(static_cast<CTestWrapper*>(pWrapper.Get())->m_pObject, pCamera);
    CTestWrapper::s_nDetached = 0;
    // The test's own reference keeps the wrapper alive after the camera is gone, so its cleared
    // pointer can still be read below.
    place.File().DestroyObject(pCamera);
    EXPECT_EQ(CTestWrapper::s_nDetached, 1);
    EXPECT_EQ(static_cast<CTestWrapper*>(pWrapper.Get())->m_pObject, nullptr);
}

}  // namespace
