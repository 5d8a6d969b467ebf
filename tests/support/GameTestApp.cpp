#include "tests/support/GameTestApp.h"

#include "engine/app/Input.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "game/content/GameContent.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "tests/support/NullGraphics.h"

#include <memory>
#include <stdexcept>

namespace TestSupport {

CGameTestApp::CGameTestApp()
{
    auto* pGraphics = new CGraphics_Null(m_pInput.get());
    pGraphics->m_videoMode.m_nWidth = 1024;
    pGraphics->m_videoMode.m_nHeight = 768;
    pGraphics->m_videoMode.m_nBitsPerPixel = 32;
    m_pGraphics = pGraphics;
    GetTimer().SetMillisecondSource(m_clock.Source());
    GetTimer().Start();
    // A loading run's designed wait passes on the test's clock, as the application's own waits do once the main
    // loop's frames are used: the loading screen sees the time go by, the test does not wait for it.
    GetLoadingRunner().SetSleepFunction([this](uint32_t nMilliseconds) { m_clock.Advance(nMilliseconds); });
}

CGameTestApp::~CGameTestApp()
{
    m_pMiniGame = nullptr;
    m_pCurrentState = nullptr;
    m_pContent.reset();
    CFileManager::GetInstance().Reset();
}

void CGameTestApp::ReleaseContentObjects()
{
    // The state and the mini-game hold controls of the desktop; they go first, as at the application's end.
    m_pMiniGame = nullptr;
    m_pCurrentState = nullptr;
    delete m_pBuilder;
    m_pBuilder = nullptr;
    if (m_pDesktop != nullptr) {
        m_pDesktop->DestroyContent();
        delete m_pDesktop;
        m_pDesktop = nullptr;
    }
    if (m_pParticles != nullptr) {
        m_pParticles->Shutdown();
        delete m_pParticles;
        m_pParticles = nullptr;
    }
}

void CGameTestApp::OpenContent(const std::string& folder)
{
    // A test that opens content a second time lets the first opening's desktop, builder and particle files go.
    ReleaseContentObjects();
    CFileManager& files = CFileManager::GetInstance();
    // The device profile's variant, chosen from the settings before the content is opened, stays.
    const Engine::CString variant = files.GetFileVariant();
    files.Reset();
    files.SetFileVariant(variant);
    files.SetLooseFiles(true);
    files.GetFolders().push_back(folder.c_str());

    Engine::CLocaleManager& locale = GetLocaleManager();
    locale.Load("xml/Locale.xml", "EN");
    locale.SetActiveLocale("EN");
    GetGameSettings().Load("xml/game.xml");

    // Any driver: the tests that read a frame's pixels put the software Direct3D 9 device in the null driver's place.
    auto& graphics = static_cast<Engine::Graphics::CGraphics&>(*m_pGraphics);
    auto* pDesktop = new Engine::Controls::CDesktopManager(&graphics);
    m_pDesktop = pDesktop;
    pDesktop->Create();
    auto* pBuilder = new Engine::Controls::CControlsBuilder(pDesktop);
    pBuilder->SetLocaleManager(&locale);
    m_pBuilder = pBuilder;
    m_pParticles = new Engine::CGlimFileManager(&graphics);

    auto pContent = std::make_unique<CGameContent>(this, &graphics);
    pContent->LoadSoundBanks("ogg/", "xml/sound.xml");
    pContent->MakeResourceHolders();
    m_pContent = std::move(pContent);
}

CGraphics_Null& CGameTestApp::Graphics() const { return *static_cast<CGraphics_Null*>(m_pGraphics); }

void CGameTestApp::UseMainLoopFrames()
{
    m_pInput->CreateDevices(Engine::CInput::CREATE_MOUSE | Engine::CInput::CREATE_KEYBOARD |
                                Engine::CInput::MESSAGE_KEYBOARD | Engine::CInput::MESSAGE_MOUSE,
                            1024, 768);
    SetSleepFunction([this](uint32_t nMilliseconds) { m_clock.Advance(nMilliseconds); });
    m_bRunning = true;
    m_bActive = true;
    m_bFirstTickDone = true;
    auto& graphics = dynamic_cast<Engine::Graphics::CGraphics&>(*m_pGraphics);
    if (graphics.GetQuadBatch().GetVertexBuffer() == nullptr)
        graphics.CreateQuadBatch();
    // The frames draw the effects too, through the particle library's own vertex buffer.
    if (auto* pParticles = dynamic_cast<Engine::CGlimFileManager*>(m_pParticles))
        pParticles->InitGraphics();
}

void CGameTestApp::RunFrame(uint32_t nMilliseconds)
{
    m_clock.Advance(nMilliseconds);
    Tick();
    // The null driver forgets what it was asked to draw; a real device has shown it.
    auto* pNull = dynamic_cast<CGraphics_Null*>(m_pGraphics);
    if (pNull == nullptr)
        return;
    pNull->ClearCalls();
    if (auto* pBuffer = dynamic_cast<CNullVertexBuffer*>(pNull->GetQuadBatch().GetVertexBuffer()))
        pBuffer->m_locks.clear();
}

void CGameTestApp::MovePointer(int32_t x, int32_t y) { m_pInput->OnMouseMove(x, y); }

void CGameTestApp::LeftButton(bool bDown)
{
    if (bDown)
        m_pInput->OnMouseDown(0);
    else
        m_pInput->OnMouseUp(0);
}

void CGameTestApp::Click(const Engine::Geometry::CVector2& at, int32_t nButton, uint32_t nFrameMilliseconds)
{
    m_pInput->OnMouseMove(static_cast<int32_t>(at.x), static_cast<int32_t>(at.y));
    RunFrame(nFrameMilliseconds);
    m_pInput->OnMouseDown(nButton);
    RunFrame(nFrameMilliseconds);
    m_pInput->OnMouseUp(nButton);
    RunFrame(nFrameMilliseconds);
}

Engine::Geometry::CVector2 CentreOf(const Engine::Controls::CBaseControl& control)
{
    const Engine::Geometry::CIntRect r = control.GetScreenOffset();
    const float fWidth = static_cast<float>(control.m_rcWindow.right - control.m_rcWindow.left);
    const float fHeight = static_cast<float>(control.m_rcWindow.bottom - control.m_rcWindow.top);
    return {static_cast<float>(r.left) + fWidth / 2.0f, static_cast<float>(r.top) + fHeight / 2.0f};
}

}  // namespace TestSupport
