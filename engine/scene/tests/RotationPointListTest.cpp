/*
 * Checks two key-based controllers, one blending rotations and one blending lists of control
 * points, and the reflected operations on such a list. The tests set keys, ask for the value at a
 * time through a CValue box and compare it with numbers worked out by hand. Stored objects are
 * read back into a fresh arena and written again, which shows what reaches the file and what is
 * lost.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/MemFile.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/ReflectionException.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/PointListController.h"
#include "engine/scene/RotationController.h"
#include "engine/scene/tests/SceneTestClasses.h"
#include "engine/values/GeometryReflection.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace SceneTest;
using namespace Engine::Scene;
using Engine::CRefPtr;
using Engine::Geometry::CAXYZ;
using Engine::Reflection::Box;
using Engine::Reflection::CValue;
using Engine::Reflection::Unbox;
using TestSupport::ErrorOf;

constexpr float kPi = 3.14159265f;

// A list of entries whose ten numbers all hold one value each.
CPointList Uniform(std::initializer_list<float> values)
{
    CPointList list;
    for (float fValue : values) {
        CPointWithControls entry;
        for (int i = 0; i < CPointWithControls::kNumbers; ++i)
            entry[i] = fValue;
        list.push_back(entry);
    }
    return list;
}

class RotationTest : public CSceneFixture {
protected:
    static CAXYZ Value(CController& controller, double dTime)
    {
        CValue out;
        controller.GetValue(dTime, out);
        return Engine::Reflection::UnboxAXYZ(out);
    }
};

TEST_F(RotationTest, TurnsAlongTheShorterArc)
{
    CRefPtr<CLinearRotationCtrl> rotation = Make<CLinearRotationCtrl>();
    // A new rotation controller already has a key, at time 0, so adding one at 1 gives a pair to
    // blend.
    ASSERT_EQ(rotation->GetNumKeys(), 1);
    rotation->AddKey(1, 0);
    rotation->SetKeyRotation(1, kPi / 2, 0, 0, 1);
    const CAXYZ half = Value(*rotation, 0.5);
    EXPECT_NEAR(half.angle, kPi / 4, 1e-5f);
    EXPECT_NEAR(half.x, 0.0f, 1e-6f);
    EXPECT_NEAR(half.y, 0.0f, 1e-6f);
    EXPECT_NEAR(half.z, 1.0f, 1e-5f);
    const CAXYZ at1 = Value(*rotation, 3);
    EXPECT_NEAR(at1.angle, kPi / 2, 1e-5f);

    // Keys q and -q: the same rotation all along.
    rotation->SetKeyRotation(0, 1.0f, 1, 0, 0);
    rotation->SetKeyRotation(1, 1.0f, 1, 0, 0);
    Engine::Geometry::CQuat& q = const_cast<CRotationKey&>(rotation->GetKeys()[1]).rotation;
    // Written through a cast because SetKeyRotation takes an angle and an axis, while the opposite
    // sign needs the raw components. Blended as they stand, q and -q would cancel out to zero
    // length at 0.5, so one has to be flipped first.
    q = {-q.w, -q.x, -q.y, -q.z};
    for (double dTime : {0.0, 0.25, 0.5, 0.75}) {
        const CAXYZ value = Value(*rotation, dTime);
        EXPECT_NEAR(value.angle, 1.0f, 1e-4f) << dTime;
        EXPECT_NEAR(value.x, 1.0f, 1e-4f) << dTime;
    }

    // Identity with identity: no NaN.
    rotation->SetKeyRotation(0, 0, 1, 0, 0);
    rotation->SetKeyRotation(1, 0, 1, 0, 0);
    for (double dTime : {0.0, 0.3, 1.0}) {
        const CAXYZ value = Value(*rotation, dTime);
        EXPECT_FALSE(std::isnan(value.angle) || std::isnan(value.x)) << dTime;
    }
    // A blend that rounds w past 1 still gives the null rotation.
    Engine::Geometry::CQuat& first = const_cast<CRotationKey&>(rotation->GetKeys()[0]).rotation;
    // nextafter gives the smallest float above 1. A quaternion's angle is twice the arc cosine of
    // w, which is NaN beyond 1, so w has to be limited first.
    first.w = std::nextafter(1.0f, 2.0f);
    EXPECT_EQ(rotation->RotationEval(0).angle, 0.0f);

    rotation->RemoveKeys(0);
    const CAXYZ none = Value(*rotation, 1);
    EXPECT_EQ(none.angle, 0.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST_F(RotationTest, SetValueStoresTheQuaternionAndDeltasChangeNothing)
{
    CRefPtr<CLinearRotationCtrl> rotation = Make<CLinearRotationCtrl>();
    CValue value;
    // Writing at time 2 adds a second key to the one the controller starts with. A quaternion
    // holds half the angle, so 0.5 about y is stored as w = cos(0.25), about 0.969, and y =
    // sin(0.25), about 0.247.
    rotation->SetValue(2, Box(value, CAXYZ{0.5f, 0, 1, 0}), true);
    ASSERT_EQ(rotation->GetNumKeys(), 2);
    EXPECT_NEAR(rotation->GetKeys()[1].rotation.w, std::cos(0.25f), 1e-6f);
    EXPECT_NEAR(rotation->GetKeys()[1].rotation.y, std::sin(0.25f), 1e-6f);
    EXPECT_EQ(ErrorOf([&] { rotation->SetValue(3, Box(value, 1.0f), true); }), "Unable to convert");
    // The type in the box is checked even though a valid delta is then ignored.
    EXPECT_EQ(ErrorOf([&] { rotation->ApplyValueDelta(Box(value, 1.0f), nullptr, 0); }), "Unable to convert");
    rotation->ApplyValueDelta(Box(value, CAXYZ{1, 1, 0, 0}), nullptr, 0);
    EXPECT_NEAR(rotation->GetKeys()[1].rotation.y, std::sin(0.25f), 1e-6f);
    rotation->GetDerivativeAt(1, value);
    // The derivative is the null rotation, angle 0 about x, although the two keys differ.
    EXPECT_EQ(Engine::Reflection::UnboxAXYZ(value), (CAXYZ{0, 1, 0, 0}));
}

TEST_F(RotationTest, StoredKeysKeepTheirTimesButNotTheirRotation)
{
    CRefPtr<CLinearRotationCtrl> rotation = Make<CLinearRotationCtrl>();
    rotation->SetKeyRotation(0, 1.0f, 1, 0, 0);
    rotation->AddKey(4, kKeySelected);
    const CBytes bytes = WriteObject(*rotation);
    CObjectArena arena;
    CRefPtr<CAnimatable> read = ReadObject(arena, bytes);
    auto* pRead = Engine::DynamicCast<CLinearRotationCtrl>(read.Get());
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetNumKeys(), 2);
    EXPECT_EQ(pRead->GetKeys()[0].dTime, 0.0);
    // The rotation set above is not in the file, so the key comes back with the default
    // quaternion. That is also why writing the object again can give the same bytes.
    EXPECT_EQ(pRead->GetKeys()[0].rotation, Engine::Geometry::CQuat{});
    EXPECT_EQ(pRead->GetKeys()[1].dTime, 4.0);
    EXPECT_TRUE(pRead->IsKeySelected(1));
    EXPECT_EQ(WriteObject(*read), bytes);
    // The key chunk holds 12 bytes a key, then comes the rotation's own chunk.
    const std::size_t nTail = 12 + 0;
    // A chunk header takes 12 bytes. The rotation's chunk is a header with nothing in it; the key
    // chunk has a header, 4 more bytes and two keys, 12 + 4 + 24 = 40, so it starts 52 bytes from
    // the end.
    const std::size_t nKeyChunk = 12 + 4 + 2 * 12;
    // Checked first because the sizes are unsigned, and a short buffer would make the subtractions
    // below wrap round to huge indexes.
    ASSERT_GT(bytes.size(), nTail + nKeyChunk);
    auto word = [&](std::size_t nAt) {
        return static_cast<std::uint32_t>(bytes[nAt] | bytes[nAt + 1] << 8 | bytes[nAt + 2] << 16 | bytes[nAt + 3] << 24);
    };
    EXPECT_EQ(word(bytes.size() - nTail), kChunkRotation);
    EXPECT_EQ(word(bytes.size() - nTail - nKeyChunk), kChunkKeyTable);
    read->DeleteAllReferences();
}

class PointListTest : public CSceneFixture {
protected:
    static CPointList Value(CController& controller, double dTime)
    {
        CValue out;
        controller.GetValue(dTime, out);
        return Unbox<CPointList>(out);
    }
    // The keys are at 0 and 2, so time 1 is halfway. This controller starts without keys, unlike
    // the rotation one, and both are added by the calls here.
    CRefPtr<CVector2PointWithControlsListCtrl> TwoKeys(const CPointList& first, const CPointList& second)
    {
        CRefPtr<CVector2PointWithControlsListCtrl> list = Make<CVector2PointWithControlsListCtrl>();
        CValue value;
        list->SetTypedValue(0, Box(value, first), true);
        list->SetTypedValue(2, Box(value, second), true);
        return list;
    }
};

TEST_F(PointListTest, BlendsEveryNumberWithAnEaseInAndOut)
{
    CRefPtr<CVector2PointWithControlsListCtrl> list = TwoKeys(Uniform({0}), Uniform({10}));
    struct CCase {
        double dTime;
        float fExpected;
    };
    // With u the share of the span, the first half follows 2 * u * u and the second mirrors it.
    // Time 0.5 is u = 0.25, giving 0.125 of 10, or 1.25, where a straight line would give 2.5;
    // time 1.5 gives 8.75. Times outside 0 to 2 hold the nearer key's value.
    const CCase cases[] = {{0.5, 1.25f}, {1, 5}, {1.5, 8.75f}, {-3, 0}, {0, 0}, {2, 10}, {9, 10}};
    for (const CCase& c : cases) {
        const CPointList value = Value(*list, c.dTime);
        ASSERT_EQ(value.size(), 1u) << c.dTime;
        for (int i = 0; i < CPointWithControls::kNumbers; ++i)
            EXPECT_FLOAT_EQ(value[0][i], c.fExpected) << c.dTime << " number " << i;
    }
    CValue derivative;
    list->GetDerivativeAt(1, derivative);
    // The derivative is a list of zeros, though the value is moving at time 1.
    EXPECT_EQ(Unbox<CPointList>(derivative), Uniform({0}));

    CRefPtr<CVector2PointWithControlsListCtrl> empty = Make<CVector2PointWithControlsListCtrl>();
    EXPECT_EQ(empty->GetNumKeys(), 0);
    EXPECT_TRUE(Value(*empty, 1).empty());
    empty->GetDerivative(1, derivative);
    EXPECT_TRUE(Unbox<CPointList>(derivative).empty());
}

TEST_F(PointListTest, ListsOfDifferentLengthsPairUpToTheShorter)
{
    CRefPtr<CVector2PointWithControlsListCtrl> list = TwoKeys(Uniform({0, 4}), Uniform({10}));
    const CPointList value = Value(*list, 1);
    ASSERT_EQ(value.size(), 2u);
    EXPECT_EQ(value[0][3], 5.0f);
    // The second entry has no partner in the later list, so it keeps the earlier key's 4 instead
    // of blending towards 0.
    EXPECT_EQ(value[1][3], 4.0f);
    // A longer later list: the earlier key's length.
    list->SetKeyValues(1, Uniform({10, 20, 30}));
    EXPECT_EQ(Value(*list, 1).size(), 2u);
    // Halfway from 4 to 20 is 12; the third entry, 30, has no earlier partner and is dropped.
    EXPECT_EQ(Value(*list, 1)[1][0], 12.0f);

    // A delta list adds entry by entry; missing entries count as zero.
    CValue delta;
    list->SelectKey(0, true);
    // With the controller itself as second argument the delta reaches the selected key alone; with
    // null, as in the next call, it reaches both.
    list->ApplyValueDelta(Box(delta, Uniform({1})), list.Get(), 0);
    EXPECT_EQ(list->GetKeys()[0].values, Uniform({1, 4}));
    EXPECT_EQ(list->GetKeys()[1].values, Uniform({10, 20, 30}));
    list->ApplyValueDelta(Box(delta, Uniform({1, 1, 1, 1})), nullptr, 0);
    // {1, 4} plus four ones is {2, 5}: the delta's two extra entries don't lengthen the key's
    // list.
    EXPECT_EQ(list->GetKeys()[0].values, Uniform({2, 5}));
    EXPECT_EQ(list->GetKeys()[1].values, Uniform({11, 21, 31}));
    EXPECT_EQ(ErrorOf([&] { list->ApplyValueDelta(Box(delta, 1.0f), nullptr, 0); }), "Unable to convert");
}

TEST_F(PointListTest, ListsRoundTripAndStoredCountsAreChecked)
{
    CPointList first = Uniform({1, 2});
    first[1][7] = -3.5f;
    // The empty second list puts its count right before the last chunk header, where the loop
    // below can find it.
    CRefPtr<CVector2PointWithControlsListCtrl> list = TwoKeys(first, {});
    const CBytes bytes = WriteObject(*list);
    CObjectArena arena;
    CRefPtr<CAnimatable> read = ReadObject(arena, bytes);
    auto* pRead = Engine::DynamicCast<CVector2PointWithControlsListCtrl>(read.Get());
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetNumKeys(), 2);
    EXPECT_EQ(pRead->GetKeys()[0].values, first);
    EXPECT_TRUE(pRead->GetKeys()[1].values.empty());
    EXPECT_EQ(WriteObject(*read), bytes);
    read->DeleteAllReferences();

    // The count of the second key's list, 40 bytes an entry, beyond the bytes left; and a negative one.
    for (std::int32_t nCount : {1, 0x7FFFFFFF, -1}) {
        // A count of 1 asks for 40 bytes where only the 12 of the next header follow. 0x7FFFFFFF
        // times 40 doesn't fit in 32 bits, so a size worked out in 32 bits could come out small
        // enough to pass.
        CBytes broken = bytes;
        // Key 2's count is the last word before the 0x1112 chunk header.
        const std::size_t nAt = broken.size() - 12 - 4;
        for (int i = 0; i < 4; ++i)
            broken[nAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(nCount) >> (8 * i));
        CObjectArena other;
        const std::string error = ErrorOf([&] { ReadObject(other, broken); });
        // rfind from position 0 tests for a prefix and leaves the rest of the message free.
        EXPECT_EQ(error.rfind("Archive serialization error: Cannot read ", 0), 0u) << nCount << ": " << error;
    }
}

TEST(PointListValueTest, ComparesAndCalculatesEntryByEntry)
{
    Engine::Reflection::CType* pType = Engine::Reflection::GetTypeRegistry().GetInstance().FindType(
        "Engine::Scene::CVector2PointWithControlsKey::CVector2PointWithControlsValue");
    ASSERT_NE(pType, nullptr);
    // The registered name and the C++ type must lead to one descriptor, or values boxed by type
    // would miss the operations found by name.
    ASSERT_EQ(pType, Engine::Reflection::DescriptorOf<CPointList>());
    ASSERT_NE(pType->GetComparer(), nullptr);
    ASSERT_NE(pType->GetCalculator(), nullptr);
    const Engine::Reflection::CComparer& comparer = *pType->GetComparer();
    const Engine::Reflection::CCalculator& calculator = *pType->GetCalculator();
    CValue a;
    CValue b;
    auto equal = [&](const CPointList& x, const CPointList& y) {
        return comparer.Equal(Box(a, x), Box(b, y));
    };
    EXPECT_TRUE(equal({}, {}));
    EXPECT_TRUE(equal(Uniform({1, 2}), Uniform({1, 2})));
    EXPECT_FALSE(equal(Uniform({1}), Uniform({1, 2})));
    CPointList changed = Uniform({1, 2});
    // This is the last number of the last entry, so a comparison that stopped early would miss it.
    changed[1][9] = 2.5f;
    EXPECT_FALSE(equal(Uniform({1, 2}), changed));
    CPointList withNaN = Uniform({1});
    withNaN[0][4] = std::numeric_limits<float>::quiet_NaN();
    // Numbers are compared as floats, not as bytes: a NaN makes a list unequal to itself, and 0
    // equals -0 although their bits differ.
    EXPECT_FALSE(equal(withNaN, withNaN));
    EXPECT_TRUE(equal(Uniform({0.0f}), Uniform({-0.0f})));
    EXPECT_THROW(comparer.LessOrEqual(Box(a, CPointList{}), Box(b, CPointList{})),
                 Engine::Reflection::CComparisonOperatorNotSupportedException);

    CValue result;
    calculator.Subtract(result, Box(a, Uniform({3, -7})), Box(b, Uniform({3, -7})));
    EXPECT_EQ(Unbox<CPointList>(result), Uniform({0, 0}));
    calculator.Add(result, Box(a, CPointList{}), Box(b, CPointList{}));
    EXPECT_TRUE(Unbox<CPointList>(result).empty());
    // A missing entry counts as zero: {1, 2} plus {5} is {1 + 5, 2 + 0}.
    calculator.Add(result, Box(a, Uniform({1, 2})), Box(b, Uniform({5})));
    EXPECT_EQ(Unbox<CPointList>(result), Uniform({6, 2}));
    EXPECT_THROW(calculator.Multiply(result, a, b), Engine::Reflection::CCalculationNotPermittedException);
    EXPECT_THROW(calculator.Divide(result, a, b), Engine::Reflection::CCalculationNotPermittedException);

    // A boxed copy is independent of the original; the registered constructor boxes an empty list.
    CPointList original = Uniform({1});
    Box(a, original);
    original[0][0] = 9;
    EXPECT_EQ(Unbox<CPointList>(a), Uniform({1}));
    ASSERT_EQ(pType->GetConstructors().size(), 1u);
    Engine::Reflection::CValueList none;
    pType->GetConstructors()[0]->Create(result, none, nullptr);
    EXPECT_TRUE(Unbox<CPointList>(result).empty());
}

}  // namespace
