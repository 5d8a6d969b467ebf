// The menu's profile operations: applying a profile to the scene, the players list, the name rules, the welcome
// text and the button column.

#include "game/mainmenu/MainMenuState.h"

#include "engine/controls/Edit.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/Exception.h"
#include "engine/core/PlayerProfile.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/values/GameSettings.h"
#include "game/dialogs/menu/MenuControls.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"
#include "game/mainmenu/GraveHints.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/TrophyRoom.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceQueries.h"

#include <cmath>

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;

namespace {

// UpdateProfileButtons disables button 1101 once the list holds this many profiles. The limit acts
// only through that button; AcceptProfileName does not count.
constexpr int32_t kMaxOfferedProfiles = 5;
// The grave every new profile opens first.
constexpr int32_t kFirstGrave = 7;

// The control's text; typed text lives only in the wide copy and is converted.
Engine::CString ControlText(CBaseControl& control)
{
    // The narrow text wins whenever it is set; the wide text is read only when the narrow one is
    // empty.
    if (!control.GetText().IsEmpty())
        return control.GetText();
    return Engine::WideToUtf8(control.GetWideText());
}

void ProfilesSetDisabled(CBaseControl& control, bool bDisabled)
{
    // Only the disabled bit changes. The cast makes the complement a 32-bit unsigned mask, so the
    // other style bits are kept.
    if (bDisabled)
        control.m_nStyle |= Engine::Controls::STYLE_DISABLED;
    else
        control.m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_DISABLED);
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2, where a plain cast would
// cut towards zero.
int32_t RoundToInt(float f) { return static_cast<int32_t>(std::floor(f + 0.5f)); }

// Moves the control's top-left corner to (x, y), its size kept.
void MoveControlTo(CBaseControl& control, int32_t x, int32_t y)
{
    // MoveWindow takes edges, not a size, so right and bottom are worked out from the old
    // rectangle: a control at 10..110 moved to x = 40 ends at 140.
    const Engine::Geometry::CIntRect rc = control.m_rcWindow;
    control.MoveWindow(x, y, x + (rc.right - rc.left), y + (rc.bottom - rc.top));
}

// A name the place file lacks is an error here, unlike the grave sub-scenes, which ApplyProfile
// looks for before using them.
void SetPlaceObjectHidden(PlaceSDK::CPlaceFile& place, const char* pName, bool bHidden)
{
    PlaceSDK::CPlaceObjectInstance* pObject = place.FindObject(pName);
    if (pObject == nullptr)
        throw Engine::CException("Can't find object '%s' in place file '%s'", pName, place.GetPath().CStr());
    pObject->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, bHidden);
}

}  // namespace

// Measures the text as the control's own font would draw it, wrapped at a width of 1024. A control
// without a font gives a default vector, so callers need no check of their own.
Engine::Geometry::CVector2 MeasureControlText(CBaseControl& control)
{
    CRefPtr<Engine::Graphics::CFont> pFont = control.GetFont();
    if (!pFont)
        return {};
    Engine::Graphics::CTextRenderer renderer(pFont->m_pGraphics);
    renderer.SetFont(pFont);
    return Engine::Graphics::MeasureText(renderer, ControlText(control), 1024.0f,
                                         Engine::Graphics::CTextRenderer::kWordWrap);
}

void SelectAllText(CBaseControl& control)
{
    auto* pEdit = dynamic_cast<Engine::Controls::CEdit*>(&control);
    if (pEdit == nullptr)
        return;
    // The selection runs from the first character to the text's length, with the caret at its end.
    // Controls that are not edits were left alone above.
    pEdit->m_nSelStart = 0;
    pEdit->m_nSelEnd = pEdit->GetEditText().GetLength();
    pEdit->m_nCaret = pEdit->m_nSelEnd;
}

CRefPtr<CBaseControl> CMainMenuState::GetChildRef(EDialog eDialog, int32_t nId) const
{
    // The reference is made from the child's address, so a missing dialog ends in Child's
    // exception and not in a null reference.
    return CRefPtr<CBaseControl>(&Child(eDialog, nId));
}

CRefPtr<CPlayersList> CMainMenuState::GetPlayersList(EDialog eDialog) const
{
    // Null when control 1105 is not a players list, which is why callers test the result. A
    // missing dialog still throws in Child.
    return CRefPtr<CPlayersList>(dynamic_cast<CPlayersList*>(&Child(eDialog, 1105)));
}

