#pragma once
// A text, a sprite frame, or both, laid out in the client rectangle. It never takes part in input: it refuses the
// keyboard focus, and its client area is its whole window whatever its frame bits.

#include "engine/controls/BaseControl.h"

namespace Engine::Controls {

// Text style bits of CStatic (low bits of m_nStyle).
enum ETextStyle : uint32_t {
    TEXT_TOP = 0x1,
    TEXT_BOTTOM = 0x2,
    TEXT_LEFT = 0x4,
    TEXT_RIGHT = 0x8,
    TEXT_WORDWRAP = 0x10,
    // Justified lines, not vertical centring.
    TEXT_MIDDLE = 0x20,
};

class CStatic : public CBaseControl {
public:
    static constexpr uint32_t kDefaultStyle = 0x60000000;

    CStatic();

    static ClassTypeNode* GetStaticType();
    ClassTypeNode* GetType() const override;

    void ParseStyle() override;
    void Draw(CPaintContext& context) override;
    // The frame bits never take room from the client area.
    void AdjustWindowRect(Geometry::CIntRect* /*pRect*/) override {}
    bool HandleMessage(CControlMessage& message) override;

    // The text renderer's layout flags of the text style bits.
    static int32_t LayoutFlags(uint32_t nStyle);

    // The sprite frame to show; negative leaves the sprite's own frame alone.
    int32_t m_nSpriteFrame = -1;
};

// Reads the text style words of the place object into the low style bits: present word, bit = value.
void ParseTextStyle(CBaseControl& control);

}  // namespace Engine::Controls
