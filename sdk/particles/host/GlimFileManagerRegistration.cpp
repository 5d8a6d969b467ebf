// The particle file manager's factory, registered with the application's drivers before the entry point.

#include "engine/app/ApplicationDrivers.h"
#include "engine/graphics/Graphics.h"
#include "sdk/particles/host/GlimFileManager.h"

#include <memory>

namespace Engine {

namespace {

// The application makes the manager through this factory when its graphics driver comes up; a driver that is no
// renderer, or a library that cannot set up its graphics, gets none.
const bool s_registered = [] {
    CApplicationDrivers::SetParticleFactory([](CGraphicsDriver* pDriver) -> IParticleFileManager* {
        auto* pGraphics = dynamic_cast<Graphics::CGraphics*>(pDriver);
        if (!pGraphics)
            return nullptr;
        auto pManager = std::make_unique<CGlimFileManager>(pGraphics);
        if (!pManager->InitGraphics())
            return nullptr;
        return pManager.release();
    });
    return true;
}();

}  // namespace

}  // namespace Engine
