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
    // Clicks as Click until the condition `text` holds, again every two seconds, for at most `seconds`; a click made
    // again is left out when the condition holds by the time it would press.
    ClickUntil,
    // Moves the pointer to (x, y) without a press and leaves it there.
    Move,
    // Presses and releases the key named `text` ("Escape", "Return", "Space", "Backspace").
    Key,
    // Types the characters of `text`.
    Type,
    // Names the frame drawn now: a replay writes its checksum under this name.
    Checkpoint,
    // Moves the pointer to (x, y) and presses the left button there, or lets it go there; a Move between the two
    // drags.
    Press,
    Release,
    // Clicks the right button where the pointer is.
    RightClick,
    // Clicks the middle of the shown control of the id `x` until the condition `text` holds (as ClickUntil); the
    // control is looked for on the desktop, or, with `y` kInMiniGame, in the running mini-game's frame, with
    // kInSkipQuestion, in the running mini-game's question whether to skip it, with kInBalloon, in the game part's
    // balloon, or, with kInPause, in the game part's pause. A disabled control takes no click: the step waits until it is enabled, and once the step has
    // clicked, a control gone or disabled (its dialog closing on the click) is not clicked again.
    ClickControlUntil,
    // Wins the running mini-game by the clicks its solver named `text` reads off the game: the solver looks at the
    // game as a player looks at the screen and answers with the next few steps, then is asked again, until the game
    // is won or the solver has nothing more to do.
    Solve,
    // Takes the inventory's item of the block named `text` up from its cell (found anew at each attempt) until the
    // player holds it.
    SelectItem,
    // Clicks the current location's quest object of the block named `object` where it is drawn now (found anew at
    // each attempt, through the view's pan and zoom): at `along` across its place rectangle from its left edge (0)
    // to its right (1), `x` place units further right and `y` further down of its middle, until the condition `text`
    // holds (as ClickUntil).
    ClickObjectUntil,
    // Two fingers on either side of (x, y), `spreadFrom` pixels apart, move apart (or together) to `spreadTo`
    // pixels in `seconds` of game time and are lifted. Only with touch input.
    Pinch,
    // Presses the inventory's item of the block named `item` in its cell, carries it in a few frames to where the
    // current location's quest object `object` is drawn now and lets it go there.
    DragItem,
};

constexpr int kInMiniGame = 1;
constexpr int kInBalloon = 2;
constexpr int kInSkipQuestion = 3;
constexpr int kInPause = 4;

struct SStep {
    EStepKind kind = EStepKind::Wait;
    std::string text;
    int x = 0;
    int y = 0;
    double seconds = 0.0;
    double hold = 0.0;
    // How often a solver step has been asked.
    int round = 0;
    // What a solver keeps between its answers.
    int memo = 0;
    // Where across a control its click falls, from its left edge (0) to its right (1).
    double along = 0.5;
    // A press's or a release's (x, y) is a point of the current location's place, found where the view shows it
    // now, instead of a point of the screen.
    bool place = false;
    // The quest object a step clicks or carries an item to, and the item it carries.
    std::string object;
    std::string item;
    // A pinch's distances between its fingers.
    int spreadFrom = 0;
    int spreadTo = 0;
};

SStep Wait(double seconds);
SStep Until(const std::string& condition, double seconds = 30.0);
SStep Click(int x, int y, double heldSeconds = 0.0);
SStep ClickUntil(int x, int y, const std::string& condition, double seconds = 20.0);
SStep Move(int x, int y);
SStep Key(const std::string& name);
SStep Type(const std::string& text);
SStep Checkpoint(const std::string& name);
SStep Press(int x, int y);
SStep Release(int x, int y);
SStep RightClick();
SStep ClickControlUntil(int id, const std::string& condition, double seconds = 20.0, double along = 0.5);
SStep Solve(const std::string& solver);
SStep SelectItem(const std::string& item, double seconds = 20.0);
SStep ClickObjectUntil(const std::string& object, const std::string& condition, double along = 0.5, int dx = 0,
                       int dy = 0, double seconds = 20.0);
SStep Pinch(int x, int y, int spreadFrom, int spreadTo, double seconds);
SStep DragItem(const std::string& item, const std::string& object);
// The button of the game part's balloon, clicked until the balloon is gone.
SStep BalloonButton();
// A press or a release at a point of the current location's place.
SStep PressPlace(int x, int y);
SStep ReleasePlace(int x, int y);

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

// The second road: from the main menu through the options, the extras and the trophy room, then the first
// chapter's quest objects, items and rooms, and every mini-game of its hall. Its further conditions:
//   "minigame-playing"                             the running mini-game has faded in and takes input
//   "minigame-skip-charged"                        the running mini-game's skip button has charged fully
//   "minigame-skip-asked"                          the running mini-game asks whether to skip it
//   "minigame-complete-text"                       the won mini-game shows its "complete" text at least half
//                                                  faded in
//   "dialog:NAME"                                  the main menu shows its dialog NAME ("options", "extras",
//                                                  "trophy_room", "trophy_buy", "main") settled
//   "coins:N"                                      the player's profile holds N coins or more
//   "puzzle:NAME"                                  the current location's open puzzle is the block NAME
//   "solved:NAME"                                  the quest object or puzzle block NAME is solved
//   "achievement-shown"                            an achievement's notice is on the screen
//   "charged:NAME"                                 the skip button object NAME has charged fully
//   "transition-sound:NAME"                        the cutscene's transition sound is NAME and the chapter's bank
//                                                  plays it now
const std::vector<SStep>& Road2();

// The third road: from a new profile through every chapter of the chapter order to the credits and back into the
// menu, then the bonus chapter the menu opens and back into the menu. Its further conditions:
//   "state:credits"                                the current screen is the credits
const std::vector<SStep>& Road3();

// The fourth road: from a new profile with touch input on the device "4" (960 x 640), by taps, drags and a pinch,
// through the menu, the first chapter's view panned and zoomed, a pickup dragged to its use, the hidden-object scene
// of twelve words, a window location, the pause menu's guide and the piano to the chapter's end. Its further
// conditions:
//   "zoomed"                                       the game part's pan and zoom view shows the location enlarged
//   "panel-up"                                     the current location's panel has risen all the way
//   "pause"                                        the game part's pause is open and shown whole
//   "guide"                                        the strategy guide is open and shown whole
const std::vector<SStep>& Road4();

// The short start of a new player with touch input (the fifth script, "--road 5", with "--touch DEVICE"): the menu,
// the first profile, the game mode and the chapter's first location with its tutorial's welcome clicked away; then a
// tap a little left of the wall clock's face.
const std::vector<SStep>& TouchStart();

// The road of that number (1 to 5); null for another.
const std::vector<SStep>* RoadOf(int number);

}  // namespace RoadDemo
