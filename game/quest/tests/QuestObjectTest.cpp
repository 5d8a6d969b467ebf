// The plain quest object: what connector flags do to it, its show and hide with fade jobs and persons, its hit tests
// and cover, its frame update, its saved state and debug label, and its hint points.

#include "engine/core/Random.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/LogCapture.h"
#include "tools/content/GlimBuilder.h"

#include <functional>

namespace PuzzleTest {
namespace {

using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;

class QuestObjectTest : public PuzzleFixture {
public:
    QuestObjectTest()
    {
        m_recording.GetResources().SetPlaceFiles(m_part.GetResources().GetPlaceFiles());
        m_recording.GetWindows().SetInventory(CRefPtr<CInventoryPanel>(new CInventoryPanel));
    }
    ~QuestObjectTest() override
    {
        // The effect files go before the effects made from them.
        m_recording.GetResources().SetChapterObjectsEffects(nullptr);
        m_recording.GetResources().SetObjectsEffects(nullptr);
        m_recording.GetResources().SetCreatedInventoryEffects(nullptr);
    }

    // What a flight into the inventory takes from the chapter's load, which the double does not run: a common place
    // with the flight paths "pickup" and "return" (an arc 300 wide), the effect files of the chapter's objects (an
    // item's glow "item_glow"), the common ones (the flights' trail "item_inv_tail_quest") and the inventory's (the
    // cell effect "item_inv_quest"), loaded as the load does, the inventory panel of the game part, whose clock
    // runs the flights, and the game clock, started. Before the objects' place.
    void LoadFlightResources()
    {
        CPartResources& resources = m_recording.GetResources();
        TestSupport::CPlaceBuilder common;
        common.Layer("splines");
        for (const char* pPath : {"pickup", "return"})
            common.Spline(pPath, {{0.0f, 0.0f}, {150.0f, -80.0f}, {300.0f, 0.0f}}, false);
        WritePlace("common", common);
        resources.SetCommonPlace(m_loadedPlaces.back());
        Content::SGlimFile effects;
        for (const char* pName : {"item_glow", "item_inv_tail_quest", "item_inv_quest"}) {
            effects.emitters.emplace_back();
            effects.emitters.back().name = pName;
        }
        for (const char* pPath :
             {"glim/chapter2/objects.glim", "glim/objects.glim", "glim/in-game-created-inventory.glim"})
            m_pBank->Dir().Write(pPath, Content::Text(Content::CGlimBuilder::Build(effects)));
        auto* pParticles = dynamic_cast<Engine::CGlimFileManager*>(m_app.GetParticles());
        resources.SetEffectFiles(std::make_unique<Engine::CGlimParticleSystem>(pParticles));
        resources.SetChapterObjectsEffects(resources.GetEffectFiles()->LoadFileRef("glim/chapter2/objects.glim"));
        resources.SetObjectsEffects(resources.GetEffectFiles()->LoadFileRef("glim/objects.glim"));
        resources.SetCreatedInventoryEffects(
            resources.GetEffectFiles()->LoadFileRef("glim/in-game-created-inventory.glim"));
        m_recording.GetWindows().SetInventory(
            CRefPtr<CInventoryPanel>(new CInventoryPanel(&m_recording, nullptr, nullptr, nullptr, nullptr, nullptr)));
        m_recording.GetClocks().Start(0.0, 0.0);
    }
    // The game clock moves on by the step and the object has its update.
    void Frame(CQuestObject& object, double fStep)
    {
        m_dNow += fStep;
        m_recording.GetClocks().GetGameTweens()->Advance(m_dNow, fStep);
        object.UpdateStep(m_dNow, fStep, true);
    }
    double m_dNow = 0.0;

