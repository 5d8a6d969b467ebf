#include "tools/roaddemo/RoadDemo.h"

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

namespace fs = std::filesystem;

const char* const kRoadDemoUsage =
    "usage: roaddemo FOLDER record|play [--driver OpenGL|D3D9] [--nosound] [--frames DIR] [--paced] [--out FILE]\n"
    "                [--fps N] [--speed X] [--sparse] [--trace FILE] [--loose] [--road 1|2]\n"
    "       roaddemo compare DIR_A DIR_B [--tolerance N]\n";
const char* const kAppDataTail = "share/Quorvel Games/Gloam Tides - The Hollowed Ashwaker";

enum class ERoadMode { Record, Play };

// The first word of a profile's saved chapter state.
constexpr uint32_t kSavedChapterMarker = 65540;

// A click whose condition did not follow within this many seconds of game time is made again.
constexpr double kRetryAfter = 2.0;
// The script's limits are in the game's clock, which follows the wall clock (times the speed): the loads on the road
// decode pictures, which take longer on a loaded machine. A limit only says how long a broken road waits before it
// fails, so the script's figures are stretched by this much.
constexpr double kLimitSlack = 4.0;

struct SRoadOptions {
    std::string folder;
    ERoadMode mode = ERoadMode::Record;
    std::string driver = "OpenGL";
    bool sound = true;
    std::string framesDir;
    bool paced = false;
    std::string outPath;
    // The recording's frame rate cap (fewer frames replay faster) and how fast its game clock runs.
    int fps = 30;
    double speed = 1.0;
    // A replay on the software device that writes the pixels of the checkpoints' frames only (the device is slow).
    bool sparse = false;
    // Where every drawn frame's checksum is written; empty for nowhere.
    std::string tracePath;
    // The game reads the sample's loose "data" folder instead of its archive.
    bool loose = false;
    // The script played: the first road or the second.
    int road = 1;
};

void PushRoadEvent(SDL_Event& event)
{
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

void PushMouseMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    PushRoadEvent(event);
}

void PushMouseButton(int x, int y, bool bDown)
{
    SDL_Event event{};
    event.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    PushRoadEvent(event);
}

bool RoadKeyScancode(const std::string& name, SDL_Scancode& code)
{
    static const std::pair<const char*, SDL_Scancode> kKeys[] = {
        {"Escape", SDL_SCANCODE_ESCAPE}, {"Return", SDL_SCANCODE_RETURN}, {"Space", SDL_SCANCODE_SPACE},
        {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Tab", SDL_SCANCODE_TAB}};
    for (const auto& [pName, nCode] : kKeys) {
        if (name == pName) {
            code = nCode;
            return true;
        }
    }
    return false;
}

void PushKey(SDL_Scancode code, bool bDown)
{
    SDL_Event event{};
    event.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    PushRoadEvent(event);
}

void PushText(const std::string& text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, text.c_str(), sizeof(event.text.text) - 1);
    PushRoadEvent(event);
}

void PushRightButton(int x, int y, bool bDown)
{
    SDL_Event event{};
    event.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_RIGHT;
    event.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    PushRoadEvent(event);
}

void PushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    PushRoadEvent(event);
}

// A shown, unblocked control of the id anywhere under the control; null when there is none.
Engine::Controls::CBaseControl* FindShownControl(Engine::Controls::CBaseControl& control, int32_t nId)
{
    for (int32_t i = 0; i < control.GetChildCount(); ++i) {
        Engine::CRefPtr<Engine::Controls::CBaseControl> pChild = control.GetChildAt(i);
        if (!pChild || !pChild->IsShownInChain(false))
            continue;
        if (pChild->m_nID == nId && !pChild->IsBlockedInChain())
            return pChild.Get();
        if (Engine::Controls::CBaseControl* pFound = FindShownControl(*pChild, nId))
            return pFound;
    }
    return nullptr;
}

bool HasShownControl(Engine::Controls::CBaseControl& control, int32_t nId)
{
    return FindShownControl(control, nId) != nullptr;
}

// The registered name of the object's class ("" for a class the registry does not know by name).
template <class T>
std::string RegisteredClassName(const T& object)
{
    const Engine::ClassTypeNode* pNode = object.GetType();
    const Engine::Reflection::CType* pType = pNode != nullptr ? pNode->m_pType : nullptr;
    return pType != nullptr && pType->IsRegistered() ? pType->GetShortName().CStr() : "";
}

// The menu's dialogs the script names, by their words in conditions.
bool MenuDialogByName(const std::string& name, CMainMenuState::EDialog& eDialog)
{
    static const std::pair<const char*, CMainMenuState::EDialog> kDialogs[] = {
        {"main", CMainMenuState::DLG_MAIN},
        {"options", CMainMenuState::DLG_OPTIONS},
        {"game_mode", CMainMenuState::DLG_GAME_MODE},
        {"extras", CMainMenuState::DLG_EXTRAS},
        {"music", CMainMenuState::DLG_MUSIC_PLAYER},
        {"trophy_room", CMainMenuState::DLG_TROPHY_ROOM},
        {"trophy_buy", CMainMenuState::DLG_TROPHY_BUY},
        {"trophy_error", CMainMenuState::DLG_TROPHY_ERROR}};
    for (const auto& [pName, e] : kDialogs)
        if (name == pName) {
            eDialog = e;
            return true;
        }
    return false;
}

