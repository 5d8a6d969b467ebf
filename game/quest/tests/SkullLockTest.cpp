// The skull lock: turning by eighths with links and exact degree compares, filling slots with skull items, the
// finish delay, the eyes, its save and its refusals.

#include "engine/graphics/DrawContext.h"
#include "game/quest/QuestLogicObjectChapter6SkullLock.h"
#include "game/quest/QuestObject.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/NullGraphics.h"
#include "tools/content/GlimBuilder.h"

namespace PuzzleTest {
namespace {

class SkullLockTest : public PuzzleFixture {
protected:
    // The game part's game-clock effects over the engine's particle manager on the null renderer.
    SkullLockTest() : m_pParticles(std::make_unique<Engine::CGlimFileManager>(&m_app.Graphics()))
    {
        m_pParticles->InitGraphics();
        m_part.GetResources().SetGameEffects(std::make_unique<Engine::CGlimParticleSystem>(m_pParticles.get()));
    }
    ~SkullLockTest() override
    {
        m_pPuzzle = nullptr;
        m_part.GetResources().SetGameEffects(nullptr);
        m_pParticles->Shutdown();
    }
    std::unique_ptr<Engine::CGlimFileManager> m_pParticles;

    // Skulls 0 .. nSlots-1 60 x 60 about (100 + 100 n, 100) in "@objects", "@stroke" and "bg", each with two eye
    // control points unless bEyes is clear; the ".glim" beside it with "red_eye".
    std::string WriteLock(int32_t nSlots = 4, bool bEyes = true)
    {
        TestSupport::CPlaceBuilder place;
        for (const char* pLayer : {"@objects", "@stroke", "bg"}) {
            place.Layer(pLayer);
            for (int32_t n = 0; n < nSlots; ++n) {
                place.Object(("skull_" + std::to_string(n)).c_str())
                    .Sprite(1)
                    .At(100.0f + 100.0f * static_cast<float>(n), 100)
                    .Size(60, 60)
                    .Pivot(0.5f, 0.5f);
                if (bEyes && std::string(pLayer) == "@objects") {
                    for (const char* pEye : {"eye_a", "eye_b"}) {
                        Engine::Reflection::CValue point;
                        Engine::Reflection::Box(point, Engine::Geometry::CVector2{0.25f, 0.25f});
                        place.Value(pEye, PlaceSDK::PROPERTY_CONTROL_POINT, point);
                    }
                }
            }
        }
        place.Layer("rewards");
        place.Object("reward").Sprite(1).At(0, 0).Size(10, 10);
        const std::string path = WritePlace("skull", place);
        Content::SGlimEmitter eye;
        eye.name = "red_eye";
        eye.layers.resize(1);
        Content::SGlimFile glim;
        glim.emitters = {eye};
        const std::vector<uint8_t> bytes = Content::CGlimBuilder::Build(glim);
        std::string glimPath = path;
        glimPath.replace(0, 5, "glim");
        glimPath.replace(glimPath.size() - 5, 5, "glim");
        m_pBank->Dir().Write(glimPath, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    CQuestLogicObjectChapter6SkullLock& OpenLock(int32_t nSlots = 4, bool bEyes = true)
    {
        Block("CQuestLogicObjectChapter6SkullLock", WriteLock(nSlots, bEyes));
        return Open<CQuestLogicObjectChapter6SkullLock>();
    }
    // Skull items put in the empty slots 1 to 3 with a click each, as the player fills them.
    void FillAll(CQuestLogicObjectChapter6SkullLock& lock)
    {
        const auto items = WriteItems({"skull_a", "skull_b", "skull_c"});
        for (size_t n = 1; n < 4; ++n) {
            auto& pItem =
                m_items.emplace_back(std::make_unique<TestSupport::CRecordingQuestObject>(&m_part, nullptr, m_calls));
            pItem->BindPlaceObject(items[n - 1]);
            m_part.GetInventory()->TakeItem(pItem.get());
            const float x = 100.0f + 100.0f * static_cast<float>(n);
            Mouse(x, 100, true, false);
            Step();
            Mouse(x, 100, false, true);
            Step();
            Mouse(x, 100, false, false);
        }
        m_part.GetWindows().SetInventory(nullptr);
        for (const CRefPtr<CSkullSlot>& pSlot : lock.GetSlots())
            ASSERT_TRUE(pSlot->IsPlaced());
    }
    // Presses on the slot's skull, each turn run out before the next.
    void TurnSkull(int32_t nSlot, int32_t nTimes)
    {
        for (int32_t n = 0; n < nTimes; ++n) {
            Hold(nSlot, 0.05);
            Wait(0.4);
        }
    }
    std::vector<std::string> m_calls;
    std::vector<std::unique_ptr<TestSupport::CRecordingQuestObject>> m_items;
    // A press on the slot's skull, held for the time.
    void Hold(int32_t nSlot, double fSeconds)
    {
        const float x = 100.0f + 100.0f * static_cast<float>(nSlot);
        Mouse(x, 100, true, false);
        Step();
        Mouse(x, 100, true, true);
        for (double t = 0.05; t < fSeconds; t += 0.05)
            Step();
        Mouse(x, 100, false, true);
        Step();
        Mouse(x, 100, false, false);
    }
    void Wait(double fSeconds)
    {
        for (double t = 0.0; t < fSeconds; t += 0.05)
            Step();
    }
    static float Degrees(const CSkullSlot& slot) { return slot.GetAngle() * 57.29578f; }
};

TEST_F(SkullLockTest, TurnsByEighthsResetAfterAFullTurnAndCompareDegreesAsFloats)
{
    CRefPtr<CTweenGroup> pGroup(new CTweenGroup(true, 0.0));
    // The first slot is filled from the start; the slot it passes its turns to is empty and stays still.
    CSkullSlot& slot = *OpenLock().GetSlots()[0];
    ASSERT_TRUE(slot.IsPlaced());
    double fNow = 0.0;
    const auto TurnOnce = [&] {
        slot.Turn();
        for (int i = 0; i < 8; ++i) {
            fNow += 0.05;
            pGroup->Advance(fNow, 0.05);
            slot.Step(pGroup.Get());
        }
        ASSERT_FALSE(slot.IsTurning());
    };
    const std::vector<std::pair<int, double>> expected = {
        {2, 90.0}, {5, 225.00001525878906}, {6, 270.0}, {8, 360.0}, {9, 45.0}};
    int nTurns = 0;
    for (const auto& [nAfter, fDegrees] : expected) {
        while (nTurns < nAfter) {
            TurnOnce();
            ++nTurns;
        }
        EXPECT_EQ(static_cast<double>(Degrees(slot)), fDegrees) << nTurns;
    }
}

TEST_F(SkullLockTest, LinkedSkullsTurnTogetherOnlyOnceEverySlotIsFilled)
{
    auto& lock = OpenLock();
    EXPECT_TRUE(lock.GetSlots()[0]->IsPlaced());
    EXPECT_FALSE(lock.IsSkippable());
    EXPECT_TRUE(lock.IsSkippableByButton());
    EXPECT_FALSE(lock.ShowsHoPanel());
    Hold(0, 0.1);
    EXPECT_FALSE(lock.GetSlots()[0]->IsTurning());
    EXPECT_EQ(lock.GetSlots()[0]->GetTargetAngle(), 0.0f);

    FillAll(lock);
    Step();
    EXPECT_TRUE(lock.ShowsHoPanel());
    struct SCase {
        int32_t nSlot;
        std::vector<bool> turned;
    };
    const SCase cases[] = {{1, {true, true, true, false}}, {3, {false, false, true, true}},
                           {0, {true, false, true, false}}, {2, {false, false, true, false}}};
    for (const SCase& c : cases) {
        std::vector<float> before;
        for (const CRefPtr<CSkullSlot>& pSlot : lock.GetSlots())
            before.push_back(pSlot->GetTargetAngle());
        Hold(c.nSlot, 0.05);
        Wait(0.4);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(lock.GetSlots()[i]->GetTargetAngle() != before[i], c.turned[i]) << c.nSlot << " " << i;
    }
    EXPECT_EQ(m_pBank->Calls().back(), "fx chapter1:cemetry_twist_skull");
}

TEST_F(SkullLockTest, OnlySkullItemsFillASlotAndAnEmptyPressWithoutOneTakesTheClick)
{
    auto& lock = OpenLock();
    const auto items = WriteItems({"skull_item", "bone"});
    std::vector<std::string> calls;
    TestSupport::CRecordingQuestObject bone(&m_part, nullptr, calls);
    bone.BindPlaceObject(items[1]);
    TestSupport::CRecordingQuestObject skull(&m_part, nullptr, calls);
    skull.BindPlaceObject(items[0]);
    m_part.GetInventory()->AddItem(&skull, false, true);
    m_part.GetInventory()->TakeItem(&bone);

    Mouse(200, 100, true, false);
    EXPECT_FALSE(Step());
    EXPECT_FALSE(lock.GetSlots()[1]->IsPlaced());

    m_part.GetInventory()->TakeItem(&skull);
    EXPECT_TRUE(Step());
    EXPECT_TRUE(lock.GetSlots()[1]->IsPlaced());
    EXPECT_TRUE(m_part.GetInventory()->GetItems().empty());
    EXPECT_EQ(m_part.GetInventory()->GetSelected(), nullptr);
    EXPECT_EQ(m_pBank->Calls(), std::vector<std::string>{"fx chapter1:cemetry_skull"});
    Wait(1.1);
    EXPECT_EQ(lock.GetSlots()[1]->GetAlpha(), 1.0f);

    m_part.GetLogicHost().EndFloatingMessage();
    Mouse(300, 100, true, false);
    EXPECT_TRUE(Step());
    EXPECT_GT(m_part.GetMessages().GetFloatingTime(), 0.0f);
    m_part.GetWindows().SetInventory(nullptr);
}

TEST_F(SkullLockTest, OnceSolvedTheDelayRunsOnlyWhileNoSkullTurns)
{
    auto& lock = OpenLock();
    FillAll(lock);
    // Six, two, six and two eighths: skull 1 twice (turning 0 and 2 along), skull 0 four times (turning 2), skull 2
    // six times (past its full turn, which starts anew at one eighth), and last skull 3 twice (turning 2).
    TurnSkull(1, 2);
    TurnSkull(0, 4);
    TurnSkull(2, 6);
    TurnSkull(3, 1);
    ASSERT_FALSE(lock.IsSolved());
    // The last turn: the lock is solved in the update where skulls 3 and 2 come to rest on the angles they face,
    // while they still count as turning.
    Hold(3, 0.05);
    for (int i = 0; i < 20 && !lock.IsSolved(); ++i)
        Step();
    EXPECT_TRUE(lock.IsSolved());
    EXPECT_EQ(lock.GetFinishDelay(), 1.0f);
    EXPECT_TRUE(lock.GetSlots()[0]->AreEyesLit());
    EXPECT_EQ(lock.GetSlots()[0]->GetEyes().size(), 2u);
    Wait(0.5);
    EXPECT_FALSE(lock.GetSlots()[3]->IsTurning());
    EXPECT_LT(lock.GetFinishDelay(), 1.0f);
    EXPECT_FALSE(lock.IsCompleted());
    Wait(1.0);
    EXPECT_TRUE(lock.IsCompleted());
}

TEST_F(SkullLockTest, ASkullWithoutTwoControlPointsLightsNoEyes)
{
    auto& lock = OpenLock(4, false);
    FillAll(lock);
    // Two eighths bring skull 1 to its 90 degrees.
    TurnSkull(1, 2);
    ASSERT_EQ(Degrees(*lock.GetSlots()[1]), 90.0f);
    Step();
    EXPECT_TRUE(lock.GetSlots()[1]->AreEyesLit());
    EXPECT_TRUE(lock.GetSlots()[1]->GetEyes().empty());
}

// The eyes are lit where the unturned skull has them; the lock's drawing turns them, with all they gave off, about the
// skull.
TEST_F(SkullLockTest, LitEyesStayWhereTheyWereLitAndTheDrawingTurnsThemWithTheirSkull)
{
    auto& lock = OpenLock();
    FillAll(lock);
    Step();
    // Two eighths bring skull 1 to its 90 degrees (skulls 0 and 2 turn with it, away from their targets).
    for (int i = 0; i < 2; ++i) {
        Hold(1, 0.05);
        Wait(0.4);
    }
    ASSERT_EQ(Degrees(*lock.GetSlots()[1]), 90.0f);
    ASSERT_EQ(lock.GetSlots()[1]->GetEyes().size(), 2u);
    for (size_t n : {0u, 2u, 3u})
        EXPECT_TRUE(lock.GetSlots()[n]->GetEyes().empty()) << n;
    // Skull 1 is 60 x 60 about (200, 100): both eyes at its point (0.25, 0.25), (185, 85).
    // Their device objects are made as the loading steps make them; they give off particles as time goes on.
    lock.GetParticles()->CreateDeviceObjects();
    for (int i = 1; i <= 4; ++i)
        m_part.GetResources().GetGameEffects()->EmitAll(static_cast<float>(m_fNow + 0.05 * i), 0.05f);
    TestSupport::CGraphics_Null& graphics = m_app.Graphics();
    graphics.ClearCalls();
    Engine::Graphics::CDrawContext context(&graphics);
    lock.Render(1.0f, context);
    for (const CRefPtr<Engine::CGlimEmitterInstance>& pEye : lock.GetSlots()[1]->GetEyes()) {
        EXPECT_FLOAT_EQ(pEye->m_fX, 185.0f);
        EXPECT_FLOAT_EQ(pEye->m_fY, 85.0f);
    }
    const auto Drawn = [&graphics] {
        std::vector<Engine::Graphics::CQuadVertex> vertices;
        for (const TestSupport::SGraphicsCall& call : graphics.CallsNamed("gDrawPrimitive"))
            for (const Engine::Graphics::CQuadVertex& vertex : TestSupport::VerticesOf(call))
                vertices.push_back(vertex);
        return vertices;
    };
    const std::vector<Engine::Graphics::CQuadVertex> turned = Drawn();
    ASSERT_FALSE(turned.empty()) << "the eyes drew their particles";
    // The same particles drawn unturned: the lock's drawing is that picture turned a quarter about the skull's
    // centre (200, 100), x' = 200 - (y - 100), y' = 100 + (x - 200).
    graphics.ClearCalls();
    const std::array<float, 12> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (const CRefPtr<Engine::CGlimEmitterInstance>& pEye : lock.GetSlots()[1]->GetEyes()) {
        pEye->GetEmitter()->SetTransform(identity.data());
        lock.GetParticles()->RenderEmitter(pEye.Get());
    }
    const std::vector<Engine::Graphics::CQuadVertex> straight = Drawn();
    ASSERT_EQ(straight.size(), turned.size());
    for (size_t i = 0; i < turned.size(); ++i) {
        EXPECT_NEAR(turned[i].x, 200.0f - (straight[i].y - 100.0f), 0.01f) << i;
        EXPECT_NEAR(turned[i].y, 100.0f + (straight[i].x - 200.0f), 0.01f) << i;
    }
}

TEST_F(SkullLockTest, TheSaveHoldsEverySlotAndTheDelayAfterEach)
{
    auto& lock = OpenLock();
    Step(0.5);
    TestSupport::CByteWriter opened;
    opened.F64(0.5);
    for (int i = 0; i < 4; ++i)
        opened.U8(i == 0 ? 1 : 0).F32(0.0f).F32(0.0f).U8(0).F32(1.0f);
    EXPECT_EQ(Save(lock), opened.Data());
    // A game saved with skull 2 placed midway through a turn no click makes (between eighths) and a delay
    // begun: its load saves again as the same bytes.
    TestSupport::CByteWriter expected;
    expected.F64(0.5);
    for (int i = 0; i < 4; ++i) {
        const bool bPlaced = i == 0 || i == 2;
        expected.U8(bPlaced ? 1 : 0).F32(i == 2 ? 0.5f : 0.0f).F32(i == 2 ? 0.75f : 0.0f).U8(0).F32(0.25f);
    }
    Load(lock, expected.Data());
    ASSERT_TRUE(lock.GetSlots()[2]->IsPlaced());
    EXPECT_EQ(Save(lock), expected.Data());
    // Slot 0 filled, slot 3 empty: the next load empties the one and fills the other.
    ASSERT_FALSE(lock.GetSlots()[3]->IsPlaced());
    ASSERT_EQ(lock.GetSlots()[3]->GetAlpha(), 0.0f);
    TestSupport::CByteWriter load;
    load.F64(1.5);
    for (int i = 0; i < 4; ++i)
        load.U8(i == 3 ? 1 : 0).F32(0.0f).F32(0.0f).U8(0).F32(0.1f * static_cast<float>(i + 1));
    Load(lock, load.Data());
    EXPECT_DOUBLE_EQ(lock.GetPlayTime(), 1.5);
    EXPECT_TRUE(lock.GetSlots()[3]->IsPlaced());
    EXPECT_EQ(lock.GetSlots()[3]->GetAlpha(), 1.0f);
    EXPECT_FALSE(lock.GetSlots()[0]->IsPlaced());
    EXPECT_FLOAT_EQ(lock.GetFinishDelay(), 0.4f);
}

TEST_F(SkullLockTest, ALockWithoutItsSlotsOrItsRewardsQuestObjectsIsRefused)
{
    Block("CQuestLogicObjectChapter6SkullLock", WriteLock(3));
    EXPECT_EQ(TestSupport::ErrorOf([&] { Open<CQuestLogicObjectChapter6SkullLock>(); }),
              "CQuestLogicObjectChapter6SkullLock::Init(...) : FAILED : no slot \"skull_3\"");

    const std::string path = WriteLock();
    Block("CQuestLogicObjectChapter6SkullLock", path);
    TestSupport::SetObject(Properties(), "CustomParamHelp", TestSupport::PlacePath(path.c_str(), "rewards", {"reward"}));
    EXPECT_EQ(TestSupport::ErrorOf([&] { Open<CQuestLogicObjectChapter6SkullLock>(); }),
              "CQuestLogicObjectChapter6SkullLock::Init(...) : FAILED : reward \"CustomParamHelp\" has no quest object");
}

}  // namespace
}  // namespace PuzzleTest
