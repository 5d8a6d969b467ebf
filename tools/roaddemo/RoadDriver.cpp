// The road demo's recording: the script's steps run frame by frame, their input posted to the game as the
// window's events.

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
#include <cmath>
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

// SDL copies the event into its queue, so callers can pass a local. The game then meets it in its
// ordinary event poll, like input from a real device.
void PushRoadEvent(SDL_Event& event)
{
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
}

// Only the position is filled in. The relative motion and the button mask stay zero from the
// initialisation, so a receiver has to work from x and y.
void PushMouseMotion(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    PushRoadEvent(event);
}

// The click count is fixed at 1, so two presses in quick succession do not arrive marked as a
// double click.
void PushMouseButton(int x, int y, bool bDown, uint8_t nButton = SDL_BUTTON_LEFT)
{
    SDL_Event event{};
    event.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = nButton;
    event.button.state = bDown ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    PushRoadEvent(event);
}

// The match is exact and case-sensitive. For a name outside the table `code` is left as it was,
// and RunStep fails the run.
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

// The key symbol is looked up from the scancode in the current keyboard layout. Modifiers and the
// repeat flag stay zero.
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
    // The copy stops one byte short of the event's buffer, and the zeroed event supplies the
    // terminator. Longer text is cut.
    std::strncpy(event.text.text, text.c_str(), sizeof(event.text.text) - 1);
    PushRoadEvent(event);
}

// The registered name of the object's class ("" for a class the registry does not know by name).
template <class T>
std::string RegisteredClassName(const T& object)
{
    // Both the node and its type may be null. That case and an unregistered type all give "",
    // which NoteClasses drops.
    const Engine::ClassTypeNode* pNode = object.GetType();
    const Engine::Reflection::CType* pType = pNode != nullptr ? pNode->m_pType : nullptr;
    return pType != nullptr && pType->IsRegistered() ? pType->GetShortName().CStr() : "";
}

}  // namespace

void PushQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    PushRoadEvent(event);
}

// The steps are copied out of the road, because RunSolve inserts further steps into the list while
// it runs. When RoadOf gives null the script has no steps.
CRoadDriver::CRoadDriver(const SRoadOptions& options, std::ostream& err)
    : m_options(options), m_err(err), m_steps(RoadOf(options.road) != nullptr ? *RoadOf(options.road) : Road())
{
}

void CRoadDriver::OnApplicationMade(Engine::CApplication& app)
{
    // The application now holds a pointer to this driver, and in a recording the timer's source
    // captures it too, so the driver must live as long as the application runs.
    app.SetFrameObserver(this);
    // An unpaced replay does not wait for a loading run's spread either: its loading frames stand at the
    // recording's times, not the wall clock's, so the wait changes nothing the replay draws.
    if (m_options.mode == ERoadMode::Play && !m_options.paced)
        app.GetLoadingRunner().SetSleepFunction([](uint32_t) {});
    // A recording's game clock follows the wall clock but for the part of a slow frame beyond its limit: the
    // demo keeps the times the game ran at, and a replay runs them alike.
    if (m_options.mode == ERoadMode::Record)
        app.GetTimer().SetMillisecondSource([this] { return RecordingClock(); });
}

// An exception from a tick becomes a failure message and a posted quit, so it does not unwind
// through the game's loop.
void CRoadDriver::OnTickFrame(Engine::CApplication& app)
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

// Only the first failure is printed, since later ones tend to be its consequences. The quit goes
// through the event queue, so the current tick still returns normally, and m_bQuitPosted keeps a
// second one from being posted.
void CRoadDriver::Fail(const std::string& message)
{
    if (!m_bFailed)
        m_err << message << "\n";
    m_bFailed = true;
    if (!m_bQuitPosted) {
        m_bQuitPosted = true;
        PushQuit();
    }
}

// The step number counts from one and includes steps that RunSolve has inserted, so after a solve
// it can be larger than the position in the written script. The limit is cut to whole seconds for
// the message.
void CRoadDriver::FailStep(const SStep& step)
{
    Fail("roaddemo: step " + std::to_string(m_nStep + 1) + " (" + Describe(step) + ") did not hold within " +
         std::to_string(static_cast<int>(step.seconds * kLimitSlack)) + " s");
}

