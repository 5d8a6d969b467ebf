// The dialog classes of the game that content names, registered with the type registry before the entry point.

#include "engine/controls/ControlPointers.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/PuzzleButton.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/menu/MenuDialog.h"

#include <algorithm>

Engine::ClassTypeNode* CMenuDialog::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CMenuDialog, Engine::Controls::CDialog>();
}
Engine::ClassTypeNode* CMenuDialog::GetType() const { return GetStaticType(); }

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

bool CMenuDialog::OnCommand(int32_t nID, int32_t /*nCode*/) { return StoreAnswer(*this, nID, m_nResult); }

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
