/*
 * Turns a demo file into a list of command objects and runs them a frame at a time. Load reads the
 * header, seeds the shared random generator and builds the commands in the arena; PlayFrame then
 * polls the two control keys and executes the batch up to the next frame command. Each command
 * receives the player itself, so pacing, waiting and drawing are methods working on the player's
 * state. While paused, the command index stands still and only the picture is redrawn.
 */
#include "engine/app/DemoPlayer.h"

#include "engine/app/Application.h"
#include "engine/app/DemoCommand.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/OpenFileUtf8.h"
#include "engine/core/Random.h"
#include "engine/core/StdioFileStream.h"
#include "engine/platform/KeyMouseSource.h"

#include <chrono>
#include <thread>

namespace Engine {

namespace {

CDemoPlayer::OverlayFontFactory& OverlayFactorySlot()
{
    static CDemoPlayer::OverlayFontFactory s_factory = nullptr;
    return s_factory;
}

}  // namespace

CDemoPlayer::CDemoPlayer(CApplication* pOwner) : CDemoObject(pOwner), m_arena(kArenaBlockSize) {}

CDemoPlayer::~CDemoPlayer()
{
    // The commands were built in the arena, so nothing deletes them: their destructors must run
    // here, before the arena member goes.
    Clear();
    if (m_keySource && m_bKeySourceOpen)
        m_keySource->Close();
}

ClassTypeNode* CDemoPlayer::GetStaticType()
{
    static ClassTypeNode s_node{};
    return &s_node;
}

ClassTypeNode* CDemoPlayer::GetType() const { return GetStaticType(); }

void CDemoPlayer::SetOverlayFontFactory(OverlayFontFactory factory) { OverlayFactorySlot() = factory; }

CDemoInputSnapshot& CDemoPlayer::GetPreviousInput()
{
    if (!m_pPreviousInput)
        m_pPreviousInput = std::make_shared<CDemoInputSnapshot>();
    return *static_cast<CDemoInputSnapshot*>(m_pPreviousInput.get());
}

void CDemoPlayer::Sleep(uint32_t nMilliseconds)
{
    if (m_sleep)
        m_sleep(nMilliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

bool CDemoPlayer::ReadKeys(uint8_t keys[256])
{
    if (!m_keySource) {
        m_keySource = Platform::CreateSdlKeyMouseSource();
        m_bKeySourceOpen = false;
    }
    // A source that fails to open is tried again at each call; until then PlayFrame's zeroed array
    // reads as no key held.
    if (!m_bKeySourceOpen)
        m_bKeySourceOpen = m_keySource && m_keySource->Open();
    return m_bKeySourceOpen && m_keySource->ReadKeys(keys);
}

bool CDemoPlayer::Load(const CString& path)
{
    FILE* pFile = OpenFileUtf8(path.CStr(), "rb");
    if (!pFile) {
        CLogger::GetInstance().Printf("CDemoPlayer::Load(...) : FAILED : Can't open file '%s'", path.CStr());
        return false;
    }
    // The stream owns the file, so it is closed on every way out, the refusals below included.
    CStdioFileStream stream(pFile, true);
    const int nSize = stream.GetSize();
    CArchive archive(&stream, false);
    if (archive.ReadUInt32() != DemoFile::kMagic)
        throw CException("Invalid demo file ID");
    const uint32_t nVersion = archive.ReadUInt32();
    if (nVersion > DemoFile::kVersion)
        throw CException("Invalid demo file version");
    const uint32_t nSeed = archive.ReadUInt32();
    GetGlobalRandom().Seed(nSeed);

    Clear();
    m_nNextCommand = 0;
    // Each Serialize call gets the previous input record, and the recorder drops its own when it
    // opens a file, so both sides must start from a fresh one.
    m_pPreviousInput.reset();
    CDemoInputSnapshot& previous = GetPreviousInput();
    while (stream.Tell() < nSize) {
        try {
            // A command carries no length, so an unknown kind can't be skipped and ends the
            // loading.
            const DemoCommandFactory factory = FindDemoCommandFactory(DemoFile::ReadSmallWord(archive, nVersion));
            if (!factory)
                break;
            CDemoCommand* pCommand = factory(m_arena);
            try {
                pCommand->Serialize(previous, archive, nVersion);
            } catch (...) {
                // Not yet in m_commands, so Clear would never reach it; the outer handler then
                // decides whether loading ends quietly.
                pCommand->~CDemoCommand();
                throw;
            }
            m_commands.push_back(pCommand);
        } catch (const CException&) {
            // A command cut short at the end of a file that was still being written: keep what came before.
            break;
        }
    }
    return true;
}

void CDemoPlayer::PlayFrame()
{
    uint8_t keys[256] = {};
    ReadKeys(keys);
    m_bFastForward = keys[kFastForwardKey] != 0;
    const bool bSpaceDown = keys[kPauseKey] != 0;
    if (bSpaceDown && !m_bSpaceWasDown)
        m_bPaused = !m_bPaused;
    m_bSpaceWasDown = bSpaceDown;

    if (m_bPaused) {
        DrawFrameWithOverlay(false);
        return;
    }
    const int32_t nCount = GetCommandCount();
    if (m_nNextCommand >= nCount)
        return;
    // Everything up to the next frame boundary; the first command may itself be one.
    int32_t nEnd = m_nNextCommand + 1;
    // With Frame, Input, Update, Draw, Frame and the index at 0, nEnd goes from 1 to 4 and
    // commands 0 to 3 run. Starting the search at the index itself would stop on the first Frame
    // and never advance.
    while (nEnd < nCount && m_commands[static_cast<size_t>(nEnd)]->GetType() != CDemoCommandFrame::GetStaticType())
        ++nEnd;
    while (m_nNextCommand < nEnd) {
        CDemoCommand* pCommand = m_commands[static_cast<size_t>(m_nNextCommand)];
        // Advanced before the call, so a command that throws is not run again.
        ++m_nNextCommand;
        pCommand->Execute(*this);
    }
}

void CDemoPlayer::SyncTime(double fTime)
{
    m_fDemoTime = fTime;
    const double fNow = static_cast<double>(m_pOwner->GetTimer().GetTime()) / 1000000.0;
    if (m_fLastDemoTime < 0.0) {
        m_fClockOffset = fNow - fTime;
        m_fLastDemoTime = fTime;
        m_fLastClockTime = fTime;
        return;
    }
    const double fClock = fNow - m_fClockOffset;
    const double fGain = m_bFastForward ? static_cast<double>(0.01f) : 1.0;
    // With the last sync at demo and clock time 2.0, a command for 2.02 reached at clock 2.005
    // leads by 0.015 and sleeps about 15 ms. A negative lead never sleeps, so late playback
    // catches up by itself.
    const double fLead = (fTime - m_fLastDemoTime) - (fClock - m_fLastClockTime);
    // Leads below a hundredth of a second add up until they are worth a sleep.
    if (fGain * fLead >= 0.01) {
        Sleep(static_cast<uint32_t>(fGain * fLead * 1000.0));
        // Fast-forward sleeps a hundredth of the lead and moves the offset by the rest: a lead of
        // 1.0 sleeps 10 ms and shifts the clock by 0.99, so both marks agree again afterwards.
        m_fClockOffset -= (1.0 - fGain) * fLead;
        m_fLastClockTime = fClock + fLead;
        m_fLastDemoTime = fTime;
    }
}

bool CDemoPlayer::ShouldDraw()
{
    ++m_nDrawCounter;
    if (IFrameObserver* pObserver = m_pOwner->GetFrameObserver();
        pObserver != nullptr && !pObserver->ShouldDrawReplayedFrame(*m_pOwner))
        return false;
    return !m_bFastForward || m_nDrawCounter % 100 == 0;
}

void CDemoPlayer::WaitActive()
{
    while (!m_pOwner->IsActive()) {
        CGraphicsDriver* pGraphics = m_pOwner->GetGraphics();
        // A quit while waiting ends the wait; the main loop's own pump then sees it.
        if (!pGraphics || pGraphics->ProcessMessages(true, 0))
            break;
    }
}

bool CDemoPlayer::DrawFrameWithOverlay(bool bBorderFill)
{
    CGraphicsDriver* pGraphics = m_pOwner->GetGraphics();
    if (!pGraphics)
        return false;
    if (!pGraphics->m_bInFrame) {
        pGraphics->m_bInFrame = pGraphics->BeginFrame();
        pGraphics->m_nDrawCount = 0;
        if (!pGraphics->m_bInFrame)
            return false;
    }
    m_pOwner->RenderFrame();
    DrawOverlay();
    if (bBorderFill && pGraphics->m_videoMode.m_nViewportClear > 0)
        pGraphics->ClearViewport();
    pGraphics->EndFrame();
    pGraphics->m_bInFrame = false;
    pGraphics->Present();
    return true;
}

void CDemoPlayer::DrawOverlay()
{
    if (!m_pFont && !m_bFontTried) {
        // Set before the factory is asked, so a font that can't be made is not requested at every
        // frame; Clear allows a new try.
        m_bFontTried = true;
        if (OverlayFontFactory factory = OverlayFactorySlot())
            m_pFont = factory(m_pOwner->GetGraphics(), CDemoOverlayFontRequest{});
    }
    if (!m_pFont)
        return;
    CString text = CString::Format("Time: %.3lf", m_fDemoTime);
    if (m_bFastForward)
        text.AppendCStr(" >>>");
    if (m_bPaused)
        text.AppendCStr("\nPaused");
    // The black copy goes first, one pixel down and right, so it shows as a shadow under the white
    // text.
    m_pFont->DrawText(text, 11, 11, 0xFF000000u);
    m_pFont->DrawText(text, 10, 10, 0xFFFFFFFFu);
}

void CDemoPlayer::Clear()
{
    for (CDemoCommand* pCommand : m_commands)
        pCommand->~CDemoCommand();
    m_commands.clear();
    m_pFont.reset();
    m_bFontTried = false;
}

bool StartDemoPlayback(CApplication& app, const CString& path)
{
    // Owned here until the load succeeds, so a refusal or an exception frees the player and it
    // never reaches the application.
    auto pPlayer = std::make_unique<CDemoPlayer>(&app);
    if (!pPlayer->Load(path))
        return false;
    app.SetDemoPlayer(std::move(pPlayer));
    return true;
}

}  // namespace Engine