CRefPtr<CBaseControl> CMainMenuState::GetSocialButton() const { return GetChildRef(DLG_MAIN, 1012); }

CRefPtr<CBaseControl> CMainMenuState::GetExtrasViewButton() const { return GetChildRef(DLG_EXTRAS_VIEW, 1905); }

// Brings the scene, the chapter number and the graves into line with the profile. With null it
// shows the starting state: chain locked, graves closed, bonus button disabled. It also uses up
// the profile's one-time marks (final chapter, pending ids), so a second call for the same profile
// does not replay them.
void CMainMenuState::ApplyProfile(CQuestProfile* pProfile)
{
    Engine::CGameApplication* pApp = GetGameApp();
    // Applying stalls a frame; the menu's animations must not jump over it.
    OutsideGameTime(pApp, [&] {
        m_bGraveStarted = false;
        SaveConfig();
        LayoutMenuButtons(GetButtonAnchorHeight());

        PlaceSDK::CPlaceFile& scene = GetMenuScene();
        SetSubSceneToStart("broken_chen", scene);
        // The locked chain is the default; the profile's flags below override it. Resetting both
        // objects first keeps the previous profile's chain from staying on screen.
        SetPlaceObjectHidden(scene, "chain_locked", false);
        SetPlaceObjectHidden(scene, "broken_chain", true);

        if (pProfile != nullptr) {
            pProfile->m_bReplay = false;
            // The flag is cleared as it is read, so the break is set up once. On the next call the
            // same profile takes the bonus branch below, where neither chain object is shown.
            if (pProfile->m_bFinalChapter) {
                pProfile->m_bFinalChapter = false;
                // The reset comes before the bonus flag is set, so the flag ends up true whatever
                // the reset does to it.
                pProfile->ClearProgress();
                // The break is shown because the bonus chapter was unlocked; starting the story over keeps it so.
                pProfile->m_bBonus = true;
                m_nChainBreak = 1;
                SetSubSceneToStart("broken_chain", scene);
                SetPlaceObjectHidden(scene, "chain_locked", true);
                SetPlaceObjectHidden(scene, "broken_chain", false);
            } else if (pProfile->m_bBonus) {
                SetPlaceObjectHidden(scene, "chain_locked", true);
                SetPlaceObjectHidden(scene, "broken_chain", true);
            }
        }

        m_nChapterIndex = pProfile != nullptr ? pProfile->m_nStoryChapterSlot : 0;
        const std::vector<int32_t>& order = pApp->GetChapterOrder();
        // The slot is a position in the chapter order, whose entries count from 0. If slot 2 holds
        // 4, the chapter number is 5. A slot below 0 or past the end of the order gives 6.
        m_nChapterNumber = m_nChapterIndex >= 0 && m_nChapterIndex < static_cast<int32_t>(order.size())
                               ? order[static_cast<size_t>(m_nChapterIndex)] + 1
                               : 6;

        m_pendingGraves.clear();
        m_bGraveAnimation = false;
        m_nGraveHold = 0;
        m_nGraveIndex = 0;
        // All graves go back to their closed start first, since the scene may still show those of
        // another profile. Names without a sub-scene are passed over.
        for (int32_t n = 1; n <= 7; ++n) {
            const Engine::CString name = FormatGraveName(n);
            if (HasPlaceSubScene(scene, name.CStr()))
                SetSubSceneToStart(name.CStr(), scene);
        }
        if (pProfile != nullptr) {
            // The profile's id lists also hold the achievements the game part unlocked (their ids are in the
            // hundreds): only an id with a grave's sub-scene is a grave.
            for (int32_t nGrave : pProfile->m_committedIds)
                if (HasPlaceSubScene(scene, FormatGraveName(nGrave).CStr()))
                    SetSubSceneToEnd(FormatGraveName(nGrave).CStr(), scene);
            // Pending graves are gathered before the commit and after the loop over committed
            // ones, so they stay at their start frame and can be seen opening. The animation flag
            // is set even if no pending id had a sub-scene, so m_pendingGraves may be empty while
            // it is true.
            if (!pProfile->m_pendingIds.empty()) {
                for (int32_t nGrave : pProfile->m_pendingIds)
                    if (HasPlaceSubScene(scene, FormatGraveName(nGrave).CStr()))
                        m_pendingGraves.push_back(FormatGraveName(nGrave));
                pProfile->CommitPendingIds();
                m_bGraveAnimation = true;
                m_nGraveHold = 0;
                m_nGraveIndex = 0;
            }
            // Comes after the commit, so the hints get a profile whose pending ids are already
            // committed. Load creates the hints before its first ApplyProfile for the same reason.
            if (m_pGraveHints)
                m_pGraveHints->EnableOpenedGraves(*pProfile);
        }

        if (CMenuDialog* pExtras = GetDialog(DLG_EXTRAS))
            if (CBaseControl* pBonus = pExtras->FindChild(1803).Get())
                ProfilesSetDisabled(*pBonus, pProfile == nullptr || !pProfile->m_bBonus);
    });
}

