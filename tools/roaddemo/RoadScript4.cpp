// The touch roads of the sample: the short start of a new player on a touch device, and the fourth road, the first
// chapter played by touch on the device "4". Points on a location are taken from its objects and its place where
// the view shows them now, so that the script holds on every screen size and through the view's pan and zoom.

#include "tools/roaddemo/RoadScript.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace RoadDemo {

namespace {

void AddTouchSteps(std::vector<SStep>& road, std::initializer_list<SStep> steps)
{
    road.insert(road.end(), steps);
}

// A point of the current location's place (no object: `x` and `y` in place units), clicked until the condition
// holds.
SStep ClickPlaceUntil(int x, int y, const std::string& condition, double seconds = 20.0)
{
    return ClickObjectUntil("", condition, 0.0, x, y, seconds);
}

// A control's click looked for in the game part's pause.
SStep InPause(SStep step)
{
    step.y = kInPause;
    return step;
}

// From the splash screen to the chapter's first location: the menu and its first-profile dialog, whose OK keeps the
// offered name; the menu's Play, the game mode's Play; then the chapter settled in location1.
void TouchNewGame(std::vector<SStep>& road)
{
    AddTouchSteps(road, {
                            Until("state:menu", 60.0),
                            Until("control:1701", 10.0),
                            Wait(1.0),
                            Checkpoint("menu"),
                            ClickControlUntil(1700, "!control:1701"),
                            Until("dialog:main", 20.0),
                            Wait(1.0),
                            ClickControlUntil(1001, "dialog:game_mode"),
                            Wait(1.0),
                            ClickControlUntil(1506, "!state:menu", 30.0),
                            Until("where:chapter1:location1", 120.0),
                            Until("settled", 20.0),
                            Wait(2.0),
                            Checkpoint("location1"),
                        });
}

// The tutorial's two click-to-continue steps, each tapped away once it shows, on the wall between the keeper and
// the note.
void TouchTutorial(std::vector<SStep>& road)
{
    AddTouchSteps(road, {
                            Until("tutorial-waits-click", 30.0),
                            ClickPlaceUntil(470, 90, "!tutorial-waits-click"),
                            Until("tutorial-waits-click", 30.0),
                            ClickPlaceUntil(470, 90, "!tutorial-waits-click"),
                            Wait(1.5),
                        });
}

std::vector<SStep> MakeTouchStart()
{
    std::vector<SStep> road;
    TouchNewGame(road);
    TouchTutorial(road);
    // 25 place units left of the clock's face: a finger's square there (30 pixels) reaches the rectangle half as
    // large again that the small screens give the face (16 units wider on each side), not the face itself.
    AddTouchSteps(road, {
                            ClickObjectUntil("clock_face", "settled", 0.0, -25),
                            Wait(1.5),
                            Checkpoint("clock"),
                        });
    return road;
}

std::vector<SStep> MakeRoad4()
{
    std::vector<SStep> road;
    TouchNewGame(road);
    TouchTutorial(road);
    // The view pinched open about the room's middle, dragged along the wall, and pinched shut again.
    AddTouchSteps(road, {
                            Pinch(480, 280, 120, 300, 1.0),
                            Until("zoomed", 10.0),
                            Wait(1.0),
                            Checkpoint("zoomed"),
                            Press(480, 280),
                            Move(460, 280),
                            Move(420, 280),
                            Move(370, 280),
                            Move(330, 280),
                            Release(330, 280),
                            Wait(1.0),
                            Checkpoint("panned"),
                            Pinch(480, 280, 300, 100, 1.0),
                            Until("!zoomed", 10.0),
                            Wait(1.0),
                        });
    // The key tapped into the inventory, then carried by the finger from its cell to the door, which opens.
    AddTouchSteps(road, {
                            ClickObjectUntil("key", "where:[key]"),
                            Wait(3.0),
                            DragItem("key", "door"),
                            Until("where:/door_open", 10.0),
                            Wait(2.0),
                            Checkpoint("door"),
                        });
    // The coin on the floor tapped: it flies to the coin counter, and the panel rises while it flies and a while
    // after; the first coin's balloon, telling what coins buy, is tapped away.
    AddTouchSteps(road, {
                            ClickObjectUntil("coin", "panel-up"),
                            Wait(0.5),
                            Checkpoint("panel"),
                            Until("balloon", 10.0),
                            Wait(1.0),
                            BalloonButton(),
                            Wait(1.0),
                        });
    // The workshop's tool cabinet, a window location over the workshop.
    AddTouchSteps(road, {
                            ClickObjectUntil("to_workshop", "location:workshop"),
                            Until("settled", 20.0),
                            Wait(1.0),
                            ClickObjectUntil("to_cabinet", "location:cabinet"),
                            Until("settled", 20.0),
                            Wait(1.0),
                            Checkpoint("window"),
                        });
    // The pause menu's guide: the HUD's pause button, the pause's guide button, the guide shown; a tap outside it
    // closes it, and the pause's Resume returns to the play.
    AddTouchSteps(road, {
                            ClickControlUntil(1001, "pause"),
                            Wait(1.0),
                            InPause(ClickControlUntil(1005, "guide")),
                            Wait(1.0),
                            Checkpoint("guide"),
                            ClickUntil(100, 100, "!guide"),
                            Wait(1.0),
                            InPause(ClickControlUntil(1001, "!pause")),
                            Wait(1.0),
                        });
    // The cabinet closed by its back button, the workshop left for location1.
    AddTouchSteps(road, {
                            ClickObjectUntil("back_cabinet", "location:workshop"),
                            Until("settled", 20.0),
                            Wait(1.0),
                            ClickObjectUntil("back_workshop", "location:location1"),
                            Until("settled", 20.0),
                            Wait(1.0),
                        });
    // The safe's roll turned until it shows 7, the note's code: the safe opens into the scene, whose list shows its
    // twelve words.
    AddTouchSteps(road, {
                            Until("puzzle-open", 20.0),
                            Solve("safe"),
                            Until("location:ho1", 30.0),
                            Until("settled", 20.0),
                            Wait(2.0),
                            Checkpoint("twelve_words"),
                        });
    for (const char* pItem : {"feather", "candle", "book", "shell", "cup", "spoon", "ring", "bell", "anchor",
                              "bottle", "leaf", "star"})
        AddTouchSteps(road, {
                                ClickObjectUntil(pItem, std::string("hidden:") + pItem),
                                Wait(1.0),
                            });
    // Back in location1 the piano opens; its tune of keys 2, 0, 1 ends the chapter, and the next of the order loads.
    AddTouchSteps(road, {
                            Until("state:minigame", 40.0),
                            Until("minigame-playing", 20.0),
                            Wait(1.0),
                            Solve("piano"),
                            Until("minigame-won", 20.0),
                            Until("log:spr/chapter4/loading.spr", 60.0),
                            Until("where:chapter4:location1", 60.0),
                            Until("settled", 20.0),
                            Wait(2.0),
                            Checkpoint("chapter_end"),
                        });
    return road;
}

}  // namespace

const std::vector<SStep>& TouchStart()
{
    static const std::vector<SStep> s_road = MakeTouchStart();
    return s_road;
}

const std::vector<SStep>& Road4()
{
    static const std::vector<SStep> s_road = MakeRoad4();
    return s_road;
}

}  // namespace RoadDemo
