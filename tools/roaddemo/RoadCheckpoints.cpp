// The road demo's checkpoints: the frames' pictures and checksums, the checkpoint lists, the replay's count of
// frames, and the comparison of two replays' pictures.

#include "tools/roaddemo/RoadDriver.h"

#include "engine/app/ApplicationMain.h"
#include "engine/app/DemoCommand.h"
#include "engine/app/DemoPlayer.h"
#include "engine/app/GameApplication.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/Slider.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/TrophyRoom.h"
#include "engine/app/QuestProfile.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/sound/SampleBank.h"
#include "game/minigames/MiniGame.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLocationController.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestObject.h"
#include "game/quest/QuestSkipButtonObject.h"
#include "tools/roaddemo/RoadScript.h"
#include "tools/roaddemo/RoadSolvers.h"
#include "tools/samplegame/SampleGame.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace RoadDemo {

namespace {

// The pixels of the frame just drawn, read from the driver's back buffer.
bool CaptureRoadFrame(Engine::CApplication& app, SFrame& frame)
{
    Engine::CGraphicsDriver* pGraphics = app.GetGraphics();
    if (pGraphics == nullptr)
        return false;
    // This driver's back buffer can be read pixel by pixel; other drivers go through a bitmap copy
    // further down.
    if (auto* pD3D9 = dynamic_cast<Engine::Graphics::CGraphics_D3D9*>(pGraphics)) {
        IDirect3DDevice9* pDevice = pD3D9->GetDevice();
        IDirect3DSurface9* pBack = pDevice != nullptr ? pDevice->GetBackBuffer() : nullptr;
        if (pBack == nullptr)
            return false;
        frame.width = static_cast<int32_t>(pBack->GetWidth());
        frame.height = static_cast<int32_t>(pBack->GetHeight());
        // Three bytes per pixel with no padding between rows, the layout that the picture files
        // and CompareFrames rely on.
        frame.rgb.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3);
        size_t n = 0;
        for (uint32_t y = 0; y < pBack->GetHeight(); ++y) {
            for (uint32_t x = 0; x < pBack->GetWidth(); ++x) {
                // The shifts drop alpha and store red, green, blue: 0xFF102030 becomes 10 20 30 in
                // hex.
                const uint32_t argb = pBack->ReadPixel(x, y);
                frame.rgb[n++] = static_cast<uint8_t>(argb >> 16);
                frame.rgb[n++] = static_cast<uint8_t>(argb >> 8);
                frame.rgb[n++] = static_cast<uint8_t>(argb);
            }
        }
        return true;
    }
    Engine::CRefPtr<Engine::Graphics::CBitmap> pBitmap(new Engine::Graphics::CBitmap);
    // The format is set before the call, since the copy below counts on four bytes per pixel with
    // red first.
    pBitmap->m_Format = Engine::Graphics::CPixelFormat::R8G8B8A8;
    try {
        pGraphics->GetBackBufferBitmap(pBitmap.Get());
    } catch (const Engine::CException&) {
        return false;
    }
    if (pBitmap->m_pPixels == nullptr || pBitmap->m_Width <= 0 || pBitmap->m_Height <= 0)
        return false;
    frame.width = pBitmap->m_Width;
    frame.height = pBitmap->m_Height;
    const size_t nPixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    frame.rgb.resize(nPixels * 3);
    // Takes the first three of each four bytes and skips alpha. Pixels are read as one run, so
    // rows must follow each other without gaps.
    for (size_t i = 0; i < nPixels; ++i)
        std::memcpy(&frame.rgb[i * 3], pBitmap->m_pPixels + i * 4, 3);
    return true;
}

// An empty whole gives 0 instead of a division by zero.
double Percent(int64_t part, int64_t whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

}  // namespace