// The pixels of the frame just drawn, read from the driver's back buffer.
bool CaptureRoadFrame(Engine::CApplication& app, SFrame& frame)
{
    Engine::CGraphicsDriver* pGraphics = app.GetGraphics();
    if (pGraphics == nullptr)
        return false;
    if (auto* pD3D9 = dynamic_cast<Engine::Graphics::CGraphics_D3D9*>(pGraphics)) {
        IDirect3DDevice9* pDevice = pD3D9->GetDevice();
        IDirect3DSurface9* pBack = pDevice != nullptr ? pDevice->GetBackBuffer() : nullptr;
        if (pBack == nullptr)
            return false;
        frame.width = static_cast<int32_t>(pBack->GetWidth());
        frame.height = static_cast<int32_t>(pBack->GetHeight());
        frame.rgb.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3);
        size_t n = 0;
        for (uint32_t y = 0; y < pBack->GetHeight(); ++y) {
            for (uint32_t x = 0; x < pBack->GetWidth(); ++x) {
                const uint32_t argb = pBack->ReadPixel(x, y);
                frame.rgb[n++] = static_cast<uint8_t>(argb >> 16);
                frame.rgb[n++] = static_cast<uint8_t>(argb >> 8);
                frame.rgb[n++] = static_cast<uint8_t>(argb);
            }
        }
        return true;
    }
    Engine::CRefPtr<Engine::Graphics::CBitmap> pBitmap(new Engine::Graphics::CBitmap);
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
    for (size_t i = 0; i < nPixels; ++i)
        std::memcpy(&frame.rgb[i * 3], pBitmap->m_pPixels + i * 4, 3);
    return true;
}

// Drives the game through the script while it records, or counts the replayed frames while it plays, and takes the
// checkpoints' frames.
class CRoadDriver : public Engine::IFrameObserver {
public:
    CRoadDriver(const SRoadOptions& options, std::ostream& err)
        : m_options(options), m_err(err), m_steps(RoadOf(options.road) != nullptr ? *RoadOf(options.road) : Road())
    {
    }

    // The registered classes of the objects seen alive on the road (the desktop's controls, the quest objects and
    // puzzles of the game part, the mini-game), in the order first seen.
    const std::vector<std::string>& SeenClasses() const { return m_seenClasses; }

    // Every drawn frame's checksum goes to the stream (to find where two replays part).
    void SetTrace(std::ostream* pTrace) { m_pTrace = pTrace; }

    // The application the game made, before its start-up runs.
    void OnApplicationMade(Engine::CApplication& app)
    {
        app.SetFrameObserver(this);
        // An unpaced replay does not wait for a loading run's spread either: its loading frames stand at the
        // recording's times, not the wall clock's, so the wait changes nothing the replay draws.
        if (m_options.mode == ERoadMode::Play && !m_options.paced)
            app.GetLoadingRunner().SetSleepFunction([](uint32_t) {});
    }

    void SetPlannedCheckpoints(std::vector<SCheckpoint> checkpoints) { m_checkpoints = std::move(checkpoints); }

    void OnTickFrame(Engine::CApplication& app) override
    {
        try {
            if (m_options.mode == ERoadMode::Record)
                RecordTick(app);
            else
                PlayTick(app);
        } catch (const std::exception& e) {
            Fail(std::string("roaddemo: ") + e.what());
        }
    }