    // The place "objects": a square "plain" (100, 100)-(150, 150); a square "notched" (200, 100)-(300, 200) whose
    // region spline leaves out its top-right quarter; a group "box" of two members; an emitter "fire"; and a
    // "pointed" object 100 x 100 at (0, 0) with the control points given (in its unit square). The layer "stroke"
    // holds the outline of "plain", under the same name.
    void WriteObjects(const std::vector<std::pair<float, float>>& controlPoints = {})
    {
        TestSupport::CPlaceBuilder place;
        place.Layer("objects");
        place.Object("plain").Sprite(1).At(100, 100).Size(50, 50);
        place.Object("notched").Sprite(1).At(200, 100).Size(100, 100);
        place.Mask({{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.5f}, {1.0f, 1.0f}, {0.0f, 1.0f}});
        place.Group("box").At(0, 0);
        place.Object("lid").Sprite(1).At(0, 0).Size(10, 10).InGroup(2);
        place.Object("base").Sprite(1).At(0, 10).Size(10, 10).InGroup(2);
        PlaceSDK::CPlaceObject* pFire = place.File()->CreateEmitterObject(place.Document());
        pFire->SetTypeId(PlaceSDK::CPlaceObject::TYPE_EMITTER);
        pFire->SetName("fire");
        place.Layer()->AddObject(pFire);
        place.Object("pointed").Sprite(1).At(0, 0).Size(100, 100);
        int32_t n = 0;
        for (const auto& [x, y] : controlPoints) {
            Engine::Reflection::CValue value;
            Engine::Reflection::Box(value, CVector2{x, y});
            place.Value(("point" + std::to_string(n++)).c_str(), PlaceSDK::PROPERTY_CONTROL_POINT, value);
        }
        place.Layer("stroke");
        place.Object("plain").Sprite(1).At(100, 100).Size(50, 50);
        WritePlace("objects", place);
    }
    PlaceSDK::CPlaceObjectInstance* PlaceObject(const char* pName)
    {
        return m_loadedPlaces.back()->GetLayer("objects")->GetObject(pName);
    }
    // The outline of "plain".
    PlaceSDK::CPlaceObject& Outline()
    {
        return m_loadedPlaces.back()->GetLayer("stroke")->GetObject("plain")->GetObject();
    }
    // The group "box" and its two members.
    std::vector<PlaceSDK::CPlaceObject*> BoxAndMembers()
    {
        PlaceSDK::CPlaceObject& box = PlaceObject("box")->GetObject();
        std::vector<PlaceSDK::CPlaceObject*> objects = {&box};
        for (PlaceSDK::CPlaceObject* pChild : dynamic_cast<PlaceSDK::CPlaceGroupObject&>(box).GetChildren())
            objects.push_back(pChild);
        return objects;
    }
    // A plain quest object of a new block whose "PlaceObject" names the place object of the layer "objects" of the
    // last place written, bound to it, its block read by the loader, in the game part's object list.
    CQuestObject& MakeObject(const char* pPlaceObject, const char* pBlock = "object")
    {
        LogicSDK::CLogicBlock* pBlockMade =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), pBlock);
        TestSupport::SetObject(
            pBlockMade->m_properties, "PlaceObject",
            TestSupport::PlacePath(m_loadedPlaces.back()->GetPath().CStr(), "objects", {pPlaceObject}));
        auto* pObject = m_recording.GetControllerTable().Create<CQuestObject>(&m_recording);
        m_recording.GetControllerTable().Register(pBlockMade, pObject);
        pObject->BindObjectBlock(pBlockMade);
        pObject->BindPlaceObject(PlaceObject(pPlaceObject));
        Read(*pObject);
        m_recording.GetChapter().AddQuestObject(pObject);
        return *pObject;
    }
    // The object's block read again, as the chapter load reads it.
    void Read(CQuestObject& object) { m_recording.GetLoader().ReadObjectSettings(object); }
    PlaceSDK::CPlaceCustomProperties& Block(CQuestObject& object) { return object.GetObjectBlock()->m_properties; }
    // A connector from an action block into the object's block with the flags.
    CLogicActivation Into(CQuestObject& object, uint32_t nFlags)
    {
        LogicSDK::CLogicBlock* pSource =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionBlock(), "action");
        return CLogicActivation(TestSupport::Wire(m_document, pSource, 1, object.GetObjectBlock(), 0, nFlags), 0.0f,
                                0.0, 0.0);
    }
    PlaceSDK::CPlaceCustomProperties& Properties(const CLogicActivation& activation)
    {
        return activation.GetConnector()->m_properties;
    }
    // The game part fires the activation's connector into the controller of its target, with the connector's
    // "FadeTime"; a connector held by its "Delay" waits in the game part's queue.
    void Fire(const CLogicActivation& activation)
    {
        m_recording.GetConnectors().ExecuteActionBlock(activation.GetConnector(), false, -1, false, false, false, 0.0,
                                                       0.0);
    }
    // A forced run of the held connectors fires them before their delay is out (a skip, the end of pending work).
    void RunHeldConnectorsForced() { m_recording.GetConnectors().RunQueuedConnectors(true, false, false, 0.0, 0.0); }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls = std::move(m_recording.m_calls);
        m_recording.m_calls.clear();
        return calls;
    }
    CInventoryPanel& Inventory() { return *m_recording.GetInventory(); }

    TestSupport::CRecordingPartGame m_recording{&m_app, 1};
};

// --- Activation ---

