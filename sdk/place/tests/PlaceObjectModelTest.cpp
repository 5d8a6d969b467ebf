/*
 * Tests the place object model: how an object's transform becomes matrices, how its record is
 * written and read across versions, how groups and layers are walked and rearranged, and how
 * copies, casts and arena counts behave. Every test builds its own CTestPlace, so no state passes
 * from one test to the next. Record tests go two ways: a live object is written to bytes and read
 * back, or SRecord and Record build the bytes by hand so that old versions and damaged fields can
 * be fed to the reader. Geometry is compared through ExpectPoint with a tolerance, while stored
 * values are compared exactly.
 */
#include "engine/core/PlaceException.h"
#include "engine/core/SplinePointArray.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace PlaceSDK;
using Engine::CColor;
using Engine::CString;
using Engine::Geometry::CMatrix;
using Engine::Geometry::CQuat;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;
using PlaceTests::CBytes;
using PlaceTests::CTestPlace;
using PlaceTests::WriteObject;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// Both the refused link and the later walk over a loop are expected to give this same text,
// although the walk starts from GetWorldMatrix.
const char kLoop[] =
    "PlaceSDK::CPlaceObject::SetTransformParent(...) : FAILED : Unable to set transform parent: reference loop found";

// The tolerance is needed because a float quarter turn has a cosine that is tiny but not zero, so
// a turned point misses its round value slightly. The label is printed on failure and is what
// tells table cases apart.
void ExpectPoint(const CVector3& actual, const CVector3& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// --- matrices -----------------------------------------------------------------------------------------------------

TEST(PlaceObjectMatrixTest, LocalAndUnitMatricesMapPointsAsTheTransformSays)
{
    // Angles are in radians. The square root of 0.5 is both the cosine and the sine of 45 degrees,
    // half of a quarter turn, as a quaternion needs.
    const float kQuarter = std::numbers::pi_v<float> / 2;
    const float kHalfSqrt2 = std::sqrt(0.5f);
    // One input point goes through two separate matrices. The local result shows scale, stretch,
    // rotation and position; the unit result shows only size and pivot, so a term that strays into
    // the wrong matrix changes an expected column.
    struct SCase {
        const char* what;
        CPlaceTransform transform;
        CVector3 in;
        CVector3 local;
        CVector3 unit;
    };
    // The pivot is cleared first, because any other pivot would shift the unit result of cases
    // that are not about it. Fields that a case leaves alone keep the defaults of CPlaceTransform.
    auto make = [](auto edit) {
        CPlaceTransform t;
        t.pivot = {0, 0, 0};
        edit(t);
        return t;
    };
    const SCase cases[] = {
        {"angle 0 adds no rotation whatever the axis",
         make([](CPlaceTransform& t) { t.position = {1, 2, 3}; t.axis = {1, 0, 0}; }), {1, 1, 0}, {2, 3, 3}, {1, 1, 0}},
        {"scale (1, 1, 0) adds no scale", make([](CPlaceTransform& t) { t.scale = {1, 1, 0}; }), {1, 2, 5}, {1, 2, 5},
         {1, 2, 5}},
        {"z scale 0 counts as 1 beside another scale", make([](CPlaceTransform& t) { t.scale = {2, 3, 0}; }),
         {1, 1, 5}, {2, 3, 5}, {1, 1, 5}},
        {"quarter turn about z", make([kQuarter](CPlaceTransform& t) { t.angle = kQuarter; }), {1, 0, 0}, {0, 1, 0},
         {1, 0, 0}},
        {"stretch w 0.99995 counts as none",
         make([](CPlaceTransform& t) { t.scale = {2, 1, 1}; t.stretch = CQuat{0.99995f, 0, 0, 0.7f}; }), {1, 1, 0},
         {2, 1, 0}, {1, 1, 0}},
        {"a stretch turned a quarter stretches y",
         make([kHalfSqrt2](CPlaceTransform& t) {
             // The quaternion lists w first and turns the scaling axis by 90 degrees about z. The
             // factor 2 meant for x therefore acts along y, and (1, 1) becomes (1, 2) instead of
             // (2, 1).
             t.scale = {2, 1, 1};
             t.stretch = CQuat{kHalfSqrt2, 0, 0, kHalfSqrt2};
         }),
         {1, 1, 0}, {1, 2, 0}, {1, 1, 0}},
        {"size 0 is a translation by -pivot",
         make([](CPlaceTransform& t) { t.pivot = {0.5f, 0.25f, 0}; }), {1, 1, 0}, {1, 1, 0}, {0.5f, 0.75f, 0}},
        {"size and pivot", make([](CPlaceTransform& t) { t.size = {10, 4, 0}; t.pivot = {0.5f, 0.5f, 0}; }),
         {1, 0, 0}, {1, 0, 0}, {5, -2, 0}},
    };
    CTestPlace place;
    CPlaceObject* pObject = place.Add(CPlaceObject::TYPE_POINT);
    for (const SCase& c : cases) {
        // Assigning the whole transform on the shared object also overwrites what the previous
        // case set, and both matrices must follow the new values at once.
        pObject->GetTransform() = c.transform;
        ExpectPoint(pObject->GetLocalMatrix().TransformPoint(c.in), c.local, std::string(c.what) + ", local");
        ExpectPoint(pObject->GetUnitMatrix().TransformPoint(c.in), c.unit, std::string(c.what) + ", unit");
    }
    // Without a stretch the linear part is exactly the scale; with w 0.999 the turned stretch leaks into x-y.
    pObject->GetTransform() = make([](CPlaceTransform& t) { t.scale = {2, 1, 1}; t.stretch = CQuat{0.99995f, 0, 0, 0.01f}; });
    // A z part of 0.01 is a turn of about 0.02 radians, which with scale 2 against 1 would leave
    // about 0.02 in this element. Exact zero shows that the stretch is skipped, not merely small.
    EXPECT_EQ(pObject->GetLocalMatrix().m[0][1], 0.0f);
    // The z part is derived from w so that the quaternion keeps length 1. The turn is now about
    // 0.09 radians, which leaves about 0.09 off the diagonal.
    pObject->GetTransform().stretch = CQuat{0.999f, 0, 0, std::sqrt(1 - 0.999f * 0.999f)};
    EXPECT_NE(pObject->GetLocalMatrix().m[0][1], 0.0f);
}

TEST(PlaceObjectMatrixTest, FlipAndWorldMatrices)
{
    CTestPlace place;
    CPlaceObject* pParent = place.Add(CPlaceObject::TYPE_POINT);
    CPlaceObject* pChild = place.Add(CPlaceObject::TYPE_POINT);
    pChild->SetFlags(CPlaceObject::FLAG_FLIP_X);
    // A flip mirrors inside the unit square, so x becomes 1 - x: 0.25 gives 0.75. The y and z
    // values must not move.
    ExpectPoint(pChild->GetFlipMatrix().TransformPoint({0.25f, 0.5f, 1}), {0.75f, 0.5f, 1}, "flip x");
    // SetFlags replaces the whole set, so the x flip is gone and 0.25 stays where it is. Since 0.5
    // is its own mirror image, the point with y 0 is what proves the y flip.
    pChild->SetFlags(CPlaceObject::FLAG_FLIP_Y);
    ExpectPoint(pChild->GetFlipMatrix().TransformPoint({0.25f, 0.5f, 1}), {0.25f, 0.5f, 1}, "flip y of 0.5");
    ExpectPoint(pChild->GetFlipMatrix().TransformPoint({0.25f, 0.0f, 1}), {0.25f, 1.0f, 1}, "flip y of 0");

    // The child still carries the y flip here. If the world matrix included it, unit (1, 0) would
    // become (1, 1) and end at (8, 3) instead of (10, 3), so the flip has to be applied
    // separately.
    pParent->GetTransform().position = {10, 0, 0};
    pParent->GetTransform().angle = std::numbers::pi_v<float> / 2;
    pChild->GetTransform().position = {1, 0, 0};
    pChild->GetTransform().size = {2, 2, 0};
    pChild->GetTransform().pivot = {0, 0, 0};
    CPlaceObject::SetTransformParent(pParent, pChild, true);
    // Unit (1, 0) is local (2, 0), (3, 0) in the parent's frame, turned a quarter and moved by 10.
    ExpectPoint(pChild->GetWorldMatrix().TransformPoint({1, 0, 0}), {10, 3, 0}, "world");
    // The child's own position counts in this matrix: the origin goes to (1, 0), is turned to (0,
    // 1) and moved by 10. The parent's transform alone would give (10, 0).
    ExpectPoint(pChild->GetParentMatrix().TransformPoint({0, 0, 0}), {10, 1, 0}, "parent matrix");
}

// The arguments are parent, then child, then whether to look for a loop. The steps build on each
// other: the chain a, b, c is made first, later bent into a loop, and finally opened again.
TEST(PlaceObjectMatrixTest, TransformParentLoops)
{
    CTestPlace place;
    CPlaceObject* pA = place.Add(CPlaceObject::TYPE_POINT, "a");
    CPlaceObject* pB = place.Add(CPlaceObject::TYPE_POINT, "b");
    CPlaceObject* pC = place.Add(CPlaceObject::TYPE_POINT, "c");
    CPlaceObject::SetTransformParent(pA, pB, true);
    CPlaceObject::SetTransformParent(pB, pC, true);
    // Its own parent, or the child of its grandchild: refused with the link unchanged.
    EXPECT_EQ(ErrorOf([&] { CPlaceObject::SetTransformParent(pB, pB, true); }), kLoop);
    // The link is compared after the exception because the check has to come before the
    // assignment; a link set first would leave the loop behind.
    EXPECT_EQ(pB->GetTransformParent(), pA);
    EXPECT_EQ(ErrorOf([&] { CPlaceObject::SetTransformParent(pC, pA, true); }), kLoop);
    EXPECT_EQ(pA->GetTransformParent(), nullptr);
    // Re-parenting within the tree is no loop.
    CPlaceObject::SetTransformParent(pA, pC, true);
    EXPECT_EQ(pC->GetTransformParent(), pA);

    // Unchecked, the loop is made; walking it throws instead of running for ever.
    CPlaceObject::SetTransformParent(pC, pA, false);
    // Now a and c are each other's parent, while b merely hangs below a. A walk from b never
    // returns to b, so a guard that only compared with the starting object would not end.
    EXPECT_EQ(pA->GetTransformParent(), pC);
    EXPECT_EQ(ErrorOf([&] { pB->GetWorldMatrix(); }), kLoop);
    // The current parent and null skip the test even inside a loop.
    EXPECT_EQ(ErrorOf([&] { CPlaceObject::SetTransformParent(pC, pA, true); }), "");
    // Clearing the parent has to work inside a loop, since it is the way to open one again.
    EXPECT_EQ(ErrorOf([&] { CPlaceObject::SetTransformParent(nullptr, pA, true); }), "");
    EXPECT_EQ(pA->GetTransformParent(), nullptr);
}

// --- the object record --------------------------------------------------------------------------------------------

// A hand-built object record: the transform bytes and what follows them are given by the case.
struct SRecord {
    // The defaults describe a readable point record of version 260, so a case sets only the fields
    // it is about. The transform has no default content and must be filled to suit the place
    // version given to the reader.
    uint32_t nType = CPlaceObject::TYPE_POINT;
    uint32_t nVersion = 260;
    CByteWriter transform;
    uint32_t nFlags = 0;
    // Not derived from nVersion: a case with version 257 has to clear it itself, or the four extra
    // bytes shift everything behind them.
    bool bColor = true;
    uint32_t nColor = 0xFF102030;
    uint32_t nMaskId = 0x7383;
    uint32_t nMaskVersion = 257;
};

// Lays out the fields in the order the reader takes them, so any change here must follow the
// reader. Sprites and splines need a further chunk of their own behind these bytes, which the
// caller appends.
CBytes Record(const SRecord& r)
{
    CByteWriter w;
    w.U32(r.nType).U32(0x1111).U32(r.nVersion).U32(0).U8(0).U32(7);
    w.Bytes(r.transform.Data().data(), r.transform.Size());
    w.U32(r.nFlags);
    if (r.bColor)
        w.U32(r.nColor);
    if (r.nVersion >= 260)
        w.U32(0);
    // A spline's mask part has no trailing byte. The count written below covers the three words
    // that follow, 12 bytes, plus that byte where present, so it is 13 for a point and 12 for a
    // spline.
    const bool bMaskByte = r.nType != CPlaceObject::TYPE_SPLINE;
    w.U32(0).U32(256).U32(12 + (bMaskByte ? 1 : 0));
    w.U32(r.nMaskId).U32(r.nMaskVersion).U32(bMaskByte ? 1 : 0);
    if (bMaskByte)
        w.U8(0);
    const CBytes properties = PlaceTests::EmptyProperties();
    w.Bytes(properties.data(), properties.size());
    return w.Data();
}

CByteWriter NewestTransform()
{
    // Twenty floats in stored order: size, position, pivot, axis, angle, scale and stretch, or 3 +
    // 3 + 3 + 3 + 1 + 3 + 4. The stretch is 1, 0, 0, 0, which turns nothing.
    CByteWriter w;
    for (float f : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f, 11.f, 12.f, 13.f, 14.f, 15.f, 16.f, 1.f, 0.f, 0.f,
                    0.f})
        w.F32(f);
    return w;
}

