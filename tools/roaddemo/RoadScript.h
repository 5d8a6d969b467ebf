#pragma once
// The road demo's script: a table of steps that drives the sample game as a player would, from the start-up to the
// end of the first chapter. Each step waits, clicks, presses a key, types or names a checkpoint; the recorder runs
// them one after another, frame by frame, and the checkpoints mark the frames a replay compares.

#include <string>
#include <vector>

namespace RoadDemo {

enum class EStepKind {
    // Lets the game run for `seconds` of game time.
    Wait,
    // Waits until the condition `text` holds, for at most `seconds` of game time (the road fails after that).
    Until,
    // Moves the pointer to (x, y), presses the left button, holds it for `hold` seconds of game time (one frame at
    // least) and lets it go.
    Click,
    // Clicks as Click until the condition `text` holds, again every two seconds, for at most `seconds`.
    ClickUntil,
    // Moves the pointer to (x, y) without a press and leaves it there.
    Move,
    // Presses and releases the key named `text` ("Escape", "Return", "Space", "Backspace").
    Key,
    // Types the characters of `text`.
    Type,
    // Names the frame drawn now: a replay writes its checksum under this name.
    Checkpoint,
};

struct SStep {
    EStepKind kind = EStepKind::Wait;
    std::string text;
    int x = 0;
    int y = 0;
    double seconds = 0.0;
    double hold = 0.0;
};

SStep Wait(double seconds);
SStep Until(const std::string& condition, double seconds = 30.0);
SStep Click(int x, int y, double heldSeconds = 0.0);
SStep ClickUntil(int x, int y, const std::string& condition, double seconds = 20.0);
SStep Move(int x, int y);
SStep Key(const std::string& name);
SStep Type(const std::string& text);
SStep Checkpoint(const std::string& name);

// What a step does, for messages: "click 512,300", "until location:ho1".
std::string Describe(const SStep& step);

// The road of the sample game's first chapter. Conditions:
//   "state:menu", "state:game", "state:minigame"  the current screen is the main menu, the game part, a mini-game
//   "control:ID"                                   a shown, unblocked control of the id is on the desktop
//   "!CONDITION"                                   the condition does not hold
//   "location:NAME"                                the game part's current location is NAME
//   "minigame-won"                                 the running mini-game is won
//   "hint-charged"                                 the game part's hint has charged fully
//   "hint-used"                                    the game part has given a hint in a location or a scene
//   "log:TEXT"                                     the game's log has shown TEXT since the step began
const std::vector<SStep>& Road();

}  // namespace RoadDemo
