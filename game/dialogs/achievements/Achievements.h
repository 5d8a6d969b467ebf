#pragma once
// The achievements of a chapter's play: unlocking one records it in the player's profile and the chapter's list,
// reports it to the platform services and shows a notice that fades in, stays and fades out (notices stack from the
// top and slide up as one goes); the achievements view, its detail controls and the trophy room's pictures are
// filled from the same ids.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/BalloonFrame.h"

#include <cstdint>
#include <vector>

class CArchive;
class CPartGame;
class CQuestProfile;

namespace Engine {
class CGameApplication;
}
namespace Engine::Controls {
class CBaseControl;
}
namespace Engine::Graphics {
class CFont;
class CSprFile;
class CSpriteInstance;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK

// One notice on screen: its fade, its place and what it shows.
class CAchievementNotice : public Engine::CReferenced {
    QV_CLASS_TYPE_NODE(CAchievementNotice, Engine::CReferenced)
public:
    // Fade in over the fade time, hold, fade out (at once after the fade in when a hide is asked); tweens are made
    // under the parent.
    void Update(Engine::CTweenNode* pParent);
    // The tween's value, 0 without a live tween.
    float GetOpacity() const;
    // A click on the notice: it fades out once its fade in is over, without its hold.
    void RequestHide() { m_bHideRequest = true; }

    bool IsAppearing() const { return m_bAppearing; }
    bool IsDisappearing() const { return m_bDisappearing; }
    bool IsDone() const { return m_bDone; }
    bool IsHideRequested() const { return m_bHideRequest; }
    // The notice's box on screen (its top-left corner as the last layout placed it).
    float GetX() const { return m_fX; }
    float GetY() const { return m_fY; }
    float GetWidth() const { return m_fWidth; }
    float GetHeight() const { return m_fHeight; }
    const Engine::CString& GetTitle() const { return m_sTitle; }
    Engine::Graphics::CSpriteInstance* GetIcon() const { return m_pIcon; }

private:
    // The achievements make their notices and lay them out.
    friend class CAchievements;

    bool m_bAppearing = true;
    float m_fFadeTime = 1.0f;
    bool m_bDisappearing = false;
    float m_fHoldTime = 2.0f;
    bool m_bDone = false;
    bool m_bHideRequest = false;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pTween;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fTextWidth = 0.0f;
    float m_fTextHeight = 0.0f;
    Engine::CString m_sTitle;
    Engine::Graphics::CSpriteInstance* m_pIcon = nullptr;
    int32_t m_nIconFrame = 0;
};

class CAchievements : public Engine::CReferenced {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Every list empty, the icon size 0; the five files and fonts held weakly. The title of a notice is drawn with
    // the text font, its header with the dialog font, its balloon from the game sprites. The application is the
    // owner's (null for an owner without one).
    CAchievements(CPartGame* pOwner, Engine::CGameApplication* pApp, Engine::Graphics::CSprFile* pAchievementsSprites,
                  PlaceSDK::CPlaceFile* pAchievementsPlace, Engine::Graphics::CSprFile* pGameSprites,
                  Engine::Graphics::CFont* pDialogFont, Engine::Graphics::CFont* pTextFont);
    ~CAchievements() override;

    // Sets up the balloon, takes the icon box from the "icon" object of the achievements place's "notify" layer (its
    // size times its scale, whole pixels) and learns the achievement ids; a place without them throws the place's
    // error.
    void Setup();
    // Records the id (profile, platform, chapter list) and shows its notice; nothing while achievements are off.
    void Unlock(int32_t nId);
    // The id's 1-based position in the id list; -1 when absent.
    int32_t GetPlatformIndex(int32_t nId) const;
    // One frame of the notices: fades, layout from the top, and the click at (x, y) (x -1: none); true when the
    // click fell on a notice. Finished notices leave.
    bool UpdateNotices(int32_t x, int32_t y);
    void DrawNotices();
    // Removes the first chapter unlock (nothing when none).
    void DropFirstPending();
    // Empties the chapter unlocks.
    void ClearPending();
    // Writes or reads the chapter unlocks: a 32-bit count, then that many 32-bit ids.
    virtual void Serialize(CArchive& archive);