TEST(PlaceObjectRecordTest, RoundTripKeepsTransformFlagsColourParentMaskAndProperties)
{
    CTestPlace place;
    CPlaceObject* pParent = place.Add(CPlaceObject::TYPE_POINT, "parent");
    CPlaceObject* pObject = place.Add(CPlaceObject::TYPE_POINT, "point");
    CPlaceTransform& t = pObject->GetTransform();
    // The values 1 to 20 are meaningless as geometry but all different, so two swapped fields or
    // components show up in the stored floats.
    t.size = {1, 2, 3};
    t.position = {4, 5, 6};
    t.pivot = {7, 8, 9};
    t.axis = {10, 11, 12};
    t.angle = 13;
    t.scale = {14, 15, 16};
    t.stretch = CQuat{17, 18, 19, 20};
    pObject->SetFlags(0xFF);
    pObject->SetColor(CColor::Unpack(0x80402010));
    CPlaceObject::SetTransformParent(pParent, pObject, true);
    CSpline& mask = pObject->EnsureMask();
    mask.AddKey({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 3, 3});
    mask.AddKey({{1, 1, 0}, {1, 0, 0}, {1, 1, 0}, 3, 3});
    pObject->SetIntProperty("n", 42);

    // The parent is written before the child, and the order matters because ids are given out
    // while writing. The byte comparison at the end of the test repeats the same order.
    const CBytes parentBytes = WriteObject(*pParent);
    const CBytes bytes = WriteObject(*pObject);
    // Type word, chunk header, name "point", id: then the transform floats in stored order.
    const size_t nTransform = 4 + 12 + 1 + 5 + 4;
    // The name takes one length byte and five characters, so the floats start at byte 26. That is
    // not a multiple of 4, hence the copy with memcpy instead of a float pointer into the buffer.
    float stored[20];
    std::memcpy(stored, bytes.data() + nTransform, sizeof(stored));
    const float expected[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(std::vector<float>(stored, stored + 20), std::vector<float>(expected, expected + 20));

    // Property records name their definitions by the keys of the registry's record.
    CTestPlace copy;
    // The registry goes across before any object is read. The child's property record holds only a
    // key, and without the definition behind that key the value of "n" could not be found.
    const CBytes registry = PlaceTests::WrittenBytes([&](CArchive& ar) { place.Document().GetRegistry().Serialize(ar); });
    PlaceTests::ReadBytes(registry, [&](CArchive& ar) { copy.Document().GetRegistry().Serialize(ar); });
    // Reading the parent first means that it already exists in the copy when the child's record
    // refers to it by id.
    CPlaceObject* pReadParent = copy.Read(parentBytes);
    CPlaceObject* pRead = copy.Read(bytes);
    EXPECT_EQ(pRead->GetName(), CString("point"));
    EXPECT_EQ(pRead->GetTransformParent(), pReadParent);
    const CPlaceTransform& r = pRead->GetTransform();
    EXPECT_EQ(r.size, t.size);
    EXPECT_EQ(r.position, t.position);
    EXPECT_EQ(r.pivot, t.pivot);
    EXPECT_EQ(r.axis, t.axis);
    EXPECT_EQ(r.angle, t.angle);
    EXPECT_EQ(r.scale, t.scale);
    EXPECT_EQ(r.stretch, t.stretch);
    EXPECT_EQ(pRead->GetFlags(), 0xFF);
    EXPECT_EQ(CColor::Pack(pRead->GetColor()), 0x80402010u);
    ASSERT_NE(pRead->GetMask(), nullptr);
    EXPECT_EQ(pRead->GetMask()->GetKeyCount(), 2);
    EXPECT_EQ(pRead->GetIntProperty("n"), 42);
    // Written in the same order, the copy takes the same ids.
    EXPECT_EQ(WriteObject(*pReadParent), parentBytes);
    EXPECT_EQ(WriteObject(*pRead), bytes);
}

// Each flag bit has its own file bit; the open bit is stored inverted.
TEST(PlaceObjectRecordTest, FlagsTable)
{
    // Indexed by the flag bit in memory, giving the bit in the file. Bit 0 goes to file bit 3, for
    // example, and the open flag, bit 5, to file bit 8.
    const uint32_t kFileBit[8] = {3, 4, 1, 0, 2, 8, 7, 9};
    CTestPlace place;
    CPlaceObject* pObject = place.Add(CPlaceObject::TYPE_POINT);
    // With no name only its length byte is stored, so 4 + 12 + 1 + 4 bytes come before the 80
    // bytes of transform and the flags word starts at byte 101.
    const size_t nFlags = 4 + 12 + 1 + 4 + 20 * 4;
    auto fileWord = [&]() {
        const CBytes bytes = WriteObject(*pObject);
        uint32_t nWord = 0;
        std::memcpy(&nWord, bytes.data() + nFlags, 4);
        return nWord;
    };
    for (int bit = 0; bit < 8; ++bit) {
        pObject->SetFlags(static_cast<uint8_t>(1u << bit));
        // File bit 8 means not open, so it is set for every flag but bit 5. Flag bit 0 alone gives
        // 0x108, and the open flag alone gives 0.
        const uint32_t nOpen = bit == 5 ? 0u : 1u << 8;
        EXPECT_EQ(fileWord(), (bit == 5 ? 0u : (1u << kFileBit[bit])) | nOpen) << "flag bit " << bit;
        CTestPlace copy;
        EXPECT_EQ(copy.Read(WriteObject(*pObject))->GetFlags(), 1u << bit) << "flag bit " << bit;
    }
    // File bits 5, 6 and those above 9 are ignored.
    SRecord r;
    r.transform = NewestTransform();
    // Bit 8 is included so that the object reads as not open. Without it the result would be the
    // open flag, 0x20, and not 0.
    r.nFlags = (1u << 5) | (1u << 6) | (1u << 10) | (1u << 8);
    CTestPlace copy;
    EXPECT_EQ(copy.Read(Record(r))->GetFlags(), 0);
}

// Two version numbers act independently: the place version passed to Read decides the shape of the
// transform, and the version inside the record decides whether a colour follows.
TEST(PlaceObjectRecordTest, VersionGatesOfTheTransformAndColour)
{
    // Place version 4113: integer width and height, flat position and pivot, no axis, scale or stretch.
    SRecord old;
    // Seven values: width 40 and height 30 as integers, position (1.5, 2.5), pivot (0.25, 0.75)
    // and angle 0.5. The reader has to fill in z as 0, the axis as z and the scale as 1.
    old.transform.I32(40).I32(30).F32(1.5f).F32(2.5f).F32(0.25f).F32(0.75f).F32(0.5f);
    CTestPlace place;
    CPlaceObject* pOld = place.Read(Record(old), 4113);
    EXPECT_EQ(pOld->GetTransform().size, (CVector3{40, 30, 0}));
    EXPECT_EQ(pOld->GetTransform().position, (CVector3{1.5f, 2.5f, 0}));
    EXPECT_EQ(pOld->GetTransform().pivot, (CVector3{0.25f, 0.75f, 0}));
    EXPECT_EQ(pOld->GetTransform().axis, (CVector3{0, 0, 1}));
    EXPECT_EQ(pOld->GetTransform().angle, 0.5f);
    EXPECT_EQ(pOld->GetTransform().scale, (CVector3{1, 1, 1}));

    // 4114 reads floats; before 4129 the axis is still (0, 0, 1); 4137 adds the scale, 4142 the stretch.
    SRecord floats;
    // Ten floats: size, position and pivot with three components each, then the angle directly.
    // Reading an axis here would take the angle 0.5 as its x and run three floats too far.
    floats.transform.F32(4.5f).F32(3.5f).F32(2).F32(1).F32(2).F32(3).F32(0).F32(0).F32(0).F32(0.5f);
    CPlaceObject* pFloats = place.Read(Record(floats), 4114);
    EXPECT_EQ(pFloats->GetTransform().size, (CVector3{4.5f, 3.5f, 2}));
    EXPECT_EQ(pFloats->GetTransform().axis, (CVector3{0, 0, 1}));
    SRecord scaled;
    // Thirteen floats, now with the axis (1, 0, 0) before the angle 0.5; the scale follows on the
    // next line. No stretch is stored, so it must keep its default.
    scaled.transform.F32(1).F32(1).F32(1).F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0.5f);
    scaled.transform.F32(2).F32(3).F32(4);
    CPlaceObject* pScaled = place.Read(Record(scaled), 4137);
    EXPECT_EQ(pScaled->GetTransform().axis, (CVector3{1, 0, 0}));
    EXPECT_EQ(pScaled->GetTransform().scale, (CVector3{2, 3, 4}));
    EXPECT_EQ(pScaled->GetTransform().stretch, CQuat());

    // Record 257 has no colour; 258 has one, which only sprites with a sprite keep.
    SRecord white = old;
    white.nVersion = 257;
    white.bColor = false;
    EXPECT_EQ(CColor::Pack(place.Read(Record(white), 4113)->GetColor()), 0xFFFFFFFFu);
    SRecord sprite = old;
    sprite.nVersion = 258;
    sprite.nType = CPlaceObject::TYPE_SPRITE;
    // The sprite's own chunk has to follow the common part, so it is appended afterwards rather
    // than built into Record.
    CBytes spriteBytes = Record(sprite);
    const CBytes spriteChunk = CByteWriter()
                                   .U32(0x40).U32(2).U32(0).U32(0).F32(0).F32(0).U32(0).U32(0).F32(1).F32(1)
                                   .U32(0).U32(0)
                                   .Data();
    spriteBytes.insert(spriteBytes.end(), spriteChunk.begin(), spriteChunk.end());
    EXPECT_EQ(CColor::Pack(place.Read(spriteBytes, 4113)->GetColor()),
              0xFF102030u);
    SRecord spline = old;
    spline.nVersion = 258;
    spline.nType = CPlaceObject::TYPE_SPLINE;
    // The colour is in the bytes although a spline does not keep it. The reader still has to step
    // over the word, or the mask id behind it would be read from the wrong place.
    CBytes splineBytes = Record(spline);
    CSpline empty;
    const CBytes splineChunk = PlaceTests::WrittenBytes([&](CArchive& ar) { SerializeSpline(ar, empty); });
    splineBytes.insert(splineBytes.end(), splineChunk.begin(), splineChunk.end());
    EXPECT_EQ(CColor::Pack(place.Read(splineBytes, 4113)->GetColor()), 0xFFFFFFFFu);
}