TEST_F(QuestObjectTest, ConnectorFlagsCountPartsSwitchTheObjectAndPickItUp)
{
    struct SCase {
        const char* pName;
        uint32_t nFlags;
        std::function<void(QuestObjectTest&, CQuestObject&, CLogicActivation&)> setUp;
        std::function<void(QuestObjectTest&, CQuestObject&)> check;
    };
    const std::vector<SCase> cases = {
        {"two parts put", 0x20,
         [](QuestObjectTest&, CQuestObject& object, CLogicActivation& activation) {
             object.AddPart(&object);
             object.AddPart(&object);
             object.Activate(activation);
             EXPECT_FALSE(object.ArePartsComplete());
             EXPECT_FLOAT_EQ(object.GetCounterFlash(), 1.0f);
             // Half a second passes: the flash is out and the next part flashes it again.
             object.UpdateStep(0.0, 0.5, false);
             ASSERT_EQ(object.GetCounterFlash(), 0.0f);
         },
         [](QuestObjectTest&, CQuestObject& object) {
             EXPECT_EQ(object.GetPartsCounter(), 2);
             EXPECT_TRUE(object.ArePartsComplete());
             EXPECT_FLOAT_EQ(object.GetCounterFlash(), 1.0f);
         }},
        {"last part taken", 0x40,
         [](QuestObjectTest& test, CQuestObject& object, CLogicActivation& activation) {
             object.Activate(test.Into(object, CQuestObject::kFlagAddPart));
             ASSERT_EQ(object.GetPartsCounter(), 1);
             test.Inventory().AddItem(&object, false, true);
             test.Inventory().TakeItem(&object);
             TestSupport::SetBool(test.Properties(activation), "DontClearSelection", true);
         },
         [](QuestObjectTest& test, CQuestObject& object) {
             EXPECT_EQ(object.GetPartsCounter(), 0);
             EXPECT_EQ(test.Inventory().GetSelected(), nullptr);
             EXPECT_EQ(test.Inventory().IndexOf(&object), -1);
         }},
        {"a part taken, selection kept", 0x40,
         [](QuestObjectTest& test, CQuestObject& object, CLogicActivation& activation) {
             for (int i = 0; i < 2; ++i)
                 object.Activate(test.Into(object, CQuestObject::kFlagAddPart));
             ASSERT_EQ(object.GetPartsCounter(), 2);
             test.Inventory().AddItem(&object, false, true);
             test.Inventory().TakeItem(&object);
             TestSupport::SetBool(test.Properties(activation), "DontClearSelection", true);
         },
         [](QuestObjectTest& test, CQuestObject& object) {
             EXPECT_EQ(test.Inventory().GetSelected(), &object);
             EXPECT_EQ(test.Inventory().IndexOf(&object), 0);
         }},
        {"a part taken, selection dropped", 0x40,
         [](QuestObjectTest& test, CQuestObject& object, CLogicActivation&) {
             for (int i = 0; i < 2; ++i)
                 object.Activate(test.Into(object, CQuestObject::kFlagAddPart));
             ASSERT_EQ(object.GetPartsCounter(), 2);
             test.Inventory().AddItem(&object, false, true);
             test.Inventory().TakeItem(&object);
         },
         [](QuestObjectTest& test, CQuestObject& object) {
             EXPECT_EQ(test.Inventory().GetSelected(), nullptr);
             EXPECT_EQ(test.Inventory().IndexOf(&object), 0);
         }},
        {"deactivated", 0x02,
         [](QuestObjectTest& test, CQuestObject& object, CLogicActivation&) {
             ASSERT_EQ(object.GetOutlines(), (std::vector<PlaceSDK::CPlaceObject*>{&test.Outline()}));
             object.SetHighlightAlpha(0.7f);
         },
         [](QuestObjectTest& test, CQuestObject& object) {
             EXPECT_FALSE(object.IsActive());
             EXPECT_EQ(object.GetHighlightAlpha(), 0.0f);
             EXPECT_TRUE(test.Calls().empty());
         }},
        {"activated", 0x01, [](QuestObjectTest&, CQuestObject& object, CLogicActivation&) { object.SetActive(false); },
         [](QuestObjectTest&, CQuestObject& object) { EXPECT_TRUE(object.IsActive()); }},
        // Taken without its flight: this game part has no particle files for the flight's tail.
        {"picked up", 0x10,
         [](QuestObjectTest&, CQuestObject& object, CLogicActivation&) {
             TestSupport::SetBool(object.GetObjectBlock()->m_properties, "PickupWithoutFly", true);
         },
         [](QuestObjectTest& test, CQuestObject&) {
             EXPECT_EQ(test.Calls(), (std::vector<std::string>{"PickupObject case 1 0 1"}));
         }},
        {"picked up without flight", 0x10,
         [](QuestObjectTest&, CQuestObject&, CLogicActivation& activation) {
             activation = activation.WithInitial(true).WithPartPut(false);
         },
         [](QuestObjectTest& test, CQuestObject&) {
             EXPECT_EQ(test.Calls(), (std::vector<std::string>{"PickupObject case 0 0 0"}));
         }},
        {"DontPickup false", 0x10,
         [](QuestObjectTest&, CQuestObject& object, CLogicActivation&) {
             TestSupport::SetBool(object.GetObjectBlock()->m_properties, "DontPickup", false);
         },
         [](QuestObjectTest& test, CQuestObject&) { EXPECT_TRUE(test.Calls().empty()); }},
        {"classic hidden object", 0x10,
         [](QuestObjectTest& test, CQuestObject& object, CLogicActivation&) {
             TestSupport::SetBool(test.Block(object), "ClassicHiddenObject", true);
             test.Read(object);
         },
         [](QuestObjectTest& test, CQuestObject&) { EXPECT_TRUE(test.Calls().empty()); }},
        // An action block's pickup that does not wait took it already and fires the same connector on.
        {"picked up already", 0x10,
         [](QuestObjectTest&, CQuestObject& object, CLogicActivation&) { object.RestorePickedUp(true); },
         [](QuestObjectTest& test, CQuestObject&) { EXPECT_TRUE(test.Calls().empty()); }},
    };
    WriteObjects();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        CQuestObject& object = MakeObject("plain", "case");
        CLogicActivation activation = Into(object, c.nFlags).WithPartPut(true);
        m_recording.GetHints().TakeStale();
        while (!Inventory().GetItems().empty())
            Inventory().RemoveItem(Inventory().GetItems().back().m_pObject);
        Calls();
        c.setUp(*this, object, activation);
        object.Activate(activation);
        EXPECT_NE(object.GetObjectBlock()->m_nFlags & CQuestLogicController::kReachedFlag, 0);
        EXPECT_TRUE(m_recording.GetHints().IsStale());
        c.check(*this, object);
    }
}

TEST_F(QuestObjectTest, HideAfterLoadComesFromTheConnectorWhenPresent)
{
    WriteObjects();
    CQuestObject& object = MakeObject("plain");
    object.Activate(Into(object, 0));
    EXPECT_FALSE(object.HidesAfterLoad());
    CLogicActivation activation = Into(object, 0);
    TestSupport::SetBool(Properties(activation), "HideAfterLoad", false);
    object.Activate(activation);
    EXPECT_TRUE(object.HidesAfterLoad());
}

// --- Show and hide ---

