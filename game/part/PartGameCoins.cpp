// Coins: the counter text, the board at the top centre that slides down when the mouse comes near, the trophy room
// button on it, the coin's flight to the counter, and the in-game trophy room with its achievements view.

#include "game/part/PartGame.h"

#include "engine/app/Input.h"
#include "engine/core/String.h"
#include "engine/core/ValueHelpers.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceFile.h"

#include <cmath>

using Engine::Controls::CBaseControl;
using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

namespace {

// A dialog that does not exist counts as not shown, so UpdateTrophyRoom can test its five dialogs
// without a null check for each.
bool IsDialogShown(const CMenuDialog* pDialog) { return pDialog != nullptr && pDialog->IsShown(); }

// Menu show: from the start of the fade, visible and blocking input.
void ShowMenu(CMenuDialog& dialog) { dialog.Show(0.0); }

}  // namespace

// The coins live in the profile and not in the chapter, so the count carries over between
// chapters. Without an application or a profile it reads 0.
int32_t CPartGame::GetCoinCount() const
{
    const CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    return pProfile != nullptr ? pProfile->m_nSharedCounter : 0;
}

// Both values are zeroed first, so a caller gets 0, 0 and not leftovers when there is no input. A
// hit test then runs against the top left corner.
void CPartGame::GetMousePosition(int32_t& x, int32_t& y) const
{
    x = y = 0;
    if (m_pGameApp == nullptr || m_pGameApp->GetInput() == nullptr)
        return;
    const Engine::CMouseState& mouse = m_pGameApp->GetInput()->GetMouse();
    x = mouse.m_x;
    y = mouse.m_y;
}

int32_t CPartHudControls::GetCoinBoardHeight() const
{
    return m_game.GetHudLayout().GetHudSpriteHeight("inv-top-center") - 4;
}

// The board's top edge in pixels, 0 when fully down and negative when up. With a sprite height of
// 100 and a shift of 20, expansion 0 gives -80, which leaves 20 pixels showing, 0.5 gives -40 and
// 1 gives 0. The button and the hit test both use it, so they move together.
int32_t CPartHudControls::GetCoinBoardOffset() const
{
    const float p = m_game.m_chapter.GetCurrentLocation() != nullptr
                        ? m_game.m_chapter.GetCurrentLocation()->GetCoinPanelExpansion()
                        : 0.0f;
    const float e = Engine::EaseInOutQuad(p);
    const int32_t H = m_game.GetHudLayout().GetHudSpriteHeight("inv-top-center");
    const int32_t S = m_game.GetSettingInt("coin_board_down_shift");
    return static_cast<int32_t>((e - 1.0f) * static_cast<float>(H - S));
}

void CPartRenderer::DrawCoinBoard(float fSlide, float fHeight)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || !m_game.m_resources.GetGameSprites())
        return;
    // Kept so that the board's shift ends with this method; without the restore at the end,
    // whatever is drawn next would be moved with the board.
    const CMatrix23 saved = pGraphics->GetTransform();
    float h = static_cast<float>(m_game.GetHudControls().GetCoinBoardHeight());
    if (m_game.m_pGameApp->IsTouchInputEnabled() && m_game.m_chapter.GetCurrentLocation() != nullptr &&
        m_game.m_chapter.GetCurrentLocation()->HasItemsToFind()) {
        if (m_game.m_pGameApp->GetDeviceProfile() == 2)
            h += 15.0f;
        else if (m_game.m_pGameApp->GetDeviceProfile() == 1)
            h += 5.0f;
    }
    const float p = m_game.m_chapter.GetCurrentLocation() != nullptr
                        ? m_game.m_chapter.GetCurrentLocation()->GetCoinPanelExpansion()
                        : 0.0f;
    CMatrix23 board = m_game.m_spaces.GetHud();
    // At a slide of 1 the first term vanishes; at 0.25 with a height of 80 it adds 60. The
    // expansion is used here as it is, without the easing that GetCoinBoardOffset applies.
    board.ty += (1.0f - fSlide) * fHeight - p * h;
    m_game.ApplyTransform(board);
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    Engine::Graphics::CSpriteInstance& sprite =
        *m_game.m_resources.GetGameSprites()->GetAnimSpriteTexture("inv-top-center");
    Engine::Graphics::CDrawContext context(pGraphics);
    Engine::Graphics::DrawSprite(context, sprite,
                                 static_cast<float>(W / 2 - Engine::Graphics::SpriteFrameWidth(-1, sprite) / 2), 0.0f,
                                 0xFFFFFFFFu, sprite.m_Item.m_nFlags);
    // The sprite is flushed before the text, so the number is drawn over the board. DrawCoinCount
    // runs before the transform is restored and therefore moves with the board.
    context.Flush();
    DrawCoinCount();
    m_game.ApplyTransform(saved);
}

