#pragma once
// The trophy room: the trophies of "xml/trophy.xml" that the player buys with coins, the files and fonts the room
// is drawn with, and the trophy bought last that waits to be shown.

#include "engine/core/Matrix23.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/menu/MenuDialog.h"

#include <vector>

namespace Engine {
class CApplication;
class CGameState;
namespace Graphics {
class CFont;
class CSprFile;
}  // namespace Graphics
}  // namespace Engine

namespace PlaceSDK {
class CPlaceFile;
}

class CTrophyRoom : public Engine::CReferenced {
public:
    // Reads the trophies (every "trophy" element of the root; none is valid); a missing file throws the file
    // manager's error, a malformed one the parser's.
    CTrophyRoom(Engine::CApplication* pApp, const Engine::CString& file, Engine::Graphics::CSprFile* pSprites,
                PlaceSDK::CPlaceFile* pPlace);

    void SetDialogFont(Engine::Graphics::CFont* pFont);
    void SetTextFont(Engine::Graphics::CFont* pFont);
    void SetGameSprites(Engine::Graphics::CSprFile* pSprites);
    // Empties the pending trophy name.
    void ClearPendingTrophy() { m_pendingTrophy = Engine::CString(); }

    int32_t GetTrophyCount() const { return static_cast<int32_t>(m_trophies.size()); }
    PlaceSDK::CPlaceFile* GetPlace() const { return m_pPlace.Get(); }
    Engine::Graphics::CFont* GetDialogFont() const { return m_pDialogFont.Get(); }
    Engine::Graphics::CFont* GetTextFont() const { return m_pTextFont.Get(); }
    Engine::Graphics::CSprFile* GetGameSprites() const { return m_pGameSprites.Get(); }

    Engine::CString m_pendingTrophy;

    // --- The in-game room, as the game part drives it ---
    // What the room asks its owner to show: 0 nothing, 1 the buy dialog, 2 not enough coins, 3 the achievements.
    int32_t m_nRequest = 0;
    // The trophy the player picked, -1 for none.
    int32_t m_nSelected = -1;
    // The time of the room's last update.
    double m_fTime = 0.0;
    // Updates the room for the frame: the hovered trophy and its cost (nothing is picked while blocked).
    virtual void ShowTrophyCost(bool bBlocked, bool bInTransition, double fTime);
    // Marks the selected trophy bought and answers its object name (empty without a selection).
    virtual Engine::CString BuyTrophy();
    // The text of the buy dialog for the selected trophy.
    virtual Engine::CString GetBuyText() const;
    const Engine::CString& GetTrophyName(int32_t nIndex) const { return m_trophies[static_cast<size_t>(nIndex)]; }
    std::vector<int32_t> m_bought;

    // --- The menu's room, as the menu's step and frame drive it ---
    // One step: the room's scenes play on the owner's timeline, the pointer goes through the inverse view, and
    // nothing is picked while busy or in transition.
    virtual void Update(Engine::CGameState& owner, const Engine::Geometry::CMatrix23& inverseView, bool bBusy,
                        bool bInTransition, double fElapsed);
    // The room's scene at the opacity, in the current view.
    virtual void Render(float fAlpha);
    // "x <coins>" of the current profile in white at the opacity, in the box shifted right by half its width.
    virtual void DrawCoins(float fOpacity, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);

private:
    Engine::CApplication* m_pApp;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pSprites;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTextFont;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pGameSprites;
    // The name attribute of each trophy, in file order.
    std::vector<Engine::CString> m_trophies;
};

// The dialog the owner shows over the room, built from the trophy menu place with its two panels (2006, 2007).
class CQuestTrophyRoomDlg : public CMenuDialog {
    QV_CLASS_TYPE_NODE(CQuestTrophyRoomDlg, CMenuDialog)
};