// Works out how much wall time to leave out when a frame took too long. With a limit of 100 ms, a
// last reading of 5000 and nothing dropped so far, a wall clock of 5400 exceeds 5100, so 300 ms
// are dropped and the next reading is 5100. The limit is divided by the speed because it is
// compared with wall milliseconds: at speed 2 only half as many pass. A last reading of 0 means
// the clock has not been read yet.
void CRoadDriver::LimitFrameClock()
{
    const uint64_t nNow = Engine::CTimer::MonotonicMilliseconds();
    const auto nLimit = static_cast<uint64_t>(kMaxRecordedStep * 1000.0 / m_options.speed);
    if (m_nClockRead != 0 && nNow - m_nClockDropped > m_nClockRead + nLimit)
        m_nClockDropped = nNow - m_nClockRead - nLimit;
}

// The value handed out is kept as the base from which LimitFrameClock measures the next frame.
// Taking the maximum keeps the game clock from running backwards.
uint64_t CRoadDriver::RecordingClock()
{
    m_nClockRead = std::max(m_nClockRead, Engine::CTimer::MonotonicMilliseconds() - m_nClockDropped);
    return m_nClockRead;
}

// Runs the script for one frame. RunStep returns false while a step needs more frames, which ends
// the tick; when it returns true the next step starts in the same tick, so steps that take no
// time, such as checkpoints, can share a frame with the step after them.
void CRoadDriver::RecordTick(Engine::CApplication& app)
{
    // The clock limit and the frame count come before the quit check, so both go on while a posted
    // quit is still waiting to be handled.
    LimitFrameClock();
    ++m_nFrame;
    if (m_bQuitPosted)
        return;
    // The timer counts microseconds, so 2500000 becomes 2.5 seconds. Step limits, holds and waits
    // are all measured on this game time, not on the wall clock.
    const double fNow = static_cast<double>(app.GetTimer().GetTime()) * 1e-6;
    // The last known size is kept while the mouse has none. PushFinger divides by it.
    if (app.GetInput() != nullptr && app.GetInput()->GetMouse().m_nWidth > 0) {
        m_nScreenWidth = app.GetInput()->GetMouse().m_nWidth;
        m_nScreenHeight = app.GetInput()->GetMouse().m_nHeight;
    }
    NoteClasses(app);
    // Checked before any step runs in this tick, so a wrong use is reported against the step that
    // was current when the last tick ended, not one that is about to start.
    CheckItemUses(app);
    while (m_nStep < m_steps.size()) {
        if (!RunStep(app, m_steps[m_nStep], fNow))
            return;
        ++m_nStep;
        // Makes RunStep take a new start time and frame for the next step. m_nAttemptFrame is not
        // reset here, so a click step must leave it at -1 when it succeeds.
        m_bStepStarted = false;
    }
    m_bFinished = true;
    // Marks the quit as posted so that later ticks return early and do not post it again.
    m_bQuitPosted = true;
    PushQuit();
}

