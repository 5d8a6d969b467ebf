// The dialog classes of the game that content names, registered with the type registry before the entry point.

#include "engine/controls/ControlPointers.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/menu/MenuDialog.h"

#include <algorithm>

Engine::ClassTypeNode* CPuzzleDlg::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CPuzzleDlg, Engine::Controls::CDialog>();
}
Engine::ClassTypeNode* CPuzzleDlg::GetType() const { return GetStaticType(); }

Engine::ClassTypeNode* CMenuDialog::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CMenuDialog, Engine::Controls::CDialog>();
}
Engine::ClassTypeNode* CMenuDialog::GetType() const { return GetStaticType(); }

Engine::ClassTypeNode* CPuzzleButton::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CPuzzleButton, Engine::Controls::CButton>();
}
Engine::ClassTypeNode* CPuzzleButton::GetType() const { return GetStaticType(); }

void CPuzzleDlg::Show()
{
    m_fAlpha = 0.0f;
    m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
    m_bHidden = false;
    m_bShowing = true;
    ApplyAlphaToChildren();
}

void CPuzzleDlg::Hide()
{
    m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
    m_bShown = false;
    m_bHiding = true;
}

void CPuzzleDlg::ApplyAlphaToChildren()
{
    const float fAlpha = m_fChildAlpha > 0.0f ? m_fChildAlpha : m_fAlpha;
    for (const Engine::CRefPtr<Engine::Controls::CBaseControl>& pChild : m_Children)
        pChild->m_Color.a = fAlpha;
}

void CPuzzleDlg::Update(double fNow, double fElapsed)
{
    Engine::Controls::CDialog::Update(fNow, fElapsed);
    if (!IsFading())
        return;
    const float fRate = static_cast<float>(fElapsed) / GetFadeDuration();
    if (m_bShowing) {
        m_fAlpha = m_bFinishNow ? 1.0f : std::min(1.0f, m_fAlpha + fRate);
        if (m_fAlpha >= 1.0f) {
            m_bShowing = false;
            m_bShown = true;
        }
    } else {
        m_fAlpha = m_bFinishNow ? 0.0f : std::max(0.0f, m_fAlpha - fRate);
        if (m_fAlpha <= 0.0f) {
            m_bHiding = false;
            m_bHidden = true;
        }
    }
    if (!IsFading()) {
        m_bFinishNow = false;
        m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_INPUT_BLOCKED);
    }
    ApplyAlphaToChildren();
}

namespace {

// A dialog keeps the id of its own child that answered.
bool StoreAnswer(Engine::Controls::CBaseControl& dialog, int32_t nID, int32_t& nResult)
{
    if (!dialog.FindChild(nID))
        return false;
    nResult = nID;
    return true;
}

}  // namespace

bool CPuzzleDlg::OnCommand(int32_t nID, int32_t /*nCode*/) { return StoreAnswer(*this, nID, m_nResult); }

bool CMenuDialog::OnCommand(int32_t nID, int32_t /*nCode*/) { return StoreAnswer(*this, nID, m_nResult); }

void CPuzzleDlg::SetChildText(int32_t nID, const Engine::CString& text) { GetChildByID(nID)->SetText(text); }

void CPuzzleDlg::CenterOn(int32_t x, int32_t y)
{
    // The point is on the screen; the window rectangle is in the parent's space.
    const Engine::Geometry::CIntRect screen = GetScreenOffset();
    const int32_t nLeft = x - GetWidth() / 2 - (screen.left - m_rcWindow.left);
    const int32_t nTop = y - GetHeight() / 2 - (screen.top - m_rcWindow.top);
    MoveWindow(nLeft, nTop, nLeft + GetWidth(), nTop + GetHeight());
}

void CMenuDialog::Show(double fStartTime)
{
    m_nStyle |= Engine::Controls::STYLE_VISIBLE | Engine::Controls::STYLE_INPUT_BLOCKED;
    m_fStartTime = fStartTime;
    m_bInTransition = true;
    m_bDirectionIn = true;
    m_fFade = 0.0f;
}

void CMenuDialog::Close()
{
    m_nStyle |= Engine::Controls::STYLE_INPUT_BLOCKED;
    m_fFade = 1.0f;
    m_bInTransition = true;
    m_bDirectionIn = false;
    m_bFinished = true;
}

void CMenuDialog::Update(double fNow, double fElapsed)
{
    Engine::Controls::CDialog::Update(fNow, fElapsed);
    if (!m_bInTransition)
        return;
    const float fStep = m_fSpeed * static_cast<float>(fElapsed);
    m_fFade = m_bDirectionIn ? std::min(1.0f, m_fFade + fStep) : std::max(0.0f, m_fFade - fStep);
    if (m_bDirectionIn && m_fFade >= 1.0f) {
        m_bInTransition = false;
        m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_INPUT_BLOCKED);
    } else if (!m_bDirectionIn && m_fFade <= 0.0f) {
        m_bInTransition = false;
        m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
    }
}

void SetStyleBits(Engine::Controls::CBaseControl* pControl, uint32_t nBits, bool bOn)
{
    if (pControl == nullptr)
        return;
    if (bOn)
        pControl->m_nStyle |= nBits;
    else
        pControl->m_nStyle &= ~nBits;
}

float CPuzzleDlg::GetHiddenLevel() const
{
    if (m_bShown)
        return 0.0f;
    if (m_bHidden)
        return 1.0f;
    if (m_pFadeTween && m_pFadeTween->IsAlive()) {
        const float fValue = m_pFadeTween->GetValue();
        return std::clamp(m_bShowing ? 1.0f - fValue : fValue, 0.0f, 1.0f);
    }
    return m_bHiding ? 0.0f : 1.0f;
}

namespace {

Engine::Reflection::CRegistrar s_puzzleDlg;
Engine::Reflection::CRegistrar s_menuDialog;
Engine::Reflection::CRegistrar s_puzzleButton;
const bool s_bRegistered = [] {
    Engine::Controls::RegisterControlClass<CPuzzleDlg, Engine::Controls::CDialog>(s_puzzleDlg, "CPuzzleDlg", 0u);
    Engine::Controls::RegisterControlClass<CMenuDialog, Engine::Controls::CDialog>(s_menuDialog, "CMenuDialog", 0u);
    // The style of the engine's button: a visible, tab-stopping child.
    Engine::Controls::RegisterControlClass<CPuzzleButton, Engine::Controls::CButton>(s_puzzleButton, "CPuzzleButton",
                                                                                     0x68000008u);
    return true;
}();

}  // namespace