// Mixes in the colour bytes one at a time, so their order matters; the width and height are not
// part of the sum. Multiplication wraps at 64 bits, which is well defined for unsigned numbers.
// Changing a constant or the order of the two steps would make checksums in existing lists useless
// for comparison.
uint64_t FrameChecksum(const SFrame& frame)
{
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t byte : frame.rgb) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool WritePpm(const std::string& path, const SFrame& frame)
{
    // Binary mode matters: translating line ends would alter pixel bytes that equal a newline. If
    // the file cannot be opened, the stream is already in a failed state and the writes do
    // nothing.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "P6\n" << frame.width << " " << frame.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(frame.rgb.data()), static_cast<std::streamsize>(frame.rgb.size()));
    return static_cast<bool>(file);
}

bool ReadPpm(const std::string& path, SFrame& frame)
{
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int nMax = 0;
    // The size is limited before memory is reserved: 16384 by 16384 pixels already take 805306368
    // bytes. A header with a comment in place of a number is refused, because the extraction
    // fails.
    if (!(file >> magic >> frame.width >> frame.height >> nMax) || magic != "P6" || nMax != 255 || frame.width <= 0 ||
        frame.height <= 0 || frame.width > 16384 || frame.height > 16384)
        return false;
    // Exactly one whitespace byte separates the header from the pixels. Skipping more could
    // swallow pixels whose values happen to be those of a space or newline.
    file.get();
    frame.rgb.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3);
    file.read(reinterpret_cast<char*>(frame.rgb.data()), static_cast<std::streamsize>(frame.rgb.size()));
    // A file cut short delivers fewer bytes and is refused; bytes after the last pixel are not
    // looked at.
    return file.gcount() == static_cast<std::streamsize>(frame.rgb.size());
}

// Counts pixels that match in place and pixels that match when a shift of one pixel is allowed.
// Pictures of different size are not compared, and the result stays as it was constructed.
SFrameDiff CompareFrames(const SFrame& a, const SFrame& b, int tolerance)
{
    SFrameDiff diff;
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return diff;
    diff.pixels = static_cast<int64_t>(a.rgb.size() / 3);
    const int width = a.width;
    const int height = a.height;
    // The largest channel difference between pixel (x, y) of `p` and pixel (u, v) of `q`.
    auto worstOf = [](const SFrame& p, int x, int y, const SFrame& q, int u, int v) {
        // In a picture 4 pixels wide, pixel (2, 1) starts at (1 * 4 + 2) * 3 = 18.
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3;
        const size_t j = (static_cast<size_t>(v) * static_cast<size_t>(q.width) + static_cast<size_t>(u)) * 3;
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(static_cast<int>(p.rgb[i + c]) - static_cast<int>(q.rgb[j + c])));
        return worst;
    };
    // Whether pixel (x, y) of `p` has a pixel within the tolerance among the nine around (x, y) in `q`.
    auto nearIn = [&](const SFrame& p, const SFrame& q, int x, int y) {
        // The neighbourhood is clipped at the picture's edges, so a corner pixel has four
        // candidates instead of nine. The pixel at the same place is one of them.
        for (int v = std::max(0, y - 1); v <= std::min(height - 1, y + 1); ++v)
            for (int u = std::max(0, x - 1); u <= std::min(width - 1, x + 1); ++u)
                if (worstOf(p, x, y, q, u, v) <= tolerance)
                    return true;
        return false;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int worst = worstOf(a, x, y, b, x, y);
            diff.maxDiff = std::max(diff.maxDiff, worst);
            // A pixel that matches in place counts in both totals, so nearWithin is never below
            // within.
            if (worst <= tolerance) {
                ++diff.within;
                ++diff.nearWithin;
            } else if (nearIn(a, b, x, y) && nearIn(b, a, x, y)) {
                // The match must hold both ways. If b has a lone white dot on black where a is all
                // black, a's black pixel finds black beside the dot, but the dot finds no white in
                // a, so the pixel is not counted.
                ++diff.nearWithin;
            }
        }
    return diff;
}