TEST(PlaceObjectRecordTest, BadRecordsThrow)
{
    SRecord noMask;
    noMask.transform = NewestTransform();
    noMask.nMaskId = 0x7384;
    CTestPlace place;
    EXPECT_EQ(ErrorOf([&] { place.Read(Record(noMask)); }), "Can't find SplineMaskChunk");
    CBytes wrongChunk = Record(SRecord{.transform = NewestTransform()});
    // In a good record the word after the type is 0x1111. Changing its first byte spoils that word
    // and leaves the type valid, so the failure comes from the chunk header.
    wrongChunk[4] = 0x12;
    EXPECT_THROW(place.Read(wrongChunk), CPlaceException);

    // A type outside 1..8 makes nothing.
    const int32_t nObjects = place.Layer()->GetObjectCount();
    for (uint32_t nType : {0u, 9u, 0xFFFFFFFFu}) {
        CBytes bytes = Record(SRecord{.transform = NewestTransform()});
        std::memcpy(bytes.data(), &nType, 4);
        EXPECT_THROW(place.Read(bytes), CPlaceException) << nType;
    }
    EXPECT_EQ(place.Layer()->GetObjectCount(), nObjects);
}

// An old mask lies in place coordinates and is carried into unit space.
TEST(PlaceObjectRecordTest, OldMaskIsConvertedToUnitSpace)
{
    CTestPlace place;
    CPlaceObject* pObject = place.Add(CPlaceObject::TYPE_POINT);
    CPlaceTransform& t = pObject->GetTransform();
    t.position = {100, 50, 0};
    t.size = {20, 10, 0};
    t.scale = {2, 1, 1};
    t.pivot = {0.5f, 0.5f, 0};
    t.angle = std::numbers::pi_v<float> / 2;
    CSpline spline;
    // Unit (1, 0.5) lies at local (20, 0), turned a quarter: place (100, 70).
    spline.AddKey({{100, 70, 0}, {100, 70, 0}, {100, 70, 0}, 3, 3});
    // The conversion uses the object's transform, so the transform has to be complete beforehand.
    // Backwards from place (100, 70): minus the position is (0, 20), turned back (20, 0), unscaled
    // (10, 0), divided by the size 20 and moved by the pivot gives (1, 0.5).
    ConvertOldSpline(*pObject, spline);
    ExpectPoint(spline.GetKeys()[0].position, {1, 0.5f, 0}, "converted key");
    ExpectPoint(pObject->GetWorldMatrix().TransformPoint(spline.GetKeys()[0].position), {100, 70, 0}, "back");
}

