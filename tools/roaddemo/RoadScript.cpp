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

SStep Click(int x, int y, int heldFrames)
{
    SStep step;
    step.kind = EStepKind::Click;
    step.x = x;
    step.y = y;
    step.frames = heldFrames;
    return step;
}

SStep Key(const std::string& name)
{
    SStep step;
    step.kind = EStepKind::Key;
    step.text = name;
    return step;
}

SStep Type(const std::string& text)
{
    SStep step;
    step.kind = EStepKind::Type;
    step.text = text;
    return step;
}

SStep Checkpoint(const std::string& name)
{
    SStep step;
    step.kind = EStepKind::Checkpoint;
    step.text = name;
    return step;
}

std::string Describe(const SStep& step)
{
    switch (step.kind) {
    case EStepKind::Wait: return "wait " + std::to_string(step.seconds) + " s";
    case EStepKind::Until: return "until " + step.text;
    case EStepKind::Click: return "click " + std::to_string(step.x) + "," + std::to_string(step.y);
    case EStepKind::Key: return "key " + step.text;
    case EStepKind::Type: return "type " + step.text;
    case EStepKind::Checkpoint: return "checkpoint " + step.text;
    }
    return "";
}

const std::vector<SStep>& Road()
{
    static const std::vector<SStep> s_road = {
        Until("state:menu", 60.0),
        Wait(2.0),
        Checkpoint("menu"),
        Wait(1.0),
    };
    return s_road;
}

}  // namespace RoadDemo