// Runs one frame of a step and returns true once it is done. nPhase counts frames since the step
// started, from 0; input that must be seen separately, such as a press and its release, is posted
// in different phases so that it does not land in one poll.
bool CRoadDriver::RunStep(Engine::CApplication& app, const SStep& step, double fNow)
{
    if (!m_bStepStarted) {
        m_bStepStarted = true;
        m_fStepStart = fNow;
        m_nStepFrame = m_nFrame;
        m_nLogOffset = LogSize(app);
        m_bStepClicked = false;
    }
    const int32_t nPhase = m_nFrame - m_nStepFrame;
    switch (step.kind) {
    case EStepKind::Wait:
        return fNow - m_fStepStart >= step.seconds;
    case EStepKind::Until:
        // The condition is tested before the time limit, so a condition that comes true in a late,
        // slow frame still passes.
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
        // Ending one frame after the motion keeps the next step's input out of the same poll.
        return nPhase >= 1;
    case EStepKind::Key: {
        SDL_Scancode code = SDL_SCANCODE_UNKNOWN;
        if (!RoadKeyScancode(step.text, code)) {
            Fail("roaddemo: unknown key '" + step.text + "'");
            return false;
        }
        // The key goes down in the first frame and up in the second, and the next step can start
        // in the third.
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
        // The checkpoint takes the number of the frame being ticked. Its checksum starts at 0 and
        // its place keeps the default "-".
        m_checkpoints.push_back({step.text, m_nFrame, 0});
        return true;
    case EStepKind::Press:
    case EStepKind::Release:
        if (nPhase == 0) {
            // The point is worked out once and kept in m_controlClick, so the button event in the
            // next frame lands where the pointer was moved even if the view shifts in between.
            // With `place` set, the step's x and y are location coordinates; otherwise they are
            // used as screen pixels.
            m_controlClick = step;
            if (step.place && !ObjectScreenPoint(app, step, m_controlClick.x, m_controlClick.y)) {
                Fail("roaddemo: step " + std::to_string(m_nStep + 1) + " (" + Describe(step) +
                     "): no location to press on");
                return false;
            }
            PushPointer(m_controlClick.x, m_controlClick.y);
        } else if (nPhase == 1) {
            // A Press step leaves the button down, and in touch mode the finger too, so Move steps
            // that follow act as a drag until a Release step.
            PushButton(m_controlClick.x, m_controlClick.y, step.kind == EStepKind::Press);
        }
        return nPhase >= 2;
    case EStepKind::RightClick:
        // Clicks where the pointer was last put and ignores the step's own coordinates. It
        // bypasses PushButton, so no finger event goes with it, even in touch mode.
        if (nPhase == 0)
            PushMouseButton(m_nPointerX, m_nPointerY, true, SDL_BUTTON_RIGHT);
        else if (nPhase == 1)
            PushMouseButton(m_nPointerX, m_nPointerY, false, SDL_BUTTON_RIGHT);
        return nPhase >= 2;
    case EStepKind::ClickControlUntil:
        return RunControlClick(app, step, fNow);
    case EStepKind::Solve:
        return RunSolve(app, step);
    case EStepKind::SelectItem:
        return RunSelectItem(app, step, fNow);
    case EStepKind::ClickObjectUntil:
        return RunObjectClick(app, step, fNow);
    case EStepKind::DragItem:
        return RunDragItem(app, step, nPhase);
    case EStepKind::Pinch:
        // Without touch, PushButton never sets m_nFingerDown, and RunPinch would then end without
        // spreading anything.
        if (!m_options.touch) {
            Fail("roaddemo: step " + std::to_string(m_nStep + 1) + " (" + Describe(step) + ") needs touch input");
            return false;
        }
        return RunPinch(step, nPhase, fNow);
    }
    return true;
}

// The finger's delta is taken from the stored pointer position, so the finger event must be posted
// before that position is overwritten. A move from 100 to 110 gives a delta of 10 pixels.
void CRoadDriver::PushPointer(int x, int y)
{
    // A finger on the screen moves with the pointer.
    if (m_nFingerDown >= 0)
        PushFinger(SDL_FINGERMOTION, m_nFingerDown, static_cast<float>(x), static_cast<float>(y),
                   static_cast<float>(x - m_nPointerX), static_cast<float>(y - m_nPointerY));
    m_nPointerX = x;
    m_nPointerY = y;
    PushMouseMotion(x, y);
}

// In touch mode finger 1 mirrors the left button, and its event is posted ahead of the mouse
// event. The tests on m_nFingerDown keep a repeated press from touching twice and a stray release
// from lifting a finger that is not down.
void CRoadDriver::PushButton(int x, int y, bool bDown)
{
    if (m_options.touch && bDown && m_nFingerDown < 0) {
        m_nFingerDown = 1;
        PushFinger(SDL_FINGERDOWN, m_nFingerDown, static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f);
    } else if (m_options.touch && !bDown && m_nFingerDown >= 0) {
        PushFinger(SDL_FINGERUP, m_nFingerDown, static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f);
        m_nFingerDown = -1;
    }
    PushMouseButton(x, y, bDown);
}

// Takes pixels and converts them to SDL's normalised finger coordinates: x 512 on a screen 1024
// wide becomes 0.5. The lower bound of 1 avoids a division by zero before the screen size is
// known.
void CRoadDriver::PushFinger(uint32_t nType, int64_t nFinger, float x, float y, float dx, float dy)
{
    SDL_Event event{};
    event.type = nType;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = nFinger;
    const float w = static_cast<float>(std::max(m_nScreenWidth, 1));
    const float h = static_cast<float>(std::max(m_nScreenHeight, 1));
    event.tfinger.x = x / w;
    event.tfinger.y = y / h;
    event.tfinger.dx = dx / w;
    event.tfinger.dy = dy / h;
    event.tfinger.pressure = nType == SDL_FINGERUP ? 0.0f : 1.0f;
    PushRoadEvent(event);
}

// Turns a step's point in the location into screen pixels. With a named object the point becomes
// an offset from the object: for bounds 200 to 300 across and 40 to 80 down, `along` 0.25 and
// offset 5,0 give 230,60 before the view transform. Returns false, leaving x and y alone, when no
// part or location is active or the object is not in the current location.
bool CRoadDriver::ObjectScreenPoint(Engine::CApplication& app, const SStep& step, int& x, int& y)
{
    auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
    auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
    if (pPart == nullptr || pPart->GetCurrentLocation() == nullptr)
        return false;
    Engine::Geometry::CVector2 point{static_cast<float>(step.x), static_cast<float>(step.y)};
    if (!step.object.empty()) {
        const CQuestObject* pFound = nullptr;
        // The search does not stop at the first match, so if several objects in the location share
        // the name, the last one in the chapter's list is used.
        for (const CQuestObject* pObject : pPart->GetChapter().GetQuestObjects())
            if (pObject->GetLocation() == pPart->GetCurrentLocation() && pObject->GetObjectBlock() != nullptr &&
                pObject->GetObjectBlock()->m_sName.Equals(step.object.c_str()))
                pFound = pObject;
        if (pFound == nullptr)
            return false;
        const Engine::Geometry::CRect& bounds = pFound->GetBounds();
        point.x += bounds.left + static_cast<float>(step.along) * (bounds.right - bounds.left);
        point.y += (bounds.top + bounds.bottom) / 2.0f;
    }
    const Engine::Geometry::CVector2 screen = pPart->GetSpaces().GetView().TransformPoint(point);
    x = static_cast<int>(std::lround(screen.x));
    y = static_cast<int>(std::lround(screen.y));
    return true;
}

// The point is looked up at the start of each attempt, so a retry follows an object or view that
// has moved. Within an attempt it stays fixed, so press and release hit the same spot.
bool CRoadDriver::RunObjectClick(Engine::CApplication& app, const SStep& step, double fNow)
{
    if (m_nAttemptFrame < 0) {
        int x = 0, y = 0;
        if (!ObjectScreenPoint(app, step, x, y))
            return MissingTarget(app, step.text, step, fNow);
        m_controlClick = Click(x, y, step.hold);
    }
    return RunFoundClick(app, step.text, step.seconds, fNow);
}

// Carries an inventory item onto an object: the pointer goes to the item's cell in phase 0, the
// button goes down in phase 1, the pointer travels in phases 2 to 9, the button comes up in phase
// 10 and the step ends in phase 11.
bool CRoadDriver::RunDragItem(Engine::CApplication& app, const SStep& step, int32_t nPhase)
{
    // Frames of the carry between the press and the release.
    constexpr int32_t kCarryFrames = 8;
    if (nPhase == 0) {
        const Engine::Geometry::CPoint cell = ItemCell(app, step.item);
        SStep target = step;
        // Aims the drop at the middle of the object's width, whatever the step itself says.
        target.along = 0.5;
        // Both ends must be known before the button goes down, and they are not looked up again
        // during the carry. Unlike RunSelectItem, this does not wait for a missing item: a cell of
        // 0,0 fails the run at once.
        if ((cell.x == 0 && cell.y == 0) || !ObjectScreenPoint(app, target, m_dragTo[0], m_dragTo[1])) {
            Fail("roaddemo: step " + std::to_string(m_nStep + 1) + " (" + Describe(step) +
                 "): the item's cell or the object is not there");
            return false;
        }
        m_dragFrom[0] = cell.x;
        m_dragFrom[1] = cell.y;
        PushPointer(m_dragFrom[0], m_dragFrom[1]);
        return false;
    }
    if (nPhase == 1) {
        PushButton(m_dragFrom[0], m_dragFrom[1], true);
        return false;
    }
    if (nPhase < 2 + kCarryFrames) {
        // Phase 2 gives 1/8 of the way and phase 9 gives 8/8, so the pointer is already on the
        // target a frame before the release.
        const double fDone = static_cast<double>(nPhase - 1) / kCarryFrames;
        PushPointer(static_cast<int>(std::lround(m_dragFrom[0] + (m_dragTo[0] - m_dragFrom[0]) * fDone)),
                    static_cast<int>(std::lround(m_dragFrom[1] + (m_dragTo[1] - m_dragFrom[1]) * fDone)));
        return false;
    }
    if (nPhase == 2 + kCarryFrames) {
        PushButton(m_dragTo[0], m_dragTo[1], false);
        return false;
    }
    return true;
}

// Places two fingers, moves them to the new spread over the step's seconds and lifts them. Finger
// 1 goes through PushPointer and PushButton, so the mouse follows it; finger 2 is posted directly.
bool CRoadDriver::RunPinch(const SStep& step, int32_t nPhase, double fNow)
{
    // The fingers' points at a spread: on a line across the centre.
    const auto place = [&](float fSpread, float* pPoints) {
        // Points 0 and 1 are the first finger's x and y, 2 and 3 the second's. A spread of 200
        // around x 500 puts the fingers at 400 and 600.
        pPoints[0] = static_cast<float>(step.x) - fSpread / 2.0f;
        pPoints[1] = static_cast<float>(step.y);
        pPoints[2] = static_cast<float>(step.x) + fSpread / 2.0f;
        pPoints[3] = static_cast<float>(step.y);
    };
    if (nPhase == 0) {
        // The first finger's touch is the mouse's press, as on the platform.
        float points[4];
        place(static_cast<float>(step.spreadFrom), points);
        PushPointer(static_cast<int>(points[0]), static_cast<int>(points[1]));
        return false;
    }
    if (nPhase == 1) {
        place(static_cast<float>(step.spreadFrom), m_pinchLast);
        // This press sets m_nFingerDown, which the later phases use to tell whether the pinch is
        // still going.
        PushButton(static_cast<int>(m_pinchLast[0]), static_cast<int>(m_pinchLast[1]), true);
        PushFinger(SDL_FINGERDOWN, 2, m_pinchLast[2], m_pinchLast[3], 0.0f, 0.0f);
        // The spread is timed from the touch, not from the start of the step, so the frame spent
        // moving the pointer does not shorten it.
        m_fPinchStart = fNow;
        return false;
    }
    // From 100 to 300 over 2 seconds, half a second after the touch gives 0.25 and a spread of
    // 150. With no duration the fingers jump to the final spread in one frame.
    const double fDone = step.seconds > 0.0 ? std::min(1.0, (fNow - m_fPinchStart) / step.seconds) : 1.0;
    float points[4];
    place(static_cast<float>(step.spreadFrom + (step.spreadTo - step.spreadFrom) * fDone), points);
    if (m_nFingerDown >= 0) {
        PushFinger(SDL_FINGERMOTION, 2, points[2], points[3], points[2] - m_pinchLast[2], points[3] - m_pinchLast[3]);
        PushPointer(static_cast<int>(points[0]), static_cast<int>(points[1]));
        // Kept so that the second finger's next delta is measured from here; the first finger's
        // delta comes from the stored pointer position.
        std::copy(points, points + 4, m_pinchLast);
        if (fDone >= 1.0) {
            PushFinger(SDL_FINGERUP, 2, points[2], points[3], 0.0f, 0.0f);
            // The release sets m_nFingerDown back to -1, which makes the next frame's call end the
            // step.
            PushButton(static_cast<int>(points[0]), static_cast<int>(points[1]), false);
        }
        return false;
    }
    // One frame after the lift, so that a following step does not fall into the same poll.
    return true;
}

// Here the step's x and y are not coordinates: x tells FindShownControl which control to look for,
// and y selects the tree to search, the desktop's root unless it is one of the kIn values. The
// control is found anew for each attempt, then clicked until the step's condition holds.
bool CRoadDriver::RunControlClick(Engine::CApplication& app, const SStep& step, double fNow)
{
    if (m_nAttemptFrame < 0) {
        auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop());
        Engine::Controls::CBaseControl* pRoot = pDesktop != nullptr ? pDesktop->GetRoot() : nullptr;
        // A selected tree replaces the desktop's root even when it is not there. The null root
        // then counts as a missing target to wait for, and the desktop is not searched in its
        // place.
        if (step.y == kInMiniGame) {
            auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
            auto* pMiniGame =
                pGame != nullptr ? dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get()) : nullptr;
            pRoot = pMiniGame != nullptr ? pMiniGame->GetFrame().Get() : nullptr;
        }
        if (step.y == kInSkipQuestion) {
            auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
            auto* pMiniGame =
                pGame != nullptr ? dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get()) : nullptr;
            pRoot = pMiniGame != nullptr ? pMiniGame->GetSkipConfirm().Get() : nullptr;
        }
        if (step.y == kInPause) {
            auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
            auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
            pRoot = pPart != nullptr ? pPart->GetDialogs().GetPause().Get() : nullptr;
        }
        if (step.y == kInBalloon) {
            auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
            auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
            pRoot = pPart != nullptr ? pPart->GetDialogs().GetHintBalloon().Get() : nullptr;
        }
        Engine::Controls::CBaseControl* pControl = pRoot != nullptr ? FindShownControl(*pRoot, step.x) : nullptr;
        if (pControl == nullptr)
            return MissingTarget(app, step.text, step, fNow);
        // The click falls at the fraction `along` of the width and at mid-height: for a control
        // from 100 to 300 across and 40 to 60 down, `along` 0.5 gives 200,50.
        const Engine::Geometry::CIntRect r = pControl->GetScreenOffset();
        m_controlClick =
            Click(r.left + static_cast<int>(static_cast<double>(r.right - r.left) * step.along),
                  (r.top + r.bottom) / 2);
    }
    return RunFoundClick(app, step.text, step.seconds, fNow);
}

