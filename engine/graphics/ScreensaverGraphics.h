#pragma once
// The screensaver application's drawing services over the renderer: the clear to black, the emptying of the 2D
// draw queue at its end, and the renderer's sources of loading work.

#include "engine/app/ScreensaverApplication.h"

namespace Engine::Graphics {

class CGraphics;

class CScreensaverGraphics : public IScreensaverGraphics {
public:
    explicit CScreensaverGraphics(CGraphics* pGraphics) : m_pGraphics(pGraphics) {}

    // The factory registered with the application's driver table: null for a driver that is no renderer.
    static IScreensaverGraphics* Create(CGraphicsDriver* pDriver);

    void ClearToBlack() override;
    void ClearDrawLists() override;
    ILoadingWorkSource* GetSpriteWorkSource() override;
    ILoadingWorkSource* GetPlaceWorkSource() override;

private:
    CGraphics* m_pGraphics;
};

}  // namespace Engine::Graphics
