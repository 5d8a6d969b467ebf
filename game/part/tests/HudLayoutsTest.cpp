#include "engine/controls/BaseControl.h"
#include "game/dialogs/HudLayouts.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/dialogs/QuestInventoryHint.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Geometry::CIntRect;
using Engine::Geometry::CMatrix23;

// The chapter's HUD dialogs on a screen of the size and touch device kind (0: touch off). The content's controls
// are 40 x 30 buttons at (10 + 50 * (id % 100), 10) in dialogs whose place object is 400 x 200 at (0, 0).
class HudLayouts : public ::testing::Test {
protected:
    CPartGame& Load(int32_t nWidth, int32_t nHeight, int32_t nKind = 0)
    {
        m_pPart = nullptr;
        m_pApp = std::make_unique<TestSupport::CGameTestApp>();
        m_pApp->ReadAchievementsSetting(false);
        Content::WriteChapterData(m_dir.Path());
        m_pApp->Graphics().m_videoMode.m_nWidth = nWidth;
        m_pApp->Graphics().m_videoMode.m_nHeight = nHeight;
        if (nKind > 0)
            m_pApp->SetTouch(nKind);
        m_pApp->OpenContent(m_dir.File("data"));
        m_pPart = CRefPtr<CPartGame>(new CPartGame(m_pApp.get(), 0));
        // The chapter's row lays out 9 cells of 80 after a decor of 20, with menus of 100 either side: C, the cells,
        // is (20, 0, 740, 100) and P, the panel, (-80, 0, 840, 100) on both screen widths used here.
        m_pPart->LoadChapter();
        return *m_pPart;
    }
    CBaseControl& Hud(int32_t nId) const { return *m_pPart->GetHud().GetHudDialog()->GetChildByID(nId); }
    static CIntRect At(int32_t x, int32_t y, int32_t w = 40, int32_t h = 30) { return {x, y, x + w, y + h}; }
    static bool Shown(const CBaseControl& control) { return (control.m_nStyle & Engine::Controls::STYLE_VISIBLE) != 0; }

    TestSupport::CTempDir m_dir;
    std::unique_ptr<TestSupport::CGameTestApp> m_pApp;
    CRefPtr<CPartGame> m_pPart;
};

}  // namespace

TEST_F(HudLayouts, OnADesktopTheHudBarFollowsTheScreenThePanelAndTheBackButtonOffset)
{
    CPartGame& part = Load(1280, 800);
    part.GetHudLayout().LayoutHud(*part.GetHud().GetHudDialog(), CMatrix23::Identity(), 100);
    EXPECT_EQ(part.GetHud().GetHudDialog()->m_rcWindow, (CIntRect{0, 0, 1280, 800}));
    EXPECT_EQ(Hud(1006).m_rcWindow, (CIntRect{85, 21, 1195, 60}));
    EXPECT_EQ(Hud(1008).m_rcWindow, (CIntRect{0, 0, 1280, 100}));
    // "back_button_y_offset" is 10.
    EXPECT_EQ(Hud(1007).m_rcWindow, At(-7, 7));
    EXPECT_EQ(Hud(1009).m_rcWindow, At(-40, 40));
    EXPECT_EQ(Hud(1010).m_rcWindow, At(738, 40));
    EXPECT_EQ(Hud(1003).m_rcWindow, At(720, 10));
    EXPECT_EQ(Hud(1011).m_rcWindow, At(765, 70)) << "bottom-right at (C.right + 65, C.bottom)";
    // Centred on the panel (-80 + 840) / 2 = 380 at y -15.
    EXPECT_EQ(Hud(1002).m_rcWindow, At(360, -15));
    EXPECT_EQ(Hud(1004).m_rcWindow, At(733, -19));
    EXPECT_EQ(Hud(1005).m_rcWindow, At(-5, 14));
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetHudAnchor(), Hud(1005).m_rcWindow);

    // The view transform moves 1002 to 1005 and 1009 to 1012, rounded half up; the bar's texts stay.
    CMatrix23 view;
    view.tx = 135.5f;
    view.ty = 569.4f;
    part.GetHudLayout().LayoutHud(*part.GetHud().GetHudDialog(), view, 100);
    EXPECT_EQ(Hud(1002).m_rcWindow, At(496, 554));
    EXPECT_EQ(Hud(1005).m_rcWindow, At(131, 583));
    EXPECT_EQ(Hud(1011).m_rcWindow, At(901, 639));
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetHudAnchor(), At(131, 583));
    EXPECT_EQ(Hud(1007).m_rcWindow, At(-7, 7));
    EXPECT_EQ(Hud(1006).m_rcWindow, (CIntRect{85, 21, 1195, 60}));
}

