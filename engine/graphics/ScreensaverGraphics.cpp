/*
 * Hands the renderer's drawing calls and loading work to the screensaver through a thin forwarding
 * object, whose factory is registered during static initialization.
 */
#include "engine/graphics/ScreensaverGraphics.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SprFileManager.h"

namespace Engine::Graphics {

namespace {

// The screensaver takes its drawing services from here once a renderer is made.
const bool s_bScreensaverGraphicsRegistered = [] {
    CApplicationDrivers::SetScreensaverGraphicsFactory(&CScreensaverGraphics::Create);
    return true;
}();

}  // namespace

IScreensaverGraphics* CScreensaverGraphics::Create(CGraphicsDriver* pDriver) {
    // The cast yields null for a null driver as well, so both cases end in the same null result.
    CGraphics* pGraphics = dynamic_cast<CGraphics*>(pDriver);
    return pGraphics ? new CScreensaverGraphics(pGraphics) : nullptr;
}

void CScreensaverGraphics::ClearToBlack() { m_pGraphics->ClearScreen(0xFF000000u); }

void CScreensaverGraphics::ClearDrawLists() { m_pGraphics->ClearDrawLists(); }

// The caller gets the renderer's own object, not a new one.
ILoadingWorkSource* CScreensaverGraphics::GetSpriteWorkSource() { return m_pGraphics->GetSprFileManager().Get(); }

ILoadingWorkSource* CScreensaverGraphics::GetPlaceWorkSource() { return m_pGraphics->GetPlaceLoaderTasks(); }

}  // namespace Engine::Graphics
