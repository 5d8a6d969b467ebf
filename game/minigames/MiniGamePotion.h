#pragma once
// The potion brewing game: ingredients are carried onto the targets that expect them, each target in its own
// order. Ingredients and targets are objects of the place's layer "bg" marked by custom properties ("InventoryObject"
// and "QuestObject"); a served ingredient may play a step of a sub-scene with its sound, shows and hides place
// objects and lets its target expect the next one. A target whose list is done strikes out its line in the layer
// "quest_complete"; once every line is struck out the game is won. An item whose "Parent" is not complete yet can
// be neither picked up nor served.

#include "engine/core/Polyline.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector.h"
#include "game/minigames/MiniGame.h"

#include <vector>

namespace Engine {
class CTweenFloatAccelDecel;
namespace Graphics {
class CDrawContext;
}
namespace Scene {
class CSubScene;
}
}  // namespace Engine

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGamePotion : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGamePotion, CMiniGame)

public:
    class CQuestTarget;

    // What ingredients and targets share: the object that carries the properties, its hit polygon and its parent.
    class CItem : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CItem, Engine::CReferenced)

    public:
        CItem(CMiniGamePotion& game, PlaceSDK::CPlaceObject& object);
        ~CItem() override;

        // Draws the item over the scene.
        virtual void Draw(Engine::Graphics::CDrawContext& context) = 0;
        // A click on the item, or a drop on it.
        virtual void Act() = 0;
        // Once a step while the game takes input.
        virtual void Update(double fTime, double fStep) = 0;

        // The separating-axis overlap of this item's polygon with another convex one; false while the item is used.
        // Throws when this item's polygon is not convex.
        bool Intersects(const Engine::Geometry::CPolyline& other) const;
        void SetParent(CItem* pParent);
        // The item has a parent that is not complete yet: it ignores clicks and drops.
        bool IsBlockedByParent() const;
        // The hit polygon must be convex for the overlap tests.
        void RequireConvex() const;

        PlaceSDK::CPlaceObject* GetObject() const { return m_pObject; }
        // Served whole (an ingredient), or its list done (a target).
        bool IsComplete() const { return m_bComplete; }
        // While an ingredient's scene step plays on its target it is in use.
        bool IsUsed() const { return m_bUsed; }
        const Engine::Geometry::CPolyline& GetPolygon() const { return m_polygon; }
        const Engine::Geometry::CRect& GetRect() const { return m_rect; }
        const Engine::CRefPtr<CItem>& GetParent() const { return m_pParent; }
        // The item is hidden while a child of it is carried.
        bool HidesWhileCarried() const { return m_bHideWhileCarried; }

    protected:
        CMiniGamePotion* m_pGame;
        PlaceSDK::CPlaceObject* m_pObject;
        bool m_bComplete = false;
        Engine::Geometry::CPolyline m_polygon;
        Engine::Geometry::CRect m_rect;
        Engine::CRefPtr<CItem> m_pParent;
        bool m_bHideWhileCarried = true;
        bool m_bUsed = false;
    };

    // An ingredient: picked up and put back by clicks, carried under the cursor, served on a target.
    class CInventoryItem : public CItem {
        QV_CLASS_TYPE_NODE(CInventoryItem, CItem)

    public:
        // Throws when the layer "objects" lacks the icon named by "InventoryObject".
        CInventoryItem(CMiniGamePotion& game, PlaceSDK::CPlaceObject& object);

        void Draw(Engine::Graphics::CDrawContext& context) override;
        // Picks the ingredient up or puts it back.
        void Act() override;
        void Update(double fTime, double fStep) override;

        // Picking up plays "PickupSound"; putting down sends it home.
        void SetCarried(bool bCarried);
        void SetActive(bool bActive);
        // Moves the ingredient's centre; the polygon follows only moves longer than 0.01.
        void MoveTo(const Engine::Geometry::CVector2& point);
        // "ShowPlaceObject" is shown and every "HidePlaceObject%d" hidden.
        void ApplyServeEffects();
        bool OverlapsTarget(const CQuestTarget& target) const;
        // Picked up where the pointer is: it keeps its distance to the pointer while carried.
        void GrabAt(const Engine::Geometry::CVector2& cursor) { m_grabOffset = cursor - m_position; }
        // Its scene has this many steps to serve.
        void ExpectSceneSteps(int32_t nSteps) { m_nRemainingSteps = nSteps; }
        // Dropped on its target: in use while the step plays.
        void BeginServing() { m_bUsed = true; }
        // The step has played.
        void EndServing() { m_bUsed = false; }
        // Served whole: inactive and home again, complete.
        void Finish();

        PlaceSDK::CPlaceObjectInstance* GetIcon() const { return m_pIcon; }
        // Its centre now, and at home.
        const Engine::Geometry::CVector2& GetPosition() const { return m_position; }
        const Engine::Geometry::CVector2& GetHome() const { return m_home; }
        bool IsCarried() const { return m_bCarried; }
        // Expected by its target now (or served).
        bool IsActive() const { return m_bActive; }
        // The serve effects and the completion wait for the scene step's end.
        bool DeactivatesAfterAnimation() const { return m_bDeactivateAfterAnimation; }
        const Engine::Geometry::CVector2& GetGrabOffset() const { return m_grabOffset; }
        // The last move the polygon followed (from the new position back to the old); zero after a smaller one.
        const Engine::Geometry::CVector2& GetLastMove() const { return m_lastMove; }
        int32_t GetRemainingSteps() const { return m_nRemainingSteps; }

    private:
        PlaceSDK::CPlaceObjectInstance* m_pIcon = nullptr;
        Engine::Geometry::CVector2 m_position;
        bool m_bCarried = false;
        bool m_bActive = false;
        Engine::CString m_showObject;
        std::vector<Engine::CString> m_hideObjects;
        bool m_bDeactivateAfterAnimation = false;
        Engine::Geometry::CVector2 m_home;
        Engine::Geometry::CVector2 m_grabOffset;
        Engine::Geometry::CVector2 m_lastMove;
        int32_t m_nRemainingSteps = 0;
    };

    // A target: takes its expected ingredients in order, plays their scene steps and strikes out its line.
    class CQuestTarget : public CItem {
        QV_CLASS_TYPE_NODE(CQuestTarget, CItem)

    public:
        // Throws when the layer "quest_complete" is missing, and when a "PickupObject%d" names no ingredient or
        // the target has no "PickupObject1".
        CQuestTarget(CMiniGamePotion& game, PlaceSDK::CPlaceObject& object);

        // The strike-out line, growing from the left.
        void Draw(Engine::Graphics::CDrawContext& context) override;
        // A drop of the expected ingredient: it is used.
        void Act() override;
        // The strike-out and the running scene step.
        void Update(double fTime, double fStep) override;

        bool Accepts(const CInventoryItem& item) const;
        // The sub-scene named by the ingredient's "Scene", or none.
        Engine::CRefPtr<Engine::Scene::CSubScene> GetScene(const CInventoryItem& item) const;
        // The whole sub-scene, or its interval named after the steps done so far plus one.
        void PlaySceneStep(const CInventoryItem& item, Engine::Scene::CSubScene& subScene);
        // Moves on to the next ingredient of the list once the expected one is complete.
        void ExpectNext();

        // The line it strikes out in "quest_complete"; null without one.
        PlaceSDK::CPlaceObjectInstance* GetStroke() const { return m_pStroke; }
        // Its ingredients in order, the index of the one expected now, and the scene steps served and in all.
        const std::vector<Engine::CRefPtr<CInventoryItem>>& GetExpected() const { return m_expected; }
        int32_t GetIndex() const { return m_nIndex; }
        int32_t GetStepsDone() const { return m_nStepsDone; }
        int32_t GetTotalSteps() const { return m_nTotalSteps; }
        // The strike-out, 0 to 1, and the tweens of the scene step and of the strike-out; null while none runs.
        float GetStrikeProgress() const { return m_fStrikeProgress; }
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetSceneTween() const { return m_pSceneTween; }
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetStrikeTween() const { return m_pStrikeTween; }

    private:
        PlaceSDK::CPlaceObjectInstance* m_pStroke = nullptr;
        std::vector<Engine::CRefPtr<CInventoryItem>> m_expected;
        int32_t m_nStepsDone = 0;
        int32_t m_nIndex = 0;
        int32_t m_nTotalSteps = 0;
        float m_fStrikeProgress = 0.0f;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pSceneTween;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pStrikeTween;
    };

    explicit CMiniGamePotion(Engine::CGameApplication* pApp);
    ~CMiniGamePotion() override;

    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;

    // The ingredient, else the target, whose object has that name; null for none.
    CItem* FindItem(const Engine::CString& name) const;
    // The first object of that name in the place: layers in order, group children depth first. Throws without the
    // layer "bg".
    PlaceSDK::CPlaceObject* FindPlaceObject(const Engine::CString& name) const;
    // The cursor in the game's coordinates, as of the last step.
    const Engine::Geometry::CVector2& GetCursor() const { return m_cursor; }

    // The ingredients and the targets, each group's children before the group.
    const std::vector<Engine::CRefPtr<CInventoryItem>>& GetItems() const { return m_items; }
    const std::vector<Engine::CRefPtr<CQuestTarget>>& GetTargets() const { return m_targets; }
    // The ingredient carried; null for none.
    const Engine::CRefPtr<CInventoryItem>& GetHeld() const { return m_pHeld; }
    const Engine::Geometry::CRect& GetClipRect() const { return m_clipRect; }

private:
    std::vector<Engine::CRefPtr<CInventoryItem>> m_items;
    std::vector<Engine::CRefPtr<CQuestTarget>> m_targets;
    Engine::CRefPtr<CInventoryItem> m_pHeld;
    Engine::Geometry::CRect m_clipRect;
    Engine::Geometry::CVector2 m_cursor;
};
