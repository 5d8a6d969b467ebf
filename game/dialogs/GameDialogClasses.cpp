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
