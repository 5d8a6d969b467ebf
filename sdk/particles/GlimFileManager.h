#pragma once
// The particle file manager: made with the graphics driver when the driver comes up, it holds the particle library
// for the driver's life and shuts it down before the application deletes it. Particle files and their loading come
// with the particle subsystem itself.

#include "engine/app/ApplicationDrivers.h"

namespace Engine {

class CGlimFileManager : public IParticleFileManager {
public:
    // Initialises the particle library for the given driver.
    explicit CGlimFileManager(CGraphicsDriver* pGraphics);
    ~CGlimFileManager() override;

    // Invalidates the particle system's device objects and shuts the library down; a second call does nothing.
    void Shutdown() override;

    bool IsLibraryInitialized() const { return m_bLibraryInitialized; }
    CGraphicsDriver* GetGraphics() const { return m_pGraphics; }

private:
    CGraphicsDriver* m_pGraphics;
    bool m_bLibraryInitialized = false;
};

}  // namespace Engine
