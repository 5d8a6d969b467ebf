#pragma once
// The registry of every live device object of one renderer, and the two passes that drop and re-create their
// device resources around a device reset, a mode change or the teardown.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CDeviceObject;

class CDeviceObjectManager {
public:
    CDeviceObjectManager() = default;
    CDeviceObjectManager(const CDeviceObjectManager&) = delete;
    CDeviceObjectManager& operator=(const CDeviceObjectManager&) = delete;
    // Objects still registered are reported once and left alone; they are detached so that their own later
    // destruction does not reach back into a registry that no longer exists.
    ~CDeviceObjectManager();

    // Appends an object (its constructor does this).
    void Add(CDeviceObject* pObject);
    // Erases the first entry equal to the object; an object that is not registered changes nothing.
    void Remove(CDeviceObject* pObject);
    // The invalidate pass: every registered object drops (bLost false) or forgets (bLost true) its device resources.
    void InvalidateAll(bool bLost);
    // The restore pass: re-creates the objects whose restore pass equals nPass; the others keep their state.
    void RestoreAll(uint8_t nPass);

    int32_t GetCount() const { return static_cast<int32_t>(m_objects.size()); }
    CDeviceObject* GetAt(int32_t nIndex) const { return m_objects[static_cast<size_t>(nIndex)]; }

private:
    template <class TVisit>
    void VisitAll(TVisit visit);

    // In registration order; not counted: the objects' owners hold them.
    std::vector<CDeviceObject*> m_objects;
    // For each running pass, the index of the next entry it visits; a removal in front of one moves it back, so
    // that no entry is skipped when objects go away during a pass.
    std::vector<size_t*> m_cursors;
};

// What the renderer's restore step needs of the application around it.
class IDeviceRestoreHost {
public:
    virtual ~IDeviceRestoreHost() = default;
    // Re-creates the particle system's device objects; nothing when the application has no particle system.
    virtual void RestoreParticleObjects() = 0;
    // True while the application is inside a loading run.
    virtual bool IsInLoadingRun() const = 0;
    // Leaves the content restore to the loading runner, which restores the content pass when the run ends.
    virtual void SetRestorePending() = 0;
    // True when the application has a current state.
    virtual bool HasCurrentState() const = 0;
    // The application's device-restored hook: reloads content that the device loss took away.
    virtual void OnDeviceRestored() = 0;
};

// The renderer base's restore step, run by the drivers once their own objects are back: the particle objects, the
// objects the renderer itself draws with, then (unless a loading run will do it) the application's content.
void RestoreDeviceObjectsInOrder(CDeviceObjectManager& registry, IDeviceRestoreHost& host);

}  // namespace Engine::Graphics
