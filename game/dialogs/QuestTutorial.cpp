#include "game/dialogs/QuestTutorial.h"

#include "engine/core/Archive.h"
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

void CQuestTutorial::Serialize(CArchive& archive)
{
    if (archive.IsWriting())
        archive.WriteBool(m_bStepDone);
    else
        m_bStepDone = archive.ReadBool();
}
