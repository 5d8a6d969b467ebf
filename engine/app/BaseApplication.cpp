/*
 * Sets up the base application: the constructor installs the system services and fills the
 * graphics driver list.
 */
#include "engine/app/BaseApplication.h"

#include "engine/app/WindowsServices.h"
#include "engine/platform/Clipboard.h"

namespace Engine {

// m_pServices is the first member initialised, so the services' constructor receives an owner
// whose name strings do not exist yet.
CBaseApplication::CBaseApplication() : m_pServices(std::make_unique<CWindowsServices>(this)) {
    m_graphicsDrivers.push_back({CApplicationDrivers::GRAPHICS_D3D9, "D3D9", "Direct3D 9",
                                 CApplicationDrivers::GetGraphicsFactory(CApplicationDrivers::GRAPHICS_D3D9), true,
                                 true});
    m_graphicsDrivers.push_back({CApplicationDrivers::GRAPHICS_OPENGL, "OpenGL", "OpenGL",
                                 CApplicationDrivers::GetGraphicsFactory(CApplicationDrivers::GRAPHICS_OPENGL), true,
                                 true});
}

CBaseApplication::~CBaseApplication() = default;

}  // namespace Engine
