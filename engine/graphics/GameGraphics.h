#pragma once
// The game application's drawing services over the renderer: cursors made from the common sprite file, fills and
// debug text through a draw context, the view transform, the cursor and the clear, the renderer's sources of
// loading work, and the restore of device objects that a device reset left to the end of a loading run.

#include "engine/app/GameApplication.h"
#include "engine/core/Matrix23.h"
#include "engine/graphics/DeviceObjectManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/SprFileManager.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {

class CGraphics;

class CGameGraphics : public IGameGraphics, public IDeviceRestoreHost {
public:
    // The sprite file whose animated sprites the system cursors are.
    static constexpr const char* kCommonSprites = "spr/common.spr";

    // Serves the application (null: no state, no loading run) over the renderer, and becomes the renderer's
    // restore host.
    CGameGraphics(CGraphics* pGraphics, CGameApplication* pApp);
    // Gives the restore host back.
    ~CGameGraphics() override;
    CGameGraphics(const CGameGraphics&) = delete;
    CGameGraphics& operator=(const CGameGraphics&) = delete;

    // The factory registered with the application's driver table: null for a driver that is no renderer.
    static IGameGraphics* Create(CGraphicsDriver* pDriver, CGameApplication* pApp);

    // --- IGameGraphics ---
    // The shared instance of the common sprite file's sprite becomes the renderer's cursor of the id. Refused
    // while the common sprite file is not loaded; a sprite the loaded file lacks throws the sprite lookup's error.
    bool RegisterCursor(const CString& sprite, int32_t nCursorId, int32_t nHotX, int32_t nHotY) override;
    void SetIdentityViewTransform() override;
    void RestoreViewTransform() override;
    // Nothing for an empty rectangle or a fully transparent colour.
    void FillRect(float x, float y, float fWidth, float fHeight, uint32_t nColour) override;
    // Drawn with the debug font: the one given, else one generated once from the installed face at 12 points for
    // the characters 32 to 127. Nothing when no font can be had.
    void DrawDebugText(const CString& text, uint32_t nColour, float fScale) override;
    void SetCursor(int32_t nCursorId) override;
    // The controls desktop's cursor; the arrow without a desktop.
    int32_t GetDesktopCursor() const override;
    // Full opacity, the colour becomes the renderer's clear colour, then a clear of the colour target.
    void ClearScreen(uint32_t nColour) override;
    void ToggleDebugHighlight(int32_t nSwitch) override;
    // Both act on the application's controls desktop; nothing without one.
    void ResetDesktopTransform() override;
    void SetAcceptedCharacters(const CString& characters) override;
    ILoadingWorkSource* GetSpriteWorkSource() override;
    ILoadingWorkSource* GetPlaceWorkSource() override;
    void RestorePendingDeviceObjects() override;
    // The middle frame is stretched when it is one pixel wide, else repeated with the last piece cut to fit; a
    // rectangle narrower than the two caps is widened on both sides so that they fit.
    void DrawSpriteStrip(int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, uint32_t nColour,
                         CSpriteInstance& sprite) override;
    std::vector<CSprFile*> GetHolderFiles(const CSprFileHolder& holder) override;
    void MarkFileEntries(CSprFile& file) override;
    void ReleaseFileEntries(CSprFile& file) override;
    void ReleaseFileTextures(CSprFile& file) override;
    // The image is wanted again; when its pixels are gone the next loading run decodes them and makes the texture.
    void RecreateImageTexture(SprFile::CImage& image) override;

    // --- IDeviceRestoreHost ---
    // The particle files' device objects go now; the next preparation of each file makes them again.
    void RestoreParticleObjects() override;
    bool IsInLoadingRun() const override;
    // The run starts over, so that its sprite work makes the lost textures again, and restores the rest at its end.
    void SetRestorePending() override;
    bool HasCurrentState() const override;
    // The content comes back through the sprite loader tasks of the next loading run.
    void OnDeviceRestored() override {}

    // The face the debug font is generated from.
    static constexpr const char* kDebugFace = "Arial";
    // The font debug text is drawn with.
    void SetDebugFont(const CRefPtr<CFont>& pFont);
    CFont* GetDebugFont() const { return m_pDebugFont.Get(); }
    bool IsRestorePending() const { return m_bRestorePending; }
    // The text-box highlight switch (2) for the text drawing that reads it.
    bool IsTextBoxHighlight() const { return m_bHighlightTextBoxes; }
    CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    CGraphics* m_pGraphics;
    CGameApplication* m_pApp;
    CRefPtr<CSprFileManager> m_pSprFileManager;
    // The generated debug font's sprite file; declared before the font, which goes first.
    CRefPtr<CSprFileHolder> m_pDebugFiles;
    CRefPtr<CFont> m_pDebugFont;
    // Set once generating the debug font failed, so that it is not tried every frame.
    bool m_bDebugFontFailed = false;
    Geometry::CMatrix23 m_savedTransform;
    bool m_bRestorePending = false;
    bool m_bHighlightTextBoxes = false;
};

}  // namespace Engine::Graphics
