#pragma once
// The push buttons of the main menu and the extras screens: normal, hover, pressed and disabled frames of the place
// object's sprite with the hover and pressed looks faded over the normal one, a caption that pulses while hovered,
// the tutorial's breathing help highlight, the menu sounds, and an opacity that a button below 0.001 takes as
// "not there" for the pointer. The variants draw three-piece bars, plain captions, check and radio marks, the
// extras' overlay pictures, achievement icons and the social button.

#include "engine/controls/Button.h"
#include "game/dialogs/menu/MenuControlExt.h"

class CMenuButton : public Engine::Controls::CButton, public CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuButton, Engine::Controls::CButton, CMenuControlExt)
public:
    CMenuButton();
    ~CMenuButton() override;

    // The button's words, the alignment words over the same bits, the menu settings; "focus_on_hover" is dropped.
    void ParseStyle() override;
    bool OnMouseEnter() override;
    bool OnSetCursor() override;
    bool OnLButtonDown(int32_t x, int32_t y, int32_t nModifiers, int32_t nHitCode) override;
    void Update(double fNow, double fElapsed) override;
    void Draw(Engine::Controls::CPaintContext& context) override;

    Engine::Geometry::CPoint GetContentSize(bool bWithMargins) override;
    void SetHoverFont(Engine::CRefPtr<Engine::Graphics::CFont> pFont) override { m_pHoverFont = pFont; }

    // The state frame index: 3 disabled, 2 pressed, 1 hovered, 0 normal.
    int32_t GetStateIndex() const;
    // The caption's colour at the button's opacity.
    uint32_t GetCaptionColour() const;

    // The hover look's weight, 0 to 1: it fades in over 0.4 s while hovered (or breathes with the help highlight).
    float GetHoverAlpha() const { return m_fHoverAlpha; }
    // The caption's pulse scale offset (the caption draws at 1 + pulse) and its phase, 0 to 1, where it rests at 1.
    float GetPulse() const { return m_fPulse; }
    float GetPulsePhase() const { return m_fPulsePhase; }
    // The entry sound is not played (a row of the music player).
    void MuteHover() { m_bMuteHover = true; }
    bool IsHoverMuted() const { return m_bMuteHover; }
    // The picture over the button and its frame (the extras' picture buttons light frame + 1 over frame).
    void SetIcon(Engine::Graphics::CSpriteInstance* pIcon, int32_t nFrame)
    {
        m_pIcon = pIcon;
        m_nFrameIndex = nFrame;
    }
    Engine::Graphics::CSpriteInstance* GetIcon() const { return m_pIcon; }
    int32_t GetIconFrameIndex() const { return m_nFrameIndex; }
    // The help highlight breathes the hover look at the speed until the button is pressed. Nothing in the game turns
    // it on yet; the tests start it to see it breathe and stop.
    void StartHelpHighlight(float fSpeed)
    {
        m_bHelpHover = true;
        m_fHelpSpeed = fSpeed;
    }
    bool IsHelpHighlighted() const { return m_bHelpHover; }

protected:
    uint32_t m_dwHoverColor = 0xFFFFFFFFu;
    uint32_t m_dwPressedColor = 0xFFFFFFFFu;
    bool m_bSizeByCaption = false;
    bool m_bMuteHover = false;
    bool m_bDisabledOverlay = false;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pHoverFont;
    float m_fHoverAlpha = 0.0f;
    float m_fEmitterTime = 0.0f;
    float m_fPressAlpha = 0.0f;
    float m_fPulse = 0.0f;
    float m_fPulsePhase = 1.0f;
    Engine::Graphics::CSpriteInstance* m_pIcon = nullptr;
    int32_t m_nIconLeft = 0;
    int32_t m_nIconTop = 0;
    int32_t m_nIconGap = 0;
    int32_t m_nIconBottom = 0;
    int32_t m_nFrameIndex = 0;
    bool m_bHelpHover = false;
    bool m_bHelpHoverHighlight = true;
    float m_fHelpPhase = 0.0f;
    float m_fHelpSpeed = 1.0f;
    int32_t m_nTextShiftX = 0;
    int32_t m_nTextShiftY = 0;
    int32_t m_nIconShiftY = 0;
    bool m_bAnimateDisabled = false;
    bool m_bPreserveScale = true;
    // An emitter of the owning screen drawn under the button (a counted particle emitter); not set by the menu.
    Engine::CRefPtr<Engine::CReferenced> m_pEmitter;
    int32_t m_nFontLeading = 0;

    // The second hover rule plays "button2" even when muted; the second press rule keeps the help highlight.
    virtual bool UsesSecondRules() const { return false; }
    // Disabled, blocked or hidden in the chain, or transparent: the pointer does not see the button.
    bool RefusesHover() const;
    void PlaySound(const char* pName) const;
    // Frame nFrame of the place sprite at weight × opacity (with the object's transform or centred on the client).
    void DrawStateFrame(Engine::Controls::CPaintContext& context, int32_t nFrame, float fWeight);
    // Frames 0, 1 and 2 weighted by the looks, or the disabled frame.
    void DrawStateFrames(Engine::Controls::CPaintContext& context, bool bWithDisabled);
    // The caption in the client rectangle, its left edge moved by nOffset, scaled by fScale about its centre.
    void DrawCaption(Engine::Controls::CPaintContext& context, int32_t nOffset, float fScale, int32_t nLineSpacing,
                     const Engine::Geometry::CIntRect& rect);
    // The icon left of the caption; the caption's offset.
    int32_t DrawIcon(Engine::Controls::CPaintContext& context, const Engine::Geometry::CIntRect& rect);
};