// --- iterator and copies ------------------------------------------------------------------------------------------

TEST(PlaceObjectIteratorTest, PreOrderWalksWithGroupsBeforeChildren)
{
    CTestPlace place;
    place.Add(CPlaceObject::TYPE_POINT, "a");
    auto* pGroup = place.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP, "g");
    // Objects made this way belong to no layer or group until they are moved into one, unlike
    // those from Add. Type 4 has to yield a group here, since a failed cast gives null.
    auto* pInner = Engine::DynamicCast<CPlaceGroupObject>(CPlaceDocument::CreateObjectByType(place.Document(), 4));
    pInner->SetName("h");
    CPlaceObject* pC = CPlaceDocument::CreateObjectByType(place.Document(), 5);
    pC->SetName("c");
    CPlaceObject* pD = CPlaceDocument::CreateObjectByType(place.Document(), 5);
    pD->SetName("d");
    place.File().MoveToGroup(*pGroup, pC, -1);
    place.File().MoveToGroup(*pGroup, pInner, -1);
    place.File().MoveToGroup(*pInner, pD, -1);
    place.Add(CPlaceObject::TYPE_POINT, "b");
    CPlaceLayer* pSecond = place.File().CreateLayer(place.Document());
    place.File().AddLayer(place.Document(), pSecond, -1);
    CPlaceObject* pE = CPlaceDocument::CreateObjectByType(place.Document(), 5);
    pE->SetName("e");
    pSecond->AddObject(pE);
    // Added last but expected before "e", because Add puts it on the first layer and a walk
    // finishes one layer before starting the next.
    place.Add(CPlaceObject::TYPE_GROUP, "empty");

    // The iterator is taken by value, so each walk consumes a copy and the same iterator can be
    // walked again from its start.
    auto walk = [](CPlaceObjectIterator it) {
        std::string names;
        while (it.Next())
            names += it.GetCurrent()->GetName().CStr();
        return names;
    };
    EXPECT_EQ(walk(CPlaceObjectIterator(place.Document())), "agchdbemptye");
    // A closed group is entered by default and skipped when the open bit is honoured.
    CPlaceObjectIterator closed(place.Document());
    closed.SetIgnoreOpen(false);
    EXPECT_EQ(walk(closed), "agbemptye");
    pGroup->SetFlag(CPlaceObject::FLAG_OPEN, true);
    // Only the outer group was opened. The inner group "h" is listed but still closed, so its
    // child "d" stays out.
    EXPECT_EQ(walk(closed), "agchbemptye");
    // One layer; one subtree, which ends at its root.
    EXPECT_EQ(walk(CPlaceObjectIterator(place.Document(), 1)), "e");
    EXPECT_EQ(walk(CPlaceObjectIterator::Subtree(*pGroup)), "gchd");
    EXPECT_EQ(walk(CPlaceObjectIterator::Subtree(*pInner)), "hd");
    EXPECT_EQ(walk(CPlaceObjectIterator::Subtree(*pC)), "c");
    // Counts a, g, c, h, d, b, empty and e, so children of closed groups are included.
    EXPECT_EQ(place.Document().CountObjects(), 8);

    // Membership: moving an object out of a group onto the layer, and back into it at an index.
    place.File().MoveToLayer(*place.Layer(), pD, 0);
    EXPECT_EQ(pInner->GetChildCount(), 0);
    EXPECT_EQ(pD->GetLayer(), place.Layer());
    place.File().MoveToGroup(*pGroup, pD, 0);
    // Inside a group an object has no layer of its own; GetOwnerLayer still finds the layer
    // through the group.
    EXPECT_EQ(pD->GetLayer(), nullptr);
    EXPECT_EQ(pD->GetParentGroup(), pGroup);
    EXPECT_EQ(pD->GetOwnerLayer(), place.Layer());
    EXPECT_EQ(walk(CPlaceObjectIterator(place.Document())), "agdchbemptye");
    // The child is named "c" and looked up as "C", so child names match without regard to case.
    EXPECT_EQ(pGroup->GetChild(CString("C")), pC);
    EXPECT_EQ(ErrorOf([&] { pGroup->GetChild(CString("x")); }), "Can't find child 'x' in place group object");
}

