/*
 * Checks a float curve whose keys carry a tangent, a length and a type on both their in and out
 * sides: evaluation and slopes, conversion between stored handles and points in time and value,
 * time shifts, hit tests, value edits and the stored layout. Most tests start from TwoKeys and
 * then write single key fields through Key, so they can set up states directly and compare the
 * curve's answers with numbers worked out by hand. Handle lengths are fractions of the span to the
 * neighbouring key, which is what the conversions and time shifts have to preserve.
 */
#include "engine/scene/BezierController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/MemFile.h"
#include "engine/reflection/Holders.h"
#include "engine/scene/tests/SceneTestClasses.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;

class BezierControllerTest : public CSceneFixture {
protected:
    // Keys (0, 0) and (1, 10) with the default handles.
    CRefPtr<CBezierFloatCtrl> TwoKeys()
    {
        // A new controller already has one key, at time 0 with value 0, so setting a value at 1.0
        // adds just the second.
        CRefPtr<CBezierFloatCtrl> bezier = Make<CBezierFloatCtrl>();
        CValue value;
        bezier->SetTypedValue(1.0, Box(value, 10.0f), true);
        return bezier;
    }
    // Gives write access to a key that the controller hands out as const. Writes made this way
    // bypass the controller's own methods, so a test that changes times has to keep the keys in
    // order itself.
    CBezierKey& Key(CBezierFloatCtrl& bezier, int nKey)
    {
        return const_cast<CBezierKey&>(bezier.GetKeys()[static_cast<std::size_t>(nKey)]);
    }
};

TEST_F(BezierControllerTest, NewKeysHaveTheDefaultHandles)
{
    CRefPtr<CBezierFloatCtrl> bezier = TwoKeys();
    ASSERT_EQ(bezier->GetNumKeys(), 2);
    for (const CBezierKey& key : bezier->GetKeys()) {
        EXPECT_EQ(key.fInTangent, 0.0f);
        EXPECT_EQ(key.fOutTangent, 0.0f);
        // The default is the literal 0.3333, compared exactly. It is not the same number as 1.0f /
        // 3.0f, which SetKeyHandles stores when it resets an outer side.
        EXPECT_EQ(key.fInLength, 0.3333f);
        EXPECT_EQ(key.fOutLength, 0.3333f);
        EXPECT_EQ(key.nInType, 7);
        EXPECT_EQ(key.nOutType, 7);
    }
    EXPECT_EQ(bezier->GetKeys()[1].fValue, 10.0f);
    bezier->AddKey(5, 0);
    EXPECT_EQ(bezier->GetKeys()[2].fInLength, 0.3333f);
    // A key added past the end starts at 0 and does not pick up the 10 that the curve holds there.
    EXPECT_EQ(bezier->GetKeys()[2].fValue, 0.0f);
}