// Writes one line per checkpoint in the form ParseCheckpoints reads. A checksum of 255 is written
// as 00000000000000ff. The base and fill are set back after it, or the next frame number would
// come out in hexadecimal. Names and places must not contain spaces, because the reader splits on
// them.
std::string FormatCheckpoints(const std::vector<SCheckpoint>& checkpoints)
{
    std::ostringstream text;
    for (const SCheckpoint& checkpoint : checkpoints)
        text << checkpoint.name << " " << checkpoint.frame << " " << std::hex << std::setw(16) << std::setfill('0')
             << checkpoint.checksum << std::dec << std::setfill(' ') << " " << checkpoint.where << "\n";
    return text.str();
}

// Replaces the list with the one in the text and skips empty lines. At the first bad line it stops
// with that line as the error, and the entries read before it stay in the list.
bool ParseCheckpoints(const std::string& text, std::vector<SCheckpoint>& checkpoints, std::string& error)
{
    checkpoints.clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        std::istringstream fields(line);
        SCheckpoint checkpoint;
        std::string checksum;
        std::string rest;
        // The read into rest must fail: a fifth field means the line is malformed. Checksums are
        // accepted in lower case only, as FormatCheckpoints writes them.
        if (!(fields >> checkpoint.name >> checkpoint.frame >> checksum >> checkpoint.where) || (fields >> rest) ||
            checkpoint.frame < 0 ||
            checksum.empty() || checksum.size() > 16 ||
            checksum.find_first_not_of("0123456789abcdef") != std::string::npos) {
            error = line;
            return false;
        }
        // The checks above leave 1 to 16 hexadecimal digits, so the conversion can neither throw
        // nor overflow; the largest value is ffffffffffffffff.
        checkpoint.checksum = std::stoull(checksum, nullptr, 16);
        checkpoints.push_back(checkpoint);
    }
    return true;
}

// "compare DIR_A DIR_B [--tolerance N]": one line per picture of A that B has too.
int CompareRoadFrames(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    int tolerance = 8;
    // The first argument is the command word itself, so there are three arguments without the
    // option and five with it.
    if (args.size() == 5 && args[3] == "--tolerance")
        tolerance = std::atoi(args[4].c_str());
    else if (args.size() != 3) {
        err << kRoadDemoUsage;
        return 2;
    }
    std::error_code error;
    std::vector<fs::path> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(args[1], error))
        if (entry.path().extension() == ".ppm")
            pictures.push_back(entry.path());
    // Directory order is unspecified; sorting gives the report the same order on each run.
    std::sort(pictures.begin(), pictures.end());
    if (error || pictures.empty()) {
        err << "roaddemo: no pictures in '" << args[1] << "'\n";
        return 1;
    }
    // An unreadable pair sets the status to 1, but the remaining pictures are still compared.
    // Differences between pictures do not affect the status, however large.
    int status = 0;
    for (const fs::path& picture : pictures) {
        SFrame a;
        SFrame b;
        const fs::path other = fs::path(args[2]) / picture.filename();
        if (!ReadPpm(picture.string(), a) || !ReadPpm(other.string(), b)) {
            err << "roaddemo: cannot read '" << picture.string() << "' or '" << other.string() << "'\n";
            status = 1;
            continue;
        }
        const SFrameDiff diff = CompareFrames(a, b, tolerance);
        out << picture.stem().string() << " " << std::fixed << std::setprecision(3)
            << Percent(diff.within, diff.pixels)
            << "% within " << tolerance << " (" << Percent(diff.nearWithin, diff.pixels)
            << "% allowing a pixel's shift), largest difference " << diff.maxDiff << "\n";
    }
    return status;
}

