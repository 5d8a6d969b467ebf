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
                            // At Play's right end: with touch input the tablets leave the menu's Exit where the
                            // place puts it, over Play's left part.
                            ClickControlUntil(1001, "dialog:game_mode", 20.0, 0.9),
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
