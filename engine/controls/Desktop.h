#pragma once
// The root window of the control tree: as large as the logical screen; top-level windows are its children.

#include "engine/controls/BaseControl.h"

namespace Engine::Controls {

class CDesktop : public CBaseControl {
public:
    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    // The cursor no control under the mouse asked for: the arrow.
    bool OnSetCursor() override;
};

}  // namespace Engine::Controls