void CMainMenuState::UpdateProfileButtons()
{
    CMenuDialog* pProfiles = GetDialog(DLG_PROFILES);
    CStdGamePlayerProfiles* pList = GetGameApp()->GetProfileList();
    if (pProfiles == nullptr)
        return;
    // A missing list counts as an empty one. With 0 profiles only 1101 stays enabled, with 1 to 4
    // all four buttons are, and from 5 on 1101 is disabled.
    const int32_t nCount = pList != nullptr ? pList->GetProfileCount() : 0;
    if (CBaseControl* pNew = pProfiles->FindChild(1101).Get())
        ProfilesSetDisabled(*pNew, nCount >= kMaxOfferedProfiles);
    for (int32_t nId : {1102, 1103, 1104})
        if (CBaseControl* pButton = pProfiles->FindChild(nId).Get())
            ProfilesSetDisabled(*pButton, nCount == 0);
}

// Rebuilds the rows from the profile list. Each row carries its profile's index as data, which
// SelectListedProfile and DeleteSelectedProfile read back, so this must run again after profiles
// are added, removed or renamed.
void CMainMenuState::RefillPlayers()
{
    CRefPtr<CPlayersList> pList = GetPlayersList(DLG_PROFILES);
    if (!pList)
        return;
    // Cleared before the profile list is checked, so no old rows remain when there is no list.
    pList->ClearItems();
    Engine::CGameApplication* pApp = GetGameApp();
    CStdGamePlayerProfiles* pProfiles = pApp->GetProfileList();
    if (pProfiles == nullptr)
        return;
    const bool bNumbered = pApp->IsTouchInputEnabled() && pApp->IsDeviceSmall();
    const Engine::CStdGamePlayerProfile* pCurrent = pProfiles->GetActiveProfile();
    for (int32_t i = 0; i < pProfiles->GetProfileCount(); ++i) {
        const Engine::CStdGamePlayerProfile* pProfile = pProfiles->GetProfile(i);
        // On small touch devices the rows are numbered from 1 while the stored index counts from
        // 0: the row that starts with "2. " has index 1.
        const Engine::CString text = bNumbered ? Engine::CString::Format("%i. %s", i + 1, pProfile->GetName().CStr())
                                               : pProfile->GetName();
        Engine::Controls::CListItem* pItem = pList->AddItem(text, i, 0);
        if (auto* pPlayer = dynamic_cast<CPlayersListItem*>(pItem); pPlayer != nullptr && bNumbered) {
            pPlayer->UseFixedSize(pApp->GetDeviceProfile() == 1);
            pItem->left = pItem->top = 0;
            pItem->right = 10000;
            pItem->bottom = 100;
        }
        // Compared by address, not by name, so equal names cannot select the wrong row.
        if (pProfile == pCurrent)
            pList->SetSelection(pItem);
    }
    pList->Layout();
}

void CMainMenuState::SelectListedProfile(bool bApply)
{
    Engine::CGameApplication* pApp = GetGameApp();
    CStdGamePlayerProfiles* pProfiles = pApp->GetProfileList();
    CRefPtr<CPlayersList> pList = GetPlayersList(DLG_PROFILES);
    Engine::Controls::CListItem* pItem = pList ? pList->GetSelection() : nullptr;
    if (pProfiles != nullptr) {
        // No selection gives -1. That, or an index the list no longer has, leaves pProfile null,
        // and the active profile is then set to null; DeleteSelectedProfile does nothing in the
        // same case.
        const int32_t nIndex = pItem != nullptr ? pItem->m_nData : -1;
        Engine::CStdGamePlayerProfile* pProfile =
            nIndex >= 0 && nIndex < pProfiles->GetProfileCount() ? pProfiles->GetProfile(nIndex) : nullptr;
        if (pProfile != nullptr)
            pProfiles->GetProfileIndexSafe(pProfile);
        pProfiles->SetActiveProfile(pProfile);
    }
    // Without bApply only the active profile changes and the scene keeps its look; with it the
    // scene is rebuilt for whatever profile is now active.
    if (bApply) {
        m_bFlag = false;
        ApplyProfile(pApp->GetProfileObject());
    }
}