TEST_F(BezierControllerTest, EvaluatesSegmentsAsBezierCurves)
{
    CRefPtr<CBezierFloatCtrl> bezier = TwoKeys();
    struct CCase {
        double dTime;
        float fExpected;
    };
    // With linear time and flat ends the value is 10 * (3s^2 - 2s^3). At s = 0.25 that is 10 *
    // (0.1875 - 0.03125) = 1.5625. Times before the first or after the last key give the value of
    // that key.
    const CCase cases[] = {{0.5, 5.0f}, {0.25, 1.5625f}, {-1, 0.0f}, {0, 0.0f}, {1, 10.0f}, {3, 10.0f}};
    for (const CCase& c : cases)
        EXPECT_FLOAT_EQ(bezier->BezierEval(c.dTime), c.fExpected) << c.dTime;

    // A step on the first key's out side.
    Key(*bezier, 0).nOutType = CBezierKey::kTypeStep;
    for (double dTime : {0.0, 0.5, 0.999})
        EXPECT_EQ(bezier->BezierEval(dTime), 0.0f) << dTime;
    // The step lasts up to the next key but does not include it: at exactly 1.0 the second key's
    // value shows.
    EXPECT_EQ(bezier->BezierEval(1.0), 10.0f);
    EXPECT_EQ(bezier->BezierSlope(0.5), 0.0f);
    // The out side goes back to 7 first, so that the flat result below can come only from the step
    // on the second key's in side.
    Key(*bezier, 0).nOutType = 7;
    Key(*bezier, 1).nInType = CBezierKey::kTypeStep;
    EXPECT_EQ(bezier->BezierEval(0.7), 0.0f);

    // Handles other than the defaults go through the search.
    Key(*bezier, 1).nInType = 7;
    Key(*bezier, 0).fOutLength = 0.1f;
    Key(*bezier, 1).fInLength = 0.1f;
    // Equal lengths on both sides make the time curve symmetric, so half the time still gives half
    // the rise, whatever the length.
    EXPECT_NEAR(bezier->BezierEval(0.5), 5.0f, 1e-3f);
    // At a quarter of the time the parameter is where the time curve 0, 0.1, 0.9, 1 reaches 0.25.
    double lo = 0.0;
    double hi = 1.0;
    // A cubic Bezier from 0 to 1 with inner points b and c. The same formula serves for time, with
    // 0.1 and 0.9, and for value, with 0 and 1 because both tangents are flat.
    auto curve = [](double s, double b, double c) { return 3 * s * (1 - s) * (1 - s) * b + 3 * s * s * (1 - s) * c + s * s * s; };
    // Each pass halves the bracket, and the conditional expression chooses which end is assigned.
    // Sixty passes bring it down to the limits of a double, so lo can stand as the reference
    // answer.
    for (int i = 0; i < 60; ++i)
        (curve((lo + hi) / 2, 0.1, 0.9) < 0.25 ? lo : hi) = (lo + hi) / 2;
    EXPECT_NEAR(bezier->BezierEval(0.25), 10.0 * curve(lo, 0.0, 1.0), 1e-3);
}

TEST_F(BezierControllerTest, SolveBezierTimeStaysInsideTheUnitInterval)
{
    struct CCase {
        float a;
        float b;
        float u;
        float fExpected;
        // Zero demands the exact number, as for the linear case and the two bounds; results that
        // come out of the search may be off by 1e-5.
        float fTolerance;
    };
    const CCase cases[] = {
        {0.3333f, 0.6667f, 0.3f, 0.3f, 0.0f},   // the default handles: linear
        {0.1f, 0.9f, 0.0f, 0.0f, 0.0f},         {0.1f, 0.9f, 1.0f, 1.0f, 0.0f},
        {0.1f, 0.9f, 0.5f, 0.5f, 1e-5f},       // symmetric
        {0.0f, 0.0f, 0.5f, std::cbrt(0.5f), 1e-5f},  // the time curve is s cubed
        // A time curve that never reaches u: the search leaves at the bound it crossed.
        {0.0f, 0.0f, 1.5f, 1.0f, 0.0f},
    };
    for (const CCase& c : cases) {
        const float s = SolveBezierTime(c.a, c.b, c.u);
        EXPECT_NEAR(s, c.fExpected, c.fTolerance) << c.a << ", " << c.b << ", " << c.u;
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 1.0f);
    }
}

