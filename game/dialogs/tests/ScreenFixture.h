#pragma once
// The screens' tests: the game application over the null driver with the screens' content in a temporary folder,
// and a screen made current (and so loaded) through its maker.

#include "engine/app/GameApplication.h"
#include "engine/core/Exception.h"
#include "game/content/GameContent.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/content/ScreensContent.h"

#include <gtest/gtest.h>

#include <string>

using TestSupport::ErrorOf;

class CScreenFixture : public ::testing::Test {
protected:
    // Writes the content (a folder of its own for each content opened in a test), opens it and loads the common files (the fonts file among them).
    void Open(const Content::SScreensData& data = Content::SScreensData()) {
        Content::WriteScreensData(m_dir.Path(), data);
        m_app.GetGameSettings().Clear();
        m_app.OpenContent(m_dir.File(data.folder));
        static_cast<CGameContent*>(m_app.GetContent())->LoadCommonFiles();
    }
    // Makes the state current, which loads it.
    template <class T>
    T& Show(const Engine::CRefPtr<Engine::CGameState>& pState) {
        m_app.SetCurrentState(pState);
        return dynamic_cast<T&>(*pState);
    }
    int32_t CursorMode() { return m_app.Graphics().GetCursorMode(); }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
};
