// The location's drawing as the null driver records it: which objects of which layers reach the screen, the clip,
// the puzzle's slot, the dimmed colours, the touch-screen mask and the fade zoom.

#include "engine/core/Exception.h"
#include "game/quest/QuestObject.h"
#include "game/quest/tests/PuzzleFixture.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/NullGameGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

// A puzzle that records its draws as "puzzle <alpha>".
class CDrawnRenderPuzzle : public TestSupport::CQuietTestPuzzle {
public:
    CDrawnRenderPuzzle(CPartGame* pPart, std::vector<std::string>& draws, LogicSDK::CLogicBlock* pBlock = nullptr)
        : CQuietTestPuzzle(pPart, pBlock), m_pDraws(&draws)
    {
    }
    void Render(float fAlpha, Engine::Graphics::CDrawContext&) override
    {
        m_pDraws->push_back("puzzle " + std::to_string(fAlpha).substr(0, 4));
    }

private:
    std::vector<std::string>* m_pDraws;
};

// A quest object that draws itself when asked to, recording "Render".
class CDrawnRenderObject : public CQuestObject {
public:
    CDrawnRenderObject(CPartGame* pPart, std::vector<std::string>& events) : CQuestObject(pPart), m_pEvents(&events) {}
    bool HasCustomRender() const override { return m_bCustomRender; }
    void Render(float) override { m_pEvents->push_back("Render"); }
    bool m_bCustomRender = false;

private:
    std::vector<std::string>* m_pEvents;
};

// The game graphics' black bars, as "x y w h".
class CMaskRecorder : public TestSupport::CNullGameGraphics {
public:
    void FillRect(float x, float y, float w, float h, uint32_t nColour) override
    {
        char line[80];
        std::snprintf(line, sizeof line, "%g %g %g %g %08X", x, y, w, h, nColour);
        m_rects.emplace_back(line);
    }
    std::vector<std::string> m_rects;
};

class LocationRender : public PuzzleTest::PuzzleFixture {
protected:
    ~LocationRender() override
    {
        m_part.GetChapter().ClearLocationsAndObjects();
        m_app.SetGameGraphics(nullptr);
    }
    // 10 x 10 sprites whose left edge tells them apart.
    TestSupport::CPlaceBuilder& Put(const char* pName, float x, float y = 0.0f)
    {
        return m_place.Object(pName).Sprite(1).At(x, y).Size(10, 10);
    }
    CQuestLocationController& Location()
    {
        if (!m_pLocation)
            m_pLocation = std::make_unique<CQuestLocationController>(&m_part, m_place.File(), false);
        return *m_pLocation;
    }
    TestSupport::CGraphics_Null& Drawing()
    {
        TestSupport::CGraphics_Null& graphics = m_app.Graphics();
        if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
            EXPECT_TRUE(graphics.CreateQuadBatch());
        }
        graphics.ClearCalls();
        return graphics;
    }
    // The left edges of the quads drawn, in order.
    std::vector<float> Lefts()
    {
        std::vector<float> lefts;
        for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
            lefts.push_back(quad.left);
        return lefts;
    }
    uint32_t ColourAt(float fLeft)
    {
        for (const TestSupport::SDrawnQuad& quad : m_app.Graphics().DrawnQuads())
            if (quad.left == fLeft)
                return quad.color;
        ADD_FAILURE() << "nothing drawn at " << fLeft;
        return 0;
    }
    // A quest object of the game part that drives the place object.
    CDrawnRenderObject& Drive(PlaceSDK::CPlaceObject* pObject)
    {
        auto* pQuest = m_part.GetControllerTable().Create<CDrawnRenderObject>(&m_part, m_events);
        pQuest->BindPlaceObject(pObject->GetInstance());
        m_part.GetChapter().AddQuestObject(pQuest);
        m_part.GetChapter().RegisterPlaceObject(pObject, pQuest, pQuest->GetObjectBlock());
        return *pQuest;
    }
    // The properties of the object's block; an object without one gets a block of the logic first.
    PlaceSDK::CPlaceCustomProperties& Block(CQuestObject& object)
    {
        if (object.GetObjectBlock() == nullptr)
            object.BindObjectBlock(
                TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "person"));
        return object.GetObjectBlock()->m_properties;
    }
    // The object's block read by the loader, as the chapter load reads it.
    void Read(CQuestObject& object) { m_part.GetLoader().ReadObjectSettings(object); }

    TestSupport::CPlaceBuilder m_place{&m_app.Graphics()};
    std::unique_ptr<CQuestLocationController> m_pLocation;
    std::vector<std::string> m_events;
    std::vector<std::string> m_draws;
};

