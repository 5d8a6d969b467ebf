#pragma once
// The second base of every control and dialog of the main menu and the extras screens: an opacity the control
// multiplies into what it draws (a dialog's fade progress), a timed slide of the window rectangle, two glyph effects
// for captions, and the small services the menu controls share (their own control part, integer settings of the
// place object, caption measuring, three- and nine-piece frames).

#include "engine/core/Matrix23.h"
#include "engine/core/Point.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/TextEffects.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>
#include <vector>

namespace Engine {
class CTweenFloatAccelDecel;
}
namespace Engine::Controls {
class CBaseControl;
}
namespace Engine::Graphics {
class CDrawContext;
class CFont;
class CSpriteInstance;
class CTextRenderer;
}  // namespace Engine::Graphics

class CMenuControlExt {
    QV_CLASS_TYPE_NODE(CMenuControlExt)
public:
    explicit CMenuControlExt(bool bHasAppearTransform);
    virtual ~CMenuControlExt();
    CMenuControlExt(const CMenuControlExt&) = delete;
    CMenuControlExt& operator=(const CMenuControlExt&) = delete;

    // The extension of a control of the menu family; null for a control without one (or null).
    static CMenuControlExt* FromControl(Engine::Controls::CBaseControl* pControl);

    // {width, height}; the base has no content.
    virtual Engine::Geometry::CPoint GetContentSize(bool bWithMargins);
    virtual void AddLinked(void* pObject) { m_vLinked.push_back(pObject); }
    virtual int32_t GetItemCount() { return 0; }
    virtual Engine::Controls::CBaseControl* GetItem(int32_t /*nIndex*/) { return nullptr; }
    virtual int32_t GetState() { return 0; }
    virtual float GetAppearAlpha(bool /*bDirection*/) { return 1.0f; }
    virtual void ApplyAppearTransform(Engine::Geometry::CMatrix23& /*matrix*/, int32_t /*nViewWidth*/,
                                      int32_t /*nViewHeight*/, bool /*bDirection*/)
    {
    }
    virtual bool IsTextEffectDone() { return m_AppearEffect.m_bFinished; }
    // Moves the window rectangle from where it is now by (nDX, nDY), eased in and out, after the delay.
    virtual void StartSlide(int32_t nDX, int32_t nDY, float fDelay, float fDuration);
    // The font used while the pointer is over the control; only buttons keep it.
    virtual void SetHoverFont(Engine::CRefPtr<Engine::Graphics::CFont> pFont);

    // The control part of the same object; null for a null extension.
    Engine::Controls::CBaseControl* GetControl();
    // Stores the place object's integer property of that name in nValue; leaves nValue alone when there is none.
    void ReadIntSetting(const char* pName, int32_t& nValue);
    // A slide started by StartSlide has not reached its end yet.
    bool IsSliding() const { return static_cast<bool>(m_pSlideTween); }
    // Called first by every update: the slide moves the control, the appear effect advances.
    void UpdateEffect(double dTime, double dElapsed);

    // The opacity the control multiplies into what it draws: a dialog's fade progress (0 hidden, 1 shown), else
    // what its owner shows it at.
    float GetAlpha() const { return m_fAlpha; }
    // The control shows at that opacity from now on; one at 0.001 or less takes no pointer.
    void ShowAtOpacity(float fAlpha) { m_fAlpha = fAlpha; }
    // A dialog's fade in or out runs (its delay included).
    bool IsFading() const { return m_bFading; }
    // The last fade started was a fade in; kept after it ends.
    bool IsFadingIn() const { return m_bFadingIn; }
    // The opacity gained or lost per second of a fade.
    void SetFadeSpeed(float fSpeed) { m_fFadeSpeed = fSpeed; }
    // Drawn through the appear transform and alpha (the dialogs).
    bool HasAppearTransform() const { return m_bHasAppearTransform; }