    void OnFrameDrawn(Engine::CApplication& app) override
    {
        if (m_pTrace != nullptr) {
            SFrame frame;
            if (CaptureRoadFrame(app, frame))
                *m_pTrace << m_nFrame << " " << std::hex << FrameChecksum(frame) << std::dec << "\n";
        }
        while (m_nNextCapture < m_checkpoints.size() && m_checkpoints[m_nNextCapture].frame <= m_nFrame) {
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

    bool ShouldDrawReplayedFrame(Engine::CApplication& app) override
    {
        // Sparse: every frame is drawn, but the software device writes the pixels of the checkpoints' frames (and
        // of the one before each) only. The game's drawing runs in every frame as it did in the recording: a frame
        // left undrawn changed what the following frames did (the second road's games lost the random
        // generator's synchronisation).
        if (m_options.sparse) {
            auto* pD3D9 = dynamic_cast<Engine::Graphics::CGraphics_D3D9*>(app.GetGraphics());
            if (IDirect3DDevice9* pDevice = pD3D9 != nullptr ? pD3D9->GetDevice() : nullptr)
                pDevice->SetRasterising(m_nNextCapture < m_checkpoints.size() &&
                                        m_checkpoints[m_nNextCapture].frame <= m_nFrame + 1);
        }
        return true;
    }

    bool Failed() const { return m_bFailed; }
    bool Finished() const { return m_bFinished; }
    size_t CapturedCount() const { return m_nCaptured; }
    const std::vector<SCheckpoint>& Checkpoints() const { return m_checkpoints; }
    int32_t FrameCount() const { return m_nFrame; }

private:
    void Fail(const std::string& message)
    {
        if (!m_bFailed)
            m_err << message << "\n";
        m_bFailed = true;
        if (!m_bQuitPosted) {
            m_bQuitPosted = true;
            PushQuit();
        }
    }

    void FailStep(const SStep& step)
    {
        Fail("roaddemo: step " + std::to_string(m_nStep + 1) + " (" + Describe(step) + ") did not hold within " +
             std::to_string(static_cast<int>(step.seconds * kLimitSlack)) + " s");
    }

    void RecordTick(Engine::CApplication& app)
    {
        ++m_nFrame;
        if (m_bQuitPosted)
            return;
        const double fNow = static_cast<double>(app.GetTimer().GetTime()) * 1e-6;
        NoteClasses(app);
        while (m_nStep < m_steps.size()) {
            if (!RunStep(app, m_steps[m_nStep], fNow))
                return;
            ++m_nStep;
            m_bStepStarted = false;
        }
        m_bFinished = true;
        m_bQuitPosted = true;
        PushQuit();
    }

    // One frame of the step; true when the step is over and the next may begin in this frame.
    bool RunStep(Engine::CApplication& app, const SStep& step, double fNow)
    {
        if (!m_bStepStarted) {
            m_bStepStarted = true;
            m_fStepStart = fNow;
            m_nStepFrame = m_nFrame;
            m_nLogOffset = LogSize(app);
        }
        const int32_t nPhase = m_nFrame - m_nStepFrame;
        switch (step.kind) {
        case EStepKind::Wait:
            return fNow - m_fStepStart >= step.seconds;
        case EStepKind::Until:
            if (Holds(app, step.text))
                return true;
            if (fNow - m_fStepStart > step.seconds * kLimitSlack)
                FailStep(step);
            return false;
        case EStepKind::Click:
            return RunClick(step, nPhase, fNow);
        case EStepKind::ClickUntil:
            return RunStepClickUntil(app, step, fNow);
        case EStepKind::Move:
            if (nPhase == 0)
                PushPointer(step.x, step.y);
            return nPhase >= 1;
        case EStepKind::Key: {
            SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
            if (!RoadKeyScancode(step.text, code)) {
                Fail("roaddemo: unknown key '" + step.text + "'");
                return false;
            }
            if (nPhase == 0)
                PushKey(code, true);
            else if (nPhase == 1)
                PushKey(code, false);
            return nPhase >= 2;
        }
        case EStepKind::Type:
            if (nPhase == 0)
                PushText(step.text);
            return nPhase >= 1;
        case EStepKind::Checkpoint:
            m_checkpoints.push_back({step.text, m_nFrame, 0});
            return true;
        case EStepKind::Press:
        case EStepKind::Release:
            if (nPhase == 0)
                PushPointer(step.x, step.y);
            else if (nPhase == 1)
                PushMouseButton(step.x, step.y, step.kind == EStepKind::Press);
            return nPhase >= 2;
        case EStepKind::RightClick:
            if (nPhase == 0)
                PushRightButton(m_nPointerX, m_nPointerY, true);
            else if (nPhase == 1)
                PushRightButton(m_nPointerX, m_nPointerY, false);
            return nPhase >= 2;
        case EStepKind::ClickControlUntil:
            return RunControlClick(app, step, fNow);
        case EStepKind::Solve:
            return RunSolve(app, step);
        case EStepKind::SelectItem:
            return RunSelectItem(app, step, fNow);
        }
        return true;
    }

    void PushPointer(int x, int y)
    {
        m_nPointerX = x;
        m_nPointerY = y;
        PushMouseMotion(x, y);
    }

    // The control's click: its middle, found anew at each attempt (a dialog that moves in is clicked where it
    // stands), until the condition holds.
    bool RunControlClick(Engine::CApplication& app, const SStep& step, double fNow)
    {
        if (m_nAttemptFrame < 0) {
            auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop());
            Engine::Controls::CBaseControl* pRoot = pDesktop != nullptr ? pDesktop->GetRoot() : nullptr;
            if (step.y == kInMiniGame) {
                auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
                auto* pMiniGame =
                    pGame != nullptr ? dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get()) : nullptr;
                pRoot = pMiniGame != nullptr ? pMiniGame->GetFrame().Get() : nullptr;
            }
            if (step.y == kInBalloon) {
                auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
                auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
                pRoot = pPart != nullptr ? pPart->GetDialogs().GetHintBalloon().Get() : nullptr;
            }
            Engine::Controls::CBaseControl* pControl = pRoot != nullptr ? FindShownControl(*pRoot, step.x) : nullptr;
            if (pControl == nullptr) {
                if (fNow - m_fStepStart > step.seconds * kLimitSlack)
                    FailStep(step);
                return false;
            }
            const Engine::Geometry::CIntRect r = pControl->GetScreenOffset();
            m_controlClick =
                Click(r.left + static_cast<int>(static_cast<double>(r.right - r.left) * step.along),
                      (r.top + r.bottom) / 2);
        }
        SStep click = m_controlClick;
        click.kind = EStepKind::ClickUntil;
        click.text = step.text;
        click.seconds = step.seconds;
        return RunStepClickUntil(app, click, fNow);
    }

    // The inventory item's cell, found anew at each attempt (the row may have scrolled or the item glided), clicked
    // until the player holds the item.
    bool RunSelectItem(Engine::CApplication& app, const SStep& step, double fNow)
    {
        if (m_nAttemptFrame < 0) {
            auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
            auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
            const Engine::CRefPtr<CInventoryPanel> pInventory = pPart != nullptr ? pPart->GetInventory() : nullptr;
            const Engine::Geometry::CPoint cell = pInventory ? pInventory->GetItemScreenPositionByName(
                                                                   Engine::CString(step.text.c_str()))
                                                             : Engine::Geometry::CPoint{0, 0};
            if (cell.x == 0 && cell.y == 0) {
                if (fNow - m_fStepStart > step.seconds * kLimitSlack)
                    FailStep(step);
                return false;
            }
            m_controlClick = Click(cell.x, cell.y);
        }
        SStep click = m_controlClick;
        click.kind = EStepKind::ClickUntil;
        click.text = "holding:" + step.text;
        click.seconds = step.seconds;
        return RunStepClickUntil(app, click, fNow);
    }

