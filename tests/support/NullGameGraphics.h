/*
 * Gives every graphics call of the game an empty body or a fixed neutral answer, so a test
 * overrides only what it looks at.
 */
#pragma once
// A graphics layer for tests that draws and registers nothing; tests derive from it and record the calls they look
// at.

#include "engine/app/GameApplication.h"

namespace TestSupport {

class CNullGameGraphics : public Engine::IGameGraphics {
public:
    // Answers success though nothing is kept, so callers carry on as if the cursor existed.
    bool RegisterCursor(const Engine::CString&, int32_t, int32_t, int32_t) override { return true; }
    void SetIdentityViewTransform() override {}
    void RestoreViewTransform() override {}
    void FillRect(float, float, float, float, uint32_t) override {}
    void DrawDebugText(const Engine::CString&, uint32_t, float) override {}
    void SetCursor(int32_t) override {}
    // A constant, whatever SetCursor was given before.
    int32_t GetDesktopCursor() const override { return 1; }
    void ClearScreen(uint32_t) override {}
    void ToggleDebugHighlight(int32_t) override {}
    void ResetDesktopTransform() override {}
    void SetAcceptedCharacters(const Engine::CString&) override {}
    // Null here and for the place source below: there is no sprite or place work to load.
    Engine::ILoadingWorkSource* GetSpriteWorkSource() override { return nullptr; }
    Engine::ILoadingWorkSource* GetPlaceWorkSource() override { return nullptr; }
    void RestorePendingDeviceObjects() override {}
    void DrawSpriteStrip(int32_t, int32_t, int32_t, int32_t, uint32_t, Engine::Graphics::CSpriteInstance&) override {}
    // An empty list for any holder, so a loop over its files has no file to mark, release or
    // recreate.
    std::vector<Engine::Graphics::CSprFile*> GetHolderFiles(const Engine::Graphics::CSprFileHolder&) override {
        return {};
    }
    void MarkFileEntries(Engine::Graphics::CSprFile&) override {}
    void ReleaseFileEntries(Engine::Graphics::CSprFile&) override {}
    void ReleaseFileTextures(Engine::Graphics::CSprFile&) override {}
    void RecreateImageTexture(Engine::Graphics::SprFile::CImage&) override {}
};

}  // namespace TestSupport
