// The grave hints of the menu scene (areas, hover fade, pop-up scale, placement and text) and the bonus chapter's
// balloon.

#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "game/mainmenu/GraveHints.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/SavedProfiles.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "game/mainmenu/tests/MenuFixture.h"

namespace {

using M = CMainMenuState;

class MenuGraveHints : public CMenuFixture {
protected:
    // The menu over the written content and Ann's saved profile, whose grave 3 is open, with Bob's beside it, who
    // opened none; a locale string of the id, when one is named, is taken out of its file.
    void LoadMenu(const std::string& missingString = "")
    {
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMenuData(m_dir.Path());
        if (!missingString.empty()) {
            const std::string path = m_dir.File("data/xml/Locale.xml");
            std::ifstream in(path, std::ios::binary);
            std::string locale((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            const size_t nStart = locale.find("<string id=\"" + missingString + "\">");
            ASSERT_NE(nStart, std::string::npos);
            const size_t nEnd = locale.find("</string>", nStart) + std::string("</string>").size();
            locale.erase(nStart, nEnd - nStart);
            std::ofstream(path, std::ios::binary) << locale;
        }
        m_app.OpenContent(m_dir.File("data"));
        TestSupport::SSavedProfile ann;
        ann.name = "Ann";
        ann.committedIds = {3};
        TestSupport::SSavedProfile bob;
        bob.name = "Bob";
        TestSupport::WriteSavedProfiles(m_app, m_dir.File("GloamTides.cfg"), {ann, bob});
        m_app.LoadConfigFrom(m_dir.Path());
        m_pProfile = m_app.GetProfileObject();
        ASSERT_NE(m_pProfile, nullptr);
        ASSERT_EQ(m_app.m_pProfiles->GetProfileCount(), 2);
        m_pOther = dynamic_cast<CQuestProfile*>(m_app.m_pProfiles->GetProfile(1));
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, true));
        m_pState->Load();
    }
    CGraveHints& Hints() const { return *m_pState->GetGraveHints(); }
    // The null driver with its quad batch, so that drawn quads are recorded.
    TestSupport::CGraphics_Null& DrawingGraphics()
    {
        TestSupport::CGraphics_Null& graphics = m_app.Graphics();
        if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr) {
            EXPECT_TRUE(graphics.CreateQuadBatch());
        }
        graphics.ClearCalls();
        return graphics;
    }
    const SGraveArea& Area(int32_t nGrave) const
    {
        for (const SGraveArea& area : Hints().GetAreas())
            if (area.nGrave == nGrave)
                return area;
        throw std::runtime_error("no area");
    }
    // The union of the quads drawn since the calls were cleared.
    static TestSupport::SDrawnQuad Bounds(const std::vector<TestSupport::SDrawnQuad>& quads)
    {
        TestSupport::SDrawnQuad all = quads.front();
        for (const TestSupport::SDrawnQuad& q : quads) {
            all.left = std::min(all.left, q.left);
            all.top = std::min(all.top, q.top);
            all.right = std::max(all.right, q.right);
            all.bottom = std::max(all.bottom, q.bottom);
        }
        return all;
    }

    // The menu's update step of dt seconds.
    void Step(double dt)
    {
        m_fNow += dt;
        m_pState->Update(m_fNow, dt);
    }
    // The centre on screen of the first locked (disabled) button of the extras.
    Engine::Geometry::CVector2 LockedExtrasButtonCentre() const
    {
        CMenuDialog& extras = *m_pState->GetDialog(M::DLG_EXTRAS);
        for (int32_t nId = 1802; nId <= 1806; ++nId) {
            Engine::Controls::CBaseControl* pButton = extras.FindChild(nId).Get();
            if (pButton != nullptr && (pButton->m_nStyle & Engine::Controls::STYLE_DISABLED) != 0) {
                const Engine::Geometry::CIntRect rect = pButton->GetScreenOffset();
                return {static_cast<float>(rect.left + rect.right) / 2.0f,
                        static_cast<float>(rect.top + rect.bottom) / 2.0f};
            }
        }
        throw std::runtime_error("no locked button");
    }

    CQuestProfile* m_pProfile = nullptr;
    CQuestProfile* m_pOther = nullptr;
};

TEST(GraveHintNumbers, TheCharacterAfterGraveNamesTheGrave)
{
    for (const auto& [pName, nGrave] :
         {std::pair{"grave3_area", 3}, {"grave7", 7}, {"grave1x", 1}, {"grave", 0}, {"", 0}})
        EXPECT_EQ(ParseGraveNumber(pName), nGrave) << pName;
}

