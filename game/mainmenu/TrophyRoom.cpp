/*
 * Runs the trophy room step by step and lays out the dialog over it. Sync comes before a visit: it
 * attaches the profile, puts owned trophies into their final look and queues newly earned medals.
 * Update then pops in the medals one after another, finds the hovered trophy and turns a click
 * into a request with its message. The owner takes the request, and after an offer to buy it calls
 * BuyTrophy, which pays, starts the reveal and returns the name of the scene to play. The owner's
 * timeline has to hold that scene by the next Update, or the reveal ends there.
 */
#include "game/mainmenu/TrophyRoom.h"

#include "engine/app/GameApplication.h"
#include "engine/app/GameState.h"
#include "engine/app/Input.h"
#include "engine/app/QuestProfile.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>

using Engine::Geometry::CMatrix23;
using Engine::Geometry::CVector2;

namespace {

constexpr int32_t kCursorTrophy = 12;
// A medal pops in with this sound of the application's own part.
constexpr const char* kPopInBank = "common";
constexpr const char* kPopInSound = "achievements_sound";

// The application's part that sounds the medals' pop-in.
Engine::CRefPtr<Engine::Sound::CSampleBankFile> PopInBank(Engine::CGameApplication& app)
{
    // A part of another kind fails the cast and gives an empty reference, so callers test the
    // result.
    return Engine::CRefPtr<Engine::Sound::CSampleBankFile>(
        dynamic_cast<Engine::Sound::CSampleBankFile*>(app.FindSoundPart(kPopInBank).Get()));
}

}  // namespace

CTrophyRoom::CTrophyRoom(Engine::CApplication* pApp, const Engine::CString& file, Engine::Graphics::CSprFile* pSprites,
                         PlaceSDK::CPlaceFile* pPlace)
    : m_pApp(pApp), m_pPlace(pPlace), m_trophies(file, pPlace), m_pSprites(pSprites)
{
    // Every visit that finds a newly earned medal plays the pop-in sound, so a bank without it is refused with the
    // room rather than on such a visit. Without achievements no medal is ever earned.
    Engine::CGameApplication* pGameApp = GetGameApp();
    if (pGameApp != nullptr && pGameApp->AreAchievementsEnabled()) {
        const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = PopInBank(*pGameApp);
        if (!pBank || !pBank->HasSample(kPopInSound))
            throw Engine::CException("CTrophyRoom::CTrophyRoom(...) : FAILED : Can't find FX '%s' in sound part '%s'",
                                     kPopInSound, kPopInBank);
    }
}

CTrophyRoom::~CTrophyRoom() = default;

// Null when the application is missing or of another kind; the steps that need the game
// application check for that.
Engine::CGameApplication* CTrophyRoom::GetGameApp() const { return dynamic_cast<Engine::CGameApplication*>(m_pApp); }

void CTrophyRoom::SetDialogFont(Engine::Graphics::CFont* pFont) { m_pDialogFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }
void CTrophyRoom::SetTextFont(Engine::Graphics::CFont* pFont) { m_pTextFont = Engine::CRefPtr<Engine::Graphics::CFont>(pFont); }

void CTrophyRoom::SetGameSprites(Engine::Graphics::CSprFile* pSprites)
{
    m_pGameSprites = Engine::CRefPtr<Engine::Graphics::CSprFile>(pSprites);
    // SetDialogFont has to come first: the balloon gets the font held at this moment, and
    // SetDialogFont does not set the balloon up again.
    m_Balloon.Setup(CBalloonFrame::TIP_NONE, ScreenGraphics(m_pApp), {0, 0, 100, 100}, pSprites, m_pDialogFont.Get());
}

