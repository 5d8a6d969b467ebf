#include "engine/graphics/DeviceObjectManager.h"

#include "engine/core/Logger.h"
#include "engine/graphics/DeviceObject.h"

#include <algorithm>

namespace Engine::Graphics {

CDeviceObjectManager::~CDeviceObjectManager()
{
    if (m_objects.empty())
        return;
    CLogger::GetInstance().Printf("Engine::Graphics::CDeviceObjectManager() : Undeleted device objects found!");
    for (CDeviceObject* pObject : m_objects)
        pObject->DetachFromRegistry();
}

void CDeviceObjectManager::Add(CDeviceObject* pObject)
{
    m_objects.push_back(pObject);
}

void CDeviceObjectManager::Remove(CDeviceObject* pObject)
{
    auto it = std::find(m_objects.begin(), m_objects.end(), pObject);
    if (it == m_objects.end())
        return;
    size_t nIndex = static_cast<size_t>(it - m_objects.begin());
    for (size_t* pCursor : m_cursors) {
        if (nIndex < *pCursor)
            --*pCursor;
    }
    m_objects.erase(it);
}

// Both passes re-read the size before each step: an object may create or destroy others (or itself) on the way,
// and an object missed by the invalidate pass would keep the device from being reset. The counted reference keeps
// the visited object alive until its call returns, even when the call drops the last owner's reference.
template <class TVisit>
void CDeviceObjectManager::VisitAll(TVisit visit)
{
    // A pass may start inside another one (a restore that restores): every running pass keeps its own cursor.
    size_t nCursor = 0;
    m_cursors.push_back(&nCursor);
    struct SCursorGuard {
        std::vector<size_t*>& cursors;
        ~SCursorGuard() { cursors.pop_back(); }
    } guard{m_cursors};
    while (nCursor < m_objects.size()) {
        CRefPtr<CDeviceObject> pObject(m_objects[nCursor]);
        ++nCursor;
        visit(*pObject);
    }
}

void CDeviceObjectManager::InvalidateAll(bool bLost)
{
    VisitAll([bLost](CDeviceObject& object) { object.Invalidate(bLost); });
}

void CDeviceObjectManager::RestoreAll(uint8_t nPass)
{
    VisitAll([nPass](CDeviceObject& object) {
        if (object.m_nRestorePass == nPass)
            object.Restore();
    });
}

void RestoreDeviceObjectsInOrder(CDeviceObjectManager& registry, IDeviceRestoreHost& host)
{
    host.RestoreParticleObjects();
    registry.RestoreAll(CDeviceObject::kRestorePassRenderer);
    if (host.IsInLoadingRun()) {
        host.SetRestorePending();
        return;
    }
    if (host.HasCurrentState())
        host.OnDeviceRestored();
    registry.RestoreAll(CDeviceObject::kRestorePassContent);
}

}  // namespace Engine::Graphics