TEST_F(BezierControllerTest, SlopesOutsideTheKeysFollowTheEndHandles)
{
    CRefPtr<CBezierFloatCtrl> bezier = TwoKeys();
    Key(*bezier, 0).fOutLength = 0.0f;
    Key(*bezier, 0).fOutTangent = 1.0f;
    // A handle of zero length gives no slope, even though its tangent is 1.
    EXPECT_EQ(bezier->BezierSlope(-1), 0.0f);
    Key(*bezier, 0).fOutLength = 0.5f;
    EXPECT_FLOAT_EQ(bezier->BezierSlope(-1), 160.0f * std::sqrt(2.0f));
    Key(*bezier, 1).fInTangent = 1.0f;
    // Past the last key its in handle decides, with the sign turned round. The length here is
    // 0.3333 against 0.5 above, yet the size of the slope is the same: at tangent 1 the length no
    // longer matters in these two cases.
    EXPECT_FLOAT_EQ(bezier->BezierSlope(2), -160.0f * std::sqrt(2.0f));
    // Linear time and flat ends: the slope in the middle is 1.5 times the mean rise.
    Key(*bezier, 0) = bezier->GetKeys()[0];
    CRefPtr<CBezierFloatCtrl> plain = TwoKeys();
    // The slope of 10 * (3s^2 - 2s^3) is 60 * s * (1 - s), which is 15 at s = 0.5 while the mean
    // rise is 10.
    EXPECT_NEAR(plain->BezierSlope(0.5), 15.0f, 1e-3f);
    // The out-of-range rule continues linearly with the end slope.
    plain->SetORT(kOrtLinear, kOrtAfter);
    Key(*plain, 1).fInTangent = -0.5f;
    CValue value;
    plain->GetValue(2, value);
    // Time 2 lies one unit past the last key, so the value is 10 plus one times the end slope. The
    // in tangent of -0.5 enters as +0.5 because of the turned sign.
    EXPECT_FLOAT_EQ(Engine::Reflection::Unbox<float>(value), 10.0f + HandleSlope(0.5f, 0.3333f));
}

TEST_F(BezierControllerTest, HandlesRoundTripThroughSetKeyHandles)
{
    CRefPtr<CBezierFloatCtrl> bezier = TwoKeys();
    // The third key gives the middle one two spans of different size, 1 before it and 2 after it,
    // so mixing up the spans would show.
    bezier->AddKeyRecord(FloatKey(3, 4));
    Key(*bezier, 1).fInTangent = 0.4f;
    Key(*bezier, 1).fOutTangent = -0.2f;
    Key(*bezier, 1).fInLength = 0.25f;
    Key(*bezier, 1).fOutLength = 0.5f;
    for (bool bTangentMode : {false, true}) {
        // This has to be a copy, because SetKeyHandles rewrites the very key it is compared with.
        const CBezierKey before = bezier->GetKeys()[1];
        const CKeyHandles handles = bezier->GetKeyHandles(1, bTangentMode);
        bezier->SetKeyHandles(1, handles.fInValue, handles.fOutValue, handles.dInTime, handles.dOutTime,
                              bTangentMode);
        const CBezierKey& after = bezier->GetKeys()[1];
        EXPECT_NEAR(after.fInTangent, before.fInTangent, 1e-4f) << bTangentMode;
        EXPECT_NEAR(after.fOutTangent, before.fOutTangent, 1e-4f) << bTangentMode;
        EXPECT_NEAR(after.fInLength, before.fInLength, 1e-5f) << bTangentMode;
        EXPECT_NEAR(after.fOutLength, before.fOutLength, 1e-5f) << bTangentMode;
    }
    const CKeyHandles handles = bezier->GetKeyHandles(1, false);
    EXPECT_DOUBLE_EQ(handles.dInTime, 1.0 - 0.25);
    // The out handle reaches half of a span of 2, so it lies at time 2; the in handle goes back a
    // quarter of a span of 1, to 0.75.
    EXPECT_DOUBLE_EQ(handles.dOutTime, 1.0 + 0.5 * 2.0);

    // The end keys' outer sides reset; a handle on a zero span gets tangent 0, not a division by zero.
    bezier->SetKeyHandles(0, 50.0f, 0.0f, -1.0, 1.0, false);
    // The first key has no span before it, so the in handle passed as 50 at time -1 is dropped and
    // the side is reset.
    EXPECT_EQ(bezier->GetKeys()[0].fInLength, 1.0f / 3.0f);
    EXPECT_EQ(bezier->GetKeys()[0].fInTangent, 0.0f);
    // The out handle was put at time 1.0, the whole span to the next key, hence length 1.
    EXPECT_EQ(bezier->GetKeys()[0].fOutLength, 1.0f);
    bezier->SetKeyHandles(1, 20.0f, 20.0f, 1.0, 1.0, false);
    EXPECT_EQ(bezier->GetKeys()[1].fInTangent, 0.0f);
    EXPECT_EQ(bezier->GetKeys()[1].fOutTangent, 0.0f);
    // A NaN in a tangent would spread into the evaluated values, so the curve is evaluated as
    // well.
    EXPECT_FALSE(std::isnan(bezier->BezierEval(0.5)));
}