// Rebuilding the step in each frame is harmless, because the progress of the click lives in the
// driver's members. The time limit still runs from the start of the script's step, so time spent
// waiting for the target counts.
bool CRoadDriver::RunFoundClick(Engine::CApplication& app, const std::string& condition, double seconds, double fNow)
{
    SStep click = m_controlClick;
    click.kind = EStepKind::ClickUntil;
    click.text = condition;
    click.seconds = seconds;
    return RunStepClickUntil(app, click, fNow);
}

// A result of 0,0 stands for no cell, also when no part is active or it has no inventory. Callers
// must test for it before clicking.
Engine::Geometry::CPoint CRoadDriver::ItemCell(Engine::CApplication& app, const std::string& item)
{
    auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
    auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
    const Engine::CRefPtr<CInventoryPanel> pInventory = pPart != nullptr ? pPart->GetInventory() : nullptr;
    return pInventory ? pInventory->GetItemScreenPositionByName(Engine::CString(item.c_str()))
                      : Engine::Geometry::CPoint{0, 0};
}

// Clicks the item's cell until the "holding:" condition for that item is met, looking the cell up
// again for each attempt.
bool CRoadDriver::RunSelectItem(Engine::CApplication& app, const SStep& step, double fNow)
{
    if (m_nAttemptFrame < 0) {
        const Engine::Geometry::CPoint cell = ItemCell(app, step.text);
        if (cell.x == 0 && cell.y == 0)
            return MissingTarget(app, "holding:" + step.text, step, fNow);
        m_controlClick = Click(cell.x, cell.y);
    }
    return RunFoundClick(app, "holding:" + step.text, step.seconds, fNow);
}