TEST_F(LocationRender, LayersNamedPickupOrWithAnAtSignAreLeftOutAndThePuzzleTakesItsSlotUntilNoclip)
{
    m_place.Layer("bg");
    Put("a", 0);
    Put("render_minigame", 20);
    Put("b", 40);
    Put("noclip", 60);
    Put("c", 80);
    m_place.Layer("pickup");
    Put("taken", 100);
    m_place.Layer("a@b");
    Put("other", 120);
    m_place.Layer("pickup2");
    Put("kept", 140);
    m_place.Layer("Pickup");
    Put("case", 160);

    Drawing();
    Location().Render(1.0f, 1.0f, false, false, false, true, false);
    // Without a puzzle the slot is an object like the others; "noclip" itself never shows.
    EXPECT_EQ(Lefts(), (std::vector<float>{0, 20, 40, 80, 140, 160}));

    // A puzzle the location keeps once it is done.
    LogicSDK::CLogicBlock* pKeptBlock =
        TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateActionObjectBlock(), "kept");
    TestSupport::SetBool(pKeptBlock->m_properties, "DontDestroyWhenDoneUntilExitFromLocation", true);
    auto* pPuzzle = new CDrawnRenderPuzzle(&m_part, m_draws, pKeptBlock);
    Location().SetActiveLogicObject(pPuzzle);
    Drawing();
    Location().Render(0.5f, 1.0f, false, false, false, true, false);
    EXPECT_EQ(Lefts(), (std::vector<float>{0, 80, 140, 160}));
    EXPECT_EQ(m_draws, (std::vector<std::string>{"puzzle 0.50"}));

    // A finished puzzle kept in the location takes the slot the same way.
    pPuzzle->MarkCompleted();
    Location().CompleteLogicObject(0.0, 0.0);
    ASSERT_FALSE(Location().GetActiveLogicObject());
    ASSERT_EQ(Location().GetKeptLogicObject().Get(), pPuzzle);
    Drawing();
    Location().Render(1.0f, 1.0f, false, false, false, true, false);
    EXPECT_EQ(Lefts(), (std::vector<float>{0, 80, 140, 160}));
    EXPECT_EQ(m_draws.size(), 2u);

    // Drawn as a picture (not interactive), the walk with "noclip" still gives the puzzle its slot.
    Drawing();
    Location().Render(1.0f, 1.0f, false, false, false, false, false);
    EXPECT_EQ(Lefts(), (std::vector<float>{0, 80, 140, 160}));
    EXPECT_EQ(m_draws.size(), 3u);
}

TEST_F(LocationRender, TheClipRectangleGoesThroughTheWindowTransformAndEndsAtNoclip)
{
    m_place.Layer("bg");
    Put("cliprect", 10, 20).Size(100, 50);
    Put("inside", 20, 30);
    Put("outside", 300, 30);
    Put("noclip", 500, 500);
    Put("free", 400, 30);
    m_part.GetSpaces().SetView(CMatrix23{2.0f, 0.0f, 5.0f, 0.0f, 2.0f, 7.0f});

    TestSupport::CGraphics_Null& graphics = Drawing();
    Location().Render(1.0f, 1.0f, false, false, false, true, false);
    const std::vector<TestSupport::SGraphicsCall> scissors = graphics.CallsNamed("gSetScissorRect");
    ASSERT_EQ(scissors.size(), 1u);
    EXPECT_EQ(scissors[0].args, (std::vector<double>{25, 47, 200, 100}));
    // "cliprect" itself lies inside its own rectangle.
    EXPECT_EQ(Lefts(), (std::vector<float>{10, 20, 400}));

    // Without "cliprect" nothing is clipped.
    TestSupport::CPlaceBuilder open(&m_app.Graphics());
    open.Layer("bg").Object("far").Sprite(1).At(300, 30).Size(10, 10);
    CQuestLocationController unclipped(&m_part, open.File(), false);
    Drawing();
    unclipped.Render(1.0f, 1.0f, false, false, false, true, false);
    EXPECT_EQ(Lefts(), (std::vector<float>{300}));
    EXPECT_TRUE(graphics.CallsNamed("gSetScissorRect").empty());
}