// An emitter's fade waits for its particles: once its runtime has none alive the entry ends long before its ten
// seconds, and the emitter's object is hidden.
TEST_F(QuestObjectTest, AnEmittersFadeEndsWithItsLastLiveParticle)
{
    WriteObjects();
    auto& fire = dynamic_cast<PlaceSDK::CPlaceGlimObject&>(PlaceObject("fire")->GetObject());
    fire.SetEmitter(CRefPtr<PlaceSDK::CPlaceEmitterRuntime>(new PlaceSDK::CPlaceEmitterRuntime(nullptr, "sparks")));
    ASSERT_FALSE(fire.GetEmitter()->IsAlive());
    CQuestObject& emitter = MakeObject("fire", "emitter");
    emitter.Activate(Into(emitter, 0x04));
    ASSERT_EQ(m_recording.GetObjectAnimations().GetCount(), 1u);
    m_recording.GetConnectors().UpdateObjectAnimations(false, 0.1);
    EXPECT_TRUE(m_recording.GetObjectAnimations().IsEmpty());
    EXPECT_TRUE(emitter.IsHidden());
}

TEST_F(QuestObjectTest, HidingFadesEmittersForTenSecondsAndPlainObjectsAtOnceOrByTheirFadeTime)
{
    WriteObjects();
    auto& fire = dynamic_cast<PlaceSDK::CPlaceGlimObject&>(PlaceObject("fire")->GetObject());
    fire.SetEmitter(CRefPtr<PlaceSDK::CPlaceEmitterRuntime>(new PlaceSDK::CPlaceEmitterRuntime(nullptr, "sparks")));
    CQuestObject& emitter = MakeObject("fire", "emitter");
    ASSERT_TRUE(emitter.IsEmitter());
    emitter.Activate(Into(emitter, 0x04));
    EXPECT_FALSE(fire.GetEmitter()->m_bEmitting);
    ASSERT_EQ(m_recording.GetObjectAnimations().GetCount(), 1u);
    const SObjectAnimation job = m_recording.GetObjectAnimations().At(0);
    EXPECT_EQ(job.pObject, &emitter);
    EXPECT_FLOAT_EQ(static_cast<float>(job.fTotal), 10.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(job.fRemaining), 10.0f);
    EXPECT_EQ(job.nKindFlags, 0x04);
    EXPECT_TRUE(job.bParticleWait);
    EXPECT_FALSE(emitter.IsHidden());
    // Fired by a forced run of the held connectors the picture goes at once, the fade still runs.
    const CLogicActivation immediate = Into(emitter, 0x04);
    TestSupport::SetFloat(Properties(immediate), "Delay", 1.0f);
    Fire(immediate);
    ASSERT_EQ(m_recording.GetObjectAnimations().GetCount(), 1u) << "held by its delay";
    RunHeldConnectorsForced();
    EXPECT_TRUE(emitter.IsHidden());
    EXPECT_EQ(m_recording.GetObjectAnimations().GetCount(), 2u);
    // A connector fade time counts only when the connector has "FadeTime"; a show switches the emitter on at once.
    const CLogicActivation timed = Into(emitter, 0x04);
    TestSupport::SetFloat(Properties(timed), "FadeTime", 2.0f);
    Fire(timed);
    EXPECT_FLOAT_EQ(static_cast<float>(m_recording.GetObjectAnimations().GetEntries().back().fTotal), 2.0f);
    emitter.Activate(Into(emitter, 0x08));
    EXPECT_TRUE(fire.GetEmitter()->m_bEmitting);
    EXPECT_FALSE(emitter.IsHidden());
    EXPECT_EQ(m_recording.GetObjectAnimations().GetCount(), 3u);
    m_recording.GetObjectAnimations().Clear();

    CQuestObject& plain = MakeObject("notched", "plain");
    CLogicActivation hide = Into(plain, 0x04);
    plain.Activate(hide);
    EXPECT_TRUE(plain.IsHidden());
    EXPECT_TRUE(m_recording.GetObjectAnimations().IsEmpty());
    const CLogicActivation show = Into(plain, 0x08);
    TestSupport::SetFloat(Properties(show), "FadeTime", 0.5f);
    Fire(show);
    ASSERT_EQ(m_recording.GetObjectAnimations().GetCount(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(m_recording.GetObjectAnimations().At(0).fTotal), 0.5f);
    EXPECT_EQ(m_recording.GetObjectAnimations().At(0).nKindFlags, 0x08);
    EXPECT_FALSE(m_recording.GetObjectAnimations().At(0).bParticleWait);
    EXPECT_TRUE(plain.IsHidden());
}

TEST_F(QuestObjectTest, APersonShowsItsPictureOnlyAsHeroOrWhenForcedAndCountsShownPersons)
{
    WriteObjects();
    CQuestObject& person = MakeObject("plain", "person");
    TestSupport::SetBool(Block(person), "Person", true);
    Read(person);
    person.Hide();
    person.Activate(Into(person, 0x08));
    EXPECT_EQ(m_recording.GetMessages().GetCharactersShown(), 1);
    EXPECT_TRUE(person.IsHidden());
    for (int i = 0; i < 2; ++i)
        person.Activate(Into(person, 0x04));
    EXPECT_EQ(m_recording.GetMessages().GetCharactersShown(), 0);
    CLogicActivation uncounted = Into(person, 0x08);
    TestSupport::SetBool(Properties(uncounted), "DontShowHidePerson", true);
    person.Activate(uncounted);
    EXPECT_EQ(m_recording.GetMessages().GetCharactersShown(), 0);
    EXPECT_TRUE(m_recording.GetObjectAnimations().IsEmpty());

    // A hero fades by "person_fade_time"; a forced show keeps the connector's fade time (none: at once).
    TestSupport::SetBool(Block(person), "HeroPerson", true);
    Read(person);
    person.Activate(Into(person, 0x08));
    ASSERT_EQ(m_recording.GetObjectAnimations().GetCount(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(m_recording.GetObjectAnimations().At(0).fTotal), 0.25f);
    TestSupport::SetBool(Block(person), "HeroPerson", false);
    Read(person);
    CLogicActivation forced = Into(person, 0x08);
    TestSupport::SetBool(Properties(forced), "ForceShowHidePerson", true);
    person.Activate(forced);
    EXPECT_FALSE(person.IsHidden());
    EXPECT_EQ(m_recording.GetObjectAnimations().GetCount(), 1u);
}

TEST_F(QuestObjectTest, HidingStopsTheInventoryEmitterAndTakesTheItemOutOfTheInventory)
{
    LoadFlightResources();
    WriteObjects();
    CQuestObject& group = MakeObject("box", "box");
    // Taken without a flight, the item comes into view in its cell with the effect its block names.
    TestSupport::SetString(Block(group), "InventoryEmitter", "item_glow");
    group.AppearInCell(Inventory().AddItem(&group, false, true));
    ASSERT_TRUE(group.IsInInventory());
    const CRefPtr<Engine::CGlimEmitterInstance> pEmitter = group.GetInventoryEmitter();
    ASSERT_TRUE(pEmitter);
    ASSERT_NE(pEmitter->m_nEmitting, 0);
    group.Hide();
    EXPECT_EQ(pEmitter->m_nEmitting, 0);
    EXPECT_FALSE(group.GetInventoryEmitter());
    EXPECT_EQ(Inventory().IndexOf(&group), -1);
    const std::vector<PlaceSDK::CPlaceObject*> objects = BoxAndMembers();
    ASSERT_EQ(objects.size(), 3u);
    for (const PlaceSDK::CPlaceObject* pObject : objects)
        EXPECT_TRUE(pObject->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
    group.ShowPlaceObject();
    for (const PlaceSDK::CPlaceObject* pObject : objects)
        EXPECT_FALSE(pObject->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN));
}

// --- Hit tests ---

TEST_F(QuestObjectTest, HitsTakeTheBoundsWithTheirEdgesAndThePolygonAndOnlyAnObjectInPlay)
{
    WriteObjects();
    CQuestObject& plain = MakeObject("plain");
    CQuestObject& notched = MakeObject("notched");
    EXPECT_EQ(notched.GetBounds(), (Engine::Geometry::CRect{200, 100, 300, 200}));
    struct SCase {
        CQuestObject* pObject;
        CVector2 point;
        bool bHit;
    };
    const std::vector<SCase> cases = {
        {&plain, {150, 150}, true},   {&plain, {100, 100}, true},   {&plain, {150.5f, 120}, false},
        {&notched, {220, 180}, true}, {&notched, {280, 120}, false}, {&notched, {280, 180}, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.pObject->HitTest(c.point), c.bHit) << c.point.x << "," << c.point.y;
    EXPECT_FALSE(notched.Overlaps({260, 110, 290, 140}));
    EXPECT_TRUE(notched.Overlaps({260, 110, 290, 160}));
    EXPECT_TRUE(notched.Overlaps({150, 50, 400, 250}));

    const std::vector<std::function<void(CQuestObject&, bool)>> outOfPlay = {
        [](CQuestObject& object, bool bOn) { object.SetActive(!bOn); },
        [](CQuestObject& object, bool bOn) { object.SetAnimating(bOn); },
        [](CQuestObject& object, bool bOn) { object.RestorePickedUp(bOn); },
    };
    for (const auto& set : outOfPlay) {
        set(plain, true);
        EXPECT_FALSE(plain.HitTest({120, 120}));
        EXPECT_FALSE(plain.Overlaps({120, 120, 130, 130}));
        set(plain, false);
        EXPECT_TRUE(plain.HitTest({120, 120}));
    }
}

TEST_F(QuestObjectTest, AnObjectIsCoveredWhenHiddenOrWhenAnActiveCoverHidesMoreThanHalfOfIt)
{
    WriteObjects();
    EXPECT_FALSE(MakeObject("plain").IsCovered());
    struct SCase {
        Engine::Geometry::CRect coverBounds;
        bool bCoverActive;
        bool bCovered;
    };
    const std::vector<SCase> cases = {
        {{100, 100, 126, 150}, true, true},
        {{100, 100, 125, 150}, true, false},
        {{0, 0, 400, 400}, false, false},
        {{200, 200, 300, 300}, true, false},
    };
    CQuestObject* pLast = nullptr;
    for (const SCase& c : cases) {
        // "plain" and, on the case's bounds, the place object its block names as the cover.
        TestSupport::CPlaceBuilder place;
        place.Layer("objects");
        place.Object("plain").Sprite(1).At(100, 100).Size(50, 50);
        place.Object("cover")
            .Sprite(1)
            .At(c.coverBounds.left, c.coverBounds.top)
            .Size(c.coverBounds.right - c.coverBounds.left, c.coverBounds.bottom - c.coverBounds.top);
        WritePlace("objects", place);
        CQuestObject& object = MakeObject("plain");
        CQuestObject& cover = MakeObject("cover", "cover");
        m_recording.GetChapter().RegisterPlaceObject(&cover.GetPlaceObject()->GetObject(), &cover,
                                                     cover.GetObjectBlock());
        TestSupport::SetObject(Block(object), "ObjectHideInClassicHO",
                               TestSupport::PlacePath(m_loadedPlaces.back()->GetPath().CStr(), "objects", {"cover"}));
        object.ReadObjectBlock();
        ASSERT_EQ(object.GetCoveringObject(), &cover);
        cover.SetActive(c.bCoverActive);
        EXPECT_EQ(object.IsCovered(), c.bCovered) << c.coverBounds.right;
        pLast = &object;
    }
    CQuestObject& object = *pLast;
    object.Hide();
    EXPECT_TRUE(object.IsCovered());
    object.SetActive(false);
    EXPECT_FALSE(object.IsCovered());
}

TEST_F(QuestObjectTest, OnlyTheBindingWidensTheBoundsByTheRegionAndTheOutlineAlphaIsQuantized)
{
    TestSupport::CPlaceBuilder place;
    place.Layer("objects");
    place.Object("wide").Sprite(1).At(0, 0).Size(100, 100);
    place.Mask({{0.0f, 0.0f}, {1.5f, 0.0f}, {1.5f, 1.0f}, {0.0f, 1.0f}});
    place.Layer("stroke");
    place.Object("wide").Sprite(1).At(0, 0).Size(10, 10);
    WritePlace("wide", place);
    CQuestObject& object = MakeObject("wide");
    EXPECT_EQ(object.GetBounds(), (Engine::Geometry::CRect{0, 0, 150, 100}));
    EXPECT_TRUE(object.HitTest({140, 50}));
    object.SyncTransform();
    EXPECT_EQ(object.GetBounds(), (Engine::Geometry::CRect{0, 0, 100, 100}));
    EXPECT_GT(object.GetPolygon().GetPointCount(), 0);

    // The outline is read with its alpha put out; coloured afterwards.
    PlaceSDK::CPlaceObject& stroke = m_loadedPlaces.back()->GetLayer("stroke")->GetObject("wide")->GetObject();
    ASSERT_EQ(object.GetOutlines(), (std::vector<PlaceSDK::CPlaceObject*>{&stroke}));
    EXPECT_EQ(stroke.GetColor().a, 0.0f);
    stroke.SetColor({0.3f, 1.0f, 0.0f, 1.0f});
    object.SetAlpha(0.5f);
    EXPECT_EQ(stroke.GetColor().a, 127.0f / 255.0f);
    EXPECT_EQ(stroke.GetColor().r, 76.0f / 255.0f);
    EXPECT_EQ(stroke.GetColor().g, 1.0f);
}

TEST_F(QuestObjectTest, TheSortKeyCountsLayersByThousandsAndMembersByTheirGroup)
{
    WriteObjects();
    auto* pLocation = m_recording.GetControllerTable().Create<CQuestLocationController>(
        &m_recording, m_loadedPlaces.back().Get(), false);
    CQuestObject& plain = MakeObject("plain");
    CQuestObject& box = MakeObject("box");
    plain.SetLocation(pLocation);
    box.SetLocation(pLocation);
    plain.ComputeSortKey();
    box.ComputeSortKey();
    // The builder's unnamed layer comes first.
    EXPECT_EQ(plain.GetOrderKey(), 1000);
    EXPECT_EQ(box.GetOrderKey(), 1002);
    WriteObjects();
    CQuestObject& elsewhere = MakeObject("plain");
    elsewhere.SetLocation(pLocation);
    elsewhere.ComputeSortKey();
    EXPECT_EQ(elsewhere.GetOrderKey(), -1);
}

// --- Frame update ---

TEST_F(QuestObjectTest, TheUpdateFadesTheCounterAndTheStrokeAndFollowsThePlaceObject)
{
    WriteObjects();
    // The outline's rate is 1 / "stroke_fade_time" of the game settings (0.5 s): 2 a second.
    CQuestObject& object = MakeObject("plain");
    ASSERT_EQ(object.GetOutlines(), (std::vector<PlaceSDK::CPlaceObject*>{&Outline()}));
    // Its one part is put: the counter flashes.
    object.AddPart(&object);
    object.Activate(Into(object, CQuestObject::kFlagAddPart));
    ASSERT_EQ(object.GetPartsCounter(), 1);
    ASSERT_EQ(object.GetCounterFlash(), 1.0f);
    object.UpdateStep(1.0, 0.1, true);
    EXPECT_FLOAT_EQ(object.GetCounterFlash(), 0.8f);
    EXPECT_FLOAT_EQ(object.GetCounterAlpha(), 0.8f);
    TestSupport::SetBool(Block(object), "AlwaysShowCounter", true);
    Read(object);
    object.UpdateStep(1.1, 0.1, true);
    EXPECT_FLOAT_EQ(object.GetCounterAlpha(), 0.8f);

    // A hover lifts the outline; without one the next step lowers it.
    object.OnHover(1.2, 0.1);
    object.OnHover(1.3, 0.1);
    EXPECT_FLOAT_EQ(object.GetHighlightAlpha(), 0.4f);
    object.UpdateStep(1.3, 0.1, true);
    EXPECT_FLOAT_EQ(object.GetHighlightAlpha(), 0.4f);
    object.UpdateStep(1.4, 0.1, true);
    EXPECT_FLOAT_EQ(object.GetHighlightAlpha(), 0.2f);
    EXPECT_NEAR(Outline().GetColor().a, 0.2f, 1.0f / 255.0f);

    // Only an object of the current location follows its moved place object.
    PlaceObject("plain")->GetObject().GetTransform().position.x = 300.0f;
    object.UpdateStep(1.5, 0.1, false);
    EXPECT_EQ(object.GetBounds().left, 100.0f);
    object.UpdateStep(1.6, 0.1, true);
    EXPECT_EQ(object.GetBounds().left, 300.0f);
    EXPECT_EQ(object.GetTrackedPosition().x, 300.0f);
}

TEST_F(QuestObjectTest, APendingArrivalIsReportedOnceWithItsCellEffectAndTheStrokeWaits)
{
    LoadFlightResources();
    WriteObjects();
    // The picture that flies is a sprite object, as the pictures of content are.
    PlaceObject("plain")->GetObject().SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPRITE);
    CQuestObject& object = MakeObject("plain", "item");
    ASSERT_EQ(object.GetOutlines(), (std::vector<PlaceSDK::CPlaceObject*>{&Outline()}));
    object.SetHighlightAlpha(0.6f);
    // The item flies into its cell, 0, whose effect waits for the landing; its first frame only pulses it.
    ASSERT_EQ(Inventory().AddItem(&object, true, false), 0);
    ASSERT_TRUE(object.IsFlying());
    Frame(object, 0.1);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(object.GetPendingCellEffect(), 0);
    EXPECT_TRUE(Inventory().GetCellEffects().empty());

    // Frames pass until the flight lands; the frame that lands it reports it.
    int32_t nFrames = 0;
    while (object.IsFlying() && nFrames++ < 1000) {
        ASSERT_TRUE(Calls().empty());
        Frame(object, 0.1);
    }
    ASSERT_FALSE(object.IsFlying());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"OnHiddenPartPut item"}));
    EXPECT_FALSE(object.IsArrivalPending());
    EXPECT_EQ(object.GetPendingCellEffect(), -1);
    EXPECT_EQ(Inventory().GetCellEffects().size(), 1u);
    EXPECT_FLOAT_EQ(object.GetHighlightAlpha(), 0.6f);
    Frame(object, 0.1);
    EXPECT_TRUE(Calls().empty());

    // A return flight lands without a report.
    object.FlyToInventory(m_recording.GetClocks().GetGameTweens(), 0, 1, {-1.0f, -1.0f}, {300.0f, 300.0f});
    ASSERT_TRUE(object.IsReturnFlight());
    nFrames = 0;
    while (object.IsFlying() && nFrames++ < 1000)
        Frame(object, 0.1);
    ASSERT_FALSE(object.IsFlying());
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(object.IsArrivalPending());
}

