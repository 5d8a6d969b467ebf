#include "game/quest/QuestLogicObject.h"

#include "engine/reflection/TypeNode.h"
#include "game/logic/QuestHintList.h"

Engine::ClassTypeNode* CQuestLogicObject::GetStaticTypeNode()
{
    return Engine::Reflection::MakeClassNode<CQuestLogicObject, Engine::CReferenced>();
}

Engine::ClassTypeNode* CQuestLogicObject::GetType() const { return GetStaticTypeNode(); }

bool CQuestLogicObject::UpdateTime(double fStep)
{
    if (!m_bCompleted)
        m_fPlayTime += fStep;
    return false;
}

Engine::CString CQuestLogicObject::GetText() const { return {}; }

void CQuestLogicObject::SetHintPage(CQuestHintList& list, int32_t nPriority)
{
    list.Append(nPriority, CQuestHintEntry::kKindPage);
}

void CQuestLogicObject::SetHintTarget(CQuestHintList& list, int32_t nPriority, int32_t nValue1, int32_t nValue2,
                                      CQuestObject* pData)
{
    CQuestHintEntry& entry = list.Append(nPriority, CQuestHintEntry::kKindTarget);
    entry.m_nValue1 = nValue1;
    entry.m_nValue2 = nValue2;
    entry.m_pData = pData;
}

bool CQuestLogicObject::OnObjectEvent(intptr_t /*nValue*/) { return false; }
