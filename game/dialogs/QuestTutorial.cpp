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

void CQuestTutorial::CompleteStep() { m_bStepDone = true; }
void CQuestTutorial::Serialize(CArchive& archive)
{
    if (archive.IsWriting())
        archive.WriteBool(m_bStepDone);
    else
        m_bStepDone = archive.ReadBool();
}

bool CQuestTutorial::IsShowingStep(Engine::CString& targetName, bool& bFirstFlag, bool& bSecondFlag) const
{
    targetName = m_targetName;
    bFirstFlag = m_bTargetFlag1;
    bSecondFlag = m_bTargetFlag2;
    return !m_bFinished && !m_targetName.IsEmpty();
}

bool CQuestTutorial::FilterClick(const Engine::CString& blockName) const
{
    return m_bFinished || m_targetName.IsEmpty() || m_targetName.Equals(blockName);
}

void CQuestTutorial::Update(double /*fTime*/, double fStep) { m_fTime += fStep; }

void CQuestTutorial::CheckApplyObject(CQuestObject* /*pItem*/, CQuestObject* /*pTarget*/) { OnGameAction(); }

void CQuestTutorial::OnGestureDone(int32_t nGesture)
{
    if (nGesture >= 0 && nGesture < 3)
        m_gesturesDone[nGesture] = true;
}