void CMainMenuState::DeleteSelectedProfile()
{
    Engine::CGameApplication* pApp = GetGameApp();
    CStdGamePlayerProfiles* pProfiles = pApp->GetProfileList();
    CRefPtr<CPlayersList> pList = GetPlayersList(DLG_PROFILES);
    Engine::Controls::CListItem* pItem = pList ? pList->GetSelection() : nullptr;
    const int32_t nIndex = pItem != nullptr ? pItem->m_nData : -1;
    // Without a selection, or with one whose profile is gone, nothing is deleted.
    if (pProfiles == nullptr || nIndex < 0 || nIndex >= pProfiles->GetProfileCount())
        return;
    // The list owns the profiles, so the room lets go of the one it holds before it is deleted.
    if (m_pTrophyRoom)
        m_pTrophyRoom->ForgetProfile(dynamic_cast<CQuestProfile*>(pProfiles->GetProfile(nIndex)));
    pProfiles->RemoveProfile(nIndex);
    // The first remaining profile becomes active, whichever one was deleted. This must come before
    // RefillPlayers, which selects the active profile's row.
    if (pProfiles->GetProfileCount() > 0)
        pProfiles->SetActiveProfile(pProfiles->GetProfile(0));
    UpdateProfileButtons();
    // Removing a profile moves the later ones down, so the old rows hold wrong indices: after
    // deleting 1 of 0..2, the row with index 2 stands for profile 1. The refill puts this right.
    RefillPlayers();
    SaveConfig();
}

// Checks the name typed in the given edit, then creates or renames a profile. True means it was
// stored and saved; false means the profiles are unchanged and the name error dialog has been
// asked for.
bool CMainMenuState::AcceptProfileName(int32_t nEditId)
{
    Engine::CGameApplication* pApp = GetGameApp();
    CStdGamePlayerProfiles* pProfiles = pApp->GetProfileList();
    const bool bFirst = nEditId == 1701;
    // Edit 1701 belongs to the first profile dialog alone. The create and rename dialogs are built
    // from one layer and share their child ids, so only the current command tells them apart.
    const EDialog eDialog = bFirst ? DLG_FIRST_PROFILE
                            : m_nCurrentCommand == CMD_SHOW_CREATE_PROFILE ? DLG_PROFILE_CREATE
                                                                           : DLG_PROFILE_RENAME;
    const bool bCreate = eDialog != DLG_PROFILE_RENAME;
    CBaseControl& edit = Child(eDialog, nEditId);
    // Trimmed before the checks, so the name tested is exactly the name stored.
    const Engine::CString name = CStdGamePlayerProfiles::TrimName(ControlText(edit));

    const char* pError = nullptr;
    // Testing for a missing list first also protects the calls below, which use pProfiles without
    // a check. The first profile dialog is not tested for a duplicate name. A rename passes the
    // active profile along with the name, while creating looks at the name alone.
    if (pProfiles == nullptr || !CStdGamePlayerProfiles::IsValidName(name))
        pError = "PROFILE_NAME_SHORT";
    else if (eDialog == DLG_PROFILE_CREATE && pProfiles->ContainsName(name))
        pError = "PROFILE_NAME_EXISTS";
    else if (!bCreate && !pProfiles->IsNameUnique(pProfiles->GetActiveProfile(), name))
        pError = "PROFILE_NAME_EXISTS";
    if (pError != nullptr) {
        Child(DLG_NAME_ERROR, 2121).SetText(pApp->GetLocaleManager().FindString(pError));
        // The command and the current dialog are noted before the error command is posted, while
        // they still describe where the name was typed.
        m_nNameErrorCommand = m_nCurrentCommand;
        m_pNameErrorDialog = CRefPtr<CMenuDialog>(m_pHost ? m_pHost->GetCurrentDialog() : nullptr);
        PostCommand(CMD_SHOW_NAME_ERROR);
        if (!bFirst)
            edit.SetFocus();
        return false;
    }

    if (bCreate) {
        pProfiles->AddProfile(name);
        // The first profile dialog makes the list's first profile current, the create dialog the new one.
        pProfiles->SetActiveProfile(pProfiles->GetProfile(bFirst ? 0 : pProfiles->GetProfileCount() - 1));
        // Relies on the switch just above, so the grave goes to the new profile. ApplyProfile
        // later finds it pending and queues its opening if the scene has that sub-scene.
        if (CQuestProfile* pProfile = pApp->GetProfileObject())
            pProfile->AddPendingId(kFirstGrave);
    } else if (Engine::CStdGamePlayerProfile* pCurrent = pProfiles->GetActiveProfile()) {
        pCurrent->SetName(name);
    }
    if (!bFirst) {
        RefillPlayers();
        UpdateProfileButtons();
    }
    SaveConfig();
    return true;
}