TEST_F(LocationRender, ObjectsThatDrawThemselvesDoSoOnlyWhenTheDrawingIsInteractive)
{
    m_place.Layer("bg");
    Put("widget", 0);
    Put("plain", 20);
    CDrawnRenderObject& widget = Drive(m_place.ObjectAt(0));
    widget.m_bCustomRender = true;

    Drawing();
    Location().Render(1.0f, 1.0f, false, false, false, true, false);
    EXPECT_EQ(Lefts(), (std::vector<float>{20}));
    EXPECT_EQ(m_events, (std::vector<std::string>{"Render"}));

    m_events.clear();
    Drawing();
    Location().Render(1.0f, 1.0f, false, false, false, false, false);
    EXPECT_EQ(Lefts(), (std::vector<float>{0, 20}));
    EXPECT_TRUE(m_events.empty());
}

TEST_F(LocationRender, AWindowLocationDrawsItsBackgroundUnlessSkippedAndNeverBothWhenAskedForOne)
{
    TestSupport::CPlaceBuilder background(&m_app.Graphics());
    background.Layer("bg").Object("back").Sprite(1).At(200, 0).Size(10, 10);
    m_place.Layer("bg");
    Put("front", 0);
    Location().SetBackgroundPlace(background.File());

    struct SCase {
        bool bSkipBackground, bBackgroundOnly;
        std::vector<float> lefts;
    };
    for (const SCase& c : {SCase{false, false, {200, 0}}, SCase{true, false, {0}}, SCase{false, true, {200}}}) {
        Drawing();
        Location().Render(1.0f, 1.0f, c.bSkipBackground, c.bBackgroundOnly, false, true, false);
        EXPECT_EQ(Lefts(), c.lefts) << c.bSkipBackground << c.bBackgroundOnly;
    }
    // Skipping the background on touch screens skips it only there.
    Drawing();
    Location().Render(1.0f, 1.0f, false, false, false, true, true);
    EXPECT_EQ(Lefts(), (std::vector<float>{200, 0}));
}

TEST_F(LocationRender, DimmedDrawingDarkensObjectsAndLetsPersonsShineThroughByTheirAlpha)
{
    // "render_black_max_alpha" is 0.6: a dim level of 0.5 (the game part's update darkens by steps while a person
    // shows) leaves k = 0.7.
    m_part.GetFrame().AdvanceCharacterDim(0.5f);
    m_place.Layer("bg");
    Put("wall", 0);
    Put("half", 20);
    Put("whole", 40);
    Put("hidden", 60);
    m_place.ObjectAt(0)->SetColor({1.0f, 0.5f, 1.0f, 1.0f});
    CDrawnRenderObject& half = Drive(m_place.ObjectAt(1));
    TestSupport::SetBool(Block(half), "Person", true);
    Read(half);
    // The person shows (its message names it) and half its fade time passes; the other person's passes whole.
    half.SetPersonShown(true);
    half.UpdateStep(0.0, half.GetPersonFadeTime() / 2.0, false);
    ASSERT_FLOAT_EQ(half.GetPersonAlpha(), 0.5f);
    CDrawnRenderObject& whole = Drive(m_place.ObjectAt(2));
    TestSupport::SetBool(Block(whole), "Person", true);
    Read(whole);
    whole.SetPersonShown(true);
    whole.UpdateStep(0.0, whole.GetPersonFadeTime(), false);
    ASSERT_FLOAT_EQ(whole.GetPersonAlpha(), 1.0f);
    Drive(m_place.ObjectAt(3));
    m_place.ObjectAt(3)->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);

    Drawing();
    Location().RenderZoomed(1.0f, true);
    EXPECT_EQ(Lefts(), (std::vector<float>{0, 20, 40}));
    // Red in the low byte: 0.7 of 255 rounds to 178, 0.35 to 89; f = 0.7 + 0.3 x 0.5 = 0.85 gives 217.
    EXPECT_EQ(ColourAt(0), 0xFFB259B2u);
    EXPECT_EQ(ColourAt(20), 0xFFD9D9D9u);
    EXPECT_EQ(ColourAt(40), 0xFFFFFFFFu);
    // The colours are put back.
    EXPECT_FLOAT_EQ(m_place.ObjectAt(0)->GetColor().g, 0.5f);
    EXPECT_FLOAT_EQ(m_place.ObjectAt(1)->GetColor().r, 1.0f);
}