void CTrophyRoom::Sync(CQuestProfile* pProfile)
{
    // Has to precede the loop, which goes by the owned marks set here.
    m_trophies.SetProfile(pProfile);
    for (int32_t i = 0; i < GetTrophyCount(); ++i) {
        CTrophy& trophy = GetTrophy(i);
        if (!trophy.IsOwned())
            continue;
        // The owned look is the end of the trophy's reveal scene, on the place that holds its object.
        PlaceSDK::CPlaceFile* pFile = trophy.GetObject()->GetPlaceFile();
        const char* pName = trophy.GetObject()->GetObject().GetName().CStr();
        // A trophy whose place has no scene of its name keeps the look it already has.
        if (pFile != nullptr && HasPlaceSubScene(*pFile, pName))
            SetSubSceneToEnd(pName, *pFile);
    }
    // The pop-in starts afresh on each Sync. Clearing before the early return also leaves the
    // queue empty when there is no profile or place.
    m_fPopInTime = 0.0f;
    m_newAchievements.clear();
    m_popInQueue.clear();
    if (pProfile == nullptr || !m_pPlace)
        return;
    // The profile reports which achievements are new, and ShowTrophyAchievements hands back the
    // medal objects that should pop in for them.
    pProfile->CollectNewAchievements(m_newAchievements);
    std::vector<PlaceSDK::CPlaceObject*> grown;
    ShowTrophyAchievements(*pProfile, *m_pPlace, m_newAchievements, grown);
    m_popInQueue.insert(m_popInQueue.end(), grown.begin(), grown.end());
}

void CTrophyRoom::Update(Engine::CGameState& owner, const CMatrix23& inverseView, bool bBlocked, bool bHold,
                         double fStep)
{
    Engine::CGameApplication* pApp = GetGameApp();
    CVector2 pointer;
    if (pApp != nullptr && pApp->GetInput() != nullptr) {
        const Engine::CMouseState& mouse = pApp->GetInput()->GetMouse();
        // Trophy bounds and outlines are in place coordinates, so the mouse position is converted
        // before it is tested against them.
        pointer = inverseView.TransformPoint({static_cast<float>(mouse.m_x), static_cast<float>(mouse.m_y)});
    }
    Update(owner, pointer, bBlocked, bHold, fStep);
}

void CTrophyRoom::Update(Engine::CGameState& owner, const CVector2& pointer, bool bBlocked, bool bHold, double fStep)
{
    Engine::CGameApplication* pApp = GetGameApp();
    if (!bHold && !m_popInQueue.empty()) {
        // A time of exactly 0 marks a medal that has not begun. It is read before the time
        // advances, so the sound and the pending name belong to the first step.
        const bool bStarted = m_fPopInTime == 0.0f;
        m_fPopInTime = std::clamp(m_fPopInTime + static_cast<float>(fStep), 0.0f, 1.0f);
        // An ease-out that overshoots to about 1.1 on its way from 0 to 1.
        const float h = m_fPopInTime - 1.0f;
        // At time 0, h is -1 and the scale 0; at 0.5, h is -0.5 and the scale about 1.09; at 1, h
        // is 0 and the scale 1.
        const float fScale = (h * 2.70158f + 1.70158f) * h * h + 1.0f;
        PlaceSDK::CPlaceObject& medal = *m_popInQueue.front();
        medal.GetTransform().scale.x = fScale;
        medal.GetTransform().scale.y = fScale;
        if (bStarted) {
            if (pApp != nullptr)
                if (const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = PopInBank(*pApp))
                    pBank->PlayFx(kPopInSound);
            // Set even when no sound could be played, since the owner's scene depends on this
            // name.
            m_pendingTrophy = medal.GetName();
        }
        // Resetting the time to 0 lets the next medal count as not begun. Medals run one at a
        // time, about a second each, so three take about three seconds.
        if (m_fPopInTime >= 1.0f) {
            medal.GetTransform().scale.x = 1.0f;
            medal.GetTransform().scale.y = 1.0f;
            m_fPopInTime = 0.0f;
            m_popInQueue.erase(m_popInQueue.begin());
        }
    }

    const int32_t nCoins = m_trophies.GetCoins();
    int32_t nHovered = -1;
    for (int32_t i = 0; i < GetTrophyCount(); ++i) {
        CTrophy& trophy = GetTrophy(i);
        // The reveal lasts as long as the owner's timeline has an entry under the object's name.
        // Ending it before UpdateHover lets the trophy be hovered in this same step.
        if (!CSceneTimeline::HasEntry(owner, trophy.GetObject()->GetObject().GetName().CStr()))
            trophy.StopRevealing();
        // The loop runs on after a hit because the other trophies still have to fade out. Where
        // trophies overlap, the earlier one in the list wins, as later ones are told that one was
        // found.
        if (trophy.UpdateHover(bBlocked, nHovered >= 0, fStep, pointer)) {
            nHovered = i;
            if (!trophy.IsOwned() && pApp != nullptr)
                if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(pApp->GetDesktop()))
                    pDesktop->SetCursorId(kCursorTrophy);
        }
    }
    if (nHovered < 0)
        return;
    // With touch input the finger's lift is the click.
    const bool bTouch = pApp != nullptr && pApp->IsTouchInputEnabled();
    if (!(bTouch ? owner.IsMouseButtonReleased(0) : owner.IsMouseButtonPressed(0)))
        return;
    const CTrophy& trophy = GetTrophy(nHovered);
    if (trophy.IsOwned())
        return;
    // Tested before the price, so a trophy granted by an achievement is not offered for sale
    // however many coins there are.
    if (trophy.IsAchievement()) {
        m_nRequest = REQUEST_ACHIEVEMENT;
    } else if (nCoins < trophy.GetCost()) {
        // A trophy without a hint tells only its price.
        m_sMessage = trophy.GetHint().IsEmpty()
                         ? FormatCost(trophy)
                         : m_pApp->GetLocaleManager().FindString(trophy.GetHint().CStr()) + "\n" + FormatCost(trophy);
        m_nRequest = REQUEST_NO_COINS;
    } else {
        // Coins equal to the cost lead here too: 50 coins are enough for a cost of 50. The
        // selection is kept for BuyTrophy, which runs later, once the owner has acted on the
        // request.
        m_nSelected = nHovered;
        m_sMessage = FormatCost(trophy);
        m_nRequest = REQUEST_BUY;
    }
}