void CMainMenuState::UpdateWelcomeText()
{
    CMenuDialog* pMain = GetDialog(DLG_MAIN);
    if (pMain == nullptr)
        return;
    Engine::CGameApplication* pApp = GetGameApp();
    // Layouts without the greeting have nothing to place.
    CBaseControl* pHello = pMain->FindChild(1009).Get();
    CBaseControl* pChange = pMain->FindChild(1006).Get();
    if (pHello == nullptr || pChange == nullptr)
        return;
    CBaseControl& hello = *pHello;
    CBaseControl& change = *pChange;
    // Without a profile the greeting keeps the text it had, but it is still measured and placed.
    if (CQuestProfile* pProfile = pApp->GetProfileObject()) {
        // The locale's text decides where the name goes, never how many values are read.
        const Engine::CString format = pApp->GetLocaleManager().FindString("MAINMENU_WELCOME_NAME");
        hello.SetText(Engine::FormatChecked(format.CStr(), {pProfile->GetName()}) + " ");
    }
    const Engine::Geometry::CVector2 helloSize = MeasureControlText(hello);
    const Engine::Geometry::CVector2 changeSize = MeasureControlText(change);
    // Small touch devices keep both controls where their layout puts them; only the text is
    // updated.
    if (pApp->IsTouchInputEnabled() && pApp->IsDeviceSmall())
        return;
    // Uses m_welcomeRect as UpdateWelcomeRect last left it, so that must run first after the view
    // changes.
    const float cx = (m_welcomeRect.left + m_welcomeRect.right) * 0.5f;
    const float cy = (m_welcomeRect.top + m_welcomeRect.bottom) * 0.5f;
    // The greeting is centred on the rectangle's middle, and the second control starts half its
    // own height below that middle. With the middle at y = 100 and both texts 30 high, the
    // greeting covers 85..115 and the other 115..145, so they meet without overlapping.
    const int32_t x1 = RoundToInt(cx - helloSize.x / 2.0f);
    const int32_t y1 = RoundToInt(cy - helloSize.y / 2.0f);
    hello.MoveWindow(x1, y1, x1 + static_cast<int32_t>(helloSize.x), y1 + static_cast<int32_t>(helloSize.y));
    const int32_t x2 = RoundToInt(cx - changeSize.x / 2.0f);
    const int32_t y2 = RoundToInt(cy + changeSize.y / 2.0f);
    change.MoveWindow(x2, y2, x2 + static_cast<int32_t>(changeSize.x), y2 + static_cast<int32_t>(changeSize.y));
}