    // A solver step: its answer goes into the road after it, followed by the step asked again; no answer (or a won
    // game) ends it.
    bool RunSolve(Engine::CApplication& app, const SStep& step)
    {
        auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
        auto* pMiniGame = pGame != nullptr ? dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get()) : nullptr;
        auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
        CQuestLocationController* pLocation = pPart != nullptr ? pPart->GetCurrentLocation() : nullptr;
        const Engine::CRefPtr<CQuestLogicObject> pPuzzle =
            pMiniGame == nullptr && pLocation != nullptr ? pLocation->GetActiveLogicObject() : nullptr;
        if ((pMiniGame == nullptr && !pPuzzle) || (pMiniGame != nullptr && pMiniGame->IsWon()))
            return true;
        if (step.round > 200) {
            Fail("roaddemo: step " + std::to_string(m_nStep + 1) + " (solve " + step.text + ") did not win the game");
            return false;
        }
        std::vector<SStep> answer;
        int memo = step.memo;
        const bool bKnown = pMiniGame != nullptr ? SolveStep(*pMiniGame, step.text, step.round, memo, answer)
                                                 : SolvePuzzleStep(*pPuzzle, step.text, step.round, memo, answer);
        if (!bKnown) {
            Fail("roaddemo: no solver '" + step.text + "' for the running mini-game or the open puzzle");
            return false;
        }
        if (answer.empty())
            return true;
        SStep again = step;
        again.round = step.round + 1;
        again.memo = memo;
        answer.push_back(again);
        m_steps.insert(m_steps.begin() + static_cast<std::ptrdiff_t>(m_nStep) + 1, answer.begin(), answer.end());
        return true;
    }

    // What the registry names of the objects alive now.
    void NoteClasses(Engine::CApplication& app)
    {
        const auto note = [&](const std::string& name) {
            if (!name.empty() && std::find(m_seenClasses.begin(), m_seenClasses.end(), name) == m_seenClasses.end())
                m_seenClasses.push_back(name);
        };
        std::function<void(Engine::Controls::CBaseControl&)> walk = [&](Engine::Controls::CBaseControl& control) {
            note(RegisteredClassName(control));
            for (int32_t i = 0; i < control.GetChildCount(); ++i)
                if (Engine::CRefPtr<Engine::Controls::CBaseControl> pChild = control.GetChildAt(i))
                    walk(*pChild);
        };
        if (auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop()))
            if (Engine::Controls::CBaseControl* pRoot = pDesktop->GetRoot())
                walk(*pRoot);
        auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
        if (pGame == nullptr)
            return;
        if (Engine::CGameState* pMiniGame = pGame->GetCurrentMiniGame().Get())
            note(RegisteredClassName(*pMiniGame));
        if (auto* pPart = dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get())) {
            for (const CQuestObject* pObject : pPart->m_questObjects)
                note(RegisteredClassName(*pObject));
            for (CQuestLocationController* pLocation : pPart->m_locations)
                if (pLocation != nullptr)
                    if (const Engine::CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject())
                        note(RegisteredClassName(*pPuzzle));
        }
    }

    // A click made again while its condition does not follow: a press that falls into a fade is lost, as a
    // player's would be.
    bool RunStepClickUntil(Engine::CApplication& app, const SStep& step, double fNow)
    {
        if (m_nAttemptFrame < 0) {
            m_nAttemptFrame = m_nFrame;
            m_bClicked = false;
        }
        if (!m_bClicked) {
            m_bClicked = RunClick(step, m_nFrame - m_nAttemptFrame, fNow);
            if (m_bClicked)
                m_fClickedTime = fNow;
            return false;
        }
        if (Holds(app, step.text)) {
            m_nAttemptFrame = -1;
            return true;
        }
        if (fNow - m_fStepStart > step.seconds * kLimitSlack) {
            FailStep(step);
            return false;
        }
        if (fNow - m_fClickedTime >= kRetryAfter)
            m_nAttemptFrame = -1;
        return false;
    }

    // The click's frame: moved first, so that the game sees the pointer over the place before the press, and one
    // frame left after the release, so that a following move does not carry the release elsewhere. True when over.
    bool RunClick(const SStep& step, int32_t nPhase, double fNow)
    {
        if (nPhase == 0) {
            PushPointer(step.x, step.y);
        } else if (nPhase == 1) {
            PushMouseButton(step.x, step.y, true);
            m_fPressTime = fNow;
            m_nReleaseFrame = -1;
        } else if (m_nReleaseFrame < 0 && fNow - m_fPressTime >= step.hold) {
            PushMouseButton(step.x, step.y, false);
            m_nReleaseFrame = m_nFrame;
        }
        return nPhase > 1 && m_nReleaseFrame >= 0 && m_nFrame > m_nReleaseFrame;
    }

    bool Holds(Engine::CApplication& app, const std::string& condition)
    {
        if (!condition.empty() && condition[0] == '!')
            return !Holds(app, condition.substr(1));
        auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
        if (pGame == nullptr)
            return false;
        const auto value = [&](const char* pPrefix) -> const char* {
            const size_t n = std::strlen(pPrefix);
            return condition.compare(0, n, pPrefix) == 0 ? condition.c_str() + n : nullptr;
        };
        Engine::CGameState* pState = pGame->GetCurrentState().Get();
        if (condition == "state:menu")
            return dynamic_cast<CMainMenuState*>(pState) != nullptr;
        if (condition == "state:game")
            return dynamic_cast<CPartGame*>(pState) != nullptr && !pGame->GetCurrentMiniGame();
        if (condition == "state:minigame")
            return static_cast<bool>(pGame->GetCurrentMiniGame());
        if (condition == "minigame-won") {
            auto* pMiniGame = dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get());
            return pMiniGame != nullptr && pMiniGame->IsWon();
        }
        if (condition == "hint-charged" || condition == "hint-used") {
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            if (pPart == nullptr)
                return false;
            return condition == "hint-charged" ? pPart->GetHints().GetCharge() >= 1.0f
                                               : pPart->GetHints().GetPresses() > 0;
        }
        if (condition == "tutorial-waits-click") {
            // The tutorial's current step is shown and takes a click to continue (a click during its fade-in is
            // refused, as a player's would be).
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            const Engine::CRefPtr<CQuestTutorial> pTutorial = pPart != nullptr ? pPart->GetTutorial() : nullptr;
            const CQuestTutorialStep* pStep = pTutorial ? pTutorial->GetStep() : nullptr;
            return pStep != nullptr && !pTutorial->IsFinished() && pStep->m_bClickToContinue && pStep->m_bShown &&
                   !pStep->m_bContinueClicked && !pStep->IsDormant() && !pStep->IsFadeInLive();
        }
        if (const char* pName = value("holding:")) {
            // The inventory's selected item, taken by the player and carried under the pointer.
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            const Engine::CRefPtr<CInventoryPanel> pInventory = pPart != nullptr ? pPart->GetInventory() : nullptr;
            const CQuestObject* pHeld = pInventory ? pInventory->GetSelected() : nullptr;
            return pHeld != nullptr && pHeld->m_pObjectBlock != nullptr && pHeld->m_pObjectBlock->m_sName.Equals(pName);
        }
        if (const char* pText = value("where:"))
            return Where(app).find(pText) != std::string::npos;
        if (const char* pId = value("control:")) {
            auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop());
            Engine::Controls::CBaseControl* pRoot = pDesktop != nullptr ? pDesktop->GetRoot() : nullptr;
            return pRoot != nullptr && HasShownControl(*pRoot, static_cast<int32_t>(std::atoi(pId)));
        }
        if (const char* pName = value("location:")) {
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            CQuestLocationController* pLocation = pPart != nullptr ? pPart->GetCurrentLocation() : nullptr;
            return pLocation != nullptr && pLocation->GetName().Equals(pName);
        }
        if (const char* pText = value("log:")) {
            std::ifstream log(app.GetLogPath().CStr(), std::ios::binary);
            log.seekg(static_cast<std::streamoff>(m_nLogOffset));
            const std::string tail((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            return tail.find(pText) != std::string::npos;
        }
        if (condition == "minigame-playing" || condition == "minigame-skip-charged" ||
            condition == "minigame-skip-asked") {
            auto* pMiniGame = dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get());
            if (pMiniGame == nullptr)
                return false;
            if (condition == "minigame-playing")
                return pMiniGame->GetState() == CMiniGame::STATE_PLAYING;
            if (condition == "minigame-skip-charged")
                return pMiniGame->GetSkipCharge() >= 1.0f;
            return pMiniGame->GetSkipConfirm() && pMiniGame->GetSkipConfirm()->IsShownInChain(false) &&
                   HasShownControl(*pMiniGame->GetSkipConfirm(), 1001);
        }
        if (const char* pName = value("dialog:")) {
            // The menu's dialog is the one open, shown, done with its fade, and no command waits.
            auto* pMenu = dynamic_cast<CMainMenuState*>(pState);
            CMainMenuState::EDialog eDialog = CMainMenuState::DLG_MAIN;
            if (!MenuDialogByName(pName, eDialog)) {
                Fail(std::string("roaddemo: unknown dialog '") + pName + "'");
                return false;
            }
            CMenuDialog* pDialog = pMenu != nullptr ? pMenu->GetDialog(eDialog) : nullptr;
            return pDialog != nullptr && pDialog->IsShown() && !pDialog->m_bFading && !pMenu->IsCommandPending() &&
                   pMenu->GetHost() && pMenu->GetHost()->GetCurrentDialog() == pDialog;
        }
        if (const char* pId = value("checked:")) {
            // The shown control of the id carries its checked mark.
            auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop());
            Engine::Controls::CBaseControl* pRoot = pDesktop != nullptr ? pDesktop->GetRoot() : nullptr;
            Engine::Controls::CBaseControl* pControl =
                pRoot != nullptr ? FindShownControl(*pRoot, static_cast<int32_t>(std::atoi(pId))) : nullptr;
            return pControl != nullptr && (pControl->m_nStyle & Engine::Controls::STYLE_CHECKED) != 0;
        }
        if (const char* pText = value("slider-at-most:")) {
            // "ID:N": the shown slider of the id stands at N or lower.
            const char* pColon = std::strchr(pText, ':');
            auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop());
            Engine::Controls::CBaseControl* pRoot = pDesktop != nullptr ? pDesktop->GetRoot() : nullptr;
            auto* pSlider = dynamic_cast<Engine::Controls::CSlider*>(
                pRoot != nullptr ? FindShownControl(*pRoot, static_cast<int32_t>(std::atoi(pText))) : nullptr);
            return pSlider != nullptr && pColon != nullptr && pSlider->m_nPosition <= std::atoi(pColon + 1);
        }
        if (const char* pCount = value("coins:")) {
            const CQuestProfile* pProfile = pGame->GetProfileObject();
            return pProfile != nullptr && pProfile->m_nSharedCounter >= std::atoi(pCount);
        }
        if (const char* pName = value("trophy-owned:")) {
            auto* pMenu = dynamic_cast<CMainMenuState*>(pState);
            if (pMenu == nullptr || !pMenu->GetTrophyRoom())
                return false;
            return pMenu->GetTrophyRoom()->GetTrophy(std::atoi(pName)).m_bOwned;
        }
        if (condition == "settled") {
            // The game part runs no change of location.
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            return pPart != nullptr && !pPart->IsTransitionRunning();
        }
        if (condition == "balloon") {
            // The game part's balloon of a tip (the first coin's, a help button's) is up.
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            return pPart != nullptr && pPart->GetDialogs().GetHintBalloon() &&
                   !pPart->GetDialogs().GetHintBalloon()->m_bHidden;
        }
        if (condition == "puzzle-open") {
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            CQuestLocationController* pLocation = pPart != nullptr ? pPart->GetCurrentLocation() : nullptr;
            return pLocation != nullptr && static_cast<bool>(pLocation->GetActiveLogicObject());
        }
        if (const char* pName = value("charged:")) {
            // The skip button object of the name has charged fully.
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            if (pPart == nullptr)
                return false;
            for (CQuestObject* pObject : pPart->m_questObjects)
                if (pObject->m_pObjectBlock != nullptr && pObject->m_pObjectBlock->m_sName.Equals(pName))
                    if (const auto* pButton = Engine::DynamicCast<CQuestSkipButtonObject>(pObject))
                        return pButton->m_fCharge >= 1.0f;
            return false;
        }
        if (const char* pName = value("transition-sound:")) {
            // The cutscene chain's sound is NAME, can be heard, and the chapter's bank is playing it now.
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            if (pPart == nullptr || !pPart->m_transitionSound.Equals(pName) || !pPart->IsTransitionSoundPlayable())
                return false;
            const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = pPart->GetCommonSampleBank();
            return pBank && pBank->IsFxPlaying(pName);
        }
        if (const char* pName = value("hidden:")) {
            // The quest object of the name in the current location is hidden (taken, opened, gone).
            auto* pPart = dynamic_cast<CPartGame*>(pState);
            if (pPart == nullptr)
                return false;
            for (const CQuestObject* pObject : pPart->m_questObjects)
                if (pObject->m_pObjectBlock != nullptr && pObject->m_pObjectBlock->m_sName.Equals(pName))
                    return pObject->IsHidden();
            return false;
        }
        Fail("roaddemo: unknown condition '" + condition + "'");
        return false;
    }

    // Where the game is: the menu, a mini-game, or the game part's chapter (by its number in file names) and location.
    static std::string Where(Engine::CApplication& app)
    {
        auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
        if (pGame == nullptr)
            return "-";
        if (pGame->GetCurrentMiniGame())
            return "minigame";
        Engine::CGameState* pState = pGame->GetCurrentState().Get();
        if (dynamic_cast<CMainMenuState*>(pState) != nullptr)
            return HoldsSavedChapter(pGame->GetProfileObject()) ? "menu:saved" : "menu";
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        if (pPart == nullptr)
            return "-";
        CQuestLocationController* pLocation = pPart->GetCurrentLocation();
        return "chapter" + std::to_string(pPart->GetChapterId() + 1) + ":" +
               (pLocation != nullptr ? pLocation->GetName().CStr() : "-") + Progress(*pPart);
    }

    // What the player has done there: the inventory's items in brackets, and "/door_open" once the location's door
    // is open (hidden). A fresh start shows neither.
    static std::string Progress(CPartGame& part)
    {
        std::string text;
        if (const Engine::CRefPtr<CInventoryPanel> pInventory = part.GetInventory()) {
            for (const CInventoryPanel::SItem& item : pInventory->GetItems()) {
                if (item.m_pObject == nullptr || item.m_pObject->m_pObjectBlock == nullptr)
                    continue;
                text += (text.empty() ? "[" : ",") + std::string(item.m_pObject->m_pObjectBlock->m_sName.CStr());
            }
        }
        if (!text.empty())
            text += "]";
        for (const CQuestObject* pObject : part.m_questObjects) {
            if (pObject->m_pLocation == part.GetCurrentLocation() && pObject->m_pObjectBlock != nullptr &&
                pObject->m_pObjectBlock->m_sName.Equals("door") && pObject->IsHidden())
                text += "/door_open";
        }
        return text;
    }

    // The profile holds a chapter saved for resuming: its story record starts with the saved state's marker and the
    // flag that a state is present. It is what the configuration file stores of the profile.
    static bool HoldsSavedChapter(CQuestProfile* pProfile)
    {
        if (pProfile == nullptr || pProfile->m_storySave.GetSize() < 5)
            return false;
        CMemFile& stream = pProfile->m_storySave;
        const auto nAt = stream.Tell();
        stream.Seek(0, CStream::SeekBegin);
        CArchive archive(&stream, false);
        const bool bSaved = archive.ReadUInt32() == kSavedChapterMarker && archive.ReadBool();
        stream.Seek(static_cast<int32_t>(nAt), CStream::SeekBegin);
        return bSaved;
    }

    static size_t LogSize(Engine::CApplication& app)
    {
        std::error_code error;
        const auto n = fs::file_size(app.GetLogPath().CStr(), error);
        return error ? 0 : static_cast<size_t>(n);
    }

    void PlayTick(Engine::CApplication& app)
    {
        Engine::CDemoPlayer* pPlayer = app.GetDemoPlayer();
        if (pPlayer == nullptr) {
            Fail("roaddemo: the game plays no demo (is '" + AppDataFolder(m_options.folder) +
                 "/Application.demo' there?)");
            return;
        }
        if (!m_bPlayerReady) {
            m_bPlayerReady = true;

            // Unpaced, the replay runs as fast as it can draw: the player's waits for the recorded clock are
            // skipped. What it replays does not change.
            if (!m_options.paced)
                pPlayer->SetSleepFunction([](uint32_t) {});
        }
        const int32_t nNext = pPlayer->GetNextCommandIndex();
        if (nNext >= pPlayer->GetCommandCount()) {
            m_bFinished = true;
            if (!m_bQuitPosted) {
                m_bQuitPosted = true;
                PushQuit();
            }
            return;
        }
        if (pPlayer->GetCommand(nNext)->GetType() == Engine::CDemoCommandFrame::GetStaticType())
            ++m_nFrame;
    }

    const SRoadOptions& m_options;
    std::ostream& m_err;
    std::ostream* m_pTrace = nullptr;
    std::vector<SStep> m_steps;
    std::vector<std::string> m_seenClasses;
    int m_nPointerX = 0;
    int m_nPointerY = 0;
    std::vector<SCheckpoint> m_checkpoints;
    size_t m_nNextCapture = 0;
    size_t m_nCaptured = 0;
    int32_t m_nFrame = 0;
    size_t m_nStep = 0;
    bool m_bStepStarted = false;
    double m_fStepStart = 0.0;
    int32_t m_nStepFrame = 0;
    double m_fPressTime = 0.0;
    int32_t m_nAttemptFrame = -1;
    bool m_bClicked = false;
    double m_fClickedTime = 0.0;
    int32_t m_nReleaseFrame = -1;
    SStep m_controlClick;
    size_t m_nLogOffset = 0;
    bool m_bPlayerReady = false;
    bool m_bQuitPosted = false;
    bool m_bFailed = false;
    bool m_bFinished = false;
};

