/*
 * Collects hint entries and picks one at random among those of the highest priority. Entries stay
 * in the order they were found, while a separate list of indices carries the ranking. Appending or
 * clearing invalidates that ranking, so Reset must run before PickRandomTop can return a position.
 */
#include "game/logic/QuestHintList.h"

#include "engine/core/Random.h"

#include <algorithm>

Engine::ClassTypeNode* CQuestHintList::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CQuestHintList, Engine::CReferenced>();
}

Engine::ClassTypeNode* CQuestHintList::GetType() const { return GetStaticType(); }

void CQuestHintList::Clear()
{
    m_entries.clear();
    m_order.clear();
    m_bIndexed = false;
}

// The reference points into the vector, so it must be filled in before another append can move the
// storage.
CQuestHintEntry& CQuestHintList::Append(int32_t nPriority, int32_t nKind)
{
    m_bIndexed = false;
    return m_entries.emplace_back(nPriority, nKind);
}

void CQuestHintList::AddObjectHint(int32_t nPriority, CQuestObject* pObject, CQuestObject* pData)
{
    Append(nPriority, CQuestHintEntry::kKindObject).PointAt(pObject, pData);
}

void CQuestHintList::AddTextHint(int32_t nPriority, const Engine::CString& text)
{
    Append(nPriority, CQuestHintEntry::kKindText).ShowText(text);
}

void CQuestHintList::AddObjectPairHint(CQuestObject* pObject, CQuestObject* pObject2)
{
    Append(kPriorityHere, CQuestHintEntry::kKindObjectPair).PairObjects(pObject, pObject2);
}

void CQuestHintList::Reset()
{
    m_bIndexed = true;
    m_order.resize(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_order[i] = i;
    // Stable: among equal priorities the entry found first stays first.
    std::stable_sort(m_order.begin(), m_order.end(), [this](std::size_t a, std::size_t b) {
        return m_entries[a].GetPriority() > m_entries[b].GetPriority();
    });
}

// The result is a position for GetOrdered, not an index into m_entries: priorities 0, 1, 1 give
// the order 1, 2, 0, and the draw is between positions 0 and 1.
int32_t CQuestHintList::PickRandomTop(Engine::CRandom& random) const
{
    if (!m_bIndexed || m_order.empty())
        return -1;
    const int32_t nTop = m_entries[m_order[0]].GetPriority();
    uint32_t nCount = 1;
    while (nCount < m_order.size() && m_entries[m_order[nCount]].GetPriority() == nTop)
        ++nCount;
    if (nCount == 1)
        return 0;
    return static_cast<int32_t>(random.Next() % nCount);
}
