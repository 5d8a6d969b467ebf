/*
 * Turns the managers' pending work into one numbered sequence of units and carries it out, either
 * in one go or a few units at a time between drawn frames. RunLoading is the core: it fills
 * m_list, runs the immediate work, then steps through the units while window messages, input and
 * the loading frame get their turn. A restart request swaps the graphics items for new ones and
 * begins the count again. m_bBusy covers the whole run, finishing included, so a nested RunLoading
 * call returns at once.
 */
#include "engine/app/LoadingRunner.h"

#include "engine/app/DemoPlayer.h"

#include "engine/app/Application.h"
#include "engine/app/ApplicationDrivers.h"

#include <chrono>
#include <thread>

namespace Engine {

// --- Work list ---

void CLoadingWorkList::Add(const CRefPtr<CLoadingWork>& pItem, int32_t nPosition) {
    if (!pItem)
        return;
    // Prepare comes before the item is in the list, so it has run by the time the list asks for
    // the item's unit count.
    pItem->Prepare();
    if (nPosition < 0 || static_cast<size_t>(nPosition) >= m_items.size())
        m_items.push_back(pItem);
    else
        m_items.insert(m_items.begin() + nPosition, pItem);
}

int32_t CLoadingWorkList::CountUnits() const {
    int64_t nTotal = 0;
    for (const CRefPtr<CLoadingWork>& pItem : m_items)
        nTotal += pItem->GetUnitCount();
    return static_cast<int32_t>(nTotal);
}

void CLoadingWorkList::RunUnit(int32_t k) const {
    int64_t s = 0;
    for (const CRefPtr<CLoadingWork>& pItem : m_items) {
        const int32_t nCount = pItem->GetUnitCount();
        // s is the number of the item's first unit. With items of 3 and 2 units, k = 4 skips the
        // first item and runs unit 1 of the second. An item with no units can never match.
        if (s <= k && k < s + nCount) {
            pItem->RunUnit(static_cast<int32_t>(k - s));
            return;
        }
        s += nCount;
    }
}

void CLoadingWorkList::FinishAll() {
    // The items may queue further work while finishing; the list is emptied only after all of them ran.
    for (const CRefPtr<CLoadingWork>& pItem : m_items)
        pItem->Finish();
    m_items.clear();
}

int32_t CLoadingWorkList::FindFirst(const ClassTypeNode* pNode) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (IsOfClass(m_items[i].Get(), pNode))
            return static_cast<int32_t>(i);
    return -1;
}

void CLoadingWorkList::FinishAndRemove(int32_t nPosition) {
    // This reference keeps the item alive through Finish and the erase. The position must be
    // valid, as it is when it comes from a successful FindFirst.
    CRefPtr<CLoadingWork> pItem = m_items[nPosition];
    pItem->Finish();
    m_items.erase(m_items.begin() + nPosition);
}

// --- Application callback ---

void CApplicationLoadingCallback::DrawProgress(float fProgress, int32_t nFlag) {
    m_pApp->ResetViewTransform();
    m_pApp->DrawLoadingScreen(fProgress, nFlag != 0);
    m_pApp->OnDrawn();
}

void CApplicationLoadingCallback::UpdateStep(double fTime, double fStep) { m_pApp->UpdateLoadingScreen(fTime, fStep); }

void CApplicationLoadingCallback::PollInput() { m_pApp->PollInput(); }

// --- Runner ---

CLoadingRunner::CLoadingRunner(CApplication* pApp) : m_pApp(pApp) {}

