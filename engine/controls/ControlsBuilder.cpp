#include "engine/controls/ControlsBuilder.h"

namespace Engine::Controls {

CControlsBuilder::~CControlsBuilder() = default;

IControlsBuilder* CControlsBuilder::CreateForApplication(IControlsDesktop* pDesktop) {
    return new CControlsBuilder(pDesktop);
}

}  // namespace Engine::Controls