// --- Save ---

TEST_F(QuestObjectTest, TheSaveIsNineteenBytesInOrderAndALoadSetsTheGroupsVisibility)
{
    WriteObjects();
    CQuestObject& group = MakeObject("box", "box");
    // The counters' alphas come from an earlier save (a complete counter fades, and then the parts would count as
    // complete); the rest comes from connectors and the inventory.
    std::vector<uint8_t> earlier =
        TestSupport::CByteWriter().U8(1).U8(0).U8(1).U8(0).U8(0).I32(0).U8(0).F32(0.5f).F32(0.25f).U8(0).Data();
    CMemFile earlierFile(earlier.data(), static_cast<int>(earlier.size()));
    CArchive earlierReader(&earlierFile, false);
    ASSERT_TRUE(group.Serialize(earlierReader));
    CLogicActivation hideAfterLoad = Into(group, 0);
    TestSupport::SetBool(Properties(hideAfterLoad), "HideAfterLoad", true);
    group.Activate(hideAfterLoad);
    ASSERT_TRUE(group.HidesAfterLoad());
    group.SetInInventory(true);
    for (int i = 0; i < 3; ++i)
        group.Activate(Into(group, CQuestObject::kFlagAddPart));
    ASSERT_EQ(group.GetPartsCounter(), 3);
    group.SetFound(true);
    const std::vector<uint8_t> expected =
        TestSupport::CByteWriter().U8(1).U8(1).U8(1).U8(1).U8(0).I32(3).U8(0).F32(0.5f).F32(0.25f).U8(1).Data();
    CMemFile file;
    CArchive writer(&file, true);
    EXPECT_TRUE(group.Serialize(writer));
    EXPECT_EQ(std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize()), expected);

    CQuestObject& loaded = MakeObject("box", "copy");
    std::vector<uint8_t> bytes =
        TestSupport::CByteWriter().U8(0).U8(0).U8(7).U8(0).U8(2).I32(-1).U8(1).F32(0.0f).F32(1.0f).U8(0).Data();
    CMemFile in(bytes.data(), static_cast<int>(bytes.size()));
    CArchive reader(&in, false);
    EXPECT_TRUE(loaded.Serialize(reader));
    const std::vector<PlaceSDK::CPlaceObject*> objects = BoxAndMembers();
    ASSERT_EQ(objects.size(), 3u);
    for (const PlaceSDK::CPlaceObject* pObject : objects)
        EXPECT_TRUE(pObject->HasFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN)) << pObject->GetName().CStr();
    EXPECT_FALSE(loaded.HidesAfterLoad());
    EXPECT_TRUE(loaded.IsActive());
    EXPECT_TRUE(loaded.IsPickedUp());
    EXPECT_EQ(loaded.GetPartsCounter(), -1);
    EXPECT_TRUE(loaded.ArePartsComplete());
    EXPECT_EQ(loaded.GetHOCounterAlpha(), 1.0f);

    bytes.resize(7);
    CMemFile cut(bytes.data(), static_cast<int>(bytes.size()));
    CArchive cutReader(&cut, false);
    EXPECT_EQ(TestSupport::ErrorOf([&] { loaded.Serialize(cutReader); }),
              "Archive serialization error: Cannot read 4 bytes, 2 readed");
}