TEST_F(MenuGraveHints, EachObjectOfTheAreaLayerGivesAnAreaWithItsRectangleAndOutline)
{
    LoadMenu();
    ASSERT_EQ(Hints().GetAreas().size(), 7u);
    const SGraveArea& area = Area(3);
    EXPECT_STREQ(area.name.CStr(), "grave3_area");
    EXPECT_FLOAT_EQ(area.fLeft, 300.0f);
    EXPECT_FLOAT_EQ(area.fTop, 520.0f);
    EXPECT_FLOAT_EQ(area.fRight, 400.0f);
    EXPECT_FLOAT_EQ(area.fBottom, 660.0f);
    EXPECT_TRUE(area.outline.ContainsPoint(350.0f, 600.0f));
    EXPECT_FALSE(area.outline.ContainsPoint(450.0f, 600.0f));
}

TEST_F(MenuGraveHints, OnlyOpenedGravesFadeTheirHintsInAndOutAtTwicePerSecond)
{
    LoadMenu();
    Hints().EnableOpenedGraves(*m_pProfile);
    EXPECT_TRUE(Area(3).bEnabled);
    EXPECT_FALSE(Area(5).bEnabled);

    struct SStep {
        double dt;
        float x, y;
        float fAlpha3, fAlpha5;
    };
    const SStep steps[] = {
        {0.1, 350.0f, 600.0f, 0.2f, 0.0f}, {0.1, 350.0f, 600.0f, 0.4f, 0.0f},
        {0.1, 610.0f, 600.0f, 0.2f, 0.0f},  // over grave 5, which is closed: 3 fades out, 5 stays hidden
        {0.05, 350.0f, 600.0f, 0.3f, 0.0f},  // back mid-fade: reverses from where it was
        {1.0, 350.0f, 600.0f, 1.0f, 0.0f},  {1.0, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const SStep& step : steps) {
        Hints().Update(step.dt, step.x, step.y);
        EXPECT_NEAR(Area(3).fAlpha, step.fAlpha3, 1e-5f) << step.x;
        EXPECT_EQ(Area(5).fAlpha, step.fAlpha5);
    }
    // A grave no longer opened (the other profile's graves are taken) drops its hint at once.
    Hints().Update(0.5, 350.0f, 600.0f);
    Hints().EnableOpenedGraves(*m_pOther);
    Hints().Update(0.01, 350.0f, 600.0f);
    EXPECT_EQ(Area(3).fAlpha, 0.0f);
}

TEST(GraveHintScale, PopsUpFromSevenTenthsOvershootsAndSettlesAtOne)
{
    EXPECT_NEAR(CGraveHints::HintScale(0.0f), 0.7f, 1e-6f);
    EXPECT_NEAR(CGraveHints::HintScale(0.05f), 0.714f, 1e-3f);
    EXPECT_GT(CGraveHints::HintScale(0.8f), 1.02f);
    EXPECT_EQ(CGraveHints::HintScale(1.0f), 1.0f);
}

TEST(GraveHintPlace, AHintAtTheRightEdgeMovesLeftOntoTheScreen)
{
    SGraveArea area;
    area.fLeft = 980.0f;
    area.fRight = 1020.0f;
    area.fTop = 100.0f;
    area.fBottom = 140.0f;
    Engine::Geometry::CMatrix23 view;
    const Engine::Geometry::CVector2 edge = CGraveHints::HintAnchor(area, view, 240, 1024);
    EXPECT_FLOAT_EQ(edge.x + 120.0f, 1024.0f);
    EXPECT_FLOAT_EQ(edge.y, 120.0f);
    area.fLeft = 100.0f;
    area.fRight = 200.0f;
    view.a = 2.0f;
    EXPECT_FLOAT_EQ(CGraveHints::HintAnchor(area, view, 240, 1024).x, 300.0f);
}

TEST_F(MenuGraveHints, AHintDrawsItsFrameScaledOnTheGraveAndItsThreeLines)
{
    LoadMenu();
    TestSupport::CGraphics_Null& graphics = DrawingGraphics();
    Hints().EnableOpenedGraves(*m_pProfile);
    Hints().Update(1.0, 350.0f, 600.0f);

    graphics.ClearCalls();
    Hints().Draw();
    std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
    ASSERT_FALSE(quads.empty());
    // The balloon (240 x 120) centred on the grave's centre (350, 590), at full size and opacity.
    EXPECT_FLOAT_EQ(quads[0].left, 230.0f);
    EXPECT_FLOAT_EQ(quads[0].top, 530.0f);
    EXPECT_FLOAT_EQ(quads[0].right, 470.0f);
    EXPECT_FLOAT_EQ(quads[0].bottom, 650.0f);
    EXPECT_EQ(quads[0].color >> 24, 0xFFu);
    EXPECT_TRUE(graphics.GetTransform().IsIdentity());

    // Halfway out (a quarter of a second away from the grave), the balloon is scaled about its centre as it is
    // halfway in.
    Hints().Update(0.25, 0.0f, 0.0f);
    ASSERT_EQ(Area(3).fAlpha, 0.5f);
    graphics.ClearCalls();
    Hints().Draw();
    quads = graphics.DrawnQuads();
    const float s = CGraveHints::HintScale(0.5f);
    EXPECT_NEAR(quads[0].right - quads[0].left, 240.0f * s, 1e-3f);
    EXPECT_NEAR((quads[0].left + quads[0].right) / 2.0f, 350.0f, 1e-3f);

    // A hidden hint draws nothing.
    Hints().Update(0.25, 0.0f, 0.0f);
    ASSERT_EQ(Area(3).fAlpha, 0.0f);
    graphics.ClearCalls();
    Hints().Draw();
    EXPECT_TRUE(graphics.DrawnQuads().empty());
}

TEST_F(MenuGraveHints, AHintsLinesAreItsGravesTextsAndAMissingOneFailsWithTheLocalesMessage)
{
    LoadMenu("MAINMENU_GRAVE3_STRING1");
    Hints().EnableOpenedGraves(*m_pProfile);
    Hints().Update(1.0, 350.0f, 600.0f);
    EXPECT_EQ(TestSupport::ErrorOf([&] { Hints().Draw(); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'MAINMENU_GRAVE3_STRING1'");
}

TEST_F(MenuGraveHints, TheBonusBalloonFramesItsTextOverTheSecretWorldOrAtThePointer)
{
    LoadMenu();
    TestSupport::CGraphics_Null& graphics = DrawingGraphics();
    Engine::Graphics::CTextRenderer renderer(&graphics);
    renderer.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(m_pState->GetFont(CMainMenuState::FONT_MAIN_MENU)));
    const Engine::Geometry::CVector2 size = Engine::Graphics::MeasureText(
        renderer, m_app.GetLocaleManager().FindString("HINT_SECRET_WORLD"), 400.0f, 96);
    const int32_t w = static_cast<int32_t>(size.x);
    const int32_t h = static_cast<int32_t>(size.y);
    ASSERT_GT(w, 0);
    // The hint answers the pointer once the fade from black is over.
    for (int i = 0; i < 40 && m_pState->IsFadingFromBlack(); ++i)
        Step(0.05);
    ASSERT_FALSE(m_pState->IsFadingFromBlack());

    // The menu opens with the hint faded out.
    ASSERT_EQ(m_pState->GetSecretWorldHighlight(), 0.0f);
    graphics.ClearCalls();
    m_pState->DrawBonusChapterHint();
    EXPECT_TRUE(graphics.DrawnQuads().empty()) << "nothing while faded out";

    struct SCase {
        bool bExtras;
        int32_t x, y;
    };
    // "secret_world" spans 880..976 at the top 560 on an unscaled view; the pointer is at (100, 200).
    for (const SCase c : {SCase{false, 928 - w / 2, 560}, SCase{true, 116 - w / 2, 248}}) {
        SCOPED_TRACE(c.bExtras);
        m_pState->GetHost()->OpenDialog(m_pState->GetDialog(c.bExtras ? M::DLG_EXTRAS : M::DLG_MAIN), false, 0.0);
        // The hint rises by 2 x dt while the pointer rests on the spot or on a locked button of the extras.
        m_app.SetMouse(5, 5);
        Step(0.5);
        ASSERT_EQ(m_pState->GetSecretWorldHighlight(), 0.0f);
        const Engine::Geometry::CVector2 target = c.bExtras ? LockedExtrasButtonCentre() : SecretWorldCentre();
        m_app.SetMouse(static_cast<int32_t>(target.x), static_cast<int32_t>(target.y));
        Step(0.25);
        ASSERT_EQ(m_pState->GetSecretWorldHighlight(), 0.5f);
        m_app.SetMouse(100, 200);
        graphics.ClearCalls();
        m_pState->DrawBonusChapterHint();
        const std::vector<TestSupport::SDrawnQuad> quads = graphics.DrawnQuads();
        ASSERT_FALSE(quads.empty());
        const TestSupport::SDrawnQuad frame = Bounds(quads);
        EXPECT_FLOAT_EQ(frame.left, static_cast<float>(c.x - 40));
        EXPECT_FLOAT_EQ(frame.top, static_cast<float>(c.y - 20));
        EXPECT_FLOAT_EQ(frame.right, static_cast<float>(c.x + w + 40));
        EXPECT_FLOAT_EQ(frame.bottom, static_cast<float>(c.y + h + 20));
        EXPECT_EQ(graphics.GetGlobalAlpha(), 1.0f);
    }
}

}  // namespace