// A time map moves each handle once, from where it stood before its key moved: shifting keys and handles together
// keeps every handle where it was beside its key.
TEST_F(BezierControllerTest, TransformingKeyTimesMovesEachHandleOnce)
{
    const CShiftMap shift(10.0);
    for (int nTangentMode : {0, 1}) {
        CRefPtr<CBezierFloatCtrl> all = TwoKeys();
        Key(*all, 0).fOutTangent = 0.5f;
        // Read before the shift, since moving keys in time must leave the handle's value alone.
        const float fOutValue = all->GetKeyHandles(0, nTangentMode != 0).fOutValue;
        all->TransformKeyTimes(shift, kTransformAll, nTangentMode);
        EXPECT_EQ(all->GetKeys()[0].dTime, 10.0);
        EXPECT_EQ(all->GetKeys()[1].dTime, 11.0);
        // The out handle starts at 0.3333 and belongs at 10.3333 beside its key at 10, so its
        // length stays 0.3333. Mapping it a second time would put it at 20.3333 and the length
        // would become 10.3333.
        EXPECT_NEAR(all->GetKeys()[0].fOutLength, 0.3333f, 1e-4f) << nTangentMode;
        EXPECT_NEAR(all->GetKeys()[1].fInLength, 0.3333f, 1e-4f) << nTangentMode;
        EXPECT_NEAR(all->GetKeyHandles(0, nTangentMode != 0).fOutValue, fOutValue, 1e-3f) << nTangentMode;

        // The first key moved, the keys after it following, the second key's in-handle selected.
        CRefPtr<CBezierFloatCtrl> following = TwoKeys();
        following->AddKeyRecord(FloatKey(2, 20));
        Key(*following, 2).fInLength = Key(*following, 2).fOutLength = 0.3333f;
        Key(*following, 0).nFlags = kKeySelected;
        // This handle qualifies twice, by its own selection and because its key follows the moved
        // one. It must still be moved only once.
        Key(*following, 1).nFlags = kKeyInHandleSelected;
        following->TransformKeyTimes(shift, kTransformSelected | kTransformShiftFollowing, nTangentMode);
        EXPECT_EQ(following->GetKeys()[1].dTime, 11.0);
        EXPECT_EQ(following->GetKeys()[2].dTime, 12.0);
        EXPECT_NEAR(following->GetKeys()[1].fInLength, 0.3333f, 1e-4f) << nTangentMode;
        EXPECT_NEAR(following->GetKeys()[1].fOutLength, 0.3333f, 1e-4f) << nTangentMode;
    }
}

