#pragma once
// The trophy room: the trophies of its collection on the room's place, the achievement medals that pop in once
// earned, the hovered trophy's cost balloon and a click's request; and the dialog the owner shows over the room. The
// main menu and the game part each own one.

#include "engine/core/Matrix23.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/core/Vector.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/BalloonFrame.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/TrophyCollection.h"

#include <utility>
#include <vector>

class CQuestProfile;

namespace Engine {
class CApplication;
class CGameApplication;
class CGameState;
namespace Graphics {
class CFont;
class CSprFile;
}  // namespace Graphics
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK

class CTrophyRoom : public Engine::CReferenced {
public:
    // What the room asks of its owner after a click.
    enum ERequest : int32_t { REQUEST_NONE = 0, REQUEST_BUY = 1, REQUEST_NO_COINS = 2, REQUEST_ACHIEVEMENT = 3 };
    using CTrophy = ::CTrophy;

    // Reads the trophy file into the room's collection (its errors as the collection throws them).
    CTrophyRoom(Engine::CApplication* pApp, const Engine::CString& file, Engine::Graphics::CSprFile* pSprites,
                PlaceSDK::CPlaceFile* pPlace);
    ~CTrophyRoom() override;

    // The room's text font (hints, coins, the balloon's) and its cost font.
    void SetDialogFont(Engine::Graphics::CFont* pFont);
    void SetTextFont(Engine::Graphics::CFont* pFont);
    // Sets up the cost balloon's frame with the pieces of the sprite file and the text font.
    void SetGameSprites(Engine::Graphics::CSprFile* pSprites);
    // Empties the name of the medal that started popping in.
    void ClearPendingTrophy() { m_pendingTrophy = Engine::CString(); }

    // Before the room is shown: the profile's trophies show as owned, its achievements earned since they were
    // last shown join the medals' pop-in queue. Without a profile nothing is owned and there are no coins.
    void Sync(CQuestProfile* pProfile);
    // The profile goes away: the room forgets it (no coins, nothing owned) until the next Sync.
    void ForgetProfile(const CQuestProfile* pProfile) { m_trophies.ForgetProfile(pProfile); }
    // One step while the room is shown: the medals' pop-in (held while bHold), the hovered trophy under the pointer
    // (in the room's place coordinates, as the owner passes it), and a click's request. The owner's timeline tells
    // which trophies still reveal.
    virtual void Update(Engine::CGameState& owner, const Engine::Geometry::CVector2& pointer, bool bBlocked,
                        bool bHold, double fStep);
    // The same with the pointer of the application's input brought into the room through the inverse view.
    virtual void Update(Engine::CGameState& owner, const Engine::Geometry::CMatrix23& inverseView, bool bBlocked,
                        bool bHold, double fStep);
    // Buys the selected trophy from the collection and starts its reveal; answers the name of its object. Nothing
    // is bought (the name is empty) without a valid selection or profile, when the trophy is owned already or
    // granted by an achievement, or when the coins do not suffice.
    virtual Engine::CString BuyTrophy();

    // The room's scene fitted to the screen at the opacity: the background, the trophies, the effects, and the
    // hovered trophies' balloons placed through the view.
    virtual void Render(float fAlpha, const Engine::Geometry::CMatrix23& view);
    void DrawTrophy(CTrophy& trophy);
    void DrawOutline(CTrophy& trophy, float fOpacity);
    virtual void DrawCostBalloon(CTrophy& trophy, const Engine::Geometry::CMatrix23& view);
    // "x <coins>" of the current profile in white at the opacity, in the box shifted right by half its width.
    virtual void DrawCoins(float fOpacity, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);

    // The cost line of the trophy: "TROPHY_COST" with the cost as its one integer.
    Engine::CString FormatCost(const CTrophy& trophy) const;
    // The balloon of a W x H text box for the anchor on screen: below the anchor in the upper half (tip 5), above
    // it otherwise (tip 7), then kept a margin of 90 (times the view's vertical scale) off the top and bottom and
    // within the screen's sides.
    static Engine::Geometry::CIntRect PlaceCostBalloon(const Engine::Geometry::CVector2& anchor, int32_t nWidth,
                                                       int32_t nHeight, int32_t nScreenWidth, int32_t nScreenHeight,
                                                       float fViewScaleY, int32_t& nTip);

    const CTrophyCollection& GetTrophies() const { return m_trophies; }
    int32_t GetTrophyCount() const { return m_trophies.GetCount(); }
    CTrophy& GetTrophy(int32_t nIndex) const { return m_trophies.Get(nIndex); }
    PlaceSDK::CPlaceFile* GetPlace() const { return m_pPlace.Get(); }
    CQuestProfile* GetProfile() const { return m_trophies.GetProfile(); }
    Engine::Graphics::CFont* GetDialogFont() const { return m_pDialogFont.Get(); }
    Engine::Graphics::CFont* GetTextFont() const { return m_pTextFont.Get(); }
    Engine::Graphics::CSprFile* GetGameSprites() const { return m_pGameSprites.Get(); }

    // The last click's request (REQUEST_*); the owner takes it once a step, which resets it.
    int32_t GetRequest() const { return m_nRequest; }
    int32_t TakeRequest() { return std::exchange(m_nRequest, static_cast<int32_t>(REQUEST_NONE)); }
    // The medal whose pop-in started last; the owner plays the scene of that name and then clears it.
    const Engine::CString& GetPendingTrophy() const { return m_pendingTrophy; }
    // The pop-in's progress, 0..1, and the medals still to pop in, the first in front.
    float GetPopInTime() const { return m_fPopInTime; }
    const std::vector<PlaceSDK::CPlaceObject*>& GetPopInQueue() const { return m_popInQueue; }
    // The owner's dialog text: the cost line, or the hint and the cost line.
    const Engine::CString& GetMessage() const { return m_sMessage; }
    // The trophy a click offered for purchase, -1 for none.
    int32_t GetSelected() const { return m_nSelected; }

protected:
    // A room of the owner's own kind makes its requests and pop-ins in its own step.
    int32_t m_nRequest = REQUEST_NONE;
    Engine::CString m_pendingTrophy;

private:
    int32_t m_nSelected = -1;
    float m_fPopInTime = 0.0f;
    std::vector<int32_t> m_newAchievements;
    std::vector<PlaceSDK::CPlaceObject*> m_popInQueue;
    Engine::CString m_sMessage;
    CBalloonFrame m_Balloon;

    Engine::CGameApplication* GetGameApp() const;

    Engine::CApplication* m_pApp;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    CTrophyCollection m_trophies;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSprites;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTextFont;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pGameSprites;
};

// The dialog the owner shows over the room: the whole screen, with its panels 2006 at the bottom and 2007 at the top.
class CQuestTrophyRoomDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestTrophyRoomDlg, CMenuDialog)
public:
    // Over the screen: 2006 bottom centre (15 from the left with touch input on a small device), 2007 top centre;
    // a missing panel throws the control's lookup error.
    void Layout();
};
