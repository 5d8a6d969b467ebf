#pragma once
// The gears and belts mini-game: a train of gears turned by a main gear, and loose drive belts. The player carries a
// belt onto one gear and stretches it to a second; a belt turns its second gear the same way as its first, gears in
// toothed contact turn opposite ways. Powered gears animate; a train whose directions contradict each other jams and
// stops. The game is won when every gear with a required direction turns that way under power.
//
// The scene place holds the layers "objects" (the gears), "strapping" (the belts), "bg" (with the object "clip")
// and "cover" (drawn over everything). A gear object's properties: "Dir" (float, its turning direction before any
// walk reaches it), "Enable" (bool, a belt may go on it; true when absent), "Main" (bool, the gear that drives the
// train), "RightDir" (float, the speed it must reach) and "Link_0", "Link_1", ... (the gears it meshes with).
//
// The gear graph (speeds, power, links, jam) lives in MiniGameGearsGraph.cpp apart from the place, the input and the
// drawing, so that it works on gears built by hand.

#include "engine/core/Polyline.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CDrawContext;
}

namespace PlaceSDK {
class CPlaceLayerInstance;
class CPlaceObject;
class CPlaceObjectInstance;
class CPlaceSpriteObject;
}  // namespace PlaceSDK

class CMiniGameGears : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameGears, CMiniGame)

