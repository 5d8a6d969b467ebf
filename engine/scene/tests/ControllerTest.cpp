/*
 * Checks how times outside a controller's key range are mapped by the rule set for that side, and
 * what a controller without keys answers. The tests set rules through SetORT and the range through
 * m_range, and MapTimeByORT reads both back from the controller. WrapTime is called on bare
 * ranges, where its cycle count can be checked too.
 */
#include "engine/scene/Controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/scene/tests/SceneTestClasses.h"
#include "tests/support/ErrorOf.h"

namespace {

using namespace SceneTest;
using Engine::CRefPtr;
using Engine::Reflection::DescriptorOf;
using Engine::Scene::CObjectArena;
using Engine::Scene::CTimeRange;
using Engine::Scene::MapTimeByORT;
using Engine::Scene::WrapTime;
using TestSupport::ErrorOf;

// A controller with a key range of its own.
class CRangedController : public CTestFloatController {
public:
    using CTestFloatController::CTestFloatController;
    CTimeRange GetTimeRange(int) const override { return m_range; }
    // Open to the tests, which replace it. The expected numbers of the mapping cases rest on this
    // default range of 0 to 10.
    CTimeRange m_range{0.0, 10.0};
};

class ControllerTest : public ::testing::Test {
protected:
    CRangedController m_controller{CCreationParams{}};
};

TEST_F(ControllerTest, OutOfRangeTypesMapTimesOutsideTheKeyRange)
{
    struct CCase {
        std::uint32_t nBefore;
        std::uint32_t nAfter;
        double dTime;
        double dExpected;
    };
    // Rule 0 holds the nearer end, 1 and 2 wrap round (-3 to 7, 23 to 3), 3 runs back and forth
    // (13 to 7), and 7 leaves the time as it is. The last two cases give the sides different
    // rules: at 12 only the rule for after counts.
    const CCase cases[] = {
        {0, 0, -3.0, 0.0}, {0, 0, 12.0, 10.0}, {0, 0, 5.0, 5.0},  {3, 3, 13.0, 7.0}, {3, 3, 25.0, 5.0},
        {1, 1, -3.0, 7.0}, {2, 2, 23.0, 3.0},  {3, 3, -3.0, 3.0}, {7, 7, 12.0, 12.0}, {0, 1, 12.0, 2.0},
        {1, 0, 12.0, 10.0},
    };
    for (const CCase& c : cases) {
        m_controller.SetORT(c.nBefore, Engine::Scene::kOrtBefore);
        m_controller.SetORT(c.nAfter, Engine::Scene::kOrtAfter);
        EXPECT_DOUBLE_EQ(MapTimeByORT(c.dTime, m_controller), c.dExpected)
            << "ORT " << c.nBefore << "/" << c.nAfter << " at " << c.dTime;
    }
}

TEST_F(ControllerTest, EmptyOrZeroLengthRangesLeaveTheTime)
{
    for (std::uint32_t nOrt : {0u, 1u, 3u}) {
        m_controller.SetORT(nOrt, Engine::Scene::kOrtBefore);
        m_controller.SetORT(nOrt, Engine::Scene::kOrtAfter);
        m_controller.m_range = CTimeRange{};
        EXPECT_TRUE(m_controller.m_range.IsEmpty());
        EXPECT_EQ(MapTimeByORT(-2147483392.0 - 5.0, m_controller), -2147483392.0 - 5.0);
        // A range of no length has no period to wrap by. Even rule 0 returns 9 unchanged instead
        // of holding it at 4.
        m_controller.m_range = CTimeRange{4.0, 4.0};
        EXPECT_EQ(MapTimeByORT(9.0, m_controller), 9.0);
        EXPECT_EQ(MapTimeByORT(-1.0, m_controller), -1.0);
    }
    EXPECT_EQ(WrapTime(17.0, CTimeRange{3.0, 3.0}, 1), 17.0);
    EXPECT_EQ(WrapTime(17.0, CTimeRange{3.0, 3.0}, 3), 17.0);
}

TEST_F(ControllerTest, WrapTimeCountsCyclesInFloatingPoint)
{
    double dCycles = 0.0;
    EXPECT_DOUBLE_EQ(WrapTime(-3.0, CTimeRange{0.0, 10.0}, 1, &dCycles), 7.0);
    // Cycles round down: -3 is 7 plus -1 times 10.
    EXPECT_EQ(dCycles, -1.0);
    EXPECT_DOUBLE_EQ(WrapTime(25.0, CTimeRange{0.0, 10.0}, 3, &dCycles), 5.0);
    // Under rule 3 a cycle is the way there and back, 20 long, so 25 is one full cycle with 5 left
    // over.
    EXPECT_EQ(dCycles, 1.0);
    // Far beyond any 32-bit cycle count.
    EXPECT_DOUBLE_EQ(WrapTime(1e12 + 4.0, CTimeRange{0.0, 10.0}, 1, &dCycles), 4.0);
    EXPECT_EQ(dCycles, 1e11);
}

TEST_F(ControllerTest, OrtSidesOtherThanBeforeAndAfterAreIgnored)
{
    EXPECT_EQ(m_controller.GetORT(Engine::Scene::kOrtBefore), 0);
    EXPECT_EQ(m_controller.GetORT(Engine::Scene::kOrtAfter), 0);
    // Reading an unknown side gives -1, while writing to one below changes neither real side.
    EXPECT_EQ(m_controller.GetORT(0), -1);
    EXPECT_EQ(m_controller.GetORT(3), -1);
    m_controller.SetORT(3, 0);
    m_controller.SetORT(3, 5);
    EXPECT_EQ(m_controller.GetORT(Engine::Scene::kOrtBefore), 0);
    EXPECT_EQ(m_controller.GetORT(Engine::Scene::kOrtAfter), 0);
    m_controller.SetORT(3, Engine::Scene::kOrtAfter);
    EXPECT_EQ(m_controller.GetORT(Engine::Scene::kOrtBefore), 0);
    EXPECT_EQ(m_controller.GetORT(Engine::Scene::kOrtAfter), 3);
}

TEST_F(ControllerTest, ValueTypeComesFromTheDeclaredInterface)
{
    EXPECT_EQ(m_controller.GetValueType().pType, DescriptorOf<float>());
    EXPECT_TRUE(m_controller.GetValueType().bValid);
    CTestUntypedController untyped{CCreationParams{}};
    // A class that declares no value type raises an error naming the class, instead of returning
    // an invalid type.
    EXPECT_EQ(ErrorOf([&] { untyped.GetValueType(); }),
              "Controller \"CTestUntypedController\" Value Type Attribute not Defined");
}

TEST_F(ControllerTest, KeylessDefaults)
{
    CTestUntypedController controller{CCreationParams{}};
    // Starts away from 0 to show that GetKeyTime writes its result even when there is no key.
    double dTime = 5.0;
    controller.GetKeyTime(dTime, 0);
    EXPECT_EQ(dTime, 0.0);
    EXPECT_EQ(controller.GetNumKeys(), 0);
    EXPECT_EQ(controller.GetKeyTimeRef(0), nullptr);
    EXPECT_EQ(controller.GetNumSelectedKeys(), 0);
    EXPECT_EQ(controller.GetNextSelectedKey(-1), -1);
    EXPECT_TRUE(controller.GetTimeRange(1).IsEmpty());
    EXPECT_STREQ(controller.GetName().CStr(), "Controller");
    EXPECT_EQ(controller.GetMultiplier(3.0), 1.0f);
}

}  // namespace