TEST(PlaceObjectIteratorTest, LayerListsFollowTheMovesAsThePlainListRulesSay)
{
    // Random moves of objects between two layers (at the end, at indices, onto the layer they are in) and into and
    // out of a group: each layer's list must be what the plain rules make of it, which look for the object in the
    // target list before adding and take it out of the list it was in.
    CTestPlace place;
    CPlaceLayer* pLayers[2] = {place.Layer(), place.File().CreateLayer(place.Document())};
    place.File().AddLayer(place.Document(), pLayers[1], -1);
    auto* pGroup = place.Add<CPlaceGroupObject>(CPlaceObject::TYPE_GROUP, "g");
    // The group itself sits on the first layer and is never moved, so it stays in that list
    // throughout. The twelve objects start in neither list.
    std::vector<CPlaceObject*> model[2] = {{pGroup}, {}};
    std::vector<CPlaceObject*> objects;
    for (int i = 0; i < 12; ++i)
        objects.push_back(CPlaceDocument::CreateObjectByType(place.Document(), 5));
    // A fixed seed makes every run take the same moves, so the step number printed on failure can
    // be reached again.
    std::mt19937 random(56);
    for (int nStep = 0; nStep < 2000; ++nStep) {
        CPlaceObject* pObject = objects[random() % objects.size()];
        const int nMove = static_cast<int>(random() % 3);
        // Moves 0 and 1 choose a layer and 2 the group. The model does not record the group's
        // children, so going into it simply means being in neither list.
        if (nMove == 2) {
            place.File().MoveToGroup(*pGroup, pObject, -1);
            for (std::vector<CPlaceObject*>& list : model)
                list.erase(std::remove(list.begin(), list.end(), pObject), list.end());
        } else {
            std::vector<CPlaceObject*>& list = model[nMove];
            // The range is -1 up to the list's size: with three entries, -1 to 3. Both ends
            // append, and the values between insert before an existing entry.
            const int nIndex = static_cast<int>(random() % (list.size() + 2)) - 1;
            place.File().MoveToLayer(*pLayers[nMove], pObject, nIndex);
            // An object already in the target list keeps its place whatever the index says, so the
            // model changes nothing. Otherwise it leaves the other list first; for one coming from
            // the group, that removal finds nothing.
            if (std::find(list.begin(), list.end(), pObject) == list.end()) {
                std::vector<CPlaceObject*>& other = model[1 - nMove];
                other.erase(std::remove(other.begin(), other.end(), pObject), other.end());
                if (nIndex < 0 || nIndex > static_cast<int>(list.size()))
                    list.push_back(pObject);
                else
                    list.insert(list.begin() + nIndex, pObject);
            }
        }
        // Compared after each step and fatal, because once a list differs from the model the later
        // steps would only repeat the failure.
        ASSERT_EQ(pLayers[0]->GetObjects(), model[0]) << nStep;
        ASSERT_EQ(pLayers[1]->GetObjects(), model[1]) << nStep;
    }
}