CRoadDriver* g_pRoadDriver = nullptr;

Engine::CApplication* CreateRoadApplication(bool bScreensaver)
{
    Engine::CApplication* pApp = CreateApplication(bScreensaver);
    if (pApp != nullptr && g_pRoadDriver != nullptr)
        g_pRoadDriver->OnApplicationMade(*pApp);
    return pApp;
}

bool ParseRoadOptions(const std::vector<std::string>& args, SRoadOptions& options, std::ostream& err)
{
    if (args.size() < 2) {
        err << kRoadDemoUsage;
        return false;
    }
    options.folder = args[0];
    if (args[1] == "record") {
        options.mode = ERoadMode::Record;
    } else if (args[1] == "play") {
        options.mode = ERoadMode::Play;
    } else {
        err << "roaddemo: unknown mode '" << args[1] << "'\n" << kRoadDemoUsage;
        return false;
    }
    for (size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool bHasValue = i + 1 < args.size();
        if (arg == "--driver" && bHasValue && (args[i + 1] == "OpenGL" || args[i + 1] == "D3D9")) {
            options.driver = args[++i];
        } else if (arg == "--nosound") {
            options.sound = false;
        } else if (arg == "--frames" && bHasValue) {
            options.framesDir = args[++i];
        } else if (arg == "--out" && bHasValue) {
            options.outPath = args[++i];
        } else if (arg == "--paced") {
            options.paced = true;
        } else if (arg == "--sparse") {
            options.sparse = true;
        } else if (arg == "--loose") {
            options.loose = true;
        } else if (arg == "--road" && bHasValue && RoadOf(std::atoi(args[i + 1].c_str())) != nullptr) {
            options.road = std::atoi(args[++i].c_str());
        } else if (arg == "--trace" && bHasValue) {
            options.tracePath = args[++i];
        } else if (arg == "--fps" && bHasValue && std::atoi(args[i + 1].c_str()) >= 10 &&
                   std::atoi(args[i + 1].c_str()) <= 1000) {
            options.fps = std::atoi(args[++i].c_str());
        } else if (arg == "--speed" && bHasValue && std::atof(args[i + 1].c_str()) >= 0.25 &&
                   std::atof(args[i + 1].c_str()) <= 8.0) {
            options.speed = std::atof(args[++i].c_str());
        } else {
            err << "roaddemo: unexpected argument '" << arg << "'\n" << kRoadDemoUsage;
            return false;
        }
    }
    if (options.sparse && options.driver != "D3D9") {
        err << "roaddemo: --sparse is for the software device: add --driver D3D9\n" << kRoadDemoUsage;
        return false;
    }
    return true;
}

