#include "tools/roaddemo/RoadScript.h"

namespace RoadDemo {

SStep Wait(double seconds)
{
    SStep step;
    step.kind = EStepKind::Wait;
    step.seconds = seconds;
    return step;
}

SStep Until(const std::string& condition, double seconds)
{
    SStep step;
    step.kind = EStepKind::Until;
    step.text = condition;
    step.seconds = seconds;
    return step;
}

SStep Click(int x, int y, double heldSeconds)
{
    SStep step;
    step.kind = EStepKind::Click;
    step.x = x;
    step.y = y;
    step.hold = heldSeconds;
    return step;
}

SStep ClickUntil(int x, int y, const std::string& condition, double seconds)
{
    SStep step;
    step.kind = EStepKind::ClickUntil;
    step.x = x;
    step.y = y;
    step.text = condition;
    step.seconds = seconds;
    return step;
}

SStep Move(int x, int y)
{
    SStep step;
    step.kind = EStepKind::Move;
    step.x = x;
    step.y = y;
    return step;
}

namespace {
// A step that carries only its kind and a text.
SStep TextStep(EStepKind kind, const std::string& text)
{
    SStep step;
    step.kind = kind;
    step.text = text;
    return step;
}
}  // namespace

SStep Key(const std::string& name) { return TextStep(EStepKind::Key, name); }

SStep Type(const std::string& text) { return TextStep(EStepKind::Type, text); }

SStep Checkpoint(const std::string& name) { return TextStep(EStepKind::Checkpoint, name); }

SStep Press(int x, int y)
{
    SStep step = Move(x, y);
    step.kind = EStepKind::Press;
    return step;
}

SStep Release(int x, int y)
{
    SStep step = Move(x, y);
    step.kind = EStepKind::Release;
    return step;
}

SStep RightClick()
{
    SStep step;
    step.kind = EStepKind::RightClick;
    return step;
}

SStep ClickControlUntil(int id, const std::string& condition, double seconds, double along)
{
    SStep step = ClickUntil(id, 0, condition, seconds);
    step.kind = EStepKind::ClickControlUntil;
    step.along = along;
    return step;
}

SStep Solve(const std::string& solver) { return TextStep(EStepKind::Solve, solver); }

SStep SelectItem(const std::string& item, double seconds)
{
    SStep step = TextStep(EStepKind::SelectItem, item);
    step.seconds = seconds;
    return step;
}

SStep ClickObjectUntil(const std::string& object, const std::string& condition, double along, int dx, int dy,
                       double seconds)
{
    SStep step = ClickUntil(dx, dy, condition, seconds);
    step.kind = EStepKind::ClickObjectUntil;
    step.object = object;
    step.along = along;
    return step;
}

SStep Pinch(int x, int y, int spreadFrom, int spreadTo, double seconds)
{
    SStep step = Move(x, y);
    step.kind = EStepKind::Pinch;
    step.spreadFrom = spreadFrom;
    step.spreadTo = spreadTo;
    step.seconds = seconds;
    return step;
}

SStep BalloonButton()
{
    SStep step = ClickControlUntil(1002, "!balloon");
    step.y = kInBalloon;
    return step;
}

SStep PressPlace(int x, int y)
{
    SStep step = Press(x, y);
    step.place = true;
    return step;
}

SStep ReleasePlace(int x, int y)
{
    SStep step = Release(x, y);
    step.place = true;
    return step;
}

SStep DragItem(const std::string& item, const std::string& object)
{
    SStep step;
    step.kind = EStepKind::DragItem;
    step.item = item;
    step.object = object;
    return step;
}

std::string Describe(const SStep& step)
{
    switch (step.kind) {
    case EStepKind::Wait: return "wait " + std::to_string(step.seconds) + " s";
    case EStepKind::Until: return "until " + step.text;
    case EStepKind::Click: return "click " + std::to_string(step.x) + "," + std::to_string(step.y);
    case EStepKind::ClickUntil:
        return "click " + std::to_string(step.x) + "," + std::to_string(step.y) + " until " + step.text;
    case EStepKind::Move: return "move " + std::to_string(step.x) + "," + std::to_string(step.y);
    case EStepKind::Key: return "key " + step.text;
    case EStepKind::Type: return "type " + step.text;
    case EStepKind::Checkpoint: return "checkpoint " + step.text;
    case EStepKind::Press: return "press " + std::to_string(step.x) + "," + std::to_string(step.y);
    case EStepKind::Release: return "release " + std::to_string(step.x) + "," + std::to_string(step.y);
    case EStepKind::RightClick: return "right click";
    case EStepKind::ClickControlUntil: return "click control " + std::to_string(step.x) + " until " + step.text;
    case EStepKind::Solve: return "solve " + step.text + " (answer " + std::to_string(step.round + 1) + ")";
    case EStepKind::SelectItem: return "take up " + step.text + " from the inventory";
    case EStepKind::ClickObjectUntil: return "click " + step.object + " until " + step.text;
    case EStepKind::DragItem: return "drag " + step.item + " to " + step.object;
    case EStepKind::Pinch:
        return "pinch at " + std::to_string(step.x) + "," + std::to_string(step.y) + " from " +
               std::to_string(step.spreadFrom) + " to " + std::to_string(step.spreadTo);
    }
    return "";
}

const std::vector<SStep>& Road()
{
    static const std::vector<SStep> s_road = {
        // The splash and the intro video run by themselves into the menu and its first-profile dialog.
        Until("state:menu", 60.0),
        Until("control:1701", 10.0),
        Wait(1.0),
        Checkpoint("menu"),
        // The first profile keeps the offered name; the menu's Play opens the game mode, whose Play starts the
        // new game ("intro2", then the chapter).
        ClickUntil(512, 444, "!control:1701"),
        Wait(1.5),
        Checkpoint("main_menu"),
        ClickUntil(222, 272, "control:1506"),
        Wait(1.5),
        Checkpoint("game_mode"),
        ClickUntil(412, 488, "!control:1506"),
        Until("location:location1", 90.0),
        Wait(2.0),
        Checkpoint("location1"),
        // The tutorial's two click-to-continue steps take the first two clicks, each once it shows.
        Until("tutorial-waits-click", 30.0),
        ClickUntil(700, 620, "!tutorial-waits-click"),
        Until("tutorial-waits-click", 30.0),
        ClickUntil(700, 620, "!tutorial-waits-click"),
        Wait(1.5),
        // The key picked up into the inventory's first cell, taken from there and used on the door.
        ClickUntil(362, 520, "where:[key]"),
        Wait(3.0),
        Checkpoint("key"),
        ClickUntil(206, 662, "holding:key"),
        Wait(0.5),
        Click(180, 320),
        Until("where:/door_open", 10.0),
        Wait(2.0),
        Checkpoint("door"),
        // Through the hall's door: the rope and the hook on its floor picked up into the first two cells (the key
        // was spent on the door); the pointer resting on the rope's cell names it in a caption; the rope taken and
        // then the hook combine into the grapnel; back to location1.
        ClickUntil(65, 500, "location:location2"),
        Wait(2.0),
        ClickUntil(332, 560, "where:rope"),
        Wait(3.0),
        ClickUntil(444, 524, "where:hook"),
        Wait(3.0),
        Move(206, 661),
        Wait(2.0),
        Checkpoint("item_caption"),
        ClickUntil(206, 661, "holding:rope"),
        Wait(0.5),
        Click(287, 661),
        Until("where:grapnel", 10.0),
        Wait(2.0),
        Checkpoint("combined"),
        ClickUntil(114, 550, "location:location1"),
        Wait(2.0),
        // Escape pauses; "Main menu" and "Yes" save the chapter and leave for the menu.
        Key("Escape"),
        Wait(1.5),
        Checkpoint("pause"),
        Click(512, 449),
        Wait(1.5),
        Checkpoint("exit_confirm"),
        Click(432, 426),
        Until("state:menu", 30.0),
        Until("control:1001", 10.0),
        Wait(2.0),
        Checkpoint("menu_after_save"),
        // Play resumes the saved chapter where it was left.
        ClickUntil(222, 272, "!state:menu", 30.0),
        Until("location:location1", 60.0),
        Wait(2.0),
        Checkpoint("resumed"),
        // The safe's roll clicked three times, a tenth of a turn each, shows 7, the note's code: the safe opens into
        // the hidden-object scene.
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
        Checkpoint("feather"),
        Click(546, 418),
        Wait(1.5),
        // The HUD's hint button, once charged, points at the one object left.
        Until("hint-charged", 30.0),
        Click(900, 614),
        Until("hint-used", 5.0),
        Wait(1.0),
        Checkpoint("hint"),
        Click(826, 266),
        Wait(2.0),
        Checkpoint("ho1_found"),
        // Back in location1 the piano opens; its tune is keys 2, 0, 1.
        Until("state:minigame", 30.0),
        Wait(2.0),
        Checkpoint("piano"),
        Click(420, 384),
        Wait(0.5),
        Click(240, 384),
        Wait(0.5),
        Click(330, 384),
        Until("minigame-won", 10.0),
        // "Puzzle complete!" fades in over the piano.
        Wait(1.0),
        Checkpoint("piano_won"),
        // The won piano ends the chapter; the chapter that follows in the order loads.
        Until("log:spr/chapter4/loading.spr", 60.0),
        Until("location:location1", 60.0),
        Wait(2.0),
        Checkpoint("chapter_end"),
    };
    return s_road;
}

const std::vector<SStep>* RoadOf(int number)
{
    if (number == 1)
        return &Road();
    if (number == 2)
        return &Road2();
    if (number == 3)
        return &Road3();
    if (number == 4)
        return &Road4();
    if (number == 5)
        return &TouchStart();
    return nullptr;
}

}  // namespace RoadDemo