TEST(PlaceObjectCopyTest, CopyAcrossDocumentsAddsMissingDefinitions)
{
    CTestPlace source;
    CPlaceObject* pParent = source.Add(CPlaceObject::TYPE_POINT, "parent");
    CPlaceObject* pObject = source.Add(CPlaceObject::TYPE_POINT, "thing");
    pObject->GetTransform().position = {3, 4, 5};
    pObject->SetFlags(0xC5);
    pObject->SetColor(CColor(0.5f, 0.25f, 1, 1));
    pObject->EnsureMask().AddKey({{1, 2, 0}, {1, 2, 0}, {1, 2, 0}, 3, 3});
    pObject->SetFloatProperty("speed", 2.5f);
    CPlaceObject::SetTransformParent(pParent, pObject, true);

    CTestPlace target;
    CPlaceObject* pCopy = target.Add(CPlaceObject::TYPE_POINT);
    // Gives the target a definition that the source lacks, so the two registries do not line up.
    // "speed" then has to be matched by name and added, not taken from the same position.
    target.Document().GetRegistry().AddSetting("other", GetPropertyTypeById(PROPERTY_INT));
    pObject->CopyTo(*pCopy);
    EXPECT_EQ(pCopy->GetName(), CString("thing"));
    EXPECT_EQ(pCopy->GetTransform().position, (CVector3{3, 4, 5}));
    EXPECT_EQ(pCopy->GetFlags(), 0xC5);
    EXPECT_EQ(pCopy->GetColor().g, 0.25f);
    ASSERT_NE(pCopy->GetMask(), nullptr);
    // The mask must be a separate spline with equal keys; a shared one would let edits of the copy
    // reach the original.
    EXPECT_NE(pCopy->GetMask(), pObject->GetMask());
    EXPECT_EQ(pCopy->GetMask()->GetKeys()[0].position, (CVector3{1, 2, 0}));
    EXPECT_EQ(pCopy->GetFloatProperty("speed"), 2.5f);
    EXPECT_NE(target.Document().GetRegistry().Find("speed"), nullptr);
    // Links stay the target's.
    EXPECT_EQ(pCopy->GetTransformParent(), nullptr);
    EXPECT_EQ(pCopy->GetLayer(), target.Layer());
}

