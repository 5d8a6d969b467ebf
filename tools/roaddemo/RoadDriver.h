#pragma once
// The road demo tool's driver: the options of a run, and the frame observer that drives the game through the
// script while it records, or counts the replayed frames while it plays, and takes the checkpoints' frames.

#include "engine/app/Application.h"
#include "engine/controls/BaseControl.h"
#include "tools/roaddemo/RoadDemo.h"
#include "tools/roaddemo/RoadScript.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class CPartGame;
class CQuestProfile;

namespace RoadDemo {

namespace fs = std::filesystem;

const char* const kRoadDemoUsage =
    "usage: roaddemo FOLDER record|play [--driver OpenGL|D3D9] [--nosound] [--frames DIR] [--paced] [--out FILE]\n"
    "                [--fps N] [--speed X] [--sparse] [--trace FILE] [--loose] [--road 1|2|3|4|5]\n"
    "                [--touch [3g|4|ipad|ipad3]]\n"
    "       roaddemo compare DIR_A DIR_B [--tolerance N]\n";

enum class ERoadMode { Record, Play };

// The first word of a profile's saved chapter state.
constexpr uint32_t kSavedChapterMarker = 65540;

// A click whose condition did not follow within this many seconds of game time is made again.
constexpr double kRetryAfter = 2.0;

// The script's limits are in the game's clock, which follows the wall clock (times the speed): the loads on the road
// decode pictures, which take longer on a loaded machine. A limit only says how long a broken road waits before it
// fails, so the script's figures are stretched by this much.
constexpr double kLimitSlack = 4.0;

// The most game time a recorded frame runs, in seconds.
constexpr double kMaxRecordedStep = 0.5;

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
    // Touch input on the device named (none: the desktop's width chooses): the game reads touch input, its window
    // shows the device's screen, and the script's presses come as a finger's touches with the mouse's buttons the
    // platform makes of them. The fourth road plays on the device "4" unless one is named; a replay plays with the
    // touch input of the recording's settings.
    bool touch = false;
    std::string touchDevice;
};

// The window of a touch device's screen in the road's runs: the device's own size, so that a point of the script is
// the same pixel of the window and of the game's screen.
std::pair<int, int> RoadTouchWindow(const std::string& device);

// A shown, unblocked and enabled control of the id anywhere under the control; null when there is none.
Engine::Controls::CBaseControl* FindShownControl(Engine::Controls::CBaseControl& control, int32_t nId);

bool HasShownControl(Engine::Controls::CBaseControl& control, int32_t nId);

// Posts a quit to the game's event queue.
void PushQuit();