// Stops the recording when the part's count of incorrect uses rises between two frames, so a demo
// with a misplaced click is not kept running. The first frame in a part or chapter only sets the
// baseline, since counts from different ones cannot be compared.
void CRoadDriver::CheckItemUses(Engine::CApplication& app)
{
    auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
    auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
    if (pPart == nullptr) {
        // Forgetting the part makes the next one start with a fresh baseline, even if it is
        // allocated at the same address.
        m_pUsesPart = nullptr;
        return;
    }
    const uint32_t nUses = pPart->GetProgress().GetCounts().nIncorrectUses;
    const bool bSamePart = pPart == m_pUsesPart && pPart->GetChapterId() == m_nUsesChapter;
    if (bSamePart && nUses > m_nIncorrectUses && m_nStep < m_steps.size())
        Fail("roaddemo: step " + std::to_string(m_nStep + 1) + " (" + Describe(m_steps[m_nStep]) +
             ") used the held item '" + m_heldItem + "' where it does not fit, at " +
             std::to_string(m_nPointerX) + "," + std::to_string(m_nPointerY));
    m_pUsesPart = pPart;
    m_nUsesChapter = pPart->GetChapterId();
    m_nIncorrectUses = nUses;
    const Engine::CRefPtr<CInventoryPanel> pInventory = pPart->GetInventory();
    const CQuestObject* pHeld = pInventory ? pInventory->GetSelected() : nullptr;
    // Updated after the check, so the failure message names the item held in the previous frame;
    // by the time the count has risen, the hand may already be empty.
    m_heldItem = pHeld != nullptr && pHeld->GetObjectBlock() != nullptr ? pHeld->GetObjectBlock()->m_sName.CStr() : "";
}