TEST_F(HudLayouts, TouchDevicesPlaceTheMessageAndTheButtonsByTheirKind)
{
    struct SCase {
        int32_t nKind;
        CIntRect message;
        int32_t nHintTop;
    };
    for (const SCase& c : {SCase{1, {20, 22, 1004, 60}, 0}, SCase{2, {40, 44, 984, 60}, 0},
                           SCase{3, {85, 16, 939, 60}, -17}, SCase{4, {85, 16, 939, 60}, -17}}) {
        SCOPED_TRACE(c.nKind);
        CPartGame& part = Load(1024, 768, c.nKind);
        CMatrix23 view;
        view.tx = 7.0f;
        view.ty = 618.0f;
        part.GetHudLayout().LayoutHud(*part.GetHud().GetHudDialog(), view, 100);
        EXPECT_EQ(Hud(1006).m_rcWindow, c.message);
        if (c.nKind <= 2) {
            // Phones keep the content's positions; only the view transform moves them.
            for (int32_t nId : {1009, 1010, 1003, 1005}) {
                SCOPED_TRACE(nId);
                EXPECT_EQ(Hud(nId).m_rcWindow, At(17 + 50 * (nId % 100), 628));
            }
        } else {
            EXPECT_EQ(Hud(1004).m_rcWindow, At(740, c.nHintTop + 618));
            EXPECT_EQ(Hud(1009).m_rcWindow, At(-33, 658));
        }
    }
}

TEST_F(HudLayouts, AHudWithoutOneOfItsControlsIsAContentErrorNamingTheId)
{
    CPartGame& part = Load(1024, 768);
    Hud(1012).Destroy();
    EXPECT_EQ(TestSupport::ErrorOf(
                  [&] { part.GetHudLayout().LayoutHud(*part.GetHud().GetHudDialog(), CMatrix23::Identity(), 100); }),
              "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '1012'");
    EXPECT_EQ(TestSupport::ErrorOf(
                  [&] { TransformControls(CMatrix23::Identity(), *part.GetHud().GetHudDialog(), 1009, 1012); }),
              "Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '1012'");
}

TEST_F(HudLayouts, TheInventoryBarDialogStandsAtThePanelOrSpansTheBottom)
{
    struct SCase {
        int32_t nKind;
        CIntRect dialog;
    };
    // The cells' corner (20, 0) through the HUD matrix (7, 618) is (27, 618).
    for (const SCase& c :
         {SCase{0, {-117, 599, 283, 799}}, SCase{3, {-117, 601, 283, 803}}, SCase{1, {0, 0, 400, 200}}}) {
        SCOPED_TRACE(c.nKind);
        CPartGame& part = Load(1024, 768, c.nKind);
        Engine::Geometry::CMatrix23 hud = part.GetSpaces().GetHud();
        hud.tx = 7.0f;
        hud.ty = 618.0f;
        part.GetSpaces().SetHud(hud, part.GetSpaces().GetHudInverse());
        CQuestMenuButtonDlg& dialog = *part.GetHud().GetMenuButtonDialog();
        part.GetHudLayout().AlignDialogToInventory(dialog, false);
        EXPECT_EQ(dialog.m_rcWindow, c.dialog);
        CBaseControl& pause = *dialog.GetChildByID(1001);
        EXPECT_TRUE(Shown(pause));
        if (c.nKind != 1) {
            EXPECT_EQ(pause.m_rcWindow, (CIntRect{0, 0, 400, c.dialog.bottom - c.dialog.top}));
        }
        for (int32_t nId : {1002, 1003, 1004, 1005})
            EXPECT_FALSE(Shown(*dialog.GetChildByID(nId))) << nId;
    }

    CPartGame& part = Load(1280, 800);
    CQuestMenuButtonDlg& dialog = *part.GetHud().GetMenuButtonDialog();
    part.GetHudLayout().AlignDialogToInventory(dialog, true);
    EXPECT_EQ(dialog.m_rcWindow, (CIntRect{0, 600, 1280, 800}));
    EXPECT_FALSE(Shown(*dialog.GetChildByID(1001)));
    EXPECT_EQ(dialog.GetChildByID(1004)->m_rcWindow, At(1240, 0));
    EXPECT_EQ(dialog.GetChildByID(1005)->m_rcWindow, At(12, 163));
    EXPECT_EQ(dialog.GetChildByID(1002)->m_rcWindow, At(0, 0));
    EXPECT_EQ(dialog.GetChildByID(1003)->m_rcWindow, At(1230, 163));
    EXPECT_FALSE(Shown(*dialog.GetChildByID(1003)));
    for (int32_t nId : {1002, 1004, 1005})
        EXPECT_TRUE(Shown(*dialog.GetChildByID(nId))) << nId;
}

