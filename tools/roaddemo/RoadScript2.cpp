// The second road of the sample: the main menu's dialogs, then the first chapter's quest objects, items, rooms and
// every mini-game of its hall, then the chapter's end and the trophy room.

#include "tools/roaddemo/RoadScript.h"
#include "tools/samplegame/MiniGamesHall.h"

namespace RoadDemo {

namespace {

// The middle of a rectangle of the sample's content.
SStep ClickObjectUntil(const Content::SPlaceObject& object, const std::string& condition, double seconds = 20.0)
{
    return ClickUntil(static_cast<int>(object.x + object.width / 2.0f),
                      static_cast<int>(object.y + object.height / 2.0f), condition, seconds);
}

// A control of the running mini-game's frame, or of its question whether to skip it.
SStep InMiniGame(SStep step)
{
    step.y = kInMiniGame;
    return step;
}

// A button of the running mini-game's question whether to skip it.
SStep InSkipQuestion(SStep step)
{
    step.y = kInSkipQuestion;
    return step;
}

void Add(std::vector<SStep>& road, std::initializer_list<SStep> steps) { road.insert(road.end(), steps); }

// The right button puts the held item back into its cell: a tool whose work is done is not carried to the next
// click, where it would be used on a door or a back button it does not fit.
SStep PutBack()
{
    return RightClick();
}

// Options from the main menu: the music's volume down and the screen mode switched, kept by OK; opened again and left
// by Cancel; opened once more to switch the screen back.
void MenuOptions(std::vector<SStep>& road)
{
    Add(road, {
        ClickControlUntil(1005, "dialog:options"),
        Wait(1.0),
        Checkpoint("options"),
        ClickControlUntil(1504, "slider-at-most:1504:40", 20.0, 0.25),
        ClickControlUntil(1502, "checked:1502"),
        Wait(0.5),
        Checkpoint("options_changed"),
        ClickControlUntil(1500, "dialog:main", 30.0),
        Wait(1.5),
        Checkpoint("options_kept"),
        ClickControlUntil(1005, "dialog:options"),
        Wait(1.0),
        Checkpoint("options_reopened"),
        ClickControlUntil(1503, "!slider-at-most:1503:90", 20.0, 0.95),
        ClickControlUntil(1501, "dialog:main", 30.0),
        Wait(1.0),
        ClickControlUntil(1005, "dialog:options"),
        ClickControlUntil(1502, "!checked:1502"),
        ClickControlUntil(1500, "dialog:main", 30.0),
        Wait(1.5),
        Checkpoint("options_back"),
    });
}

// The extras, and a track of the music player.
void MenuExtras(std::vector<SStep>& road)
{
    Add(road, {
        ClickControlUntil(1002, "dialog:extras"),
        Wait(1.0),
        Checkpoint("extras"),
        ClickControlUntil(1804, "dialog:music"),
        Wait(1.0),
        ClickControlUntil(3200, "control:3300"),
        Wait(1.5),
        Checkpoint("music_track"),
        ClickControlUntil(3001, "!dialog:music"),
        Until("dialog:extras", 20.0),
        ClickControlUntil(1801, "dialog:main", 30.0),
        Wait(1.0),
    });
}

// Every game of the hall from its stand: won by its solver, the stones skipped through the frame's question.
void HallGames(std::vector<SStep>& road)
{
    const std::vector<SampleGame::SHallGame> games = SampleGame::HallGames(1);
    for (size_t i = 0; i < games.size(); ++i) {
        const std::string& name = games[i].name;
        Add(road, {
            ClickObjectUntil(SampleGame::HallStand(i), "state:minigame"),
            Until("minigame-playing", 20.0),
            Wait(1.0),
            Checkpoint("game_" + name),
        });
        if (name == "stones") {
            Add(road, {
                Until("minigame-skip-charged", 60.0),
                Wait(0.5),
                InMiniGame(ClickControlUntil(1002, "minigame-skip-asked")),
                Wait(1.0),
                Checkpoint("skip_asked"),
                // "Yes" of the question: clicked while the question takes input, and not again once it closes.
                InSkipQuestion(ClickControlUntil(1001, "!state:minigame", 30.0)),
                Until("settled", 20.0),
                Wait(1.0),
                Checkpoint("stones_skipped"),
            });
            continue;
        }
        Add(road, {
            Solve(name),
            Until("minigame-won", 30.0),
            Until("minigame-complete-text", 10.0),
            Checkpoint("won_" + name),
            Until("!state:minigame", 40.0),
            Until("settled", 20.0),
            Wait(0.5),
        });
    }
}

// The workshop behind location1's sign, its widgets and its painting coloured in, and each quest room off it with its
// puzzle: the clock's hands set, the code lock's wheels turned and opened, the crypt's skulls taken from its floor
// into the skull lock, the tower's lens wiped and its telescope turned into focus, the study's chalk board wiped; then
// the workshop's cabinet window and its lift's cutscene back to location1.
void QuestRooms(std::vector<SStep>& road)
{
    Add(road, {
        ClickUntil(920, 468, "location:workshop"),
        Until("settled", 20.0),
        Until("puzzle-open", 20.0),
        Wait(1.0),
        Checkpoint("workshop"),
        // The dial turns an eighth; the lever's knob is carried down its track.
        Click(247, 360),
        Wait(1.0),
        Press(400, 290),
        Move(400, 340),
        Move(400, 400),
        Move(400, 450),
        Release(400, 450),
        Wait(1.0),
        Checkpoint("dial_and_lever"),
        // The brush under the painting taken up and carried across it until the picture is coloured in.
        ClickUntil(650, 532, "hidden:paintbrush"),
        Wait(1.0),
        SelectItem("paintbrush"),
        Solve("canvas"),
        Until("!puzzle-open", 30.0),
        Wait(1.0),
        Checkpoint("painting_done"),
        PutBack(),
        Until("!holding:paintbrush", 10.0),
    });
    const char* const rooms[] = {"clockroom", "vault", "crypt", "tower", "study"};
    for (int i = 0; i < 5; ++i) {
        const std::string room = rooms[i];
        Add(road, {
            ClickUntil(130 + 180 * i, 150, "location:" + room),
            Until("settled", 20.0),
            Until("puzzle-open", 20.0),
            Wait(1.0),
            Checkpoint(room),
        });
        if (room == "vault") {
            // The wheels scrolled to the code, then "Open" turns the valve and the lock opens.
            Add(road, {Solve("code_lock"), Wait(0.5), Checkpoint("code_lock_set"),
                       ClickUntil(512, 402, "!puzzle-open", 30.0), Wait(1.0), Checkpoint("code_lock_open")});
        }
        if (room == "crypt") {
            // The three skulls of the floor into the lock's empty slots, then each turned to face its target.
            Add(road, {ClickUntil(494, 524, "where:skull_item_1"), Wait(2.0), ClickUntil(644, 524, "where:skull_item_2"),
                       Wait(2.0), ClickUntil(794, 524, "where:skull_item_3"), Wait(3.0), Checkpoint("skulls_taken"),
                       Solve("skull_lock"), Until("!puzzle-open", 30.0), Wait(1.0), Checkpoint("skull_lock_open")});
        }
        if (room == "tower") {
            // The soft brush from the tower's floor wipes the telescope's lens; its rings are turned into focus.
            Add(road, {ClickUntil(792, 532, "hidden:brush_soft"), Wait(1.0), SelectItem("brush_soft"),
                       Solve("canvas"), Wait(1.0), Checkpoint("lens_wiped"), Solve("telescope"),
                       Until("!puzzle-open", 30.0), Wait(1.0), Checkpoint("telescope_focused")});
        }
        if (room == "study") {
            // The cloth from the study's floor wipes the chalk board clean.
            Add(road, {ClickUntil(788, 520, "hidden:cloth"), Wait(1.0), SelectItem("cloth"), Solve("canvas"),
                       Until("!puzzle-open", 30.0), Wait(1.0), Checkpoint("board_wiped"), PutBack(),
                       Until("!holding:cloth", 10.0)});
        }
        if (room == "clockroom") {
            // Both hands carried to their answers: the clock opens.
            Add(road, {Solve("clock"), Until("!puzzle-open", 20.0), Wait(1.0), Checkpoint("clock_solved")});
        }
        Add(road, {
            ClickUntil(84, 524, "location:workshop"),
            Until("settled", 20.0),
            Wait(0.5),
        });
    }
    // The tool cabinet opens as a window over the workshop: the crank on its shelf taken, its back button closes it.
    // The crank used on the lift rides it down: the cutscene, its rumble heard, leads into location1 by itself.
    Add(road, {
        ClickUntil(930, 258, "location:cabinet"),
        Until("settled", 20.0),
        Wait(1.0),
        Checkpoint("cabinet_open"),
        ClickUntil(432, 284, "where:crank"),
        Wait(3.0),
        Checkpoint("cabinet_crank"),
        ClickUntil(512, 444, "location:workshop"),
        Until("settled", 20.0),
        Wait(1.0),
        Checkpoint("cabinet_closed"),
        SelectItem("crank"),
        Wait(0.5),
        Click(930, 348),
        Until("location:lift", 20.0),
        Until("settled", 20.0),
        Until("transition-sound:lift_rumble", 5.0),
        // The ride lasts five seconds: the frame is taken once the panel's and the messages' fades are over.
        Wait(2.0),
        Checkpoint("lift_cutscene"),
        Until("location:location1", 30.0),
        Until("settled", 20.0),
        Wait(1.0),
        Checkpoint("lift_arrived"),
    });
}

std::vector<SStep> MakeRoad2()
{
    std::vector<SStep> road;
    // The splash and the intro video run by themselves into the menu and its first-profile dialog; the first
    // profile keeps the offered name.
    Add(road, {
        Until("state:menu", 60.0),
        Until("control:1701", 10.0),
        Wait(1.0),
        ClickUntil(512, 444, "!control:1701"),
        Until("dialog:main", 20.0),
        Wait(1.0),
        Checkpoint("menu"),
    });
    MenuOptions(road);
    MenuExtras(road);
    // Play and the game mode's Play start the new game.
    Add(road, {
        ClickControlUntil(1001, "dialog:game_mode"),
        Wait(1.0),
        ClickControlUntil(1506, "!state:menu", 30.0),
        Until("location:location1", 90.0),
        Wait(2.0),
        Checkpoint("location1"),
        // The tutorial's two click-to-continue steps, the second naming the key.
        Until("tutorial-waits-click", 30.0),
        ClickUntil(700, 620, "!tutorial-waits-click"),
        Until("tutorial-waits-click", 30.0),
        Wait(1.0),
        Checkpoint("tutorial_step"),
        ClickUntil(700, 620, "!tutorial-waits-click"),
        Wait(1.5),
        // The key, the coin (it flies to the counter), the help button beside the safe and the mirror turned to
        // its answer.
        ClickUntil(362, 520, "where:[key]"),
        Wait(3.0),
        // The first coin earns an achievement, whose notice slides in, and a balloon telling what coins buy.
        ClickUntil(620, 500, "coins:1"),
        Until("balloon", 10.0),
        Wait(1.0),
        Checkpoint("coin"),
        BalloonButton(),
        Wait(1.0),
        ClickUntil(746, 196, "balloon"),
        Wait(1.0),
        Checkpoint("help_button"),
        BalloonButton(),
        Wait(1.0),
        Click(824, 324),
        Wait(0.8),
        Click(824, 324),
        Wait(1.5),
        Checkpoint("mirror"),
        // The key on the door.
        ClickUntil(206, 662, "holding:key"),
        Wait(0.5),
        Click(180, 320),
        Until("where:/door_open", 10.0),
        Wait(2.0),
        Checkpoint("door"),
        // The open door shows the slider: its thumb carried to the top stop, then two stops down to its answer.
        Press(932, 264),
        Move(932, 200),
        Move(932, 100),
        Release(932, 100),
        Wait(1.0),
        Press(932, 264),
        Move(932, 296),
        Move(932, 328),
        Release(932, 328),
        Wait(1.5),
        Checkpoint("slider"),
        // Into the hall: the rope and the hook combined into the grapnel, the map's two halves made one.
        ClickUntil(65, 500, "location:location2"),
        Until("settled", 20.0),
        Wait(1.0),
        ClickUntil(332, 560, "where:rope"),
        Wait(3.0),
        ClickUntil(444, 524, "where:hook"),
        Wait(3.0),
        ClickUntil(206, 661, "holding:rope"),
        Wait(0.5),
        Click(287, 661),
        Until("where:grapnel", 10.0),
        Wait(2.0),
        Checkpoint("combined"),
        ClickUntil(640, 564, "hidden:map_left"),
        Wait(3.0),
        ClickUntil(780, 524, "hidden:map_right"),
        Wait(3.0),
        Checkpoint("composite"),
        // The hall's four coins: five with location1's, the price of the trophy room's vase.
        ClickUntil(220, 540, "coins:2"),
        Wait(1.0),
        ClickUntil(540, 540, "coins:3"),
        Wait(1.0),
        ClickUntil(880, 540, "coins:4"),
        Wait(1.0),
        ClickUntil(940, 540, "coins:5"),
        Wait(1.5),
        Checkpoint("coins"),
    });
    HallGames(road);
    Add(road, {
        ClickObjectUntil(SampleGame::HallBack(), "location:location1"),
        Until("settled", 20.0),
        Wait(1.0),
    });
    QuestRooms(road);
    // The safe's roll clicked three times, a tenth of a turn each, shows 7, the note's code: the safe opens into the
    // hidden-object scene, whose three items end it; the piano that follows ends the chapter.
    // The skip button, charged by the time spent in location1, is used up by its click.
    Add(road, {
        Until("charged:skip_button", 120.0),
        Wait(0.5),
        Checkpoint("skip_button_charged"),
        ClickUntil(880, 60, "hidden:skip_button"),
        Wait(1.0),
        Checkpoint("skip_button_used"),
    });
    Add(road, {
        Click(580, 280, 0.2),
        Wait(0.5),
        Click(580, 280, 0.2),
        Wait(0.5),
        Click(580, 280, 0.2),
        Until("location:ho1", 30.0),
        Wait(2.0),
        Checkpoint("ho1"),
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
        Until("minigame-complete-text", 10.0),
        Checkpoint("piano_won"),
        Until("log:spr/chapter4/loading.spr", 60.0),
        Until("location:location1", 60.0),
        Wait(2.0),
        Checkpoint("chapter_end"),
    });
    // Escape, "Main menu" and "Yes" save the chapter and leave for the menu.
    Add(road, {
        Key("Escape"),
        Wait(1.5),
        Click(512, 449),
        Wait(1.5),
        Click(432, 426),
        Until("state:menu", 30.0),
        Until("dialog:main", 20.0),
        Wait(1.0),
        Checkpoint("menu_after_chapter"),
    });
    // The trophy room: the vase bought with the coins of the hall.
    Add(road, {
        ClickControlUntil(1007, "dialog:trophy_room"),
        Wait(1.5),
        Checkpoint("trophy_room"),
        Move(250, 390),
        Wait(1.5),
        ClickUntil(250, 390, "dialog:trophy_buy"),
        Wait(1.0),
        Checkpoint("trophy_buy"),
        ClickControlUntil(2010, "trophy-owned:0"),
        Until("dialog:trophy_room", 20.0),
        Wait(1.5),
        Checkpoint("trophy_bought"),
        ClickControlUntil(2006, "dialog:main", 30.0),
        Wait(1.0),
        Checkpoint("road_end"),
    });
    return road;
}

}  // namespace

const std::vector<SStep>& Road2()
{
    static const std::vector<SStep> s_road = MakeRoad2();
    return s_road;
}

}  // namespace RoadDemo
