/*
 * Moves a fade amount between 0 and 1 over time and paints black over the root's screen rectangle
 * at the alpha it gives. Callers put a request in m_nCommand; Update takes it, advances the amount
 * and fires the finished handlers at the end, while Draw only reads the result.
 */
#include "engine/controls/ScreenFadeControl.h"

#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/core/Color.h"
#include "sdk/place/PlaceObject.h"

namespace Engine::Controls {

ClassTypeNode* CScreenFadeControl::GetStaticType() {
    static ClassTypeNode s_node{CBaseControl::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CScreenFadeControl::GetType() const { return GetStaticType(); }

// A property that is absent leaves its field as it was, so the defaults survive a partial
// definition.
void CScreenFadeControl::ParseStyle() {
    if (!m_pPlaceObject)
        return;
    if (m_pPlaceObject->HasProperty("fade_amount"))
        m_fAmount = m_pPlaceObject->GetFloatProperty("fade_amount");
    if (m_pPlaceObject->HasProperty("fade_duration"))
        m_fDuration = m_pPlaceObject->GetFloatProperty("fade_duration");
    if (m_pPlaceObject->HasProperty("fade_out_alpha"))
        m_fFadeOutAlpha = m_pPlaceObject->GetFloatProperty("fade_out_alpha");
    if (m_pPlaceObject->HasProperty("fade_in_alpha"))
        m_fFadeInAlpha = m_pPlaceObject->GetFloatProperty("fade_in_alpha");
}

void CScreenFadeControl::Update(double, double fElapsed) {
    switch (m_nCommand) {
    case COMMAND_FADE_IN:
        m_bRunning = true;
        m_bFadingOut = false;
        break;
    case COMMAND_FADE_OUT:
        m_bRunning = true;
        m_bFadingOut = true;
        break;
    case COMMAND_STOP: m_bRunning = false; break;
    default: break;
    }
    // Cleared so that a request counts once. A new fade starts from the current amount, so
    // reversing halfway causes no jump.
    m_nCommand = COMMAND_NONE;
    if (!m_bRunning)
        return;
    // A duration of 0 or less would step by infinity or NaN: such a fade ends at once.
    const bool bInstant = !(m_fDuration > 0.0f);
    // The duration covers the full way from 0 to 1: at 0.5 seconds, an update of 0.1 moves the
    // amount by 0.2, and a fade in from 0.4 takes about 0.2 seconds.
    const double fStep = bInstant ? 0.0 : fElapsed / static_cast<double>(m_fDuration);
    bool bEnded = false;
    if (m_bFadingOut) {
        m_fAmount = bInstant ? 1.0 : m_fAmount + fStep;
        if (m_fAmount >= 1.0) {
            m_fAmount = 1.0;
            bEnded = true;
        }
    } else {
        m_fAmount = bInstant ? 0.0 : m_fAmount - fStep;
        if (m_fAmount <= 0.0) {
            m_fAmount = 0.0;
            bEnded = true;
        }
    }
    if (bEnded) {
        // The fade is marked as stopped before the handlers run, and pSelf keeps the control alive
        // should one of them release it.
        m_bRunning = false;
        CRefPtr<CScreenFadeControl> pSelf(this);
        m_finishedHandlers.Fire(this, nullptr);
    }
}

// Blends linearly between the two alphas: with 0.2 for fade in and 0.8 for fade out, an eased
// amount of 0.5 gives 0.5.
float CScreenFadeControl::GetAlpha() const {
    return m_fFadeInAlpha + (m_fFadeOutAlpha - m_fFadeInAlpha) * static_cast<float>(Ease(m_fAmount));
}

void CScreenFadeControl::Draw(CPaintContext& context) {
    const float fAlpha = GetAlpha();
    if (fAlpha >= kMinimumAlpha) {
        if (CDesktop* pRoot = m_pDesktop ? m_pDesktop->GetRoot() : nullptr) {
            // The screen rectangle is in desktop coordinates; the fill is placed relative to where this control
            // paints.
            Geometry::CIntRect screen = pRoot->GetScreenOffset();
            const Geometry::CPoint origin = context.m_state.m_ptOrigin;
            screen = {screen.left - origin.x, screen.top - origin.y, screen.right - origin.x, screen.bottom - origin.y};
            context.FillRect(screen, CColor::Pack(CColor(0.0f, 0.0f, 0.0f, fAlpha)));
        }
    }
    CBaseControl::Draw(context);
}

}  // namespace Engine::Controls