TEST_F(QuestObjectTest, TheDebugLabelSpellsActiveVisibleAndPickedUpAndTheColourFollows)
{
    WriteObjects();
    CQuestObject& object = MakeObject("plain", "vase");
    EXPECT_EQ(std::string(object.GetDebugLabel().CStr()), "vase (AVp)");
    EXPECT_EQ(object.GetDebugColor().g, 1.0f);
    object.SetActive(false);
    object.Hide();
    object.RestorePickedUp(true);
    EXPECT_EQ(std::string(object.GetDebugLabel().CStr()), "vase (avP)");
    const Engine::CColor color = object.GetDebugColor();
    EXPECT_EQ(color.r, 0.5f);
    EXPECT_EQ(color.g, 0.5f);
    EXPECT_EQ(color.b, 0.0f);
}

// --- Hint points ---

TEST_F(QuestObjectTest, AHintAimsAtTheReferencePointTheOnlyControlPointOrTheCachedArrowPoint)
{
    WriteObjects({{0.504f, 0.256f}});
    CQuestObject& one = MakeObject("pointed");
    EXPECT_EQ(one.GetHintPoint(), (CVector2{50.0f, 26.0f}));
    EXPECT_EQ(CQuestObject::GetControlPointScreenPos(PlaceObject("pointed")->GetObject(), 0), (CPoint{50, 26}));
    CQuestObject& none = MakeObject("plain");
    EXPECT_EQ(none.GetHintPoint(), (CVector2{100.0f, 100.0f}));
    TestSupport::SetBool(Block(none), "CanBeHiddenInHO", true);
    none.ReadObjectBlock();
    EXPECT_EQ(none.GetHintPoint(), (CVector2{125.0f, 125.0f}));
    none.Hide();
    EXPECT_EQ(none.GetHintPoint(), (CVector2{100.0f, 100.0f}));

    // The screen is 1024 x 768; the arrow stays 40 in from the sides and 30 from the top and bottom.
    struct SCase {
        std::pair<float, float> first, aim;
        CVector2 expected;
    };
    const std::vector<SCase> cases = {
        {{1.0f, 1.0f}, {5.0f, 4.0f}, {500.0f, 400.0f}},
        {{1.0f, 1.0f}, {1.0f, -10.0f}, {100.0f, 30.0f}},
        {{1.0f, 1.0f}, {20.0f, 1.0f}, {984.0f, 100.0f}},
        {{5.0f, 5.0f}, {5.0f, 9.0f}, {500.0f, 738.0f}},
    };
    for (const SCase& c : cases) {
        WriteObjects({c.first, c.aim});
        CQuestObject& arrow = MakeObject("pointed");
        const CVector2 point = arrow.GetHintPoint();
        EXPECT_NEAR(point.x, c.expected.x, 0.001f) << c.aim.first << "," << c.aim.second;
        EXPECT_NEAR(point.y, c.expected.y, 0.001f) << c.aim.first << "," << c.aim.second;
        PlaceObject("pointed")->GetObject().GetTransform().position.x = 7.0f;
        EXPECT_EQ(arrow.GetHintPoint(), point);
    }
}

