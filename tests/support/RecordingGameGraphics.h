#pragma once
// The game's drawing services for the tests of the game's states: nothing is drawn; the cursor ids set are recorded
// and the desktop's cursor request is the test's.
//
//   TestSupport::CRecordingGameGraphics cursors;
//   app.SetGameGraphics(&cursors);
//   cursors.m_nDesktopCursor = 12;
//   ... EXPECT_EQ(cursors.m_cursors.back(), 12);

#include "engine/app/GameApplication.h"

#include <vector>

namespace TestSupport {

class CRecordingGameGraphics : public Engine::IGameGraphics {
public:
    bool RegisterCursor(const Engine::CString&, int32_t, int32_t, int32_t) override { return true; }
    void SetIdentityViewTransform() override {}
    void RestoreViewTransform() override {}
    void FillRect(float, float, float, float, uint32_t) override {}
    void DrawDebugText(const Engine::CString&, uint32_t, float) override {}
    void SetCursor(int32_t nCursorId) override { m_cursors.push_back(nCursorId); }
    int32_t GetDesktopCursor() const override { return m_nDesktopCursor; }
    void ClearScreen(uint32_t) override {}
    void ToggleDebugHighlight(int32_t) override {}
    void ResetDesktopTransform() override {}
    void SetAcceptedCharacters(const Engine::CString&) override {}
    Engine::ILoadingWorkSource* GetSpriteWorkSource() override { return nullptr; }
    Engine::ILoadingWorkSource* GetPlaceWorkSource() override { return nullptr; }
    void RestorePendingDeviceObjects() override {}
    void DrawSpriteStrip(int32_t, int32_t, int32_t, int32_t, uint32_t, Engine::Graphics::CSpriteInstance&) override {}
    std::vector<Engine::Graphics::CSprFile*> GetHolderFiles(const Engine::Graphics::CSprFileHolder&) override
    {
        return {};
    }
    void MarkFileEntries(Engine::Graphics::CSprFile&) override {}
    void ReleaseFileEntries(Engine::Graphics::CSprFile&) override {}
    void ReleaseFileTextures(Engine::Graphics::CSprFile&) override {}
    void RecreateImageTexture(Engine::Graphics::SprFile::CImage&) override {}

    // Every cursor id set, in order.
    std::vector<int32_t> m_cursors;
    int32_t m_nDesktopCursor = 1;
};

}  // namespace TestSupport