void CLoadingRunner::Sleep(uint32_t nMilliseconds) {
    if (m_sleep)
        m_sleep(nMilliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

double CLoadingRunner::FrameClock() const {
    // A replay's loading frames stand at the frame's recorded time: the wall clock would tick the controls and the
    // loading screen differently in each replay, and the replay would part from the recording after a load.
    if (const CDemoPlayer* pPlayer = m_pApp->GetDemoPlayer())
        return pPlayer->GetDemoTime();
    return static_cast<double>(m_pApp->GetTimer().GetTime()) * 1e-6;
}

void CLoadingRunner::Collect(CLoadingWorkList& list, int32_t nMode, bool bGraphicsOnly) const {
    // The collecting order is also the running order: graphics units get the lowest numbers.
    // Sources that are null are passed over, and Add drops the null a manager returns when it has
    // no work.
    ILoadingWorkSource* const graphics[] = {m_sources.m_pSprites, m_sources.m_pParticles};
    ILoadingWorkSource* const others[] = {m_sources.m_pSamples, m_sources.m_pPlaces, m_sources.m_pMaps};
    for (ILoadingWorkSource* pSource : graphics)
        if (pSource)
            list.Add(pSource->CollectWork(nMode));
    if (bGraphicsOnly)
        return;
    for (ILoadingWorkSource* pSource : others)
        if (pSource)
            list.Add(pSource->CollectWork(nMode));
}

void CLoadingRunner::RunWorkNow() {
    // A local list keeps immediate work apart from m_list, so RunLoading can call this at each
    // restart without disturbing the units it is spreading over frames.
    CLoadingWorkList list;
    Collect(list, ILoadingWorkSource::MODE_NOW, false);
    const int32_t nCount = list.CountUnits();
    for (int32_t k = 0; k < nCount; ++k)
        list.RunUnit(k);
    list.FinishAll();
}

void CLoadingRunner::ReplaceItem(CLoadingWorkList& list, ILoadingWorkSource* pSource) const {
    if (pSource == nullptr)
        return;
    const int32_t nPosition = list.FindFirst(pSource->GetWorkType());
    if (nPosition < 0)
        return;
    // The old item finishes before its manager is asked for new work. Inserting at the same
    // position keeps the order of the other items; if the manager has nothing, the list just gets
    // shorter.
    list.FinishAndRemove(nPosition);
    list.Add(pSource->CollectWork(ILoadingWorkSource::MODE_SPREAD), nPosition);
}

void CLoadingRunner::EndFrame(bool bPresent) {
    CGraphicsDriver* pGraphics = m_pApp->GetGraphics();
    if (pGraphics->m_videoMode.m_nViewportClear > 0)
        pGraphics->ClearViewport();
    pGraphics->EndFrame();
    // The flag must follow the driver's frame state: the loop begins a new frame only when it
    // finds it cleared.
    pGraphics->m_bInFrame = false;
    if (bPresent)
        pGraphics->Present();
}

void CLoadingRunner::RunLoading(ILoadingCallback& callback, bool bProgressive, bool bTickControls, int32_t nFrames,
                                bool bGraphicsOnly, double fSpread) {
    // Work queued by a run already under way is picked up by that run.
    if (m_bBusy)
        return;
    if (CSystemServices* pServices = m_pApp->GetSystemServices())
        pServices->SetBusy(true);
    m_bRestart = false;
    m_bBusy = true;
    bool bRestarted = false;
    // A unit that throws ends the run: the runner must not stay busy, or no later load would run at all.
    struct SBusyGuard {
        CLoadingRunner* pRunner;
        ~SBusyGuard() {
            // On a normal end RunLoading has already cleared m_bBusy, so this acts only when an
            // exception leaves the run. The items are then dropped without Finish.
            if (!pRunner->m_bBusy)
                return;
            pRunner->m_list = CLoadingWorkList();
            pRunner->m_bBusy = false;
            if (CSystemServices* pServices = pRunner->m_pApp->GetSystemServices())
                pServices->SetBusy(false);
        }
    } guard{this};

    m_list = CLoadingWorkList();
    Collect(m_list, ILoadingWorkSource::MODE_SPREAD, bGraphicsOnly);

    CGraphicsDriver* pGraphics = m_pApp->GetGraphics();
    for (;;) {
        // Immediate work runs before the spread units and again after each restart. It comes from
        // all the sources, even in a graphics-only run.
        RunWorkNow();
        const int32_t nCount = m_list.CountUnits();
        // Without a driver no frame can be drawn: the work still has to run.
        if (!bProgressive || pGraphics == nullptr) {
            for (int32_t k = 0; k < nCount; ++k)
                m_list.RunUnit(k);
            break;
        }
        if (nCount <= 0)
            break;

        double fTime = FrameClock();
        double fStep = 0.0;
        // The number of frames to spread the units over. Zero, a negative value or one not below
        // the unit count gives one unit a frame.
        const int32_t nPer = (nFrames > 0 && nFrames < nCount) ? nFrames : nCount;
        int64_t nAccumulator = nPer / 2;
        int32_t nDone = 0;
        bool bRestart = false;
        // The loop goes one pass beyond the last unit, so that a frame with progress 1 is drawn
        // before it ends.
        while (nDone <= nCount) {
            if (fSpread > 0.0)
                Sleep(static_cast<uint32_t>(fSpread / nCount * 1000.0));
            pGraphics->ProcessMessages(pGraphics->m_videoMode.m_bFullscreen, 1);
            callback.PollInput();
            if (!pGraphics->m_bInFrame)
                pGraphics->m_bInFrame = pGraphics->BeginFrame();
            // Checked before drawing and before the next unit, since the unit numbers are about to
            // change. An open frame is ended without being shown.
            if (m_bRestart) {
                if (pGraphics->m_bInFrame)
                    EndFrame(false);
                bRestart = true;
                break;
            }
            // When no frame could be begun, drawing is skipped but the units below still run, so
            // loading goes on.
            if (pGraphics->m_bInFrame) {
                IControlsDesktop* pDesktop = m_pApp->GetDesktop();
                if (bTickControls && pDesktop)
                    pDesktop->Tick(fTime, fStep);
                callback.UpdateStep(fTime, fStep);
                callback.DrawProgress(static_cast<float>(nDone) / static_cast<float>(nCount), 0);
                EndFrame(true);
            }
            if (nDone < nCount) {
                int32_t k = nDone;
                // Shares the units evenly among the frames. With 10 units and nPer 3 the
                // accumulator starts at 1 and reaches 10 after 3 units, leaving 0; the next groups
                // take 4 and 3 units. Frames are thus drawn at 0, 3, 7 and 10 units done.
                do {
                    m_list.RunUnit(k++);
                    nAccumulator += nPer;
                } while (nAccumulator < nCount && k < nCount);
                nAccumulator -= nCount;
                nDone = k;
            } else {
                nDone = nCount + 1;
            }
            const double fNewTime = FrameClock();
            fStep = fNewTime - fTime;
            fTime = fNewTime;
        }
        if (!bRestart)
            break;
        m_bRestart = false;
        bRestarted = true;
        // Only graphics items are replaced; the others stay in the list. The next round counts the
        // units anew and starts from progress 0.
        ReplaceItem(m_list, m_sources.m_pSprites);
        ReplaceItem(m_list, m_sources.m_pParticles);
    }

    // Finishing and restoring happen while m_bBusy is still set, so a load they ask for does not
    // start a second run inside this one.
    m_list.FinishAll();
    if (bRestarted && !bGraphicsOnly && m_restore)
        m_restore();
    if (CSystemServices* pServices = m_pApp->GetSystemServices())
        pServices->SetBusy(false);
    m_bBusy = false;
}

int64_t CLoadingRunner::RunLoadingJob(ILoadingCallback& callback, bool bProgressive, bool bTickControls,
                                      int32_t nFrames, double fSpread) {
    CTimer& timer = m_pApp->GetTimer();
    const int64_t nStart = timer.GetTime();
    // Clears the flag also when a unit throws; the clock is then not adjusted.
    struct SLoadingGuard {
        CLoadingRunner* pRunner;
        ~SLoadingGuard() { pRunner->m_bLoading = false; }
    } guard{this};
    m_bLoading = true;
    RunLoading(callback, bProgressive, bTickControls, nFrames, false, fSpread);
    const int64_t nTook = timer.GetTime() - nStart;
    timer.AddOffset(nTook);
    return nTook;
}

void CLoadingRunner::ShowLoadingScreen(ILoadingCallback& callback) {
    // Group 1 is paused only if it is not paused yet, and nothing here resumes it.
    if (ISoundSystem* pSound = CApplicationDrivers::GetSoundSystem(); pSound && !pSound->IsGroupPaused(1))
        pSound->PauseGroup(1);
    RunLoading(callback, true, false, -1, true, 0.0);
}

void CLoadingRunner::DrawProgressFrame(int32_t nTotal, int32_t nDone) {
    CGraphicsDriver* pGraphics = m_pApp->GetGraphics();
    if (nTotal == 0 || pGraphics == nullptr)
        return;
    // A frame that is already open is used and ended here; otherwise one is begun, and nothing is
    // drawn if that fails.
    if (!pGraphics->m_bInFrame) {
        pGraphics->m_bInFrame = pGraphics->BeginFrame();
        if (!pGraphics->m_bInFrame)
            return;
    }
    m_pApp->ResetViewTransform();
    m_pApp->DrawLoadingScreen(static_cast<float>(nDone) / static_cast<float>(nTotal), true);
    m_pApp->OnDrawn();
    EndFrame(true);
}

}  // namespace Engine