TEST_F(HudLayouts, AHudControlFlaggedToTheInventoryFollowsTheCells)
{
    // 1003's place object is at (160, 10); the flags rank left, right, centre.
    struct SCase {
        const char* pFlag;
        CIntRect rect;
    };
    for (const SCase& c :
         {SCase{"AlignInventoryLeft", At(160 + 20, 10)}, SCase{"AlignInventoryRight", At(160 + 740 - 1280, 10)},
          SCase{"AlignInventoryCenter", At(160 + (20 + 740) / 2, 10)}}) {
        SCOPED_TRACE(c.pFlag);
        CPartGame& part = Load(1280, 800);
        // The chapter's start binds the HUD to the panel.
        part.GetNavigation().StartChapter(false);
        Hud(1003).m_pPlaceObject->SetBoolProperty(c.pFlag, true);
        part.GetHudLayout().LayoutHud(*part.GetHud().GetHudDialog(), CMatrix23::Identity(), 100);
        EXPECT_EQ(Hud(1003).m_rcWindow, c.rect);
    }
}

TEST_F(HudLayouts, TheCharacterDialogCentresItsDesignAndLiftsItsTextOnPhones)
{
    // The message box's children 1002 to 1006 are 40 x 30 buttons; insets 20, 10 and side 40, height 150. The
    // result maps each id to its rectangle, 0 to the dialog's.
    const auto layout = [this](int32_t nWidth, int32_t nKind) {
        CPartGame& part = Load(nWidth, 768, nKind);
        CRefPtr<CPuzzleDlg> pBox = part.GetDialogSteps().CreateMessageBox("text");
        LayoutCharacterDialog(*pBox, 100, 150, 20, 10, 40);
        std::map<int32_t, CIntRect> rects{{0, pBox->m_rcWindow}};
        for (int32_t nId = 1002; nId <= 1006; ++nId)
            rects[nId] = pBox->GetChildByID(nId)->m_rcWindow;
        pBox->Destroy();
        return rects;
    };
    std::map<int32_t, CIntRect> desk = layout(1024, 0);
    EXPECT_EQ(desk[0], (CIntRect{0, 0, 1024, 668}));
    // c = 0: the picture at (0, (150 - 30) / 2), the balloon from half its width to the design's right edge.
    EXPECT_EQ(desk[1006], At(0, 60));
    EXPECT_EQ(desk[1005], (CIntRect{20, 0, 1024, 150}));
    // Text: (0 + 40 + 40 - 20, 30 + 20, 1024 - 40, 150 - 30 - 10).
    EXPECT_EQ(desk[1002], (CIntRect{60, 50, 984, 110}));
    EXPECT_EQ(desk[1003], At(1024 - 20 - 20 - 40, 20));
    EXPECT_EQ(desk[1004], At((60 + 984) / 2 - 20, 110));

    std::map<int32_t, CIntRect> wide = layout(1280, 0);
    EXPECT_EQ(wide[1006], At(128, 60));
    EXPECT_EQ(wide[1002], (CIntRect{188, 50, 1112, 110}));

    // On a kind-1 phone the text moves up 10; the name and the button are placed from where it was.
    std::map<int32_t, CIntRect> phone = layout(1024, 1);
    EXPECT_EQ(phone[1002], (CIntRect{60, 40, 984, 100}));
    EXPECT_EQ(phone[1003], desk[1003]);
    EXPECT_EQ(phone[1004], At(desk[1004].left - 30, desk[1004].top - 2));
    // Tablets raise the name by 5 and hang the button 8 lower.
    std::map<int32_t, CIntRect> tablet = layout(1024, 3);
    EXPECT_EQ(tablet[1003], At(1024 - 20 - 20 - 40, 15));
    EXPECT_EQ(tablet[1004], At(desk[1004].left, desk[1004].top + 8));
}