// Seven coins read "x 7" at the offsets from the settings. A small touch device shows a bare "7"
// at fixed offsets instead.
void CPartRenderer::DrawCoinCount()
{
    if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled() &&
        m_game.m_pGameApp->IsDeviceSmall()) {
        DrawCoinCountTouch();
        return;
    }
    DrawCoinText(static_cast<float>(m_game.GetSettingInt("coin_text_delta_x")),
                 static_cast<float>(m_game.GetSettingInt("coin_text_delta_y")),
                 Engine::CString::Format("x %i", m_game.GetCoinCount()));
}

void CPartRenderer::DrawCoinCountTouch()
{
    DrawCoinText(23.0f, 23.0f, Engine::CString::Format("%i", m_game.GetCoinCount()));
}

// Moves the inventory's coin rectangle by dx and dy without changing its size and draws the text
// in it. Nothing is drawn until graphics, inventory and font are all there.
void CPartRenderer::DrawCoinText(float dx, float dy, const Engine::CString& text)
{
    Engine::Graphics::CGraphics* pGraphics = m_game.GetDrawGraphics();
    if (pGraphics == nullptr || !m_game.m_windows.GetInventory() || !m_game.m_resources.GetFractionFont())
        return;
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(m_game.m_resources.GetFractionFont());
    const Engine::Geometry::CIntRect& rect = m_game.m_windows.GetInventory()->GetCoinRect();
    Engine::Graphics::DrawTextSpan(renderer, static_cast<float>(rect.left) + dx, static_cast<float>(rect.top) + dy,
                                   static_cast<float>(rect.right) + dx, static_cast<float>(rect.bottom) + dy, text, 33,
                                   0);
}

// Keeps the button on the board: centred across the screen and following the board's offset down,
// each with its own correction from the settings. The size is read from the button and kept. It
// depends on the current expansion, so it has to be called again whenever that changes.
void CPartHudControls::PlaceCoinButton()
{
    if (!m_game.m_hud.GetHudDialog())
        return;
    CBaseControl* pButton = m_game.m_hud.GetHudDialog()->FindChild(1013).Get();
    if (pButton == nullptr)
        return;
    const Engine::Geometry::CIntRect rect = pButton->GetScreenOffset();
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    int32_t W = 0;
    int32_t H = 0;
    m_game.GetBackBufferSize(W, H);
    const int32_t x = W / 2 - w / 2 + m_game.GetSettingInt("coin_button_delta_x");
    const int32_t y = GetCoinBoardOffset() + m_game.GetSettingInt("coin_button_delta_y");
    // The window rectangle is relative to the parent; the screen offset is where the parent puts it.
    const Engine::Geometry::CIntRect parent = m_game.m_hud.GetHudDialog()->GetScreenOffset();
    // With the parent at 20 and a wanted screen position of 460, the window is placed at 440.
    // Passing 460 would put the button 20 pixels too far right.
    pButton->MoveWindow(x - parent.left, y - parent.top, x - parent.left + w, y - parent.top + h);
}

