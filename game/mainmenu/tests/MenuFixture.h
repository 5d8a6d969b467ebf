#pragma once
// The main menu's tests: the game application over the null driver with a chapter's content and the menu's files in
// a temporary folder, the sound manager over the recording driver with the common part prepared, and a main menu
// state whose resources are loaded and whose dialog host has the menu place.

#include "engine/app/GameApplication.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"
#include "game/content/GameContent.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/MenuResources.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/RecordingSoundDriver.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/MenuContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

class CMenuFixture : public ::testing::Test {
protected:
    CMenuFixture()
    {
        CSoundManager& sound = CSoundManager::GetInstance();
        auto pDriver = std::make_unique<TestSupport::CRecordingSoundDriver>(&sound);
        sound.SetDriver(std::move(pDriver));
    }
    ~CMenuFixture() override
    {
        // The state's way out: the dialogs keep the host, so the host lets its current dialog go first.
        if (m_pHost) {
            m_pHost->SetCurrentDialog(nullptr);
            m_pHost->Clear();
        }
        m_pHost = nullptr;
        m_pState = nullptr;
        CSoundManager& sound = CSoundManager::GetInstance();
        sound.SetGroupVolume(0, 1.0f);
        sound.SetGroupVolume(1, 1.0f);
        sound.SetDriver(nullptr);
    }

    // Writes the content (the chapter's and the menu's, less the omitted menu files) and opens it.
    void OpenContent(const Content::SMenuData& menu = Content::SMenuData())
    {
        Content::WriteChapterData(m_dir.Path());
        Content::WriteMenuData(m_dir.Path(), menu);
        m_app.OpenContent(m_dir.File("data"));
        static_cast<CGameContent*>(m_app.GetContent())->PrepareSoundPart("common");
        m_pState = Engine::CRefPtr<CMainMenuState>(new CMainMenuState(&m_app, false));
    }
    // The content, the state's resources, and a dialog host with the menu place.
    void OpenMenu()
    {
        OpenContent();
        m_pState->LoadResources();
        m_pHost = Engine::CRefPtr<CMenuDialogHost>(new CMenuDialogHost(m_pState.Get()));
        m_pHost->LoadPlace();
    }
    CMainMenuResources& Resources() const { return *Engine::DynamicCast<CMainMenuResources>(m_pState->GetResources()); }
    Engine::Controls::CDesktopManager& Desktop() const
    {
        return *dynamic_cast<Engine::Controls::CDesktopManager*>(m_app.GetDesktop());
    }
    // A dialog of the menu place's layer under the desktop.
    template <class T = CMenuDialog>
    Engine::CRefPtr<T> Create(const char* pLayer, PlaceSDK::CPlaceFile* pPlace = nullptr)
    {
        Engine::CRefPtr<CMenuDialog> pDialog = m_pHost->CreateDialog(pLayer, nullptr, pPlace, true);
        return Engine::CRefPtr<T>(Engine::DynamicCast<T>(pDialog.Get()));
    }
    // Runs the desktop's update steps of dt seconds for the span.
    void Tick(double fSpan, double dt = 0.05)
    {
        for (double t = 0.0; t < fSpan - 1e-9; t += dt) {
            m_fNow += dt;
            Desktop().Tick(m_fNow, dt);
        }
    }
    // The update step's command part until nothing is pending and no dialog fades.
    void SettleCommands()
    {
        for (int i = 0; i < 200; ++i) {
            Tick(0.05);
            m_pState->RunPendingCommand();
            CMenuDialog* pCurrent = m_pState->GetHost()->GetCurrentDialog();
            if (!m_pState->IsCommandPending() && (pCurrent == nullptr || !pCurrent->IsFading()))
                return;
        }
    }
    // Gives the menu scene's "secret_world" a region (its whole rectangle) and answers the rectangle's centre on the
    // screen.
    Engine::Geometry::CVector2 SecretWorldCentre()
    {
        PlaceSDK::CPlaceObject& spot =
            m_pState->GetSelectorPlace()->GetLayer("secret_world")->GetObject("secret_world")->GetObject();
        Engine::Geometry::CSpline& mask = spot.EnsureMask();
        mask.GetKeys().clear();
        for (const Engine::Geometry::CVector3 point :
             {Engine::Geometry::CVector3{0.0f, 0.0f, 0.0f}, Engine::Geometry::CVector3{1.0f, 0.0f, 0.0f},
              Engine::Geometry::CVector3{1.0f, 1.0f, 0.0f}, Engine::Geometry::CVector3{0.0f, 1.0f, 0.0f}}) {
            Engine::Geometry::CSpline::CKeyPoint key;
            key.position = key.inHandle = key.outHandle = point;
            mask.AddKey(key);
        }
        mask.SetClosed(true);
        const Engine::Geometry::CRect rect = m_pState->GetSecretWorldRect();
        return m_pState->GetView().TransformPoint({(rect.left + rect.right) / 2.0f, (rect.top + rect.bottom) / 2.0f});
    }
    // How often the common part's effect started so far.
    int Plays(const char* pId)
    {
        return TestSupport::CountEffectPlays(
            Engine::DynamicCast<Engine::Sound::CSampleBankFile>(m_app.FindSoundPart("common").Get()), pId);
    }

    // The menu part's music entry and the music the bank wants on its first channel.
    static Engine::Sound::CSampleBankMusic& MenuMusic(TestSupport::CGameTestApp& app)
    {
        auto pPart = Engine::DynamicCast<Engine::Sound::CSampleBankFile>(app.FindSoundPart("mainmenu").Get());
        return *pPart->GetPart()->FindMusic("music");
    }
    static Engine::CString& WantedMusic(TestSupport::CGameTestApp& app)
    {
        return static_cast<CGameContent*>(app.m_pContent.get())->GetSampleBanks().GetMusicChannels()[0];
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    Engine::CRefPtr<CMainMenuState> m_pState;
    Engine::CRefPtr<CMenuDialogHost> m_pHost;
    double m_fNow = 0.0;
};
