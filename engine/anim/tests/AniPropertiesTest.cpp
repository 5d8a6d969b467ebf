/*
 * Checks how each animation wrapper translates its named properties to and from the place object
 * it wraps. A test adds an object to a CAniPlace, gets a wrapper for it either through Wrap or by
 * reading a stored record, then writes with Set and compares the object's own fields, flags or
 * emitter with what Get answers. Percent and degree values are converted on the way in and back on
 * the way out, so several reads are compared with a tolerance. The last test covers wrappers whose
 * object is of another kind or absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/anim/tests/AniTestPlace.h"
#include "sdk/place/PlaceObjectKinds.h"

namespace {

using namespace AniTests;
using Engine::CColor;
using Engine::CRefPtr;
using Engine::Geometry::CAXYZ;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using PlaceSDK::CPlaceCameraObject;
using PlaceSDK::CPlaceGlimObject;
using PlaceSDK::CPlaceSpriteObject;

// Each property is written through the wrapper and checked on the raw transform, because a
// matching Set and Get alone would also pass if both used the same wrong unit.
TEST(AniPlaceBaseObjectTest, CommonPropertiesConvertUnitsAndKeepTheRest)
{
    CAniPlace place;
    CPlaceObject* pObject = place.Add(CPlaceObject::TYPE_POINT);
    auto* pWrapper = place.Wrap<CAniPointObject>(pObject);
    ASSERT_NE(pWrapper, nullptr);
    PlaceSDK::CPlaceTransform& transform = pObject->GetTransform();

    // Zoom is in percent: 50 is stored as 0.5 and 200 as 2.0. The two-component form leaves
    // scale.z at 1, and only Zoom3D reaches it, storing 30 as 0.3.
    Set(*pWrapper, "Zoom", CVector2{50.0f, 200.0f});
    EXPECT_FLOAT_EQ(transform.scale.x, 0.5f);
    EXPECT_FLOAT_EQ(transform.scale.y, 2.0f);
    EXPECT_EQ(transform.scale.z, 1.0f);
    const CVector2 zoom = Get<CVector2>(*pWrapper, "Zoom");
    EXPECT_FLOAT_EQ(zoom.x, 50.0f);
    EXPECT_FLOAT_EQ(zoom.y, 200.0f);
    Set(*pWrapper, "Zoom3D", CVector3{10.0f, 20.0f, 30.0f});
    EXPECT_FLOAT_EQ(transform.scale.z, 0.3f);

    // The axis is set directly so that Rotation3D can be seen to combine it with the angle written
    // through the Angle property.
    transform.axis = {0.0f, 1.0f, 0.0f};
    Set(*pWrapper, "Angle", 90.0f);
    // Angle takes degrees and stores radians, 90 becoming about 1.5707961. Rotation3D hands over
    // the stored radians unconverted, so a 2 written there stays 2.
    EXPECT_NEAR(transform.angle, 1.5707961f, 1e-7f);
    EXPECT_NEAR(Get<float>(*pWrapper, "Angle"), 90.0f, 1e-4f);
    const CAXYZ rotation = Get<CAXYZ>(*pWrapper, "Rotation3D");
    EXPECT_EQ(rotation.angle, transform.angle);
    EXPECT_EQ(rotation.x, 0.0f);
    EXPECT_EQ(rotation.y, 1.0f);
    EXPECT_EQ(rotation.z, 0.0f);
    Set(*pWrapper, "Rotation3D", CAXYZ{2.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(transform.angle, 2.0f);
    EXPECT_EQ(transform.axis.z, 1.0f);

    Set(*pWrapper, "Position3D", CVector3{1.0f, 2.0f, 3.0f});
    // Unlike Zoom, the two-component Position does not keep the third component: the z of 3
    // written just before becomes 0. Size behaves the same way, its z going from 7 to 0.
    Set(*pWrapper, "Position", CVector2{10.0f, 20.0f});
    EXPECT_EQ(transform.position.x, 10.0f);
    EXPECT_EQ(transform.position.y, 20.0f);
    EXPECT_EQ(transform.position.z, 0.0f);
    transform.size = {5.0f, 6.0f, 7.0f};
    Set(*pWrapper, "Size", CVector2{3.0f, 4.0f});
    EXPECT_EQ(transform.size.x, 3.0f);
    EXPECT_EQ(transform.size.z, 0.0f);

    // Three unrelated flags are set first to prove that Hide changes the hidden bit alone.
    // Comparing the whole flag word catches a setter that overwrites the others.
    pObject->SetFlags(CPlaceObject::FLAG_FLIP_X | CPlaceObject::FLAG_FLIP_Y | CPlaceObject::FLAG_OPEN);
    Set(*pWrapper, "Hide", true);
    EXPECT_EQ(pObject->GetFlags(),
              CPlaceObject::FLAG_FLIP_X | CPlaceObject::FLAG_FLIP_Y | CPlaceObject::FLAG_OPEN | CPlaceObject::FLAG_HIDDEN);
    EXPECT_TRUE(Get<bool>(*pWrapper, "Hide"));
    Set(*pWrapper, "Hide", false);
    EXPECT_EQ(pObject->GetFlags(), CPlaceObject::FLAG_FLIP_X | CPlaceObject::FLAG_FLIP_Y | CPlaceObject::FLAG_OPEN);
}

TEST(AniPlaceBaseObjectTest, ColourIsQuantisedToEightBitsPerChannel)
{
    CAniPlace place;
    CPlaceObject* pObject = place.Add(CPlaceObject::TYPE_GROUP);
    auto* pWrapper = place.Wrap<CAniGroupObject>(pObject);
    ASSERT_NE(pWrapper, nullptr);
    // Channels arrive in percent, are limited to 0..100 and then stored in steps of 1/255. 50
    // percent gives 127.5 steps, cut down to 127, so it reads back as 49.80392 and not 50. The
    // alpha of 150 is limited to full and reads back as 100.
    Set(*pWrapper, "Color", CVector4{100.0f, 50.0f, 0.0f, 150.0f});
    EXPECT_EQ(pObject->GetColor().r, 1.0f);
    EXPECT_EQ(pObject->GetColor().g, 127.0f / 255.0f);
    EXPECT_EQ(pObject->GetColor().b, 0.0f);
    EXPECT_EQ(pObject->GetColor().a, 1.0f);
    const CVector4 color = Get<CVector4>(*pWrapper, "Color");
    EXPECT_FLOAT_EQ(color.x, 100.0f);
    EXPECT_NEAR(color.y, 49.80392f, 1e-4f);
    EXPECT_EQ(color.z, 0.0f);
    EXPECT_FLOAT_EQ(color.w, 100.0f);
    // Red was at full before this call, so the 0 that follows shows the lower limit being applied
    // to a negative percentage.
    Set(*pWrapper, "Color", CVector4{-20.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(pObject->GetColor().r, 0.0f);
}

// The three wrappers with "Opacity" share one implementation over the object's colour alpha.
TEST(AniPlaceBaseObjectTest, OpacityOfMeshSpriteAndEmitterWrappers)
{
    // One row holds the percentage written, the alpha expected in the object and the percentage
    // read back. The last two differ from the first when the value is cut to a 1/255 step or
    // limited.
    struct SCase {
        float fSet;
        float fStoredAlpha;
        float fRead;
    };
    // 50 percent falls to 127/255 and so reads 49.80392, while 150 and -10 end at the two limits.
    // NaN compares false with every bound, so it needs its own row: it must end as 0 and not reach
    // the stored colour.
    const SCase cases[] = {
        {50.0f, 127.0f / 255.0f, 49.80392f},
        {150.0f, 1.0f, 100.0f},
        {-10.0f, 0.0f, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
    };
    CAniPlace place;
    CPlaceObject* pMesh = place.Add(CPlaceObject::TYPE_MESH);
    CPlaceObject* pSprite = place.Sprite(4);
    CPlaceObject* pGlim = place.Add(CPlaceObject::TYPE_EMITTER);
    const std::pair<CPlaceObject*, Engine::Scene::CAnimatable*> objects[] = {
        {pMesh, place.Wrap<CAniMeshObject>(pMesh)},
        {pSprite, place.Wrap<CAniSpriteObject>(pSprite)},
        {pGlim, place.Wrap<CAniGlimObject>(pGlim)},
    };
    for (const auto& [pObject, pWrapper] : objects) {
        ASSERT_NE(pWrapper, nullptr);
        for (const SCase& c : cases) {
            // Starting each case from opaque white makes the checks independent of the previous
            // row. An expected alpha of 0 can then only come from the setter, and the three colour
            // channels must still be 1 afterwards.
            pObject->SetColor(CColor(1.0f, 1.0f, 1.0f, 1.0f));
            Set(*pWrapper, "Opacity", c.fSet);
            EXPECT_EQ(pObject->GetColor().a, c.fStoredAlpha) << c.fSet;
            EXPECT_EQ(pObject->GetColor().r, 1.0f);
            EXPECT_EQ(pObject->GetColor().g, 1.0f);
            EXPECT_EQ(pObject->GetColor().b, 1.0f);
            EXPECT_NEAR(Get<float>(*pWrapper, "Opacity"), c.fRead, 1e-4f) << c.fSet;
        }
    }
}

TEST(AniCameraObjectTest, FieldOfViewInDegrees)
{
    CAniPlace place;
    auto* pCamera = place.Add<CPlaceCameraObject>(CPlaceObject::TYPE_CAMERA);
    auto* pWrapper = place.Wrap<CAniCameraObject>(pCamera);
    ASSERT_NE(pWrapper, nullptr);
    // A new camera already answers 45 degrees before anything is written. The field itself holds
    // radians, so writing 45 stores about 0.7853981.
    EXPECT_FLOAT_EQ(Get<float>(*pWrapper, "FOV"), 45.0f);
    Set(*pWrapper, "FOV", 45.0f);
    EXPECT_NEAR(pCamera->m_fFieldOfView, 0.7853981f, 1e-7f);
    // Not range-checked.
    Set(*pWrapper, "FOV", 400.0f);
    EXPECT_FLOAT_EQ(pCamera->m_fFieldOfView, 400.0f * 0.01745329f);
}

TEST(AniSpriteObjectTest, FrameInPercentOrFramesClampedOrWrapped)
{
    // One row gives the sprite's frame count, the two wrapper flags, the value written to Frame
    // and the frame number the sprite must then hold.
    struct SCase {
        int32_t nFrames;  // -1: a sprite object without a sprite
        bool bPercent;
        bool bClamp;
        float fValue;
        int32_t nFrame;
    };
    // Percent is scaled by the frame count and floored: 55 percent of 10 gives 5.5, so frame 5.
    // Clamping stops at the last frame, so 100 percent gives 9, while wrapping turns 10 into 0, 25
    // into 5 and -1 into 9. With 0 frames the last frame is -1, which is what clamping yields for
    // 0 or more, yet a negative frame number still gives 0. Wrapping over 0 frames gives 0. The
    // row with 3e9 expects 3, the remainder of 2147483647 by 4, whereas 3000000000 itself would
    // leave 0.
    const SCase cases[] = {
        {10, true, true, 0.0f, 0},   {10, true, true, 55.0f, 5},   {10, true, true, 100.0f, 9},
        {10, true, true, 250.0f, 9}, {10, true, true, -5.0f, 0},   {10, true, false, 100.0f, 0},
        {10, true, false, 105.0f, 0}, {10, true, false, 250.0f, 5}, {10, true, false, -10.0f, 9},
        {4, false, false, 6.7f, 2},  {4, false, false, -1.0f, 3},  {4, false, true, 6.7f, 3},
        {4, false, true, 2.5f, 2},   {0, false, true, 3.0f, -1},   {0, false, true, 0.0f, -1},
        {0, false, true, -2.0f, 0},  {0, false, false, 3.0f, 0},   {0, false, false, -2.0f, 0},
        {0, true, true, 50.0f, -1},  {-1, false, true, 3.0f, -1},  {-1, false, false, 3.0f, 0},
        // In percent every value of a frameless sprite becomes 0 before the floor.
        {-1, true, true, -1.0f, -1},
        // Values a scene file may carry that no frame number can hold.
        {4, false, false, std::numeric_limits<float>::quiet_NaN(), 0},
        {4, false, true, std::numeric_limits<float>::infinity(), 3},
        {4, false, false, -std::numeric_limits<float>::infinity(), 0},
        {4, false, false, 3e9f, 3},
    };
    for (const SCase& c : cases) {
        // The place is built anew for each row because the frame count is chosen when the sprite
        // is created, and so that no wrapper or frame number carries over.
        CAniPlace place;
        CPlaceSpriteObject* pSprite = place.Sprite(c.nFrames);
        ASSERT_EQ(pSprite->GetTypeId(), c.nFrames < 0 ? CPlaceObject::TYPE_SPRITE_WITHOUT_SPRITE
                                                      : CPlaceObject::TYPE_SPRITE);
        // The flags as a stored record sets them: bit 0 percent, bit 1 wrap.
        Engine::CRefPtr<CAniSpriteObject> pWrapper = place.ReadWrapper<CAniSpriteObject>(
            SpriteRecord(place.IdOf(pSprite), (c.bPercent ? 1u : 0u) | (c.bClamp ? 0u : 2u)));
        // These are preconditions for the row: reading the record must have attached the wrapper
        // to the sprite and decoded both flags. Note that bit 1 means wrap, so IsClamped is its
        // opposite.
        ASSERT_EQ(pSprite->GetAnimObject(), pWrapper);
        ASSERT_EQ(pWrapper->IsPercent(), c.bPercent);
        ASSERT_EQ(pWrapper->IsClamped(), c.bClamp);
        Set(*pWrapper, "Frame", c.fValue);
        EXPECT_EQ(pSprite->GetFrame(), c.nFrame)
            << c.nFrames << " frames, percent " << c.bPercent << ", clamp " << c.bClamp << ", value " << c.fValue;
    }
}

TEST(AniSpriteObjectTest, FrameReadOffsetTileAndFlips)
{
    CAniPlace place;
    CPlaceSpriteObject* pSprite = place.Sprite(4);
    auto* pWrapper = place.Wrap<CAniSpriteObject>(pSprite);
    ASSERT_NE(pWrapper, nullptr);
    // Frame 3 of 4 reads as 75, which shows that a wrapper made by Wrap starts in percent mode.
    pSprite->SetFrame(3);
    EXPECT_FLOAT_EQ(Get<float>(*pWrapper, "Frame"), 75.0f);
    // Flags 0 select frame numbers, so the same frame now reads as 3. This second wrapper takes
    // the sprite over from the first, and the remaining checks go through it alone.
    Engine::CRefPtr<CAniSpriteObject> frames = place.ReadWrapper<CAniSpriteObject>(SpriteRecord(place.IdOf(pSprite), 0));
    EXPECT_FLOAT_EQ(Get<float>(*frames, "Frame"), 3.0f);

    // The offset is in percent and may be negative, -25 being stored as -0.25. SpriteTile below is
    // a plain factor and passes through unscaled.
    Set(*frames, "SpriteOffset", CVector2{50.0f, -25.0f});
    EXPECT_FLOAT_EQ(pSprite->m_fOffsetX, 0.5f);
    EXPECT_FLOAT_EQ(pSprite->m_fOffsetY, -0.25f);
    EXPECT_FLOAT_EQ(Get<CVector2>(*frames, "SpriteOffset").y, -25.0f);
    Set(*frames, "SpriteTile", CVector2{2.0f, 3.0f});
    EXPECT_EQ(pSprite->m_fTileX, 2.0f);
    EXPECT_EQ(pSprite->m_fTileY, 3.0f);
    // The hidden flag is set beforehand to show that each flip property changes its own bit only.
    // FlipX is then set and FlipY cleared, which would expose a setter that mixes up the two.
    pSprite->SetFlags(CPlaceObject::FLAG_HIDDEN);
    Set(*frames, "FlipY", true);
    EXPECT_EQ(pSprite->GetFlags(), CPlaceObject::FLAG_HIDDEN | CPlaceObject::FLAG_FLIP_Y);
    Set(*frames, "FlipX", true);
    Set(*frames, "FlipY", false);
    EXPECT_EQ(pSprite->GetFlags(), CPlaceObject::FLAG_HIDDEN | CPlaceObject::FLAG_FLIP_X);
    EXPECT_TRUE(Get<bool>(*frames, "FlipX"));
    EXPECT_FALSE(Get<bool>(*frames, "FlipY"));
}

// A sprite object without a sprite counts 0 frames; its other properties work as with one.
TEST(AniSpriteObjectTest, SpriteObjectWithoutSprite)
{
    CAniPlace place;
    CPlaceSpriteObject* pSprite = place.Sprite(-1);
    auto* pWrapper = place.Wrap<CAniSpriteObject>(pSprite);
    ASSERT_NE(pWrapper, nullptr);
    // The wrapper is in percent mode, where frame 2 of 4 would read 50. With no frames there is
    // nothing to divide by, so the frame number itself comes back.
    pSprite->SetFrame(2);
    EXPECT_FLOAT_EQ(Get<float>(*pWrapper, "Frame"), 2.0f);
    Set(*pWrapper, "SpriteOffset", CVector2{10.0f, 20.0f});
    Set(*pWrapper, "SpriteTile", CVector2{4.0f, 5.0f});
    Set(*pWrapper, "FlipX", true);
    EXPECT_FLOAT_EQ(pSprite->m_fOffsetY, 0.2f);
    EXPECT_EQ(pSprite->m_fTileX, 4.0f);
    EXPECT_TRUE(pSprite->HasFlag(CPlaceObject::FLAG_FLIP_X));
}

TEST(AniGlimObjectTest, EmitterPropertiesWithAndWithoutRunningEmitter)
{
    CAniPlace place;
    auto* pWithout = place.Add<CPlaceGlimObject>(CPlaceObject::TYPE_EMITTER);
    auto* pWith = place.Add<CPlaceGlimObject>(CPlaceObject::TYPE_EMITTER);
    // Only this object gets an emitter; the other stays without one, so that each property can be
    // compared in both states.
    pWith->SetEmitter(CRefPtr<PlaceSDK::CPlaceEmitterRuntime>(new PlaceSDK::CPlaceEmitterRuntime(nullptr, "fire")));
    auto* pIdle = place.Wrap<CAniGlimObject>(pWithout);
    auto* pRunning = place.Wrap<CAniGlimObject>(pWith);
    ASSERT_NE(pIdle, nullptr);
    ASSERT_NE(pRunning, nullptr);

    // These three values belong to the place object and not to its emitter, so both wrappers must
    // give the same defaults. Spread and offset are percentages, while NumMultipleEmitters is
    // passed on unscaled.
    for (CAniGlimObject* pWrapper : {pIdle, pRunning}) {
        EXPECT_FLOAT_EQ(Get<float>(*pWrapper, "EmitterShapeSpread"), 100.0f);
        EXPECT_FLOAT_EQ(Get<float>(*pWrapper, "EmitterShapeOffset"), 0.0f);
        EXPECT_FLOAT_EQ(Get<float>(*pWrapper, "NumMultipleEmitters"), 10.0f);
    }
    Set(*pIdle, "EmitterShapeOffset", 25.0f);
    Set(*pIdle, "EmitterShapeSpread", 50.0f);
    Set(*pIdle, "NumMultipleEmitters", 3.5f);
    EXPECT_FLOAT_EQ(pWithout->m_fShapeOffset, 0.25f);
    EXPECT_FLOAT_EQ(pWithout->m_fShapeSpread, 0.5f);
    EXPECT_EQ(pWithout->m_fSpawnRate, 3.5f);

    // Without a running emitter the emitter's own properties read zeros and their setters change nothing.
    Set(*pIdle, "Time", 4.0f);
    Set(*pIdle, "IsEmitting", true);
    Set(*pIdle, "TintColor", CVector4{0.5f, 0.5f, 0.5f, 0.5f});
    // Zeros here show that the values written above were dropped, and the null emitter below shows
    // that no setter created one on demand.
    EXPECT_EQ(Get<float>(*pIdle, "Time"), 0.0f);
    EXPECT_FALSE(Get<bool>(*pIdle, "IsEmitting"));
    EXPECT_EQ(Get<CVector4>(*pIdle, "TintColor"), (CVector4{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(pWithout->GetEmitter(), nullptr);

    PlaceSDK::CPlaceEmitterRuntime* pEmitter = pWith->GetEmitter();
    // Tint channels are fractions limited to 0..1, not percentages: 2 becomes 1 and -1 becomes 0.
    // They are not cut to 1/255 steps either, so 0.5 and 0.25 are stored exactly.
    Set(*pRunning, "TintColor", CVector4{0.5f, 2.0f, -1.0f, 0.25f});
    EXPECT_EQ(pEmitter->m_tint.r, 0.5f);
    EXPECT_EQ(pEmitter->m_tint.g, 1.0f);
    EXPECT_EQ(pEmitter->m_tint.b, 0.0f);
    EXPECT_EQ(pEmitter->m_tint.a, 0.25f);
    EXPECT_EQ(Get<CVector4>(*pRunning, "TintColor"), (CVector4{0.5f, 1.0f, 0.0f, 0.25f}));
    Set(*pRunning, "Time", 4.0f);
    Set(*pRunning, "IsEmitting", false);
    EXPECT_EQ(pEmitter->m_fTime, 4.0f);
    EXPECT_FALSE(pEmitter->m_bEmitting);
    EXPECT_EQ(Get<float>(*pRunning, "Time"), 4.0f);

    // The wrapper follows the emitter the object holds now.
    pWith->SetEmitter(CRefPtr<PlaceSDK::CPlaceEmitterRuntime>(new PlaceSDK::CPlaceEmitterRuntime(nullptr, "smoke")));
    // The first emitter was left at time 4 and not emitting, so 0 and true can only come from the
    // new one. Reads go through the wrapper because pEmitter still refers to the emitter that was
    // replaced.
    EXPECT_EQ(Get<float>(*pRunning, "Time"), 0.0f);
    EXPECT_TRUE(Get<bool>(*pRunning, "IsEmitting"));
}

// A stored record names the wrapper class and the object apart: a wrapper of one kind may meet an object of another
// kind, or none. Every accessor checks: setters change nothing and getters answer zeros.
TEST(AniPlaceBaseObjectTest, WrongKindAndDetachedWrappersTouchNothing)
{
    CAniPlace place;
    auto* pCamera = place.Add<CPlaceCameraObject>(CPlaceObject::TYPE_CAMERA, "camera");
    const uint32_t nCamera = place.IdOf(pCamera);
    // Kept to prove further down that sprite setters did not write into the camera's own data.
    const float fFieldOfView = pCamera->m_fFieldOfView;

    // The record names the camera although the wrapper is a sprite wrapper. Reading accepts this
    // and attaches the two, so the kind has to be checked on each property access.
    Engine::CRefPtr<CAniSpriteObject> sprite = place.ReadWrapper<CAniSpriteObject>(SpriteRecord(nCamera, 1));
    ASSERT_EQ(pCamera->GetAnimObject(), sprite);
    Set(*sprite, "Frame", 50.0f);
    Set(*sprite, "SpriteOffset", CVector2{50.0f, 50.0f});
    EXPECT_EQ(Get<float>(*sprite, "Frame"), 0.0f);
    EXPECT_EQ(Get<CVector2>(*sprite, "SpriteOffset").x, 0.0f);
    EXPECT_EQ(Get<CVector2>(*sprite, "SpriteTile").x, 0.0f);
    EXPECT_EQ(pCamera->m_fFieldOfView, fFieldOfView);
    // What every place object has still works.
    Set(*sprite, "Angle", 90.0f);
    EXPECT_NEAR(pCamera->GetTransform().angle, 1.5707961f, 1e-7f);
    EXPECT_EQ(sprite->GetName(), Engine::CString("camera"));

    auto* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    // The emitter wrapper expects its own chunk after the common place record, here a header with
    // version 257 and an empty body. Leaving it out would make the read fail before the mismatch
    // could be tested.
    Engine::CRefPtr<CAniGlimObject> glim = place.ReadWrapper<CAniGlimObject>([&] {
        PlaceTests::CBytes bytes = PlaceRecord(place.IdOf(pPoint));
        TestSupport::CByteWriter w;
        w.U32(kChunkAniGlimObject).U32(257).U32(0);
        bytes.insert(bytes.end(), w.Data().begin(), w.Data().end());
        return bytes;
    }());
    Set(*glim, "EmitterShapeSpread", 10.0f);
    EXPECT_EQ(Get<float>(*glim, "EmitterShapeSpread"), 0.0f);
    EXPECT_EQ(Get<float>(*glim, "NumMultipleEmitters"), 0.0f);
    // This wrapper displaces the emitter wrapper on the same point object. Its record has no chunk
    // beyond the common one.
    Engine::CRefPtr<CAniCameraObject> camera = place.ReadWrapper<CAniCameraObject>(PlaceRecord(place.IdOf(pPoint)));
    Set(*camera, "FOV", 10.0f);
    EXPECT_EQ(Get<float>(*camera, "FOV"), 0.0f);

    // Detached (record id 0): no object, empty name, zeros everywhere.
    Engine::CRefPtr<CAniMeshObject> mesh = place.ReadWrapper<CAniMeshObject>(PlaceRecord(0));
    EXPECT_EQ(mesh->GetPlaceObject(), nullptr);
    EXPECT_TRUE(mesh->GetName().IsEmpty());
    // The value written is not 0, so reading 0 shows that a detached wrapper does not keep it for
    // itself.
    for (const char* pName : {"Angle", "Opacity"}) {
        Set(*mesh, pName, 30.0f);
        EXPECT_EQ(Get<float>(*mesh, pName), 0.0f) << pName;
    }
    Set(*mesh, "Zoom", CVector2{10.0f, 10.0f});
    Set(*mesh, "Color", CVector4{10.0f, 10.0f, 10.0f, 10.0f});
    Set(*mesh, "Hide", true);
    EXPECT_EQ(Get<CVector2>(*mesh, "Zoom").x, 0.0f);
    EXPECT_EQ(Get<CVector4>(*mesh, "Color"), (CVector4{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(Get<bool>(*mesh, "Hide"));
    EXPECT_EQ(Get<CAXYZ>(*mesh, "Rotation3D").x, 0.0f);
}

}  // namespace