// Adds a checksum line to the trace, if there is one, then fills in the checkpoints that are due.
// Each gets its checksum and place from this run, and its picture is saved when a folder for
// frames is set.
void CRoadDriver::OnFrameDrawn(Engine::CApplication& app)
{
    if (m_pTrace != nullptr) {
        SFrame frame;
        if (CaptureRoadFrame(app, frame))
            *m_pTrace << m_nFrame << " " << std::hex << FrameChecksum(frame) << std::dec << "\n";
    }
    // Several checkpoints may share a frame: with frames 100, 100 and 250, both of the first two
    // are taken at 100 and the third waits. The list must be in ascending frame order, since a
    // later entry is not looked at until those before it are done.
    while (m_nNextCapture < m_checkpoints.size() && m_checkpoints[m_nNextCapture].frame <= m_nFrame) {
        // The index moves on before the capture, so a checkpoint that fails is reported once and
        // not tried again.
        SCheckpoint& checkpoint = m_checkpoints[m_nNextCapture++];
        SFrame frame;
        if (!CaptureRoadFrame(app, frame)) {
            Fail("roaddemo: the frame of checkpoint '" + checkpoint.name + "' could not be read");
            continue;
        }
        checkpoint.checksum = FrameChecksum(frame);
        checkpoint.where = Where(app);
        ++m_nCaptured;
        if (!m_options.framesDir.empty()) {
            const std::string path = m_options.framesDir + "/" + checkpoint.name + ".ppm";
            if (!WritePpm(path, frame))
                Fail("roaddemo: cannot write '" + path + "'");
        }
    }
}

bool CRoadDriver::ShouldDrawReplayedFrame(Engine::CApplication& app)
{
    // Sparse: every frame is drawn, but the software device writes the pixels of the checkpoints' frames (and
    // of the one before each) only. The game's drawing runs in every frame as it did in the recording: a frame
    // left undrawn changed what the following frames did (the second road's games lost the random
    // generator's synchronisation).
    if (m_options.sparse) {
        auto* pD3D9 = dynamic_cast<Engine::Graphics::CGraphics_D3D9*>(app.GetGraphics());
        // For a checkpoint at frame 100, pixels are written from a count of 99 on. After the last
        // checkpoint they are switched off for good.
        if (IDirect3DDevice9* pDevice = pD3D9 != nullptr ? pD3D9->GetDevice() : nullptr)
            pDevice->SetRasterising(m_nNextCapture < m_checkpoints.size() &&
                                    m_checkpoints[m_nNextCapture].frame <= m_nFrame + 1);
    }
    return true;
}

// Keeps the frame count in step with the demo by looking at the command the player has next. It
// does not advance the player itself, so a second call before the player moves on would count the
// same frame twice.
void CRoadDriver::PlayTick(Engine::CApplication& app)
{
    Engine::CDemoPlayer* pPlayer = app.GetDemoPlayer();
    if (pPlayer == nullptr) {
        Fail("roaddemo: the game plays no demo (is '" + AppDataFolder(m_options.folder) +
             "/Application.demo' there?)");
        return;
    }
    // Set up on the first tick that finds a player, and only once.
    if (!m_bPlayerReady) {
        m_bPlayerReady = true;

        // Unpaced, the replay runs as fast as it can draw: the player's waits for the recorded clock are
        // skipped. What it replays does not change.
        if (!m_options.paced)
            pPlayer->SetSleepFunction([](uint32_t) {});
    }
    const int32_t nNext = pPlayer->GetNextCommandIndex();
    // Ticks may still arrive after the last command, so the flag makes sure the quit event is
    // posted just once.
    if (nNext >= pPlayer->GetCommandCount()) {
        m_bFinished = true;
        if (!m_bQuitPosted) {
            m_bQuitPosted = true;
            PushQuit();
        }
        return;
    }
    // Only frame commands raise the count; other commands leave it alone. This is the number that
    // checkpoint frames are compared with.
    if (pPlayer->GetCommand(nNext)->GetType() == Engine::CDemoCommandFrame::GetStaticType())
        ++m_nFrame;
}

}  // namespace RoadDemo