void CMainMenuState::LayoutMenuButtons(int32_t nAnchorHeight)
{
    CMenuDialog* pMain = GetDialog(DLG_MAIN);
    if (pMain == nullptr)
        return;
    Engine::CGameApplication* pApp = GetGameApp();
    int32_t W = 0;
    int32_t H = 0;
    ScreenSize(pApp, W, H);
    pMain->MoveWindow(0, 0, W, H);

    const bool bTouch = pApp->IsTouchInputEnabled();
    std::vector<CBaseControl*> column;
    // This is the order from top to bottom, not the order of the ids. With touch input 1003 is
    // skipped, so it is neither shown nor moved here, and a button the layout lacks leaves no gap.
    for (int32_t nId : {1001, 1002, 1005, 1007, 1003}) {
        if (nId == 1003 && bTouch)
            continue;
        CBaseControl* pButton = pMain->FindChild(nId).Get();
        if (pButton == nullptr)
            continue;
        if (nId == 1002 || nId == 1003)
            SetControlVisible(*pButton, true);
        column.push_back(pButton);
    }
    for (int32_t nId : {1008, 1000, 1020})
        if (CBaseControl* pButton = pMain->FindChild(nId).Get())
            SetControlVisible(*pButton, false);

    if (!column.empty()) {
        const Engine::Geometry::CIntRect first = column.front()->m_rcWindow;
        // The first button's size sets the spacing for the whole column, so the buttons are
        // expected to be equally high.
        const int32_t F = first.bottom - first.top;
        const int32_t bw = first.right - first.left;
        const float p = pApp->GetGameSettings().GetFloat("selector_button_distance_from_left_percent") / 100.0f;
        const int32_t nCount = static_cast<int32_t>(column.size());
        const int32_t cy = nAnchorHeight + (H - nAnchorHeight) / 2;
        // The centre of the first button, chosen so the column is centred between the anchor and
        // the screen's bottom. With H 768, anchor 368 and four buttons 60 high, cy is 568 and c0
        // is 478; the tops are 448, 508, 568 and 628.
        int32_t c0 = static_cast<int32_t>(static_cast<float>(cy) - static_cast<float>(nCount * F) * 0.5f +
                                          static_cast<float>(F) / 2.0f);
        int32_t nStep = F;
        int32_t nLeft = static_cast<int32_t>(static_cast<float>(W) * p + static_cast<float>(bw) / 2.0f) - bw / 2;
        if (bTouch) {
            // Profiles 1 and 2 ignore the anchor and start near the top: with 60-high buttons,
            // profile 1 puts the tops at 15, 85 and so on. Others keep the centred start, moved up
            // by half a step, with 15 between buttons.
            switch (pApp->GetDeviceProfile()) {
            case 1:
                nLeft = 20;
                c0 = F / 2 + 20;
                nStep = F + 10;
                break;
            case 2:
                nLeft = 20;
                c0 = F / 2 + 30;
                nStep = F + 20;
                break;
            default:
                nStep = F + 15;
                c0 -= (F + 15) / 2;
                break;
            }
        }
        int32_t c = c0;
        for (CBaseControl* pButton : column) {
            // c is the centre of a slot nStep high and the button sits at the slot's top, so any
            // extra spacing falls below it.
            MoveControlTo(*pButton, nLeft, c - nStep / 2);
            c += nStep;
        }
    }
    UpdateWelcomeText();
}

void CMainMenuState::UpdateWelcomeRect()
{
    // Emptied first, so without a scene no rectangle from an earlier view is left behind.
    m_welcomeRect = Engine::Geometry::CRect();
    CMainMenuResources* pResources = GetMenuResources();
    if (PlaceSDK::CPlaceFile* pSelector = pResources != nullptr ? pResources->GetSelectorPlace() : nullptr) {
        const Engine::Geometry::CRect logo =
            PlaceSDK::ObjectScreenRect(pSelector->GetLogoCenterObject()->GetObject().GetTransform());
        const Engine::Geometry::CVector2 topLeft = m_view.TransformPoint({logo.left, logo.top});
        const Engine::Geometry::CVector2 bottomRight = m_view.TransformPoint({logo.right, logo.bottom});
        m_welcomeRect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
}

int32_t CMainMenuState::GetButtonAnchorHeight() const
{
    // The anchor is kept in scene coordinates, so the result is right only after FitView has set
    // the view for the current screen.
    return static_cast<int32_t>(m_view.TransformPoint(m_buttonAnchor).y);
}

// Lays the menu out again for the current screen size. FitView must come before the layout calls,
// which map scene points through m_view.
void CMainMenuState::Refresh()
{
    // The outline is cached in screen coordinates; clearing it makes HitSecretWorld rebuild it
    // with the new view.
    m_secretWorldOutline.Clear();
    FitView();
    UpdateWelcomeRect();
    UpdateWelcomeText();
    LayoutBackDialog();
    LayoutMenuButtons(GetButtonAnchorHeight());
    LayoutTrophyRoom();
}