TEST_F(HudLayouts, TheChapterStartBindsTheHudToTheInventoryAndLaysItOut)
{
    CPartGame& part = Load(1280, 800);
    part.GetNavigation().StartChapter(false);
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetInventory(), part.GetInventory().Get());
    EXPECT_EQ(part.GetHud().GetMenuButtonDialog()->GetInventory(), part.GetInventory().Get());
    // The hint height is that of "hint_dlg_left", 8.
    EXPECT_EQ(Hud(1008).m_rcWindow, (CIntRect{0, 0, 1280, 8}));
    EXPECT_EQ(part.GetHud().GetHudDialog()->GetHudAnchor(), Hud(1005).m_rcWindow);
    EXPECT_TRUE(Shown(*part.GetHud().GetMenuButtonDialog()->GetChildByID(1001)));
    ASSERT_TRUE(part.GetInventory()->GetQuestHint());
    EXPECT_FALSE(part.GetInventory()->GetQuestHint()->IsActive());
    EXPECT_FLOAT_EQ(part.GetInventory()->GetHintDelay(), 0.8f);

    // A new screen lays the HUD out again.
    Hud(1008).MoveWindow(0, 0, 1, 1);
    part.GetDialogSteps().Relayout();
    EXPECT_EQ(Hud(1008).m_rcWindow, (CIntRect{0, 0, 1280, 8}));
}

TEST_F(HudLayouts, TheChapterLoadLaysTheTrophyRoomDialogOverTheScreen)
{
    CPartGame& part = Load(1280, 800);
    auto* pRoom = dynamic_cast<CQuestTrophyRoomDlg*>(part.GetHud().GetTrophyRoomDialog().Get());
    ASSERT_NE(pRoom, nullptr);
    EXPECT_EQ(pRoom->m_rcWindow, (CIntRect{0, 0, 1280, 800}));
    EXPECT_EQ(pRoom->GetChildByID(2006)->m_rcWindow, (CIntRect{620, 770, 660, 800}));
}

TEST_F(HudLayouts, ANewScreenLaysTheTrophyRoomDialogOverIt)
{
    CPartGame& part = Load(1280, 800);
    part.GetNavigation().StartChapter(false);
    auto* pRoom = dynamic_cast<CQuestTrophyRoomDlg*>(part.GetHud().GetTrophyRoomDialog().Get());
    ASSERT_NE(pRoom, nullptr);
    pRoom->MoveWindow(0, 0, 1, 1);
    part.GetDialogSteps().Relayout();
    EXPECT_EQ(pRoom->m_rcWindow, (CIntRect{0, 0, 1280, 800}));
    // The chapter's panels are 40 x 30: 2006 at the bottom centre, 2007 at the top centre.
    EXPECT_EQ(pRoom->GetChildByID(2006)->m_rcWindow, (CIntRect{620, 770, 660, 800}));
    EXPECT_EQ(pRoom->GetChildByID(2007)->m_rcWindow, (CIntRect{620, 0, 660, 30}));
}