// The area follows the board's offset, so the part above the screen's edge cannot be hit by the
// mouse. Left and top edges belong to it, right and bottom do not.
bool CPartHudControls::HitTestCoinPanel(bool bMinimized, int32_t x, int32_t y) const
{
    if (!m_game.m_resources.GetGameSprites())
        return false;
    Engine::Graphics::CSpriteInstance& sprite =
        *m_game.m_resources.GetGameSprites()->GetAnimSpriteTexture("inv-top-center");
    const int32_t w = Engine::Graphics::SpriteFrameWidth(-1, sprite);
    const int32_t H = Engine::Graphics::SpriteFrameHeight(-1, sprite);
    const int32_t o = GetCoinBoardOffset();
    int32_t W = 0;
    int32_t nScreenHeight = 0;
    m_game.GetBackBufferSize(W, nScreenHeight);
    int32_t left = W / 2 - w / 2;
    int32_t right = left + w;
    const int32_t top = o;
    // The setting is added, so a negative value raises the bottom edge. The side setting works the
    // other way: a positive one narrows the area on both sides, so 10 takes 20 pixels off the
    // width.
    const int32_t bottom = o + H + m_game.GetSettingInt("coin_panel_minimized_bottom_deflate");
    if (bMinimized) {
        const int32_t nSide = m_game.GetSettingInt("coin_panel_minimized_side_deflate");
        left += nSide;
        right -= nSide;
    }
    return left <= x && x < right && top <= y && y < bottom;
}

bool CPartHudControls::IsCoinPanelHovered(float fExpansion) const
{
    int32_t x = 0;
    int32_t y = 0;
    m_game.GetMousePosition(x, y);
    // Below an expansion of 0.1 the narrower minimized area counts; from there on the full width
    // does, so a mouse near the side keeps an opened board hovered though it could not have opened
    // it.
    if (!HitTestCoinPanel(fExpansion < 0.1f, x, y))
        return false;
    if (m_game.m_hud.GetHudDialog())
        if (CBaseControl* pMessage = m_game.m_hud.GetHudDialog()->FindChild(1006).Get())
            if (pMessage->m_Color.a != 0.0f)
                return false;
    return !m_game.IsBusy();
}

// Aims at the centre of the inventory's coin rectangle, corrected by the settings. The coin is
// then handed to the inventory, so without an inventory there is no flight at all.
void CPartHudControls::FlyCoinToCounter(CQuestObject* pCoin)
{
    if (pCoin == nullptr || !m_game.m_windows.GetInventory())
        return;
    const Engine::Geometry::CIntRect& rect = m_game.m_windows.GetInventory()->GetCoinRect();
    int32_t x = (rect.left + rect.right) / 2 + m_game.GetSettingInt("coin_pic_delta_x");
    int32_t y = (rect.top + rect.bottom) / 2 + m_game.GetSettingInt("coin_pic_delta_y");
    if (m_game.m_pGameApp != nullptr && m_game.m_pGameApp->IsTouchInputEnabled()) {
        const int32_t nProfile = m_game.m_pGameApp->GetDeviceProfile();
        // Only these two device profiles move the target. A centre of 400, 60 becomes 365, 25, or
        // 365, 23 for profile 2 while the location has items to find.
        if (nProfile == 1 || nProfile == 2) {
            x -= 35;
            y -= (nProfile == 2 && m_game.m_chapter.GetCurrentLocation() != nullptr &&
                  m_game.m_chapter.GetCurrentLocation()->HasItemsToFind())
                     ? 37
                     : 35;
        }
    }
    // The point so far is in screen pixels. The inverse of the HUD transform takes it into HUD
    // space, so that drawing with that transform brings the coin back to the same pixels.
    const CVector2 target =
        CMatrix23::Invert(m_game.m_spaces.GetHud()).TransformPoint({static_cast<float>(x), static_cast<float>(y)});
    pCoin->FlyToInventory(m_game.m_clocks.GetGameTweens(), -1, 0, target, {-1.0f, -1.0f});
    // The panel draws it on its way and lands it with its other flights.
    m_game.m_windows.GetInventory()->AddPartInFlight(pCoin);
}