public:
    // The play state.
    enum EPlay : int32_t {
        PLAY_IDLE = 0,
        // A loose belt follows the cursor.
        PLAY_CARRYING = 1,
        // The belt is fixed on its first gear and stretched to the cursor.
        PLAY_STRETCHING = 2,
        // The belt was just fixed on its second gear (lasts one step).
        PLAY_FIXED = 3,
        PLAY_WON = 4
    };
    // The cursor kind over a belt that can be picked up.
    static constexpr int32_t kGrabCursor = 9;
    // A stretched belt is hit closer than this to its strip.
    static constexpr float kBeltHitDistance = 10.0f;
    static constexpr const char* kBeltUseSound = "chapter4/location_in_mill/minigame_gears_belt_use";

    class CBelt;

    // One gear of the train.
    class CGear : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CGear, Engine::CReferenced)

    public:
        explicit CGear(CMiniGameGears* pGame = nullptr);
        ~CGear() override;

        // The speed a powered belt partner gives: the first belt holding two gears whose other gear is powered
        // gives that gear's speed, truncated toward zero; 0 for none.
        float BeltSpeed() const;
        // The speed rule, as a walk reaches this gear from the driver: the belt speed when there is one, else the
        // driver's speed negated (a driver at 0 counts as 1).
        void TakeSpeedFrom(const CGear& driver);
        // The load-time walk from the main gear: powered and fixed power take the value, then each neighbour but
        // the one it came from (and any gear already on the walk's path, so that a cycle ends) is walked first and
        // takes its speed from this gear after.
        void DriveFromMain(bool bValue, CGear* pFrom);
        // Powered takes the value (unless fixed); each neighbour takes its speed and the walk goes on from it.
        void Drive(bool bValue);
        // Drive's walk past the first gear; gears on the visited list are not entered again.
        void Propagate(bool bValue, std::vector<const CGear*>& visited);
        // The belt speed when there is one, else the speed (1 for 0), negated when asked.
        void SetSpeedFrom(float fSpeed, bool bNegate);
        // Makes the other gear a neighbour (nothing when it is one); unless quiet, the other is driven with this
        // gear's power first.
        void Link(CGear* pOther, bool bQuiet);
        // Drops the neighbour, unless the two mesh.
        void Unlink(CGear* pOther);
        void AddMeshed(CGear* pOther);
        void AddBelt(CBelt* pBelt);
        void RemoveBelt(CBelt* pBelt);
        // The other gear is on one of this gear's belts.
        bool IsBeltLinked(const CGear* pOther) const;
        // The other gear is meshed with this one, directly or through a chain of meshed links.
        bool IsMeshedWith(const CGear* pOther) const;
        // A gear with fixed power can be reached over the neighbour links.
        bool ReachesFixedPower() const;
        // A meshed neighbour turns the same way, or a belt partner that does not mesh turns otherwise, anywhere in
        // the train reached from this gear.
        bool IsJammed() const;
        // Powered at its required speed, neither being 0.
        bool IsRight() const;
        bool HasNeighbour(const CGear* pOther) const;
        // The sprite scaled to the rectangle, and again as a glow while it turns at its required speed.
        void Draw(Engine::Graphics::CDrawContext& context) const;
        Engine::Geometry::CVector2 GetCenter() const;

        // Takes the object of the layer "objects" as the gear: its sprite, rectangle and outline, and its "Dir",
        // "Enable" and "RightDir" properties.
        void LoadFrom(PlaceSDK::CPlaceObject& object);
        // The gear that drives the train.
        void MakeMain() { m_bMain = true; }
        // A jammed gear stops turning on screen.
        void MarkJammed(bool bJammed) { m_bJammed = bJammed; }

        PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
        PlaceSDK::CPlaceSpriteObject* GetSpriteObject() const { return m_pSpriteObject; }
        const Engine::Geometry::CPolyline& GetOutline() const { return m_outline; }
        const std::vector<Engine::CWeakPtr<CGear>>& GetNeighbours() const { return m_neighbours; }
        const std::vector<Engine::CWeakPtr<CBelt>>& GetBelts() const { return m_belts; }
        const std::vector<Engine::CWeakPtr<CGear>>& GetMeshed() const { return m_meshed; }
        float GetSpeed() const { return m_fSpeed; }
        float GetRequiredSpeed() const { return m_fRequiredSpeed; }
        bool IsPowered() const { return m_bPowered; }
        bool HasFixedPower() const { return m_bFixedPower; }
        bool IsMarkedJammed() const { return m_bJammed; }
        bool IsEnabled() const { return m_bEnabled; }
        bool IsMain() const { return m_bMain; }

    private:
        Engine::CWeakPtr<CMiniGameGears> m_pGame;
        // The gears this gear turns: its meshed links and its belt partners.
        std::vector<Engine::CWeakPtr<CGear>> m_neighbours;
        std::vector<Engine::CWeakPtr<CBelt>> m_belts;
        // The gears its link properties name (toothed contact).
        std::vector<Engine::CWeakPtr<CGear>> m_meshed;
        // The gear's object of the layer "objects"; null for a gear built by hand.
        PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
        PlaceSDK::CPlaceSpriteObject* m_pSpriteObject = nullptr;
        // Left, top, right, bottom in whole units.
        float m_afRect[4] = {};
        float m_fSpeed = 0.0f;
        bool m_bPowered = false;
        bool m_bFixedPower = false;
        bool m_bJammed = false;
        Engine::Geometry::CPolyline m_outline;
        bool m_bEnabled = true;
        bool m_bMain = false;
        float m_fRequiredSpeed = 0.0f;

        void DriveAlong(bool bValue, const CGear* pFrom, std::vector<const CGear*>& path);
        bool IsJammedFrom(std::vector<const CGear*>& visited) const;
    };

    // One drive belt.
    class CBelt : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CBelt, Engine::CReferenced)

    public:
        CBelt() = default;
        ~CBelt() override;

        // Places the belt: its rectangle (left, top, right, bottom), and its centre and ends at the rectangle's
        // centre.
        void SetRect(float fLeft, float fTop, float fRight, float fBottom);
        // The gear at the index, or null.
        CGear* GetGear(int32_t nIndex) const;
        // Puts the belt on the gear; with its second gear the two are linked both ways and the side that does not
        // reach fixed power takes the other's speed.
        void Attach(CGear* pGear);
        // Takes the belt off its gears; a pair still joined by another belt stays linked.
        void Detach();
        // Detached and back home.
        void Reset();
        // A stretched belt on two gears is hit near its strip, any other within its rectangle around its centre.
        bool HitTest(float x, float y) const;
        // Frame 0 loose at its centre, frame 1 stretched from end A to end B.
        void Draw(Engine::Graphics::CDrawContext& context) const;
        Engine::Geometry::CVector2 GetHome() const;
        // The belt's object of "strapping" and its sprite (null when the object is none).
        void BindObject(PlaceSDK::CPlaceObjectInstance* pObject, PlaceSDK::CPlaceSpriteObject* pSprite);
        // Carried loose: its centre moves to the point.
        void CarryTo(const Engine::Geometry::CVector2& centre) { m_centre = centre; }
        // Fixed on its first gear: stretched from the point (end A).
        void StretchFrom(const Engine::Geometry::CVector2& end);
        // End B moves to the point (the cursor, or the second gear's centre).
        void PullTo(const Engine::Geometry::CVector2& end) { m_endB = end; }
        // Loose again (frame 0), wherever it is.
        void Loosen() { m_nStretched = 0; }

        PlaceSDK::CPlaceObjectInstance* GetObject() const { return m_pObject; }
        // Left, top, right, bottom as placed.
        const float* GetRect() const { return m_afRect; }
        const Engine::Geometry::CVector2& GetEndA() const { return m_endA; }
        const Engine::Geometry::CVector2& GetEndB() const { return m_endB; }
        // 0 loose, 1 stretched; also the frame shown.
        int32_t GetStretched() const { return m_nStretched; }
        const Engine::Geometry::CVector2& GetCentre() const { return m_centre; }
        // The gears it is on: at most two.
        const std::vector<Engine::CRefPtr<CGear>>& GetGears() const { return m_gears; }

    private:
        PlaceSDK::CPlaceObjectInstance* m_pObject = nullptr;
        PlaceSDK::CPlaceSpriteObject* m_pSpriteObject = nullptr;
        float m_afRect[4] = {};
        Engine::Geometry::CVector2 m_endA;
        Engine::Geometry::CVector2 m_endB;
        int32_t m_nStretched = 0;
        Engine::Geometry::CVector2 m_centre;
        std::vector<Engine::CRefPtr<CGear>> m_gears;
    };

    explicit CMiniGameGears(Engine::CGameApplication* pApp);
    ~CMiniGameGears() override;

    // The base's load, then the gears, their links, the drive from the main gear and the belts.
    void Load() override;
    // The base's step, then (once the game is shown and not busy) the belts, the hover cursor, the gears' frames
    // and the win test.
    void StepUpdate(double fTime, double fStep) override;
    // "bg", the belts and gears clipped to the clip rectangle, then "cover".
    void Render() override;
    // The base's, then the belts and gears go.
    void CloseDialogs() override;

    void SetJammed(bool bJammed);
    // Every gear takes the main gear's jam; nothing is jammed without a main gear.
    void UpdateJammed();
    // The picked belt is drawn last.
    void BringBeltToFront();

    // The play state (EPlay).
    int32_t GetPlay() const { return m_nPlay; }
    // The gears of "objects" and the belts of "strapping" (in drawing order, the picked one last).
    const std::vector<Engine::CRefPtr<CGear>>& GetGears() const { return m_gears; }
    const std::vector<Engine::CRefPtr<CBelt>>& GetBelts() const { return m_belts; }
    // The gear that drives the train; null without one.
    const Engine::CRefPtr<CGear>& GetMainGear() const { return m_pMainGear; }
    // The belt picked last, and the belt carried or stretched now (null while none is).
    const Engine::CRefPtr<CBelt>& GetPickedBelt() const { return m_pPickedBelt; }
    const Engine::CRefPtr<CBelt>& GetDraggedBelt() const { return m_pDraggedBelt; }
    // The cursor minus the belt's centre when it was picked up.
    const Engine::Geometry::CVector2& GetGrabOffset() const { return m_grabOffset; }
    // The gears with a required direction.
    int32_t GetRequiredCount() const { return m_nRequiredCount; }
    // Left, top, right, bottom of the "bg" layer's "clip".
    const float* GetClipRect() const { return m_afClipRect; }

