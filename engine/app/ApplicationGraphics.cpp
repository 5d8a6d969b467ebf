/*
 * Handles the application's side of the display: it reads the desktop and available modes, fits a
 * requested mode to them, brings up a graphics driver and switches between window and full screen.
 * ReadDisplayModes fills m_desktopMode, which FitVideoMode works from. CreateGraphics goes through
 * the driver records, and InitGraphicsDriver leaves the one that succeeds in m_pGraphics, where
 * the making of the parts and SetFullscreen find it.
 */
#include "engine/app/Application.h"

#include "engine/app/ScanCodes.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/platform/Display.h"
#include "engine/platform/SdlWindow.h"

#include <string>

namespace Engine {

CVideoModeLimits CApplication::GetVideoModeLimits() const {
    CVideoModeLimits limits;
    limits.m_nWindowWidth = m_nWindowWidth;
    limits.m_nWindowHeight = m_nWindowHeight;
    limits.m_nMinWidth = m_nMinWidth;
    limits.m_nMinHeight = m_nMinHeight;
    limits.m_nMaxWidth = m_nMaxWidth;
    limits.m_nMaxHeight = m_nMaxHeight;
    limits.m_minRatio = m_minRatio;
    limits.m_maxRatio = m_maxRatio;
    return limits;
}

void CApplication::FindBestVideoMode(int32_t tw, int32_t th, int32_t n, int32_t d, int32_t& width,
                                     int32_t& height) const {
    // The qualifier selects the free function; the plain name would find this member first.
    Engine::FindBestVideoMode(GetVideoModeLimits(), tw, th, n, d, width, height);
}

void CApplication::FitVideoMode(Graphics::CVideoMode& mode) {
    // A copy, because the branch below may put an invented size into it, while m_desktopMode has
    // to go on showing that the desktop is unknown.
    CDisplayMode desktop = m_desktopMode;
    // An unknown desktop cannot shrink or fill anything: the mode is shown at its own size.
    if (desktop.m_nWidth <= 0 || desktop.m_nHeight <= 0) {
        // The invented desktop exceeds the mode by 64 times the scale each way: 800x600 becomes
        // 864x664 at scale 1 and 896x696 at scale 1.5.
        desktop.m_nWidth = mode.m_nWidth + static_cast<int32_t>(64.0f * desktop.m_fScale);
        desktop.m_nHeight = mode.m_nHeight + static_cast<int32_t>(64.0f * desktop.m_fScale);
        // Fitted as a window, then given back the caller's full-screen flag, so the invented
        // desktop size is never used for a full-screen fit.
        Graphics::CVideoMode windowed = mode;
        windowed.m_bFullscreen = false;
        Engine::FitVideoMode(GetVideoModeLimits(), desktop, windowed);
        windowed.m_bFullscreen = mode.m_bFullscreen;
        mode = windowed;
        return;
    }
    Engine::FitVideoMode(GetVideoModeLimits(), desktop, mode);
}

// The bits of nParts ask for extras: 1 the particle manager, 2 the quad batch, 4 the line batch.
// The result holds the bits that were achieved, so asking for 7 and getting 5 means the quad batch
// could not be made. Having no driver at all throws instead.
int32_t CApplication::CreateGraphics(const Graphics::CVideoMode& request, const CGraphicsDriverRecord* pChosen,
                                     int32_t nParts, int32_t nRequiredVideoMemory) {
    CLogger& log = CLogger::GetInstance();
    log.BeginBlock("Available graphic drivers");
    for (const CGraphicsDriverRecord& record : m_graphicsDrivers)
        log.Printf("%s", record.m_pDisplayName);
    log.EndBlock();

    const CString title = GetTitle();
    // -1 marks a figure that has not been reported. The array is shared by all attempts of the
    // loop, so a figure stays until another driver overwrites it.
    int32_t report[2] = {-1, -1};
    bool bMade = false;
    if (pChosen) {
        // A driver named in the settings is the only one tried.
        bMade = InitGraphicsDriver(*pChosen, request, title, nRequiredVideoMemory, false, report);
    } else {
        bool bMemoryTooLow = false;
        for (const CGraphicsDriverRecord& record : m_graphicsDrivers) {
            // After one driver has reported too little memory, the others that need video memory
            // are passed over, but those that do not are still tried.
            if (!record.m_bEnabled || (bMemoryTooLow && record.m_bNeedsVideoMemory))
                continue;
            if (InitGraphicsDriver(record, request, title, nRequiredVideoMemory, record.m_bNeedsVideoMemory,
                                   report)) {
                bMade = true;
                break;
            }
            // With 64 required and 32 reported the flag is set. A requirement of -1 must be ruled
            // out first, since as unsigned it is 4294967295 and would exceed any smaller report.
            if (nRequiredVideoMemory != -1 && report[1] != -1 &&
                static_cast<uint32_t>(nRequiredVideoMemory) > static_cast<uint32_t>(report[1]))
                bMemoryTooLow = true;
        }
    }
    if (!bMade) {
        if (!m_bSilentFailure)
            ShowGraphicsFailureDialog();
        throw CException("Unable to init Graphics driver");
    }

    int32_t nMade = 0;
    if (nParts & 0x1) {
        // Without a particle subsystem in the program there is nothing to make for it.
        CApplicationDrivers::ParticleFactory factory = CApplicationDrivers::GetParticleFactory();
        if (!factory) {
            nMade |= 0x1;
        } else if ((m_pParticles = factory(m_pGraphics)) != nullptr) {
            nMade |= 0x1;
        }
    }
    if ((nParts & 0x2) && m_pGraphics->CreateQuadBatch())
        nMade |= 0x2;
    if ((nParts & 0x4) && m_pGraphics->CreateLineBatch(1024))
        nMade |= 0x4;
    return nMade;
}

// Makes one attempt with one record. On success m_pGraphics holds the new driver; when Create
// fails the driver is deleted and m_pGraphics is null again, ready for the next record.
bool CApplication::InitGraphicsDriver(const CGraphicsDriverRecord& record, const Graphics::CVideoMode& request,
                                      const CString& title, int32_t nRequiredVideoMemory, bool bCheckMemory,
                                      int32_t* pVideoMemoryReport) {
    CLogger::GetInstance().Printf("CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver '%s'...",
                                  record.m_pDisplayName);
    if (!record.m_factory)
        return false;
    CGraphicsDriver* pGraphics = record.m_factory(m_pInput.get());
    if (!pGraphics)
        return false;
    m_pGraphics = pGraphics;
    m_bGraphicsDestroyed = false;
    pGraphics->m_bCheckVideoMemory = bCheckMemory;
    pGraphics->m_pVideoMemoryReport = pVideoMemoryReport;
    pGraphics->m_nRequiredVideoMemory = nRequiredVideoMemory;
    pGraphics->m_pVirtualKeyToScanCode = &VirtualKeyToScanCode;
    pGraphics->m_pSound = CApplicationDrivers::GetSoundSystem();
    if (pGraphics->Create(title, request))
        return true;
    // Runs although Create failed, so a driver's Destroy has to cope with a device or window that
    // was only partly made.
    pGraphics->Destroy();
    delete pGraphics;
    m_pGraphics = nullptr;
    return false;
}

void CApplication::ShowGraphicsFailureDialog() {
    const int nChoice = ShowMessageBox(
        "System Requirements",
        "The minimum system requirements for playing this game have not been detected on this computer. This "
        "application will not be alloed to run.\n\nPlease review the Compatibility section in ReadMe file.",
        {"Show ReadMe", "Close"});
    if (nChoice == 0)
        m_pServices->OpenDocument("Doc/ReadMe.htm");
}

void CApplication::SetFullscreen(bool bFullscreen, bool bCursorHidden) {
    if (!m_pGraphics)
        return;
    const Graphics::CVideoMode& current = m_pGraphics->m_videoMode;
    // A mode of 16 bits or fewer goes through the change even when the full-screen state already
    // matches. The early return also leaves the cursor as it is.
    if (current.m_nBitsPerPixel > 16 && current.m_bFullscreen == bFullscreen)
        return;
    // The copy carries over the fields not set below and leaves the driver's own mode alone until
    // ChangeVideoMode is called.
    Graphics::CVideoMode mode = current;
    mode.m_nWidth = 1024;
    mode.m_nHeight = 768;
    mode.m_bFullscreen = bFullscreen;
    if (bFullscreen)
        mode.m_nBitsPerPixel = 24;
    m_pGraphics->ChangeVideoMode(mode);
    m_pDemo->OnVideoMode(m_pGraphics);
    SetCursorShown(bCursorHidden ? 0 : 1);
}

void CApplication::ReleaseDisplayHold() { m_pDisplayHold.reset(); }

void CApplication::ReadDisplayModes() {
    // The desktop mode, the mode list and the monitor count are read with one start of the video service, which
    // the window then goes on using.
    if (!m_pDisplayHold)
        m_pDisplayHold = std::make_unique<Platform::CDisplayQueryScope>();
    // The product is 0 when either side is 0, so a known desktop mode is not read again; 64 bits
    // keep it from overflowing.
    if (static_cast<int64_t>(m_desktopMode.m_nWidth) * m_desktopMode.m_nHeight == 0)
        m_desktopMode = m_pServices->GetCurrentDisplayMode();
    if (m_displayModes.empty()) {
        m_displayModes = m_pServices->GetDisplayModes();
        if (m_displayModes.empty())
            m_displayModes.push_back(m_desktopMode);
    }
    CLogger& log = CLogger::GetInstance();
    log.Printf("Desktop Video Mode : %dx%dx%d %d Hz x%g", m_desktopMode.m_nWidth, m_desktopMode.m_nHeight,
               m_desktopMode.m_nBitsPerPixel, m_desktopMode.m_nRefreshRate,
               static_cast<double>(m_desktopMode.m_fScale));
    log.Printf("Monitors : %d", Platform::GetMonitorCount());
    log.BeginBlock("Available Video Modes");
    const size_t count = m_displayModes.size();
    // Rounded up, so 10 modes take 3 rows of up to 4 columns.
    const size_t rows = (count + 3) / 4;
    for (size_t r = 0; r < rows; ++r) {
        std::string line;
        for (size_t c = 0; c < 4; ++c) {
            // The list runs down the columns: with 10 modes in 3 rows, row 0 shows entries 0, 3, 6
            // and 9, and row 1 shows 1, 4 and 7 because index 10 is past the end.
            const size_t index = r + c * rows;
            if (index >= count)
                continue;
            const CDisplayMode& m = m_displayModes[index];
            if (c > 0)
                line += ", ";
            line += CString::Format("%4dx%4dx%d %3d Hz x%g", m.m_nWidth, m.m_nHeight, m.m_nBitsPerPixel,
                                    m.m_nRefreshRate, static_cast<double>(m.m_fScale))
                        .CStr();
        }
        log.Printf("%s", line.c_str());
    }
    log.EndBlock();
}

}  // namespace Engine