// A target may be missing because the click worked, as with a button that closes its own dialog,
// so once the step has clicked, its condition can still complete it. Before the first click the
// condition is not consulted, and the step just waits for the target until the limit.
bool CRoadDriver::MissingTarget(Engine::CApplication& app, const std::string& condition, const SStep& step, double fNow)
{
    if (m_bStepClicked && Holds(app, condition))
        return true;
    if (fNow - m_fStepStart > step.seconds * kLimitSlack)
        FailStep(step);
    return false;
}

// Plays a game or puzzle one round at a time: the solver's steps are inserted after this one,
// followed by a copy of this step with the next round number, so the solver sees the result of its
// last answer before giving another. With this step at index 10 and three answers, those take 11
// to 13 and the copy 14.
bool CRoadDriver::RunSolve(Engine::CApplication& app, const SStep& step)
{
    auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
    auto* pMiniGame = pGame != nullptr ? dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get()) : nullptr;
    auto* pPart = pGame != nullptr ? dynamic_cast<CPartGame*>(pGame->GetCurrentState().Get()) : nullptr;
    CQuestLocationController* pLocation = pPart != nullptr ? pPart->GetCurrentLocation() : nullptr;
    const Engine::CRefPtr<CQuestLogicObject> pPuzzle =
        pMiniGame == nullptr && pLocation != nullptr ? pLocation->GetActiveLogicObject() : nullptr;
    // With nothing open the step counts as done, so a script must wait for the game or puzzle to
    // appear before it solves it.
    if ((pMiniGame == nullptr && !pPuzzle) || (pMiniGame != nullptr && pMiniGame->IsWon()))
        return true;
    // The round number travels in the inserted copies, and this bound keeps a solver that never
    // wins from lengthening the script for ever.
    if (step.round > 200) {
        Fail("roaddemo: step " + std::to_string(m_nStep + 1) + " (solve " + step.text + ") did not win the game");
        return false;
    }
    std::vector<SStep> answer;
    // The solver's own note from one round to the next. It is stored in the inserted copy, since
    // nothing else survives between rounds.
    int memo = step.memo;
    const bool bKnown = pMiniGame != nullptr ? SolveStep(*pMiniGame, step.text, step.round, memo, answer)
                                             : SolvePuzzleStep(*pPuzzle, step.text, step.round, memo, answer);
    if (!bKnown) {
        Fail("roaddemo: no solver '" + step.text + "' for the running mini-game or the open puzzle");
        return false;
    }
    // An empty answer ends the solving without a check that the game was won.
    if (answer.empty())
        return true;
    SStep again = step;
    again.round = step.round + 1;
    again.memo = memo;
    answer.push_back(again);
    // `step` refers to an element of m_steps, and the insertion can invalidate it, so everything
    // needed is copied into `again` first and `step` is not touched afterwards.
    m_steps.insert(m_steps.begin() + static_cast<std::ptrdiff_t>(m_nStep) + 1, answer.begin(), answer.end());
    return true;
}