TEST_F(LocationRender, DimmedDrawingKeepsTheLayersOrderAsTheUndimmedDrawingDoes)
{
    m_part.GetFrame().AdvanceCharacterDim(1.0f);
    m_place.Layer("bg");
    Put("backdrop", 0);
    Put("door", 20);
    // The backdrop's picture is made after the door's, as a location's own pictures load after the chapter's items.
    m_place.ObjectAt(1)->SetSpriteInstance(Sprite("door", 10, 10, PuzzleTest::Fill({90, 60, 40, 255})));
    m_place.ObjectAt(0)->SetSpriteInstance(Sprite("backdrop", 10, 10, PuzzleTest::Fill({30, 40, 60, 255})));
    for (const bool bDimmed : {false, true}) {
        SCOPED_TRACE(bDimmed ? "dimmed" : "undimmed");
        Drawing();
        if (bDimmed)
            Location().RenderZoomed(1.0f, true);
        else
            Location().Render(1.0f, 1.0f, false, false, false, true, false);
        EXPECT_EQ(Lefts(), (std::vector<float>{0, 20}));
    }
}

TEST_F(LocationRender, APersonWithItsOwnLayerIsDrawnAsThatLayerCentredOnItAndMirroredWhenFlipped)
{
    m_part.GetFrame().AdvanceCharacterDim(1.0f);
    m_part.GetSpaces().SetViewFit(m_part.GetSpaces().GetViewOffset(), {1.0f, 1.0f});
    m_place.Layer("bg");
    Put("person", 100, 100).Size(20, 20);
    m_place.ObjectAt(0)->SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    CDrawnRenderObject& person = Drive(m_place.ObjectAt(0));
    // The person's layer lies in a place of the chapter's place files, its objects drawn with 10 x 10 sprites.
    TestSupport::CPlaceBuilder people;
    people.Layer("person@layer");
    people.Object("rect").Sprite(1).At(0, 0).Size(40, 40);
    people.Object("face").Sprite(1).At(30, 10).Size(10, 10);
    const std::string peoplePath = WritePlace("people", people);
    MarkSprites("person@layer");
    for (const char* pName : {"rect", "face"})
        Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(
            &m_loadedPlaces.back()->GetLayer("person@layer")->GetObject(pName)->GetObject())
            ->SetSpriteInstance(Sprite(pName, 10, 10, PuzzleTest::Fill({255, 255, 255, 255})));
    TestSupport::SetBool(Block(person), "Person", true);
    TestSupport::SetPlaceLayer(Block(person), "PersonPlaceLayer", peoplePath.c_str(), "person@layer");
    Read(person);
    person.SetPersonShown(true);
    person.UpdateStep(0.0, person.GetPersonFadeTime(), false);
    ASSERT_FLOAT_EQ(person.GetPersonAlpha(), 1.0f);

    Drawing();
    Location().RenderZoomed(1.0f, true);
    // The layer's "rect" centre (20, 20) lands on the person's centre (110, 110); full brightness, half alpha.
    std::vector<TestSupport::SDrawnQuad> quads = m_app.Graphics().DrawnQuads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].left, 90.0f);
    EXPECT_FLOAT_EQ(quads[1].left, 120.0f);
    EXPECT_EQ(quads[1].color, 0x7FFFFFFFu);

    TestSupport::SetBool(Block(person), "PersonFlip", true);
    Read(person);
    Drawing();
    Location().RenderZoomed(1.0f, true);
    quads = m_app.Graphics().DrawnQuads();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[1].left, 90.0f);
    EXPECT_FLOAT_EQ(quads[1].right, 100.0f);
    EXPECT_TRUE(m_app.Graphics().GetTransform().IsIdentity());

    // A person layer without "rect" is refused with the place's message.
    TestSupport::CPlaceBuilder bare;
    bare.Layer("nobody").Object("face").Sprite(1).Size(10, 10);
    TestSupport::SetPlaceLayer(Block(person), "PersonPlaceLayer", WritePlace("bare", bare).c_str(), "nobody");
    Read(person);
    EXPECT_THROW(Location().RenderZoomed(1.0f, true), Engine::CException);
}