// Three-piece bars over the client rectangle widened by the overhang.
class CMenuResizebleButton : public CMenuButton {
    QV_CLASS_TYPE_NODE(CMenuResizebleButton, CMenuButton)
public:
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The first frame of the bar drawn in a state (the disabled group, the hover group at 3, the press group at 6); -1
    // when the sprite has no such group.
    static int32_t GroupFrame(int32_t nState, int32_t nFrameCount);
    // The caption scales with the button instead of taking the appear effect.
    bool ScalesCaption() const { return m_bScaleCaption; }
    // How far the bar reaches past the client rectangle on each side.
    int32_t GetOverhangX() const { return m_nOverhangX; }
    int32_t GetOverhangY() const { return m_nOverhangY; }

protected:
    bool UsesSecondRules() const override { return true; }

    bool m_bScaleCaption = false;
    int32_t m_nOverhangX = 18;
    int32_t m_nOverhangY = 0;
};

class CMenuResizebleButton2 : public CMenuResizebleButton {
    QV_CLASS_TYPE_NODE(CMenuResizebleButton2, CMenuResizebleButton)
public:
    CMenuResizebleButton2();
};

// The caption alone, with the hover font while hovered.
class CMenuTextButton : public CMenuButton {
    QV_CLASS_TYPE_NODE(CMenuTextButton, CMenuButton)
public:
    void Draw(Engine::Controls::CPaintContext& context) override;
    Engine::Geometry::CPoint GetContentSize(bool bWithMargins) override;

protected:
    bool UsesSecondRules() const override { return true; }
};

// Frame 1 of the place sprite while checked, else frame 0, at full opacity.
class CMenuCheckButton : public CMenuButton {
    QV_CLASS_TYPE_NODE(CMenuCheckButton, CMenuButton)
public:
    void CreateChildControls() override;
    void Draw(Engine::Controls::CPaintContext& context) override;

protected:
    bool UsesSecondRules() const override { return true; }
};

// The same mark at the client rectangle's bottom right corner, in the control's colour.
class CMenuRadioButton : public CMenuButton {
    QV_CLASS_TYPE_NODE(CMenuRadioButton, CMenuButton)
public:
    void CreateChildControls() override;
    void Draw(Engine::Controls::CPaintContext& context) override;

protected:
    bool UsesSecondRules() const override { return true; }
};

// The extras' picture buttons: the state frames under an overlay picture that lights up with hover and press.
class CMenuExtrasButton : public CMenuButton {
    QV_CLASS_TYPE_NODE(CMenuExtrasButton, CMenuButton)
public:
    void ParseStyle() override;
    void Draw(Engine::Controls::CPaintContext& context) override;
};

// An achievement group's icon: earned or not, the hover highlight, and the posted mark.
class CMenuAchievmentButton : public CMenuButton {
    QV_CLASS_TYPE_NODE(CMenuAchievmentButton, CMenuButton)
public:
    void Draw(Engine::Controls::CPaintContext& context) override;
    // The icon frame drawn at full opacity: 0 earned, 1 not (clamped to the last frame).
    int32_t GetIconFrame() const;
    // The achievement the group shows (the last earned of the group, else its first), its icon, whether the player
    // earned it, the posted mark and whether it was posted.
    void ShowAchievement(int32_t nId, Engine::Graphics::CSpriteInstance* pIcon, bool bEarned,
                         Engine::Graphics::CSpriteInstance* pPostedMark, bool bPosted)
    {
        m_bEarned = bEarned;
        m_pAchievementIcon = pIcon;
        m_nAchievementId = nId;
        m_pPostedMark = pPostedMark;
        m_bPosted = bPosted;
    }
    // The shown achievement was posted.
    void MarkPosted() { m_bPosted = true; }
    int32_t GetAchievementId() const { return m_nAchievementId; }
    bool IsEarned() const { return m_bEarned; }
    bool IsPosted() const { return m_bPosted; }
    Engine::Graphics::CSpriteInstance* GetAchievementIcon() const { return m_pAchievementIcon; }
    Engine::Graphics::CSpriteInstance* GetPostedMark() const { return m_pPostedMark; }

private:
    Engine::Graphics::CSpriteInstance* m_pAchievementIcon = nullptr;
    Engine::Graphics::CSpriteInstance* m_pPostedMark = nullptr;
    bool m_bPosted = false;
    bool m_bEarned = false;
    int32_t m_nAchievementId = 0;
};

// The social button: an alternative sprite when asked for, else the place sprite.
class CMenuFacebookButton : public CMenuButton {
    QV_CLASS_TYPE_NODE(CMenuFacebookButton, CMenuButton)
public:
    void Draw(Engine::Controls::CPaintContext& context) override;
    Engine::Graphics::CSpriteInstance* GetAltSprite() const { return m_pAltSprite; }
    bool UsesAltSprite() const { return m_bUseAltSprite; }

private:
    Engine::Graphics::CSpriteInstance* m_pAltSprite = nullptr;
    bool m_bUseAltSprite = false;
};
