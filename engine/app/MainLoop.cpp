/*
 * Runs the application's frame loop: window messages are pumped, then one tick runs, until the
 * pump reports a quit. A tick resumes paused sound, handles a fullscreen request, polls input,
 * cuts the elapsed time into update steps and then draws. Times are kept as whole microseconds and
 * handed out as seconds. Tick and DrawFrame share the graphics object's m_bInFrame flag, which is
 * set only while a begun frame is still open.
 */
#include "engine/app/Application.h"

#include "engine/app/DemoPlayer.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"

namespace Engine {

void CApplication::Sleep(uint32_t nMilliseconds) {
    // With no sleep function set this returns at once, so waiting loops must test their condition
    // again and not count on a delay.
    if (m_sleep)
        m_sleep(nMilliseconds);
}

void CApplication::MainLoop() {
    if (!m_pGraphics)
        return;
    // Pumped once before the loop, so a quit already waiting ends the run without a tick.
    bool bQuit = m_pGraphics->ProcessMessages(true, 0);
    while (!bQuit) {
        GuardedCall(&CApplication::Tick);
        bQuit = m_pGraphics->ProcessMessages(true, 0);
    }
}

void CApplication::Tick() {
    // m_bJustSuspended lets a tick through although the application is inactive, so that EndOfTick
    // can pause the sound groups and clear the flag.
    if (!m_bRunning || !(m_bActive || m_bJustSuspended))
        return;

    // Back from a suspension: wait until the device can draw again before the music resumes.
    ISoundSystem* pSound = m_bSoundCreated ? CApplicationDrivers::GetSoundSystem() : nullptr;
    if (pSound && m_pGraphics && pSound->IsGroupPaused(1)) {
        while (!m_pGraphics->m_bInFrame) {
            m_pGraphics->m_bInFrame = m_pGraphics->BeginFrame();
            if (!m_pGraphics->m_bInFrame)
                Sleep(100);
        }
        if (m_pGraphics->m_videoMode.m_nViewportClear > 0)
            m_pGraphics->ClearViewport();
        // The frame was begun only to learn that the device draws again; it is closed here so that
        // a later DrawFrame begins its own.
        m_pGraphics->EndFrame();
        m_pGraphics->m_bInFrame = false;
        pSound->ResumeGroup(1);
    }

    // Clears activation flags raised before the first tick, so that this tick does not act on
    // them.
    if (!m_bFirstTickDone) {
        EndOfTick();
        m_bFirstTickDone = true;
    }
    // Both flags go up before the hooks below run. The draw at the end tests m_bDrawPending again,
    // so code called during the tick can cancel it by clearing the flag.
    m_bUpdatePending = true;
    m_bDrawPending = true;
    // The request stays set until the toggle reports success, so a failed one is tried again on
    // the next tick.
    if (m_bFullscreenToggleRequest && HandleFullscreenToggle())
        m_bFullscreenToggleRequest = false;
    if (m_pFrameObserver)
        m_pFrameObserver->OnTickFrame(*this);
    m_pDemo->OnFrameBegin();
    // A demo player takes over the rest of the tick: the polling, timing, drawing and EndOfTick
    // below are not reached.
    if (m_pDemoPlayer) {
        m_pDemoPlayer->PlayFrame();
        return;
    }

    PollInput();
    if (m_pDesktop) {
        m_pDesktop->RouteInput(m_pDesktop->GetInputTransform());
        m_pDesktop->ProcessPostedMessages();
    }

    // Update: whole steps of 1 / min_fps seconds, then one shorter step for the rest of the elapsed time.
    m_bUpdatePending = false;
    CTimer& timer = GetTimer();
    // The shortest frame in microseconds, less one because the tests below use "greater than": 60
    // frames a second give 16666 - 1 = 16665, so a frame starts from 16666 on. Without a limit the
    // pace is 0 and one microsecond is enough.
    const int64_t nPace = m_nMaxFps > 0 ? static_cast<int64_t>(1000000u / static_cast<uint32_t>(m_nMaxFps)) - 1 : 0;
    int64_t nNow = 0;
    int64_t nPending = 0;
    for (int nPass = 0;; ++nPass) {
        nNow = timer.GetTime();
        nPending = m_nPending + nNow - m_nLastTime;
        if (nNow < m_nLastTime)
            break;
        if (nPass > 0 && nPending > nPace)
            Sleep(static_cast<uint32_t>(static_cast<double>(nPending - nPace) / 1000000.0 * 1000.0));
        if (nPending > nPace)
            break;
    }
    // The clock went backwards. Its new value becomes the base and the tick ends without steps,
    // since a negative interval cannot be divided into them.
    if (nNow < m_nLastTime) {
        CLogger::GetInstance().Printf("CurrentTimer < LastTimer : FAILED : %i < %i", static_cast<int32_t>(nNow),
                                      static_cast<int32_t>(m_nLastTime));
        m_nLastTime = nNow;
        m_nPending = 0;
        return;
    }

    m_pDemo->Update(static_cast<double>(m_nLastTime) * 1e-6, static_cast<double>(nPending) * 1e-6);
    // With a minimum of 10 frames a second a step is 100000 microseconds, so 250000 pending gives
    // two whole steps and a last one of 50000. A minimum below 1 counts as 1, which also avoids
    // dividing by zero.
    const int64_t nStep = static_cast<int64_t>(1000000u / static_cast<uint32_t>(m_nMinFps < 1 ? 1 : m_nMinFps));
    int64_t nCount = nPending / nStep;
    m_nPending = nPending % nStep;
    // After a long stall the backlog is dropped: the loop below then runs one single step of
    // normal length instead of more than 100.
    if (nCount > 100) {
        CLogger::GetInstance().Printf("nTickCount is too big: %d", static_cast<int>(nCount));
        nCount = 0;
        m_nPending = nStep;
    }
    int64_t t = m_nLastTime;
    for (;;) {
        int64_t d = 0;
        if (nCount > 0) {
            d = nStep;
            --nCount;
        } else {
            // The remainder is used up as the last step. Zeroing it makes the next pass find d ==
            // 0 and leave the loop, and nothing is carried into the next tick.
            d = m_nPending;
            if (d == 0)
                break;
            m_nPending = 0;
        }
        // Converted anew from the whole microseconds for each step, so that rounding errors do not
        // add up over the steps.
        const double fTime = static_cast<double>(t) * 1e-6;
        const double fStep = static_cast<double>(d) * 1e-6;
        if (m_pDesktop)
            m_pDesktop->Tick(fTime, fStep);
        // True only when neither whole steps nor a remainder are left; in the 250000 example that
        // is the third step.
        m_bLastStep = nCount == 0 && m_nPending == 0;
        m_bStepWithoutTime = d == 0;
        m_pDemo->Step(fTime, fStep);
        OnStep(fTime, fStep);
        t += d;
    }
    m_pDemo->EndSteps(static_cast<double>(nNow) * 1e-6, static_cast<double>(nPending) * 1e-6);
    // Moves up to the present even if a backlog was dropped, so that the lost time does not return
    // on the next tick.
    m_nLastTime = nNow;

    if (m_bDrawPending) {
        m_bDrawPending = false;
        m_pDemo->Draw();
    }
    EndOfTick();
}

void CApplication::EndOfTick() {
    m_bBecameActive = false;
    m_bBecameInactive = false;
    // Must come before the flag is cleared below. These flags mark a change for one tick, while
    // m_bActive is left alone.
    if (m_bJustSuspended)
        PauseSoundGroups();
    m_bJustSuspended = false;
    m_bJustResumed = false;
}

void CApplication::PollInput() {
    // A playing demo supplies the input record itself.
    if (m_pDemoPlayer)
        return;
    m_pInput->Poll();
    m_pDemo->OnInputPolled();
}

bool CApplication::DrawFrame() {
    if (!m_pGraphics)
        return false;
    bool bClear = false;
    // A frame already open is drawn into as it is; the draw count is reset only for one begun
    // here. If beginning fails, the flag stays false and the next call tries again.
    if (!m_pGraphics->m_bInFrame) {
        m_pGraphics->m_bInFrame = m_pGraphics->BeginFrame();
        m_pGraphics->m_nDrawCount = 0;
        bClear = m_pGraphics->m_videoMode.m_nViewportClear > 0;
        if (!m_pGraphics->m_bInFrame)
            return false;
    }
    RenderFrame();
    if (bClear)
        m_pGraphics->ClearViewport();
    m_pGraphics->EndFrame();
    m_pGraphics->m_bInFrame = false;
    m_pGraphics->Present();
    return true;
}

void CApplication::RenderFrame() {
    ResetViewTransform();
    Render();
    OnDrawn();
    if (m_pFrameObserver)
        m_pFrameObserver->OnFrameDrawn(*this);
    if (m_bCaptureVideo) {
        // Counted before the name is made: a count of 7 saves video00008.bmp. The bitmap is
        // created once and reused for later frames.
        ++m_nCaptureFrame;
        if (!m_pCaptureBitmap)
            m_pCaptureBitmap = m_pGraphics->CreateBitmap();
        // A driver that cannot read its back buffer ends the capture, not the game.
        try {
            m_pGraphics->GetBackBufferBitmap(m_pCaptureBitmap.Get());
        } catch (const CException& e) {
            CLogger::GetInstance().Printf("CApplication::RenderFrame() : video capture stopped : %s",
                                          e.GetMessage().CStr());
            m_bCaptureVideo = false;
            m_pCaptureBitmap = nullptr;
            return;
        }
        m_pGraphics->SaveBitmap(m_pCaptureBitmap.Get(), CString::Format("video%05d.bmp", m_nCaptureFrame));
    }
}

// Runs before each Render, so that a frame does not inherit the projection, cull mode or draw
// state left by the one before.
void CApplication::ResetViewTransform() {
    const Graphics::CVideoMode& mode = m_pGraphics->m_videoMode;
    m_pGraphics->SetOrtho2D(mode.m_nWidth, mode.m_nHeight, -1.0f, 1.0f);
    for (int32_t& value : m_pGraphics->m_drawState)
        value = 0;
    m_pGraphics->SetCullMode(0);
    m_pGraphics->m_renderState[0] = 5;
    m_pGraphics->m_renderState[1] = 6;
}

}  // namespace Engine
