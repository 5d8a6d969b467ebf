#include "engine/scene/ReferenceTarget.h"

#include "engine/scene/ObjectArena.h"

namespace Engine::Scene {

CReferenceTarget::CReferenceTarget(const CCreationParams& params) : m_pObjectArena(params.pArena)
{
    // An object of the heap (made without the arena's allocator) goes back to the heap, though it belongs to the
    // arena's scene.
    if (m_pObjectArena != nullptr && m_pObjectArena->GetBlocks().Owns(this))
        SetArena(&m_pObjectArena->GetBlocks());
}

CReferenceTarget::~CReferenceTarget()
{
    DeleteAllReferences();
}

CRefPtr<CReferenceTarget> CReferenceTarget::KeepAlive()
{
    return CRefPtr<CReferenceTarget>(IsAlive() ? this : nullptr);
}

int CReferenceTarget::ClampIndex(int nIndex, int nSize)
{
    if (nIndex > nSize - 1)
        nIndex = nSize - 1;
    return nIndex < 0 ? 0 : nIndex;
}

bool CReferenceTarget::AddReference(CReferenceTarget* pTarget, int nIndex)
{
    // A second entry for one target would leave an entry behind when the link is removed; a shared controller is
    // linked once however many parameters use it.
    if (pTarget == nullptr || !pTarget->IsAlive() || pTarget == this || m_references.Find(pTarget) >= 0)
        return false;
    nIndex = ClampIndex(nIndex, m_references.Size());
    m_references.Insert(nIndex, pTarget);
    if (!pTarget->AddDependent(this, nIndex)) {
        // A one-sided link could never be removed from the target's side.
        m_references.EraseAt(m_references.Find(pTarget));
        return false;
    }
    return true;
}

int CReferenceTarget::NotifyRefChanged(CReferenceTarget*, int)
{
    return kRefResultContinue;
}

int CReferenceTarget::NotifyDependents(int nMessage, bool bPropagate)
{
    CRefPtr<CReferenceTarget> self = KeepAlive();
    // A dependent may leave the list (or others may join it) while it is told: the walk goes on after wherever the
    // one just told stands now, or at the same index when it has left.
    int i = 0;
    while (i < m_dependents.Size()) {
        CRefPtr<CReferenceTarget> dependent(m_dependents[i]);
        if (dependent->NotifyRefChanged(this, nMessage) == kRefResultStop)
            return kRefResultStop;
        if (bPropagate)
            dependent->NotifyDependents(nMessage, true);
        const int nAt = m_dependents.Find(dependent.Get());
        if (nAt >= 0)
            i = nAt + 1;
    }
    return kRefResultContinue;
}

bool CReferenceTarget::AddDependent(CReferenceTarget* pMaker, int nIndex)
{
    if (pMaker == nullptr || pMaker == this || m_dependents.Find(pMaker) >= 0)
        return false;
    m_dependents.Insert(ClampIndex(nIndex, m_dependents.Size()), pMaker);
    return true;
}

bool CReferenceTarget::RemoveReference(CReferenceTarget* pTarget)
{
    const int nIndex = m_references.Find(pTarget);
    if (nIndex < 0)
        return false;
    CRefPtr<CReferenceTarget> self = KeepAlive();
    CRefPtr<CReferenceTarget> target(pTarget);
    m_references.EraseAt(nIndex);
    target->RemoveDependent(this);
    return true;
}

bool CReferenceTarget::RemoveDependent(CReferenceTarget* pMaker)
{
    const int nIndex = m_dependents.Find(pMaker);
    if (nIndex < 0)
        return false;
    CRefPtr<CReferenceTarget> self = KeepAlive();
    CRefPtr<CReferenceTarget> maker(pMaker);
    m_dependents.EraseAt(nIndex);
    maker->RemoveReference(this);
    if (m_dependents.IsEmpty())
        DeleteMe();
    return true;
}

void CReferenceTarget::DeleteAllReferences()
{
    CRefPtr<CReferenceTarget> self = KeepAlive();
    NotifyDependents(kRefMessageDetaching, true);
    // The lists are re-read on every round: each removal may reach back into them. An entry that an override
    // refuses to unlink is dropped all the same, so the loops always end.
    while (!m_references.IsEmpty()) {
        CReferenceTarget* pTarget = m_references[0];
        if (!RemoveReference(pTarget) && m_references.Size() > 0 && m_references[0] == pTarget)
            m_references.EraseAt(0);
    }
    while (!m_dependents.IsEmpty()) {
        CReferenceTarget* pMaker = m_dependents[0];
        if (!RemoveDependent(pMaker) && m_dependents.Size() > 0 && m_dependents[0] == pMaker)
            m_dependents.EraseAt(0);
    }
}

void CReferenceTarget::DeleteMe()
{
    DeleteAllReferences();
}

}  // namespace Engine::Scene