bool WriteRoadText(const std::string& path, const std::string& text, std::ostream& err)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file) {
        err << "roaddemo: cannot write '" << path << "'\n";
        return false;
    }
    return true;
}

bool ReadRoadText(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return true;
}

void InsertRoadAttribute(std::string& xml, const char* pElement, const std::string& attribute)
{
    const size_t at = xml.find(pElement);
    if (at != std::string::npos)
        xml.insert(at + std::strlen(pElement), " " + attribute);
}

// The settings the game reads, with the demo switch of the mode; a recording also with its frame cap and clock
// speed (a replay takes both from the demo).
std::string RoadSettingsXml(const SRoadOptions& options)
{
    SampleGame::SSettings settings;
    settings.driver = options.driver;
    settings.sound = options.sound;
    settings.looseData = options.loose;
    std::string xml = SampleGame::SettingsXml(settings);
    if (options.mode == ERoadMode::Record) {
        InsertRoadAttribute(xml, "<settings", "record_demo=\"1\"");
        std::ostringstream speed;
        speed << "timer_multiplier=\"" << options.speed << "\"";
        InsertRoadAttribute(xml, "<settings", speed.str());
        InsertRoadAttribute(xml, "<graphics", "max_fps=\"" + std::to_string(options.fps) + "\"");
    } else {
        InsertRoadAttribute(xml, "<settings", "play_demo=\"1\"");
    }
    return xml;
}

