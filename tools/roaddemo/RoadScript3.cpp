// The third road of the sample: the whole story from a new profile. The first two chapters of the order played
// through their key, door, safe, hidden-object scene and piano; the three story rooms that follow, each by its
// thing picked up and used; the credits after the last, back into the menu; the bonus chapter the menu then
// opens, back into the menu again; and the chapter view of the extras.

#include "tools/roaddemo/RoadScript.h"
#include "tools/samplegame/SampleGame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace RoadDemo {

namespace {

void AddSteps(std::vector<SStep>& road, std::initializer_list<SStep> steps) { road.insert(road.end(), steps); }

// The chapter of that number in file names has started: its room is shown and settled.
void ChapterStart(std::vector<SStep>& road, int32_t nChapter)
{
    const std::string chapter = "chapter" + std::to_string(nChapter);
    AddSteps(road, {
                       Until("where:" + chapter + ":location1", 120.0),
                       Until("settled", 20.0),
                       Wait(2.0),
                       Checkpoint(chapter),
                   });
}

// A chapter made by the road's routine (the first of the order, whose tutorial takes the first two clicks, or the
// second): the key picked up and used on the door, the safe's roll turned three times to 7, the scene's three items
// found and the piano's tune of keys 2, 0, 1.
void RoadChapter(std::vector<SStep>& road, bool bTutorial)
{
    if (bTutorial)
        AddSteps(road, {
                           Until("tutorial-waits-click", 30.0),
                           ClickUntil(700, 620, "!tutorial-waits-click"),
                           Until("tutorial-waits-click", 30.0),
                           ClickUntil(700, 620, "!tutorial-waits-click"),
                           Wait(1.5),
                       });
    AddSteps(road, {
                       ClickUntil(362, 520, "where:[key]"),
                       Wait(3.0),
                       SelectItem("key"),
                       Wait(0.5),
                       Click(180, 320),
                       Until("where:/door_open", 10.0),
                       Wait(2.0),
                       Click(580, 280, 0.2),
                       Wait(0.5),
                       Click(580, 280, 0.2),
                       Wait(0.5),
                       Click(580, 280, 0.2),
                       Until("location:ho1", 30.0),
                       Until("settled", 20.0),
                       Wait(1.0),
                       Click(220, 266),
                       Wait(1.5),
                       Click(546, 418),
                       Wait(1.5),
                       Click(826, 266),
                       Until("state:minigame", 40.0),
                       Until("minigame-playing", 20.0),
                       Wait(1.0),
                       Solve("piano"),
                       Until("minigame-won", 20.0),
                   });
}

// A story room: its thing picked up, taken from its cell and used on what stands in the room.
void StoryChapter(std::vector<SStep>& road, int32_t nChapter)
{
    const SampleGame::SStoryRoom room = SampleGame::StoryRoom();
    const std::string item = SampleGame::StoryItem(nChapter);
    AddSteps(road, {
                       ClickUntil(room.itemX, room.itemY, "where:[" + item + "]"),
                       Wait(3.0),
                       SelectItem(item),
                       Wait(0.5),
                       Click(room.targetX, room.targetY),
                       Until("!where:chapter" + std::to_string(nChapter) + ":", 60.0),
                   });
}

std::vector<SStep> MakeRoad3()
{
    std::vector<SStep> road;
    // The splash and the intro video run by themselves into the menu and its first-profile dialog; the first
    // profile keeps the offered name; Play and the game mode's Play start the new game.
    AddSteps(road, {
                       Until("state:menu", 60.0),
                       Until("control:1701", 10.0),
                       Wait(1.0),
                       ClickUntil(512, 444, "!control:1701"),
                       Until("dialog:main", 20.0),
                       Wait(1.0),
                       ClickControlUntil(1001, "dialog:game_mode"),
                       Wait(1.0),
                       ClickControlUntil(1506, "!state:menu", 30.0),
                   });
    // The chapter order: 0, 3, 2, 1, 4 are the files "chapter1", "chapter4", "chapter3", "chapter2", "chapter5".
    ChapterStart(road, 1);
    RoadChapter(road, true);
    ChapterStart(road, 4);
    RoadChapter(road, false);
    for (int32_t nChapter : {3, 2, 5}) {
        ChapterStart(road, nChapter);
        StoryChapter(road, nChapter);
    }
    // The end of the fifth is the story's: the credits roll and end by themselves in the menu, whose chain breaks
    // open the bonus chapter.
    AddSteps(
        road,
        {
            Until("state:credits", 60.0),
            Wait(4.0),
            Checkpoint("credits"),
            Until("state:menu", 60.0),
            Until("dialog:main", 30.0),
            Wait(2.0),
            Checkpoint("menu_after_credits"),
            // The extras' bonus chapter replays the last slot of the order ("chapter6"), which leads back into the menu.
            ClickControlUntil(1002, "dialog:extras"),
            Wait(1.0),
            ClickControlUntil(1803, "!state:menu", 30.0),
        });
    ChapterStart(road, 6);
    StoryChapter(road, 6);
    // The extras' View zooms onto the board of chapters, the bonus chapter marked done, and its Back zooms out.
    AddSteps(road, {
                       Until("state:menu", 60.0),
                       Until("dialog:main", 30.0),
                       Wait(2.0),
                       Checkpoint("menu_after_bonus"),
                       ClickControlUntil(1002, "dialog:extras"),
                       Wait(1.0),
                       ClickControlUntil(1806, "chapter-view", 10.0),
                       Wait(0.5),
                       Checkpoint("chapter_view"),
                       ClickControlUntil(1113, "!chapter-view", 10.0),
                       Until("dialog:extras", 10.0),
                   });
    return road;
}

}  // namespace

const std::vector<SStep>& Road3()
{
    static const std::vector<SStep> s_road = MakeRoad3();
    return s_road;
}

}  // namespace RoadDemo