// The checked casts between the root interface, objects and the two kinds.
TEST(PlaceObjectCastTest, ChecksFromTheRootInterfaceAndToKinds)
{
    CTestPlace place;
    CPlaceObject* pCamera = place.Add(CPlaceObject::TYPE_CAMERA);
    CPlaceObject* pEmitter = place.Add(CPlaceObject::TYPE_EMITTER);
    IPlaceEntity* pEntity = pCamera;
    EXPECT_EQ(Engine::DynamicCast<CPlaceObject>(pEntity), pCamera);
    // The document implements the same root interface but is no object, so the cast has to check
    // the actual type and give null.
    EXPECT_EQ(Engine::DynamicCast<CPlaceObject>(static_cast<IPlaceEntity*>(&place.Document())), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CPlaceObject>(static_cast<IPlaceEntity*>(nullptr)), nullptr);
    EXPECT_NE(Engine::DynamicCast<CPlaceCameraObject>(pCamera), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CPlaceCameraObject>(pEmitter), nullptr);
    EXPECT_NE(Engine::DynamicCast<CPlaceGlimObject>(pEmitter), nullptr);
    EXPECT_EQ(Engine::DynamicCast<CPlaceGlimObject>(pCamera), nullptr);
}

}  // namespace

namespace {

// Objects, their transforms and splines, and layers are counted in the place file's arena until destroyed.
TEST(PlaceArenaTest, ObjectsAndTheirPartsLiveInTheFilesArena)
{
    CTestPlace place;
    // The place already has a layer, which counts too, so the steps are measured from this value
    // instead of from zero.
    const int32_t nStart = place.File().GetArenaLiveCount();
    CPlaceObject* pPoint = place.Add(CPlaceObject::TYPE_POINT);
    // A point costs two allocations, the object and its transform. A spline object adds its spline
    // as a third, which makes five for the pair.
    EXPECT_EQ(place.File().GetArenaLiveCount(), nStart + 2);
    CPlaceObject* pSpline = place.Add(CPlaceObject::TYPE_SPLINE);
    EXPECT_EQ(place.File().GetArenaLiveCount(), nStart + 5);
    place.File().DestroyObject(pSpline);
    place.File().DestroyObject(pPoint);
    EXPECT_EQ(place.File().GetArenaLiveCount(), nStart);
    // Destroying the objects only returns to the starting count; clearing the document also
    // releases the layers, which brings it to zero.
    place.Document().Clear();
    EXPECT_EQ(place.File().GetArenaLiveCount(), 0);
}

}  // namespace