// The folder with the sample written (when it is missing), the settings of the mode and a fresh application-data
// folder: a recording starts with no profile, and a replay with none either but the recorded demo.
bool PrepareRoadFolder(const SRoadOptions& options, std::ostream& out, std::ostream& err)
{
    std::error_code error;
    fs::create_directories(options.folder, error);
    if (!fs::exists(fs::path(options.folder) / "GloamTides.pak")) {
        out << "roaddemo: writing the sample game into " << options.folder << "\n";
        SampleGame::SSettings settings;
        settings.driver = options.driver;
        settings.sound = options.sound;
        SampleGame::WriteSample(options.folder, settings);
    }
    if (!WriteRoadText(options.folder + "/Settings.xml", RoadSettingsXml(options), err))
        return false;

    const fs::path appData = AppDataFolder(options.folder);
    const fs::path demo = appData / "Application.demo";
    if (options.mode == ERoadMode::Play) {
        if (!fs::exists(demo)) {
            err << "roaddemo: no demo at '" << demo.string() << "': record one first\n";
            return false;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(appData))
            if (entry.path().filename() != "Application.demo")
                fs::remove_all(entry.path());
    } else {
        fs::remove_all(appData, error);
    }
    fs::create_directories(appData, error);
    const fs::path runtime = fs::path(options.folder) / "run";
    fs::create_directories(runtime, error);
    chmod(runtime.c_str(), 0700);
    return true;
}

}  // namespace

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
    if (!(file >> magic >> frame.width >> frame.height >> nMax) || magic != "P6" || nMax != 255 || frame.width <= 0 ||
        frame.height <= 0 || frame.width > 16384 || frame.height > 16384)
        return false;
    file.get();
    frame.rgb.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3);
    file.read(reinterpret_cast<char*>(frame.rgb.data()), static_cast<std::streamsize>(frame.rgb.size()));
    return file.gcount() == static_cast<std::streamsize>(frame.rgb.size());
}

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
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 3;
        const size_t j = (static_cast<size_t>(v) * static_cast<size_t>(q.width) + static_cast<size_t>(u)) * 3;
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(static_cast<int>(p.rgb[i + c]) - static_cast<int>(q.rgb[j + c])));
        return worst;
    };
    // Whether pixel (x, y) of `p` has a pixel within the tolerance among the nine around (x, y) in `q`.
    auto nearIn = [&](const SFrame& p, const SFrame& q, int x, int y) {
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
            if (worst <= tolerance) {
                ++diff.within;
                ++diff.nearWithin;
            } else if (nearIn(a, b, x, y) && nearIn(b, a, x, y)) {
                ++diff.nearWithin;
            }
        }
    return diff;
}

