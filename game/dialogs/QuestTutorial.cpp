#include "game/dialogs/QuestTutorial.h"

#include "engine/reflection/TypeNode.h"

Engine::ClassTypeNode* CQuestTutorial::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CQuestTutorial, Engine::CReferenced>();
}

Engine::ClassTypeNode* CQuestTutorial::GetType() const { return GetStaticType(); }

void CQuestTutorial::OnLogicBlock(const Engine::CString& blockName)
{
    if (!m_waitForLogicBlock.IsEmpty() && m_waitForLogicBlock.Equals(blockName))
        m_bStepDone = true;
}

void CQuestTutorial::OnGameAction()
{
    if (IsStepWaiting())
        m_bStepDone = true;
}

bool CQuestTutorial::FilterClick(const Engine::CString& name)
{
    if (m_allowedClicks.empty())
        return true;
    for (const Engine::CString& allowed : m_allowedClicks)
        if (allowed.Equals(name.CStr()))
            return true;
    return false;
}

void CQuestTutorial::OnPress() { ++m_nPresses; }