// "compare DIR_A DIR_B [--tolerance N]": one line per picture of A that B has too.
int CompareRoadFrames(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Drives the game through the script while it records, or counts the replayed frames while it plays, and takes the
// checkpoints' frames.
class CRoadDriver : public Engine::IFrameObserver {
public:
    CRoadDriver(const SRoadOptions& options, std::ostream& err);

    // The registered classes of the objects seen alive on the road (the desktop's controls, the quest objects and
    // puzzles of the game part, the mini-game), in the order first seen.
    const std::vector<std::string>& SeenClasses() const { return m_seenClasses; }

    // Every drawn frame's checksum goes to the stream (to find where two replays part).
    void SetTrace(std::ostream* pTrace) { m_pTrace = pTrace; }

    // The application the game made, before its start-up runs.
    void OnApplicationMade(Engine::CApplication& app);

    void SetPlannedCheckpoints(std::vector<SCheckpoint> checkpoints) { m_checkpoints = std::move(checkpoints); }

    void OnTickFrame(Engine::CApplication& app) override;

    void OnFrameDrawn(Engine::CApplication& app) override;

    bool ShouldDrawReplayedFrame(Engine::CApplication& app) override;

    bool Failed() const { return m_bFailed; }
    bool Finished() const { return m_bFinished; }
    size_t CapturedCount() const { return m_nCaptured; }
    const std::vector<SCheckpoint>& Checkpoints() const { return m_checkpoints; }
    int32_t FrameCount() const { return m_nFrame; }

private:
    void Fail(const std::string& message);

    void FailStep(const SStep& step);

    // A frame of the recording runs the game by kMaxRecordedStep of its clock at most: on a loaded machine a frame
    // may take a second of the wall clock, which at the road's speed would run the game on by seconds in one frame,
    // past what the script waits for (a won game closing before its checkpoint's frame is drawn, a click made again
    // after the first one took effect). The script's waits stay in the game's clock.
    void LimitFrameClock();

    // The recording's clock in milliseconds: the wall clock less the time left out, never less than it read before.
    uint64_t RecordingClock();

    void RecordTick(Engine::CApplication& app);

    // One frame of the step; true when the step is over and the next may begin in this frame.
    bool RunStep(Engine::CApplication& app, const SStep& step, double fNow);

    void PushPointer(int x, int y);

    // The left button pressed or let go at the point; with touch input a finger touches there or is lifted first,
    // as the platform reports a touch and then the mouse's button it makes of it.
    void PushButton(int x, int y, bool bDown);

    // A finger's touch report at a point of the game's screen (its coordinates as the platform gives them, in
    // parts of the window).
    void PushFinger(uint32_t nType, int64_t nFinger, float x, float y, float dx, float dy);

    // The quest object's point (or the location's place point) on the screen now; false when it is not there.
    bool ObjectScreenPoint(Engine::CApplication& app, const SStep& step, int& x, int& y);

    // The object's click, its point found anew at each attempt, until the condition holds.
    bool RunObjectClick(Engine::CApplication& app, const SStep& step, double fNow);

    // Two fingers down on either side of the point, moved apart or together frame by frame, lifted at the end; the
    // first finger's mouse button goes with it.
    bool RunPinch(const SStep& step, int32_t nPhase, double fNow);

    // The item pressed in its cell, carried to the object over a few frames and let go there.
    bool RunDragItem(Engine::CApplication& app, const SStep& step, int32_t nPhase);

    // The control's click: its middle, found anew at each attempt (a dialog that moves in is clicked where it
    // stands), until the condition holds.
    bool RunControlClick(Engine::CApplication& app, const SStep& step, double fNow);

    // The click found for a step (the control's, the item's, the object's), made until the condition holds.
    bool RunFoundClick(Engine::CApplication& app, const std::string& condition, double seconds, double fNow);

    // The screen point of the inventory's cell that holds the item of the block named; (0, 0) for none.
    static Engine::Geometry::CPoint ItemCell(Engine::CApplication& app, const std::string& item);

    // The inventory item's cell, found anew at each attempt (the row may have scrolled or the item glided), clicked
    // until the player holds the item.
    bool RunSelectItem(Engine::CApplication& app, const SStep& step, double fNow);

    // The road uses every held item where the content means it: an item used where it does not fit (the game counts
    // it and answers "Not there." or the like, taking the item back) fails the road, naming the step and the item.
    void CheckItemUses(Engine::CApplication& app);

    // A step's control or item is not there to be clicked (again): once the step has clicked, its condition may hold
    // already, its click taking effect slower than the retry (a dialog that has closed on its OK shows no OK to click
    // again while the state it leads to still loads). Waits until the condition holds, or fails at the limit.
    bool MissingTarget(Engine::CApplication& app, const std::string& condition, const SStep& step, double fNow);

    // A solver step: its answer goes into the road after it, followed by the step asked again; no answer (or a won
    // game) ends it.
    bool RunSolve(Engine::CApplication& app, const SStep& step);

    // What the registry names of the objects alive now.
    void NoteClasses(Engine::CApplication& app);

    // A click made again while its condition does not follow: a press that falls into a fade is lost, as a
    // player's would be.
    bool RunStepClickUntil(Engine::CApplication& app, const SStep& step, double fNow);

    // The click's frame: moved first, so that the game sees the pointer over the place before the press, and one
    // frame left after the release, so that a following move does not carry the release elsewhere. True when over.
    bool RunClick(const SStep& step, int32_t nPhase, double fNow);

    bool Holds(Engine::CApplication& app, const std::string& condition);

    // Where the game is: the menu, a mini-game, or the game part's chapter (by its number in file names) and location.
    static std::string Where(Engine::CApplication& app);

    // What the player has done there: the inventory's items in brackets, and "/door_open" once the location's door
    // is open (hidden). A fresh start shows neither.
    static std::string Progress(CPartGame& part);

    // The profile holds a chapter saved for resuming: its story record starts with the saved state's marker and the
    // flag that a state is present. It is what the configuration file stores of the profile.
    static bool HoldsSavedChapter(CQuestProfile* pProfile);

    static size_t LogSize(Engine::CApplication& app);

    void PlayTick(Engine::CApplication& app);

    const SRoadOptions& m_options;
    std::ostream& m_err;
    std::ostream* m_pTrace = nullptr;
    std::vector<SStep> m_steps;
    std::vector<std::string> m_seenClasses;
    int m_nPointerX = 0;
    int m_nPointerY = 0;
    // The game's screen, in which a finger's report is placed, and the finger down now (-1 for none).
    int m_nScreenWidth = 1;
    int m_nScreenHeight = 1;
    int64_t m_nFingerDown = -1;
    // The pinch's start time, and its fingers' last points.
    double m_fPinchStart = 0.0;
    float m_pinchLast[4] = {};
    // A carried item's way: from its cell to the object.
    int m_dragFrom[2] = {};
    int m_dragTo[2] = {};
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
    // The step has made a click of its own.
    bool m_bStepClicked = false;
    // The wall clock's milliseconds left out of the recording's game clock, and the last time the clock read.
    uint64_t m_nClockDropped = 0;
    uint64_t m_nClockRead = 0;
    // The game part, its chapter and its count of items used where they do not fit, as the last frame left them,
    // and the item the player held then.
    const CPartGame* m_pUsesPart = nullptr;
    int32_t m_nUsesChapter = -1;
    uint32_t m_nIncorrectUses = 0;
    std::string m_heldItem;
    double m_fClickedTime = 0.0;
    int32_t m_nReleaseFrame = -1;
    SStep m_controlClick;
    size_t m_nLogOffset = 0;
    bool m_bPlayerReady = false;
    bool m_bQuitPosted = false;
    bool m_bFailed = false;
    bool m_bFinished = false;
};

}  // namespace RoadDemo
