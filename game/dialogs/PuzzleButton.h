#pragma once
// The game's button: it may animate its picture at a rate, show a cursor of its own while the pointer is over it,
// and, as a bar, draw three pictures (left cap, middle, right cap) with its text at a top margin.

#include "engine/controls/Button.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CSpriteInstance;
}

namespace PlaceSDK {
class CPlaceObject;
}

class CPuzzleButton : public Engine::Controls::CButton {
public:
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // The cursor shown while the pointer is over the button.
    void SetHoverCursorName(const Engine::CString& name) { m_hoverCursorName = name; }
    const Engine::CString& GetHoverCursorName() const { return m_hoverCursorName; }

    // Frames per second of the button's picture; 0 keeps it still.
    float m_fAnimationFps = 0.0f;
    // The button shows its open look (the notebook button while the notebook is open).
    bool m_bOpenLook = false;
    // Pixels from the top to the text.
    int32_t m_nTextTopMargin = 0;
    // The place object the button shows; not owned (its place is held by the button's owner).
    PlaceSDK::CPlaceObject* m_pPicture = nullptr;
    // The bar's pictures (shared instances of their sprite file), left to right.
    std::vector<Engine::Graphics::CSpriteInstance*> m_sprites;

private:
    Engine::CString m_hoverCursorName;
};