TEST_F(QuestObjectTest, RandomPointsLieInsideAndEveryRegionEnds)
{
    WriteObjects();
    CQuestObject& notched = MakeObject("notched", "notched");
    CQuestObject::GetHintRandom().Seed(7);
    for (int i = 0; i < 50; ++i) {
        const CPoint p = notched.GetRandomPointInside();
        EXPECT_TRUE(p.x >= 200 && p.x < 300 && p.y >= 100 && p.y < 200);
        EXPECT_FALSE(p.x > 250 && p.y < 150) << p.x << "," << p.y;
    }
    // A sliver without a whole point: the region of a square like "plain" runs through (110.2, 110.2),
    // (110.8, 110.2) and (110.5, 110.8); and a one pixel wide rectangle.
    TestSupport::CPlaceBuilder place;
    place.Layer("objects");
    place.Object("sliver").Sprite(1).At(100, 100).Size(50, 50);
    place.Mask({{0.204f, 0.204f}, {0.216f, 0.204f}, {0.21f, 0.216f}});
    place.Object("thin").Sprite(1).At(40.3f, 10.0f).Size(0.9f, 50.0f);
    WritePlace("slivers", place);
    CQuestObject& sliver = MakeObject("sliver", "sliver");
    ASSERT_TRUE(sliver.HasPolygon());
    ASSERT_GT(sliver.GetPolygon().GetPointCount(), 0);
    EXPECT_EQ(sliver.GetRandomPointInside(), (CPoint{125, 125}));
    CQuestObject& thin = MakeObject("thin", "thin");
    ASSERT_FALSE(thin.HasPolygon());
    ASSERT_NEAR(thin.GetBounds().left, 40.3f, 1e-4f);
    ASSERT_NEAR(thin.GetBounds().right, 41.2f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(thin.GetRandomPointInside().x, 40);
}

TEST_F(QuestObjectTest, AnEmptyRegionIsLoggedWithItsLocationAndGivesTheCentre)
{
    // A square like "plain" whose region spline has no points.
    TestSupport::CPlaceBuilder place;
    place.Layer("objects");
    place.Object("rope").Sprite(1).At(100, 100).Size(50, 50);
    place.Mask({});
    WritePlace("rope", place);
    CQuestObject& object = MakeObject("rope", "rope");
    ASSERT_TRUE(object.HasPolygon());
    ASSERT_EQ(object.GetPolygon().GetPointCount(), 0);
    auto* pLocation = m_recording.GetControllerTable().Create<CQuestLocationController>(&m_recording, nullptr, false);
    pLocation->SetName("harbour");
    object.SetLocation(pLocation);
    TestSupport::CLogCapture log;
    EXPECT_EQ(object.GetRandomPointInside(), (CPoint{125, 125}));
    const std::vector<std::string> lines = log.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Invalid spline on object: rope, Location: harbour"),
              lines.end());
}

}  // namespace
}  // namespace PuzzleTest