std::string FormatCheckpoints(const std::vector<SCheckpoint>& checkpoints)
{
    std::ostringstream text;
    for (const SCheckpoint& checkpoint : checkpoints)
        text << checkpoint.name << " " << checkpoint.frame << " " << std::hex << std::setw(16) << std::setfill('0')
             << checkpoint.checksum << std::dec << std::setfill(' ') << " " << checkpoint.where << "\n";
    return text.str();
}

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
        if (!(fields >> checkpoint.name >> checkpoint.frame >> checksum >> checkpoint.where) || (fields >> rest) ||
            checkpoint.frame < 0 ||
            checksum.empty() || checksum.size() > 16 ||
            checksum.find_first_not_of("0123456789abcdef") != std::string::npos) {
            error = line;
            return false;
        }
        checkpoint.checksum = std::stoull(checksum, nullptr, 16);
        checkpoints.push_back(checkpoint);
    }
    return true;
}

std::string AppDataFolder(const std::string& folder) { return folder + "/" + kAppDataTail; }

std::string RecordedCheckpointsPath(const std::string& folder) { return folder + "/roaddemo.checkpoints"; }

std::string SeenClassesPath(const std::string& folder) { return folder + "/roaddemo.classes"; }

namespace {

double Percent(int64_t part, int64_t whole)
{
    return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

// "compare DIR_A DIR_B [--tolerance N]": one line per picture of A that B has too.
int CompareRoadFrames(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    int tolerance = 8;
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
    std::sort(pictures.begin(), pictures.end());
    if (error || pictures.empty()) {
        err << "roaddemo: no pictures in '" << args[1] << "'\n";
        return 1;
    }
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

}  // namespace

int RunRoadDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (!args.empty() && args[0] == "compare")
        return CompareRoadFrames(args, out, err);
    SRoadOptions options;
    if (!ParseRoadOptions(args, options, err))
        return 2;
    std::error_code error;
    options.folder = fs::absolute(options.folder, error).string();
    if (!options.framesDir.empty()) {
        options.framesDir = fs::absolute(options.framesDir, error).string();
        fs::create_directories(options.framesDir, error);
    }
    if (options.outPath.empty())
        options.outPath = options.mode == ERoadMode::Record ? RecordedCheckpointsPath(options.folder)
                                                            : options.folder + "/roaddemo-play.checkpoints";
    options.outPath = fs::absolute(options.outPath, error).string();

    try {
        if (!PrepareRoadFolder(options, out, err))
            return 1;
    } catch (const std::exception& e) {
        err << "roaddemo: " << e.what() << "\n";
        return 1;
    } catch (const Engine::CException& e) {
        err << "roaddemo: " << e.GetMessage().CStr() << "\n";
        return 1;
    }

    CRoadDriver driver(options, err);
    std::ofstream trace;
    if (!options.tracePath.empty()) {
        trace.open(options.tracePath, std::ios::binary | std::ios::trunc);
        driver.SetTrace(&trace);
    }
    if (options.mode == ERoadMode::Play) {
        std::string text;
        std::vector<SCheckpoint> planned;
        std::string bad;
        if (!ReadRoadText(RecordedCheckpointsPath(options.folder), text) || !ParseCheckpoints(text, planned, bad)) {
            err << "roaddemo: cannot read the recorded checkpoints '" << RecordedCheckpointsPath(options.folder)
                << "'" << (bad.empty() ? "" : ": bad line '" + bad + "'") << "\n";
            return 1;
        }
        driver.SetPlannedCheckpoints(planned);
    }

    // The game runs in the folder, with its application data and its instance lock inside it.
    const std::string dataHome = options.folder + "/share";
    const std::string runtime = options.folder + "/run";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path previous = fs::current_path(error);
    if (chdir(options.folder.c_str()) != 0) {
        err << "roaddemo: cannot enter '" << options.folder << "'\n";
        return 1;
    }
    g_pRoadDriver = &driver;
    char program[] = "roaddemo";
    char* argv[] = {program, nullptr};
    const int nGameStatus = Engine::ApplicationMain(1, argv, &CreateRoadApplication);
    g_pRoadDriver = nullptr;
    if (!previous.empty())
        fs::current_path(previous, error);

    // The game's log is named after the program: keep a copy per mode beside the sample.
    const fs::path log = fs::path(AppDataFolder(options.folder)) / "roaddemo.log";
    fs::copy_file(log,
                  fs::path(options.folder) / (options.mode == ERoadMode::Record ? "roaddemo-record.log"
                                                                                : "roaddemo-play.log"),
                  fs::copy_options::overwrite_existing, error);
    // A replay written to a list of its own keeps its log beside that list too.
    if (!options.outPath.empty())
        fs::copy_file(log, options.outPath + ".log", fs::copy_options::overwrite_existing, error);

    // A recording lists the registered classes it met, one a line.
    if (options.mode == ERoadMode::Record) {
        std::string classes;
        for (const std::string& name : driver.SeenClasses())
            classes += name + "\n";
        WriteRoadText(SeenClassesPath(options.folder), classes, err);
    }

    const std::vector<SCheckpoint>& checkpoints = driver.Checkpoints();
    out << FormatCheckpoints(checkpoints);
    bool bOk = nGameStatus == 0 && !driver.Failed() && driver.Finished();
    if (nGameStatus != 0)
        err << "roaddemo: the game stopped with status " << nGameStatus << " (see its log '" << log.string()
            << "')\n";
    else if (!driver.Finished() && !driver.Failed())
        err << "roaddemo: the game stopped before the road's end (frame " << driver.FrameCount() << ")\n";
    if (driver.CapturedCount() != checkpoints.size()) {
        for (size_t i = driver.CapturedCount(); i < checkpoints.size(); ++i)
            err << "roaddemo: checkpoint '" << checkpoints[i].name << "' (frame " << checkpoints[i].frame
                << ") was not drawn\n";
        bOk = false;
    }
    if (!WriteRoadText(options.outPath, FormatCheckpoints(checkpoints), err))
        bOk = false;
    return bOk ? 0 : 1;
}

}  // namespace RoadDemo