TEST_F(BezierControllerTest, HitTestFindsKeysAndHandles)
{
    CRefPtr<CBezierFloatCtrl> bezier = TwoKeys();
    Key(*bezier, 1).nFlags = kKeyInHandleSelected;
    CKeyPartList parts;
    // Without kHitKeys the parts are not collected, although the box covers both keys and the call
    // returns 2.
    EXPECT_EQ(bezier->HitTestKeys(parts, -1, 2, -1, 11, 0), 2);
    // The return value is not the size of the list: the next call returns 1 and fills in two
    // parts.
    EXPECT_TRUE(parts.empty());
    // The out handle of key 0 lies at (0.3333, 0), the in handle of key 1 at (0.6667, 10).
    EXPECT_EQ(bezier->HitTestKeys(parts, 0.2, 0.8, -1, 11, kHitKeys), 1);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].nKey, 0);
    // Part 2 is a key's out handle and part 1 its in handle.
    EXPECT_EQ(parts[0].nPart, 2);
    EXPECT_EQ(parts[1].nKey, 1);
    EXPECT_EQ(parts[1].nPart, 1);
    // The list is filled afresh, not appended to, and keeps just the in handle that was flagged as
    // selected at the start.
    bezier->HitTestKeys(parts, 0.2, 0.8, -1, 11, kHitKeys | kHitSelectedOnly);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].nPart, 1);
    // The slope view: flat tangents hit at 0 with their tangent parts.
    bezier->HitTestKeys(parts, 0.9, 1.1, -1, 1, kHitKeys | CBezierFloatCtrl::kHitTangentMode);
    ASSERT_GE(parts.size(), 4u);
    // The order matters: the in side comes before the out side, and on both the tangent part (3,
    // 4) comes just before the handle part (1, 2).
    EXPECT_EQ(parts[0].nPart, 3);
    EXPECT_EQ(parts[1].nPart, 1);
    EXPECT_EQ(parts[2].nPart, 4);
    EXPECT_EQ(parts[3].nPart, 2);

    // With 0 as first argument the listed parts become selected; with 1, as below, the listed in
    // handle is taken off again and the out handle stays.
    bezier->SelectKeyParts(0, {{0, 2}, {0, 1}});
    EXPECT_EQ(bezier->GetKeys()[0].nFlags, std::uint32_t{kKeyInHandleSelected | kKeyOutHandleSelected});
    // Selected handles do not make the key itself selected.
    EXPECT_FALSE(bezier->IsKeySelected(0));
    bezier->SelectKeyParts(1, {{0, 1}});
    EXPECT_EQ(bezier->GetKeys()[0].nFlags, std::uint32_t{kKeyOutHandleSelected});
}

TEST_F(BezierControllerTest, ValueDeltaMovesSelectedHandlesThenValues)
{
    CRefPtr<CBezierFloatCtrl> bezier = TwoKeys();
    bezier->AddKeyRecord(FloatKey(2, 0));
    Key(*bezier, 1).nFlags = kKeyOutHandleSelected;
    CValue delta;
    // With the controller itself as second argument the delta goes to the selected handles, and
    // key values stay because no key is selected.
    bezier->ApplyValueDelta(Box(delta, 5.0f), bezier.Get(), 0);
    // The out handle of key 1 rose by 5 over a span of 0.3333: its tangent now points up; the in side stays.
    EXPECT_EQ(bezier->GetKeys()[1].fInTangent, 0.0f);
    EXPECT_GT(bezier->GetKeys()[1].fOutTangent, 0.0f);
    // The handle moves from 10 to 15. The comparison has a tolerance because the point is stored
    // as a tangent and a length and worked out again.
    EXPECT_NEAR(bezier->GetKeyHandles(1, false).fOutValue, 15.0f, 1e-3f);
    // Selected-only values: no key counts as selected.
    EXPECT_EQ(bezier->GetKeys()[1].fValue, 10.0f);
    // With null instead of the controller the delta reaches the keys' values whatever their flags:
    // 0 becomes 1 and 10 becomes 11.
    bezier->ApplyValueDelta(Box(delta, 1.0f), nullptr, 0);
    EXPECT_EQ(bezier->GetKeys()[0].fValue, 1.0f);
    EXPECT_EQ(bezier->GetKeys()[1].fValue, 11.0f);

    CVisitedSet visited;
    Key(*bezier, 1).fOutTangent = 0.5f;
    // Values and tangents scale together by the first component: 11 becomes 22 and the tangent 0.5
    // becomes 1.
    bezier->ScaleKeyValues(visited, {2, 0, 0});
    EXPECT_EQ(bezier->GetKeys()[1].fValue, 22.0f);
    EXPECT_EQ(bezier->GetKeys()[1].fOutTangent, 1.0f);
}