// Runs in each recorded frame before the quit, so objects that live only briefly are caught as
// well. Names are kept once, in the order they were first met.
void CRoadDriver::NoteClasses(Engine::CApplication& app)
{
    const auto note = [&](const std::string& name) {
        if (!name.empty() && std::find(m_seenClasses.begin(), m_seenClasses.end(), name) == m_seenClasses.end())
            m_seenClasses.push_back(name);
    };
    // A std::function, because the lambda has to call itself for the children.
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
        for (const CQuestObject* pObject : pPart->GetChapter().GetQuestObjects())
            note(RegisteredClassName(*pObject));
        // Looks through the chapter's locations, not just the current one, for active puzzles.
        for (CQuestLocationController* pLocation : pPart->GetChapter().GetLocations())
            if (pLocation != nullptr)
                if (const Engine::CRefPtr<CQuestLogicObject> pPuzzle = pLocation->GetActiveLogicObject())
                    note(RegisteredClassName(*pPuzzle));
    }
}

// Clicks, waits for the condition and clicks again if it does not come. m_nAttemptFrame is -1
// between attempts, and m_bClicked separates the click itself from the wait after it. The
// condition is not tested before the first click, so one that already holds does not skip the
// click.
bool CRoadDriver::RunStepClickUntil(Engine::CApplication& app, const SStep& step, double fNow)
{
    if (m_nAttemptFrame < 0) {
        m_nAttemptFrame = m_nFrame;
        m_bClicked = false;
    }
    if (!m_bClicked) {
        // A click made again: the last one may have taken effect since the retry was decided (a slow frame runs
        // the game on by seconds), and a press now would fall on what its effect uncovered.
        if (m_bStepClicked && m_nFrame - m_nAttemptFrame <= 1 && Holds(app, step.text)) {
            m_nAttemptFrame = -1;
            return true;
        }
        m_bClicked = RunClick(step, m_nFrame - m_nAttemptFrame, fNow);
        if (m_bClicked) {
            m_fClickedTime = fNow;
            m_bStepClicked = true;
        }
        return false;
    }
    if (Holds(app, step.text)) {
        m_nAttemptFrame = -1;
        return true;
    }
    // Tested only once a click is complete, so running out of time does not interrupt a press
    // halfway.
    if (fNow - m_fStepStart > step.seconds * kLimitSlack) {
        FailStep(step);
        return false;
    }
    // Ends the attempt; the next frame starts a new one, and the callers that look up their target
    // do so again.
    if (fNow - m_fClickedTime >= kRetryAfter)
        m_nAttemptFrame = -1;
    return false;
}

// Moves the pointer, presses a frame later and releases once the hold time has passed. With no
// hold, the press falls in phase 1, the release in phase 2, and phase 3 returns true.
bool CRoadDriver::RunClick(const SStep& step, int32_t nPhase, double fNow)
{
    if (nPhase == 0) {
        PushPointer(step.x, step.y);
    } else if (nPhase == 1) {
        PushButton(step.x, step.y, true);
        m_fPressTime = fNow;
        m_nReleaseFrame = -1;
    } else if (m_nReleaseFrame < 0 && fNow - m_fPressTime >= step.hold) {
        PushButton(step.x, step.y, false);
        m_nReleaseFrame = m_nFrame;
    }
    // m_nReleaseFrame is reset only at the press, so in phase 0 it still holds the previous
    // click's frame. The phase test keeps that old value from ending the new click before it
    // starts.
    return nPhase > 1 && m_nReleaseFrame >= 0 && m_nFrame > m_nReleaseFrame;
}

}  // namespace RoadDemo