Engine::CString CTrophyRoom::FormatCost(const CTrophy& trophy) const
{
    // The text comes from the locale: only its one integer is filled in.
    return Engine::FormatChecked(m_pApp->GetLocaleManager().FindString("TROPHY_COST").CStr(), {trophy.GetCost()});
}

Engine::CString CTrophyRoom::BuyTrophy()
{
    // The collection checks everything again, as the profile or its coins may have changed since
    // the click. With no selection the index is -1, which it refuses.
    if (!m_trophies.Buy(m_nSelected))
        return Engine::CString();
    CTrophy& trophy = GetTrophy(m_nSelected);
    trophy.StartRevealing();
    return trophy.GetObject()->GetObject().GetName();
}

// --- The dialog ---

void CQuestTrophyRoomDlg::Layout()
{
    Engine::CGameApplication* pApp = GameApplicationOf(*this);
    int32_t nScreenWidth = 0;
    int32_t nScreenHeight = 0;
    ScreenSize(pApp, nScreenWidth, nScreenHeight);
    MoveWindow(0, 0, nScreenWidth, nScreenHeight);
    Engine::Controls::CBaseControl& bottom = *GetChildByID(2006);
    // Just the size is taken from the panel's present window, so calling Layout again gives the
    // same result on the same screen.
    const Engine::Geometry::CIntRect below = bottom.m_rcWindow;
    const int32_t nBottomWidth = below.right - below.left;
    const int32_t nBottomHeight = below.bottom - below.top;
    const bool bSideways = pApp != nullptr && pApp->IsTouchInputEnabled() && pApp->IsDeviceSmall();
    const int32_t nLeft = bSideways ? 15 : nScreenWidth / 2 - nBottomWidth / 2;
    // Halving and doubling rounds an odd height down: on a screen 768 high, a panel of 101 starts
    // at 668 and its bottom edge lands at 769, one past the screen. An even height ends exactly at
    // the screen's edge.
    const int32_t nTop = nScreenHeight - 2 * (nBottomHeight / 2);
    bottom.MoveWindow(nLeft, nTop, nLeft + nBottomWidth, nTop + nBottomHeight);
    Engine::Controls::CBaseControl& top = *GetChildByID(2007);
    const Engine::Geometry::CIntRect above = top.m_rcWindow;
    const int32_t nTopWidth = above.right - above.left;
    // Each half is rounded by itself: a screen 1024 wide and a panel of 301 give 512 - 150 = 362.
    const int32_t nTopLeft = nScreenWidth / 2 - nTopWidth / 2;
    top.MoveWindow(nTopLeft, 0, nTopLeft + nTopWidth, above.bottom - above.top);
}