// Runs the trophy room and the dialogs over it. The room is updated only while the achievements
// are closed, and each upper dialog blocks input below it until it closes. A result of -1 means no
// answer yet; every other one is cleared when handled, so that it does not act again on the next
// update.
void CPartHudControls::UpdateTrophyRoom(double fTime)
{
    CMenuDialog* pRoom = m_game.m_hud.GetTrophyRoomDialog().Get();
    CMenuDialog* pBuy = m_game.m_hud.GetTrophyBuyDialog().Get();
    CMenuDialog* pError = m_game.m_hud.GetTrophyErrorDialog().Get();
    CMenuDialog* pAchievements = m_game.m_hud.GetAchievementsDialog().Get();
    CMenuDialog* pInfo = m_game.m_hud.GetAchievementViewDialog().Get();
    if (!IsDialogShown(pAchievements) && IsDialogShown(pRoom) && m_game.m_hud.GetTrophyRoom()) {
        // Taken once, before any dialog is closed or opened below. A purchase dialog that closes
        // in this update still counts, so the room cannot close in the same update.
        const bool bSubDialog = IsDialogShown(pBuy) || IsDialogShown(pError);
        m_game.m_hud.GetTrophyRoom()->Update(m_game, m_game.m_spaces.GetTrophyRoomInverse(),
                                             bSubDialog || pRoom->IsFading(), pRoom->IsFading(), fTime);
        // The pending name is cleared whether or not the place has a scene for it, so a trophy
        // without one is not tried again on each update.
        if (!m_game.m_hud.GetTrophyRoom()->GetPendingTrophy().IsEmpty()) {
            if (m_game.m_resources.GetTrophyRoomPlace() &&
                HasPlaceSubScene(*m_game.m_resources.GetTrophyRoomPlace(),
                                 m_game.m_hud.GetTrophyRoom()->GetPendingTrophy().CStr()))
                CSceneTimeline::AddEntry(m_game, m_game.m_hud.GetTrophyRoom()->GetPendingTrophy().CStr(),
                                         *m_game.m_resources.GetTrophyRoomPlace());
            m_game.m_hud.GetTrophyRoom()->ClearPendingTrophy();
        }
        if (!bSubDialog) {
            if (pRoom->GetResult() != -1) {
                pRoom->ClearResult();
                pRoom->Close();
            }
        } else {
            if (IsDialogShown(pBuy) && pBuy->GetResult() != -1) {
                // Only this result buys. Any other answer skips the purchase and falls through to
                // the same clearing and closing.
                if (pBuy->GetResult() == 2010) {
                    // A refused purchase (nothing bought: no name) neither sounds nor reveals anything.
                    const Engine::CString name = m_game.m_hud.GetTrophyRoom()->BuyTrophy();
                    if (!name.IsEmpty()) {
                        Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank();
                        if (pBank && pBank->HasSample("trophy_buy"))
                            pBank->PlayFx("trophy_buy");
                        if (m_game.m_resources.GetTrophyRoomPlace())
                            CSceneTimeline::AddEntry(m_game, name.CStr(), *m_game.m_resources.GetTrophyRoomPlace());
                    }
                }
                pBuy->ClearResult();
                pBuy->Close();
            }
            if (IsDialogShown(pError) && pError->GetResult() != -1) {
                pError->ClearResult();
                pError->Close();
            }
        }
        // Requests are taken after the results, so a dialog closed above can be opened anew in the
        // same update. Texts and icons are filled in before the dialog is shown.
        switch (m_game.m_hud.GetTrophyRoom()->TakeRequest()) {
        case 1:
            if (pBuy != nullptr) {
                m_game.m_pGameApp->CentreControl(*pBuy);
                if (CBaseControl* pText = pBuy->FindChild(2012).Get())
                    pText->SetText(
                        CMainMenuState::ShowTrophyBuyDialog(*m_game.m_pGameApp, *m_game.m_hud.GetTrophyRoom()));
                ShowMenu(*pBuy);
            }
            break;
        case 2:
            if (pError != nullptr) {
                m_game.m_pGameApp->CentreControl(*pError);
                ShowMenu(*pError);
            }
            break;
        case 3:
            if (pAchievements != nullptr) {
                m_game.m_pGameApp->CentreControl(*pAchievements);
                // The icons are built anew at each opening, so they show what the profile holds at
                // that moment. Without a profile or sprites the dialog still opens.
                if (CQuestProfile* pProfile = m_game.m_pGameApp->GetProfileObject();
                    pProfile != nullptr && m_game.m_resources.GetAchievementsSprites())
                    BuildAchievementIcons(*pProfile, *pAchievements, *m_game.m_resources.GetAchievementsSprites());
                pAchievements->Show(0.0);
                // This control of the room stays blocked while the achievements are open. The
                // close branch below must lift the same flag, or the control would stay dead after
                // the return to the room.
                if (CBaseControl* pChild = pRoom->FindChild(2006).Get())
                    pChild->m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
            }
            break;
        default:
            break;
        }
    }

    if (IsDialogShown(pAchievements) && !pAchievements->IsFading()) {
        int32_t r = pAchievements->GetResult();
        // A press outside the achievements window is turned into the close result and overrides a
        // button's result from the same update. It is ignored while the info dialog is open, as
        // that may reach beyond the window.
        if (!IsDialogShown(pInfo) && m_game.IsMouseButtonPressed(0)) {
            int32_t x = 0;
            int32_t y = 0;
            m_game.GetMousePosition(x, y);
            const Engine::Geometry::CIntRect rect = pAchievements->GetScreenOffset();
            if (!(rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom))
                r = 2220;
        }
        if (r != -1) {
            pAchievements->ClearResult();
            // Results 2221 to 2238 are the ids of the achievement buttons, so the result also
            // finds the button that was pressed. Other results are only cleared.
            if (r == 2220) {
                pAchievements->Close();
                if (pRoom != nullptr)
                    if (CBaseControl* pChild = pRoom->FindChild(2006).Get())
                        pChild->m_nStyle &= ~Engine::Controls::STYLE_INPUT_BLOCKED;
            } else if (r >= 2221 && r <= 2238 && pInfo != nullptr) {
                m_game.m_pGameApp->CentreControl(*pInfo);
                pInfo->Show(0.0);
                // A child of another type gives null, and the dialog then appears without its
                // details being filled in.
                auto* pButton = Engine::DynamicCast<CMenuAchievmentButton>(pAchievements->FindChild(r).Get());
                CQuestProfile* pProfile = m_game.m_pGameApp->GetProfileObject();
                if (pButton != nullptr && pProfile != nullptr && m_game.m_resources.GetAchievementsSprites())
                    ShowAchievementInfo(*m_game.m_pGameApp, pButton->GetAchievementId(), pButton->IsEarned(), *pProfile,
                                        *pInfo, *m_game.m_resources.GetAchievementsSprites());
                if (CBaseControl* pText = pInfo->FindChild(2103).Get())
                    pText->SetFontRecursive(m_game.m_resources.GetDialogFont().Get(), false);
                // Blocked from here until the info dialog gives its result; the block at the end
                // of this method lifts the flag again.
                pAchievements->m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
            }
        }
    }

    if (IsDialogShown(pInfo) && !pInfo->IsFading() && pInfo->GetResult() != -1) {
        pInfo->ClearResult();
        pInfo->Close();
        if (pAchievements != nullptr)
            pAchievements->m_nStyle &= ~Engine::Controls::STYLE_INPUT_BLOCKED;
    }
}
