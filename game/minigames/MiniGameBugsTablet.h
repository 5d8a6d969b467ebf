#pragma once
// The bugs tablet: bugs sit at the starts of their tracks on a tablet. The player selects a bug and presses the
// arrow button whose direction matches the next step of its track; the bug crawls to the next way point, turning
// to face the way it goes. A bug at the end of its track sparks, and the next bug with steps to go is selected. The
// game is won once every bug is home and the sparks and the end sound have died away.
//
// The scene place holds the layers "bugs" (objects "bug%d" and "path%d", one pair per bug), "stroke" (the outlines
// "stroke%d"), "buttons" (sprites of three frames: normal, under the pointer, pressed, with the integer properties
// "DirectionX" and "DirectionY") and "bg" (with the object "clip"). The setting "speed" times the moves,
// "place_chapter%d_minigame_bugstablet_glim" enables the sparks "bug_glim" of "glim/chapter%i/minigame_bugs.glim".

#include "engine/core/Rect.h"
#include "engine/core/Spline.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
}

class CMiniGameBugsTablet : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameBugsTablet, CMiniGame)

public:
    // The sounds of the game's own part.
    static constexpr const char* kMoveSound = "chapter6/location_corridor/minigame_bugs_move";
    static constexpr const char* kSelectSound = "chapter6/location_corridor/minigame_bugs_select";
    static constexpr const char* kEndSound = "chapter6/location_corridor/minigame_bugs_end";
    // The spark emitter of the effect file.
    static constexpr const char* kSparkEmitter = "bug_glim";

    // One bug with its track and its outline.
    class CBug : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CBug, Engine::CReferenced)

    public:
        // Throws "CMiniGameBugsTablet::Load(...) : FAILED : Path '%s' has no key points" for a path that is no
        // spline object or has no key point.
        CBug(PlaceSDK::CPlaceObjectInstance& bug, PlaceSDK::CPlaceObjectInstance& path,
             PlaceSDK::CPlaceObjectInstance& stroke);

        // The target of the way point, the position along the move and the heading; the move ends once its tween
        // has run out.
        void Step();
        void Draw(Engine::Graphics::CDrawContext& context);
        // Sets out from where it stands for its next way point along the tween; the heading blends from the angle
        // the bug has now.
        void SetOut(const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pTween);

        bool IsMoving() const { return static_cast<bool>(m_pMoveTween); }
        // Standing at its last way point.
        bool IsFinished() const;
        uint32_t GetPointCount() const { return static_cast<uint32_t>(m_track.GetKeyCount()); }
        // The way point's position (x, y).
        Engine::Geometry::CVector2 GetPoint(uint32_t nIndex) const;
        // The stroke's visibility follows the selection.
        void SetSelected(bool bSelected);
        bool IsSelected() const { return m_bSelected; }

        PlaceSDK::CPlaceObjectInstance* GetStrokeObject() const { return m_pStrokeObject; }
        // The stroke's rectangle carried along with the bug from where it stood at load: the ring drawn around the
        // bug and its click area.
        Engine::Geometry::CRect GetStrokeRect() const;
        // Where it stands, where its move started and the way point it heads for.
        const Engine::Geometry::CVector2& GetPosition() const { return m_position; }
        const Engine::Geometry::CVector2& GetStart() const { return m_start; }
        const Engine::Geometry::CVector2& GetTarget() const { return m_target; }
        // The way point it stands at, or heads for while it moves.
        uint32_t GetPointIndex() const { return m_nPointIndex; }
        // The move's tween; null while it stands.
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetMoveTween() const { return m_pMoveTween; }
        // The heading, radians.
        float GetAngle() const { return m_fAngle; }

    private:
        PlaceSDK::CPlaceObjectInstance* m_pBugObject;
        PlaceSDK::CPlaceObjectInstance* m_pPathObject;
        PlaceSDK::CPlaceObjectInstance* m_pStrokeObject;
        Engine::Geometry::CRect m_strokeRect;
        // The path in place coordinates; its key points are the way points.
        Engine::Geometry::CSpline m_track;
        Engine::Geometry::CVector2 m_position;
        // Where it stood at load, where its stroke's rectangle was laid out around it.
        Engine::Geometry::CVector2 m_origin;
        Engine::Geometry::CVector2 m_start;
        Engine::Geometry::CVector2 m_target;
        uint32_t m_nPointIndex = 0;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pMoveTween;
        bool m_bSelected = false;
        float m_fAngle = 0.0f;
        float m_fStartAngle = 0.0f;
    };

    // One arrow button.
    class CButton : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CButton, Engine::CReferenced)

    public:
        explicit CButton(PlaceSDK::CPlaceObjectInstance& object);
        void Draw(Engine::Graphics::CDrawContext& context);
        // Its object's rectangle as it is now contains the point, borders included.
        bool Contains(const Engine::Geometry::CVector2& point) const;
        // Shows the frame when the object is a sprite.
        void SetFrame(int32_t nFrame);
        // Held down: the pressed frame shows and the hover frames are not shown over it.
        void Press();
        // Up again, in the normal frame. (Not "Release": that name is the counted object's own.)
        void Lift();
        bool IsPressed() const { return m_bPressed; }
        PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
        // The step it sends a bug: -1, 0 or 1 on each axis; 0 and 0 for a button without both properties.
        float GetDirectionX() const { return m_fDirectionX; }
        float GetDirectionY() const { return m_fDirectionY; }

    private:
        PlaceSDK::CPlaceObjectInstance* m_pObject;
        bool m_bPressed = false;
        float m_fDirectionX = 0.0f;
        float m_fDirectionY = 0.0f;
    };

    explicit CMiniGameBugsTablet(Engine::CGameApplication* pApp);
    ~CMiniGameBugsTablet() override;

    void Load() override;
    // Arrivals, the win, the automatic selection and the input.
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    // Every spark goes, then the base's dialogs.
    void CloseDialogs() override;

    // A spark at the point, when the setting enables them.
    void PlayBugEffect(const Engine::Geometry::CVector2& point, double fTime);
    // The angle from A to B (both normalised first), counter-clockwise positive.
    static float SignedAngle(Engine::Geometry::CVector2 a, Engine::Geometry::CVector2 b);

    // The bugs in number order, the buttons in layer order.
    const std::vector<Engine::CRefPtr<CBug>>& GetBugs() const { return m_bugs; }
    const std::vector<Engine::CRefPtr<CButton>>& GetButtons() const { return m_buttons; }
    // The "clip" object of "bg".
    const Engine::Geometry::CRect& GetClipRect() const { return m_clipRect; }
    // The sparks' file (its emitters are the sparks running) and whether the setting enables them.
    const Engine::CRefPtr<Engine::CGlimParticleFile>& GetEffectFile() const { return m_pEffectFile; }
    bool IsEffectEnabled() const { return m_bEffectEnabled; }

private:
    // The press, the hover frames and the release of the left button at the pointer.
    void HandleInput(const Engine::Geometry::CVector2& pointer);
    // The selected bug's next step when the button matches it.
    void TryStep(CBug& bug, CButton& button);
    void StartMove(CBug& bug);
    void Select(CBug& bug);
    bool HasSelection() const;

    // The scene place's "bg" layer, drawn under the bugs.
    PlaceSDK::CPlaceLayer* m_pBgLayer = nullptr;
    std::vector<Engine::CRefPtr<CBug>> m_bugs;
    std::vector<Engine::CRefPtr<CButton>> m_buttons;
    Engine::Geometry::CRect m_clipRect;
    Engine::CRefPtr<Engine::CGlimParticleFile> m_pEffectFile;
    bool m_bEffectEnabled = false;
};