    CPartGame* GetOwner() const { return m_pOwner; }
    Engine::Graphics::CSprFile* GetGameSprites() const { return m_pGameSprites.Get(); }
    Engine::Graphics::CSprFile* GetAchievementsSprites() const { return m_pAchievementsSprites.Get(); }
    PlaceSDK::CPlaceFile* GetAchievementsPlace() const { return m_pAchievementsPlace.Get(); }
    Engine::Graphics::CFont* GetDialogFont() const { return m_pDialogFont.Get(); }
    Engine::Graphics::CFont* GetTextFont() const { return m_pTextFont.Get(); }

    // Every id unlocked during this chapter's play, in order (saved with the chapter).
    const std::vector<int32_t>& GetPending() const { return m_pending; }
    // The notices on screen, the first at the top.
    const std::vector<Engine::CRefPtr<CAchievementNotice>>& GetShown() const { return m_shown; }
    // The icon box of a notice (from the "icon" object of the place's "notify" layer).
    int32_t GetIconWidth() const { return m_nIconWidth; }
    int32_t GetIconHeight() const { return m_nIconHeight; }
    // The tween node the notices fade under (the game part's tweens).
    void FadeNoticesUnder(Engine::CRefPtr<Engine::CTweenNode> pTweens) { m_pTweens = std::move(pTweens); }
    // Unlocks record but show no notice. Nothing in the game suppresses them yet; the tests do.
    void SuppressNotices(bool bSuppress) { m_bSuppressNotices = bSuppress; }

private:
    int32_t GetViewWidth() const;

    std::vector<int32_t> m_pending;
    std::vector<Engine::CRefPtr<CAchievementNotice>> m_shown;
    int32_t m_nIconWidth = 0;
    int32_t m_nIconHeight = 0;
    std::vector<int32_t> m_known;
    CBalloonFrame m_Balloon;
    // The application (the owner's when it has one).
    Engine::CGameApplication* m_pApp = nullptr;
    // The tween node the notices fade under (the game part's tweens).
    Engine::CRefPtr<Engine::CTweenNode> m_pTweens;
    // The game part keeps the notices off the screen (its two suppression flags).
    bool m_bSuppressNotices = false;
    CPartGame* m_pOwner;
    Engine::CWeakPtr<Engine::Graphics::CSprFile> m_pGameSprites;
    Engine::CWeakPtr<Engine::Graphics::CSprFile> m_pAchievementsSprites;
    Engine::CWeakPtr<PlaceSDK::CPlaceFile> m_pAchievementsPlace;
    Engine::CWeakPtr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::CWeakPtr<Engine::Graphics::CFont> m_pTextFont;
};

// The shared instance of "achivement_<id>" of the sprite file (frame 0 is its earned look); throws when missing.
Engine::Graphics::CSpriteInstance* GetAchievementIcon(Engine::Graphics::CSprFile& sprites, int32_t nId);
// The 27 achievement ids in their platform order.
void FillAchievementIds(std::vector<int32_t>& ids);
// The 18 icon groups of the achievements view; a group of several ids is one tiered achievement.
void BuildAchievementGroups(std::vector<std::vector<int32_t>>& groups);
// Fills the view's icon buttons 2221.. with each group's highest earned id (else its first).
void BuildAchievementIcons(const CQuestProfile& profile, Engine::Controls::CBaseControl& view,
                           Engine::Graphics::CSprFile& sprites);
// Fills the view's detail controls (2101 icon, 2107 title, 2103 description or task) for one achievement; the
// texts take the player's name as data.
void ShowAchievementInfo(Engine::CGameApplication& app, int32_t nId, bool bEarned, const CQuestProfile& profile,
                         Engine::Controls::CBaseControl& view, Engine::Graphics::CSprFile& sprites);
// Hides the trophy room's pictures of unearned groups; the new ids' pictures start at scale 0 and are listed.
void ShowTrophyAchievements(const CQuestProfile& profile, PlaceSDK::CPlaceFile& trophyPlace,
                            const std::vector<int32_t>& newIds, std::vector<PlaceSDK::CPlaceObject*>& grown);