private:
    void LoadGears(PlaceSDK::CPlaceLayerInstance& layer);
    void LoadLinks();
    // Drives the main gear when there is one.
    void DriveMain(bool bValue);
    // States 1 and 2: a press on a gear fixes an end of the dragged belt; other presses cancel.
    void UpdateDraggedBelt(const Engine::Geometry::CVector2& cursor, bool bLeft, bool bRight);
    // States 0 and 3: the hover cursor, and a press picks up a loose belt or takes off a stretched one.
    void UpdateLooseBelts(const Engine::Geometry::CVector2& cursor, bool bLeft, bool bRight);
    // The belt goes loose and home, and the train is driven again without it.
    void TakeOff(CBelt& belt);
    // The frames of the turning gears; the count of gears at their required speed.
    int32_t UpdateGears(double fTime);

    int32_t m_nPlay = PLAY_IDLE;
    std::vector<Engine::CRefPtr<CGear>> m_gears;
    Engine::CRefPtr<CGear> m_pMainGear;
    std::vector<Engine::CRefPtr<CBelt>> m_belts;
    Engine::CRefPtr<CBelt> m_pPickedBelt;
    Engine::CRefPtr<CBelt> m_pDraggedBelt;
    Engine::Geometry::CVector2 m_grabOffset;
    int32_t m_nRequiredCount = 0;
    float m_afClipRect[4] = {};
};