TEST_F(LocationRender, TouchScreensMaskLeftAboveAndRightOfTheWorkspaceButNotBelow)
{
    CMaskRecorder mask;
    m_app.SetGameGraphics(&mask);
    m_place.Layer("bg");
    Put("workspace", 100, 50).Size(800, 600);

    // Without touch input nothing is masked.
    Drawing();
    Location().Render(1.0f, 1.0f, false, false, false, true, false);
    EXPECT_TRUE(mask.m_rects.empty());

    Location().RenderWorkspaceMask(*m_place.File());
    EXPECT_EQ(mask.m_rects, (std::vector<std::string>{"0 0 100 768 FF000000", "0 0 1024 50 FF000000",
                                                      "900 0 125 768 FF000000"}));
}

TEST_F(LocationRender, TheFadeZoomScalesAboutTheRectCentreOrTheZoomPointAlongEitherCurve)
{
    // "location_fade_min_zoom" is 0.8.
    m_place.Layer("bg");
    Put("rect", 0, 0).Size(1024, 768);
    CMatrix23 zoom;
    EXPECT_EQ(Location().GetFadeZoom(zoom, 0.5f, false), (CVector2{512.0f, 384.0f}));
    EXPECT_FLOAT_EQ(zoom.a, 0.9f);
    EXPECT_FLOAT_EQ(zoom.d, 0.9f);
    EXPECT_NEAR(zoom.tx, 51.2f, 1e-3f);
    EXPECT_NEAR(zoom.ty, 38.4f, 1e-3f);
    // The quadratic eases in: a quarter of the way gives an eighth of the zoom.
    Location().GetFadeZoom(zoom, 0.25f, false);
    EXPECT_FLOAT_EQ(zoom.a, 0.8f + 0.2f * 0.125f);

    for (const bool bBack : {false, true}) {
        Location().GetFadeZoom(zoom, 1.0f, bBack);
        EXPECT_FLOAT_EQ(zoom.a, 1.0f) << bBack;
        EXPECT_NEAR(zoom.tx, 0.0f, 1e-3f) << bBack;
    }
    Location().GetFadeZoom(zoom, 0.8f, true);
    EXPECT_GT(zoom.a, 1.0f);

    // A zoom point moves the centre there; the centred form ignores it.
    Location().SetZoomPoint(100.0f, 200.0f);
    EXPECT_EQ(Location().GetFadeZoom(zoom, 0.5f, false), (CVector2{100.0f, 200.0f}));
    EXPECT_NEAR(zoom.tx, 10.0f, 1e-3f);
    EXPECT_NEAR(zoom.ty, 20.0f, 1e-3f);
    EXPECT_EQ(Location().GetFadeZoomCentred(zoom, 0.5f, false), (CVector2{512.0f, 384.0f}));
    EXPECT_NEAR(zoom.tx, 51.2f, 1e-3f);
}

}  // namespace