TEST_F(BezierControllerTest, KeysAreStoredInFileOrderAndOldScenesGetType5)
{
    CRefPtr<CBezierFloatCtrl> bezier = Make<CBezierFloatCtrl>();
    // The fields get different numbers, so that two of them swapped in the file would be noticed
    // below.
    CBezierKey& key = Key(*bezier, 0);
    key.dTime = 1.5;
    key.nFlags = 0x21;
    key.fValue = 1;
    key.fInTangent = 2;
    key.fOutTangent = 3;
    key.fInLength = 4;
    key.fOutLength = 5;
    key.nInType = 6;
    key.nOutType = 8;
    CMemFile file;
    {
        CArchive ar(&file, true);
        bezier->Serialize(ar, kSceneVersion);
    }
    m_arena.ClearObjects();
    CMemFile in(file.GetData(), file.GetSize());
    CArchive ar(&in, false);
    Engine::CString name;
    ar.ReadString(name);
    EXPECT_EQ(name, Engine::CString("Engine::Scene::CBezierFloatCtrl"));
    ar.ReadUInt32();
    CArchive::SChunkHeader header;
    // The object starts with its class name and a 32-bit number, then come chunks. The others are
    // stepped over, so the check does not depend on what they hold.
    do {
        header = ar.ReadChunkHeader();
        if (header.id != kChunkKeyTable)
            ar.SkipChunk(header);
    } while (header.id != kChunkKeyTable);
    // Four bytes for the key count, then 40 for the key: 8 for the time, 4 for the flags, 20 for
    // five floats and 8 for two types.
    EXPECT_EQ(header.size, 4u + 40u);
    EXPECT_EQ(ar.ReadInt32(), 1);
    EXPECT_EQ(ar.ReadUInt32(), 0x21u);
    double dTime = 0;
    SerializeDouble(ar, dTime);
    EXPECT_EQ(dTime, 1.5);
    std::vector<float> fields;
    for (int i = 0; i < 5; ++i)
        fields.push_back(ar.ReadFloat());
    // After the value the file keeps the sides together: in tangent and in length (2, 4), then out
    // tangent and out length (3, 5).
    EXPECT_EQ(fields, (std::vector<float>{1, 2, 4, 3, 5}));
    EXPECT_EQ(ar.ReadInt32(), 6);
    EXPECT_EQ(ar.ReadInt32(), 8);
    EXPECT_EQ(ar.GetBytesLeft(), 0);

    // The same key read as from a scene of version 262.
    struct CCase {
        std::uint32_t nVersion;
        std::int32_t nOut;
        std::int32_t nExpectedIn;
        std::int32_t nExpectedOut;
    };
    // The cases sit on both sides of the version border. At 262 an in type of 6 and an out type of
    // 7 are read as 5 while 2 is kept; at 263 both types come back unchanged.
    const CCase cases[] = {{262, 7, 5, 5}, {262, 2, 5, 2}, {263, 7, 6, 7}};
    for (const CCase& c : cases) {
        key.nOutType = c.nOut;
        CMemFile stored;
        {
            CArchive writer(&stored, true);
            // The serializer takes a changeable reference even when writing, so a copy keeps the
            // shared key intact for the next case.
            CBezierKey copy = key;
            SerializeBezierKey(writer, copy, c.nVersion);
        }
        CMemFile source(stored.GetData(), stored.GetSize());
        CArchive reader(&source, false);
        CBezierKey read;
        SerializeBezierKey(reader, read, c.nVersion);
        EXPECT_EQ(reader.GetBytesLeft(), 0);
        EXPECT_EQ(read.dTime, 1.5);
        EXPECT_EQ(read.nInType, c.nExpectedIn) << c.nVersion << "/" << c.nOut;
        EXPECT_EQ(read.nOutType, c.nExpectedOut) << c.nVersion << "/" << c.nOut;
        EXPECT_EQ(read.fOutLength, 5.0f);
    }
}

}  // namespace
