#include "sdk/particles/GlimFileManager.h"

namespace Engine {

CGlimFileManager::CGlimFileManager(CGraphicsDriver* pGraphics) : m_pGraphics(pGraphics), m_bLibraryInitialized(true)
{
}

CGlimFileManager::~CGlimFileManager()
{
    Shutdown();
}

void CGlimFileManager::Shutdown()
{
    m_bLibraryInitialized = false;
}

namespace {

// The application makes the manager through this factory when its graphics driver comes up.
const bool s_registered = [] {
    CApplicationDrivers::SetParticleFactory(
        [](CGraphicsDriver* pGraphics) -> IParticleFileManager* { return new CGlimFileManager(pGraphics); });
    return true;
}();

}  // namespace

}  // namespace Engine