    // --- The underlay the main menu's dialog host draws below the control ---
    // With the flag, a level above 0.001 darkens the whole screen below the control (level times the game's
    // "DIALOG_BELOW_BLACK_ALPHA").
    void SetUnderlay(bool bUnderlay) { m_bUnderlay = bUnderlay; }
    bool HasUnderlay() const { return m_bUnderlay; }
    void SetUnderlayLevel(float fLevel) { m_fUnderlayLevel = fLevel; }
    float GetUnderlayLevel() const { return m_fUnderlayLevel; }

protected:
    // The margins added to a measured size when asked.
    Engine::Geometry::CPoint AddMargins(Engine::Geometry::CPoint size, bool bWithMargins) const;
    // A fade in from transparent or a fade out from opaque starts.
    void StartFade(bool bIn);
    // The fade moves by fElapsed seconds at the fade speed; true when it reached its end at this step (the opacity
    // stops at 0 or 1 and the fade is over).
    bool AdvanceFade(double fElapsed);
    // The place object's "position_center" and "position_vcenter".
    void SetPositionCentre(bool bCentre) { m_bPositionCenter = bCentre; }
    void SetPositionVCentre(bool bCentre) { m_bPositionVCenter = bCentre; }
    // The place object's "text_width", the width a measured caption wraps at.
    void ReadTextWidth() { ReadIntSetting("text_width", m_nTextWidth); }
    int32_t GetTextWidth() const { return m_nTextWidth; }
    // The glyph appear effect for a caption; null while the control has none.
    Engine::Graphics::CTextEffect* GetAppearEffect() { return m_bTextEffect ? &m_AppearEffect : nullptr; }
    Engine::Graphics::CTextZoom& GetScaleEffect() { return m_ScaleEffect; }

private:
    std::vector<void*> m_vLinked;
    int32_t m_nMarginLeft = 0;
    int32_t m_nMarginTop = 0;
    int32_t m_nMarginBottom = 0;
    int32_t m_nMarginRight = 0;
    int32_t m_nTextWidth = 0;
    bool m_bHasAppearTransform;
    float m_fAlpha = 1.0f;
    float m_fFadeSpeed = 2.25f;
    bool m_bFading = false;
    bool m_bFadingIn = false;
    bool m_bPositionCenter = false;
    bool m_bPositionVCenter = false;
    int32_t m_nSlideX = 0;
    int32_t m_nSlideY = 0;
    Engine::Geometry::CIntRect m_rcSlideOrigin;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pSlideTween;
    bool m_bTextEffect = false;
    Engine::Graphics::CTextEffect m_AppearEffect{0.05f, 0.4f, 0.1f};
    Engine::Graphics::CTextZoom m_ScaleEffect;

    bool m_bUnderlay = false;
    float m_fUnderlayLevel = 0.0f;
};

// The text-layout flags of the menu controls' alignment bits ("top" 0x01, "bottom" 0x02, "left" 0x04, "right" 0x08,
// "wordwrap" 0x10, "middle" 0x20 of the style word).
int32_t MenuTextFlags(uint32_t nStyle);
// MenuTextFlags of the style; when measuring, without 0x01 and 0x20, and the text's size inside the width limit
// (rounded to whole pixels; {0, 0} without a live font) goes to size.
int32_t MeasureMenuText(Engine::Graphics::CFont* pFont, const Engine::CString& text, int32_t nWidthLimit,
                        bool bMeasure, Engine::Geometry::CPoint& size, uint32_t nStyle);
// A bar from frames f (left), f + 1 (middle, stretched over the gap) and f + 2 (right) of the sprite.
void DrawThreePatch(Engine::Graphics::CSpriteInstance& sprite, Engine::Graphics::CDrawContext& context, int32_t nFrame,
                    uint32_t nColour, int32_t nLeft, int32_t nTop, int32_t nRight, int32_t nBottom);
// A frame from nine frames of the sprite, three rows of three; corners at their natural sizes.
void DrawNinePatch(Engine::Graphics::CSpriteInstance& sprite, Engine::Graphics::CDrawContext& context, int32_t nLeft,
                   int32_t nTop, int32_t nRight, int32_t nBottom);
