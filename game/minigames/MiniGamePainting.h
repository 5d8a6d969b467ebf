#pragma once
// The painting game: the player colours a picture with a brush. Paint pots give basic colours, the palette's
// mixing wells mix two different ones into a third, the glass cleans the brush and the wells, and each region of
// the picture must get its own target colour. A painted part fades to its new colour over 0.6 s; a region that holds
// its target shows its finished picture. Won when every region (at least two) holds its target and no fade runs.
//
// The scene place's layers: "bg" (with the object "clip"), "brush" ("Palette" the brush, "Palette2" the paint on
// it), "parts" (pots with "CompositeColor", "Glass", the wells "Palette", "Drop", regions with "Color") and
// "colors" (objects with "Color" whose colour is that id's).

#include "engine/core/Color.h"
#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <map>
#include <vector>

namespace Engine {
class CTweenFloatAccelDecel;
namespace Graphics {
class CDrawContext;
}
}  // namespace Engine

namespace PlaceSDK {
class CPlaceObjectInstance;
}

class CMiniGamePainting : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGamePainting, CMiniGame)

public:
    // The kind of a part of the layer "parts".
    enum EKind : int32_t { KIND_NONE = -1, KIND_GLASS = 0, KIND_WELL = 1, KIND_POT = 2, KIND_REGION = 3, KIND_DROP = 4 };
    // The pot sums that mix into a colour of the map.
    static bool IsMixableSum(int32_t nSum);

    // One object of the layer "parts" with the colour it shows and its fade.
    class CPart : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CPart, Engine::CReferenced)

    public:
        explicit CPart(PlaceSDK::CPlaceObjectInstance* pObject);
        ~CPart() override;

        // The kind, colour id and target id from the placed object: "CompositeColor" a pot of that colour, "Glass",
        // "Palette" a well (white, id 1), "Drop", and "Color" a region (white, id 1) whose target that is; the last
        // that applies wins.
        void Classify(const PlaceSDK::CPlaceObject& object);
        // The colour id the part holds from now on (-1 for none).
        void HoldColor(int32_t nColorId) { m_nColorId = nColorId; }

        // Inside the rectangle, and inside the region when the object has one.
        bool HitTest(int32_t x, int32_t y) const;
        // Fades from the current colour (alpha 1) to the new one over 0.6 s from the time.
        void Paint(double fTime, const Engine::CColor& color);
        void UpdateFade(double fTime, double fStep);
        bool IsFading() const;
        // The previous colour, then the colour over it; frame 1 untinted once the part holds its target.
        void Draw(float fOpacity, Engine::Graphics::CDrawContext& context);

        PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
        const Engine::Geometry::CIntRect& GetRect() const { return m_rect; }
        int32_t GetKind() const { return m_nKind; }
        int32_t GetColorId() const { return m_nColorId; }
        // The colour id a region must hold; -1 for the other kinds.
        int32_t GetTargetId() const { return m_nTargetId; }
        // The colour painted last, and the one it fades from.
        const Engine::CColor& GetColor() const { return m_color; }
        const Engine::CColor& GetPreviousColor() const { return m_previousColor; }
        // The fade from the previous colour: 0 at its start, 1 once done.
        float GetBlend() const { return m_fBlend; }

    private:
        PlaceSDK::CPlaceObjectInstance* m_pObject;
        Engine::Geometry::CIntRect m_rect;
        Engine::Geometry::CPolyline m_region;
        bool m_bHasRegion = false;
        Engine::Geometry::CVector2 m_centre;
        Engine::CColor m_color{1.0f, 1.0f, 1.0f, 1.0f};
        Engine::CColor m_previousColor{0.0f, 0.0f, 0.0f, 0.0f};
        int32_t m_nKind = KIND_NONE;
        int32_t m_nColorId = -1;
        int32_t m_nTargetId = -1;
        float m_fBlend = 1.0f;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFadeTween;
    };

    explicit CMiniGamePainting(Engine::CGameApplication* pApp);
    ~CMiniGamePainting() override;

    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // The base's dialogs, then the parts and the colour map.
    void CloseDialogs() override;

    // The paint on the brush shows only while it lies wholly inside the clip rectangle.
    void UpdateBrushVisibility();
    // A release over the parts: pots, wells, glass and regions; then the win test.
    void HandleInput(double fTime, double fStep);
    void DrawBrush(Engine::Graphics::CDrawContext& context);
    // White brush, no colours chosen, every well white with id 1; the brush colour id stays.
    void ResetBrush(double fTime);
    void PickColor(const CPart& pot);
    // The colour of the sum, white when the map has none; the well's id becomes the sum, or -1 without a colour.
    void MixColors(int32_t nSecond, int32_t nFirst, CPart& well, Engine::CColor& color) const;
    // The map's colour, white for an id it lacks.
    void GetColor(int32_t nId, Engine::CColor& color) const;

    // 0: no colour chosen; 1: a first colour lies on a well; 2: a well holds a mixed colour.
    int32_t GetMixState() const { return m_nMixState; }
    // The pots' colour ids chosen for mixing; -1 while not chosen.
    int32_t GetFirstColor() const { return m_nFirstColor; }
    int32_t GetSecondColor() const { return m_nSecondColor; }
    // The colour on the brush and its id.
    int32_t GetBrushColorId() const { return m_nBrushColorId; }
    const Engine::CColor& GetBrushColor() const { return m_brushColor; }
    // The paint on the brush ("Palette2" of "brush").
    PlaceSDK::CPlaceObjectInstance* GetPaintObject() const { return m_pPaintObject; }
    // The parts in layer order, and the colour of each id.
    const std::vector<Engine::CRefPtr<CPart>>& GetParts() const { return m_parts; }
    const std::map<int32_t, Engine::CColor>& GetColors() const { return m_colors; }

private:
    int32_t m_nMixState = 0;
    int32_t m_nFirstColor = -1;
    int32_t m_nSecondColor = -1;
    int32_t m_nBrushColorId = -1;
    Engine::CColor m_brushColor{1.0f, 1.0f, 1.0f, 1.0f};
    PlaceSDK::CPlaceObjectInstance* m_pPaintObject = nullptr;
    PlaceSDK::CPlaceObjectInstance* m_pBrushObject = nullptr;
    Engine::Geometry::CRect m_clipRect;
    std::vector<Engine::CRefPtr<CPart>> m_parts;
    std::map<int32_t, Engine::CColor> m_colors;
};
