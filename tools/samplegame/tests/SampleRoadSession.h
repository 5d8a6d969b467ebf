#pragma once
// The sample's first chapter as the game's states run it over the null graphics driver, frame by frame as the main
// loop makes frames: for the tests that count what a frame of the running location costs and for the benchmarks of
// the chapter's load and frames.

#include "engine/controls/DesktopManager.h"
#include "game/part/PartGame.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TempDir.h"
#include "tools/samplegame/SampleGame.h"
#include "tools/samplegame/tests/SampleMiniGameWorld.h"

namespace SampleTests {

// The sample's start-up, chapter, mini-game and music files, written once for the program.
inline const TestSupport::CTempDir& RoadSessionFolder()
{
    static const TestSupport::CTempDir* pDir = [] {
        auto* p = new TestSupport::CTempDir;
        WriteSampleMiniGameFilesAndMusic(p->Path());
        return p;
    }();
    return *pDir;
}

// One application with the start-up content read (as when the menu is up), and the chapter's game part once the
// play command ran.
class CRoadSession {
public:
    static constexpr double kStep = 0.02;

    CRoadSession()
    {
        m_app.OpenContent(RoadSessionFolder().Path());
        // The shell makes the batch's buffers and hands the particle library its graphics when it makes the
        // device; the tests' application does neither.
        if (m_app.Graphics().GetQuadBatch().GetVertexBuffer() == nullptr)
            m_app.Graphics().CreateQuadBatch();
        if (auto* pParticles = dynamic_cast<Engine::CGlimFileManager*>(m_app.GetParticles()))
            pParticles->InitGraphics();
    }
    ~CRoadSession()
    {
        if (m_pPart)
            m_pPart->GetChapter().ClearLocationsAndObjects();
        m_app.SetCurrentState(nullptr);
    }
    CRoadSession(const CRoadSession&) = delete;
    CRoadSession& operator=(const CRoadSession&) = delete;

    // The play command's work up to the first frame of the chapter's first location.
    void Play()
    {
        m_pPart = Engine::CRefPtr<CPartGame>(new CPartGame(&m_app, 0));
        m_app.SetLast(true);
        // Made current, the game part loads its chapter.
        m_app.SetCurrentState(Engine::CRefPtr<Engine::CGameState>(m_pPart.Get()));
        m_pPart->GetNavigation().StartChapter(false);
        Frame();
    }
    // The frame's update: the desktop's tick, the step and the update.
    void Update()
    {
        m_fNow += kStep;
        if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(m_app.GetDesktop()))
            pDesktop->Tick(m_fNow, kStep);
        m_app.StepUpdate(m_fNow, kStep);
        m_app.Update(m_fNow, kStep);
    }
    // The frame drawn, up to the present; the driver's record of it is forgotten.
    void Draw()
    {
        m_app.DrawFrame();
        ForgetDriverRecord();
    }
    void Frame()
    {
        Update();
        Draw();
    }
    // The null driver keeps every call it received while recording; a long run forgets them after each frame.
    void ForgetDriverRecord()
    {
        m_app.Graphics().ClearCalls();
        if (auto* pBuffer =
                dynamic_cast<TestSupport::CNullVertexBuffer*>(m_app.Graphics().GetQuadBatch().GetVertexBuffer()))
            pBuffer->m_locks.clear();
    }

    CSampleMiniGameApp m_app;
    Engine::CRefPtr<CPartGame> m_pPart;
    double m_fNow = 1.0;
};

}  // namespace SampleTests
