#pragma once
// A desktop over null graphics with its controls builder, and a place to lay controls out in: what the tests that
// build controls and dialogs from place objects stand on.

#include "engine/app/Input.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/DesktopManager.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"

namespace TestSupport {

struct CNullDesktop {
    Engine::CInput input{nullptr};
    CNullGraphics graphics{&input};
    Engine::Controls::CDesktopManager desktop{&graphics};
    Engine::Controls::CControlsBuilder builder{&desktop};
    CPlaceBuilder place;
};

}  // namespace TestSupport
