#pragma once
// The box shelf: every box of the shelf is open or closed; a click opens or closes the first resting box under the
// pointer, the boxes linked to it and, for a random box, a number of other boxes picked at random. Each change plays
// the box's "open" or "close" interval of its sub-scene. Once every box is open and at rest the sub-scene
// "final_action" plays and the game is won.
//
// The boxes are the objects of the scene place's layer "objects" (not drawn; their rectangles are the click areas,
// their properties "InitOpen", "RandomChild", "NumberOfRandomChilds", "SubSceneName" and "ChildName%d"); the layer
// "bg" is what the player sees, clipped to its object "clip".

#include "engine/core/Rect.h"
#include "game/minigames/MiniGame.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceObject;
}

class CMiniGameBookShelf : public CMiniGame {
    QV_CLASS_TYPE_NODE(CMiniGameBookShelf, CMiniGame)

public:
    class CBox : public Engine::CReferenced {
        QV_CLASS_TYPE_NODE(CBox, Engine::CReferenced)

    public:
        // Its state, randomness and sub-scene from the object's properties "InitOpen", "RandomChild",
        // "NumberOfRandomChilds" and "SubSceneName".
        CBox(PlaceSDK::CPlaceLayer* pLayer, PlaceSDK::CPlaceObject* pObject,
             const Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace);

        // The boxes named by the properties "ChildName1", "ChildName2", ... (up to the first missing one) become its
        // children; a name no box has is passed over.
        void LinkChildren(const std::vector<Engine::CRefPtr<CBox>>& boxes);

        // Flips the state and plays the new state's interval from its start on a tween of the game's group; the new
        // tween replaces a running one.
        void Toggle(CMiniGame& game);
        // The sub-scene at the end of the current state's interval at once.
        void SnapToState();
        // The sub-scene follows the tween; a tween that has run out is dropped.
        void UpdateTween();
        // A resting box is hit inside its rectangle, borders included; a moving box never.
        bool HitTest(float x, float y) const;
        bool IsMoving() const { return m_pTween != nullptr; }
        bool IsOpen() const { return m_bOpen; }
        // A click on it also toggles this many boxes picked at random.
        bool IsRandom() const { return m_bRandom; }
        int32_t GetRandomCount() const { return m_nRandomCount; }
        // The tween of the interval playing; null at rest.
        const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetTween() const { return m_pTween; }
        // Linked boxes; the game's list owns them.
        const std::vector<CBox*>& GetChildren() const { return m_children; }

    private:
        // The interval of the state in seconds: its start and its length.
        void Interval(bool bOpen, double& dStart, double& dLength) const;

        PlaceSDK::CPlaceLayer* m_pLayer;
        PlaceSDK::CPlaceObject* m_pObject;
        Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pPlace;
        bool m_bOpen = false;
        bool m_bRandom = false;
        int32_t m_nRandomCount = -1;
        Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pTween;
        Engine::CString m_subScene;
        // Linked boxes; the game's list owns them.
        std::vector<CBox*> m_children;
    };

    explicit CMiniGameBookShelf(Engine::CGameApplication* pApp);
    ~CMiniGameBookShelf() override;

    void Load() override;
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;

    // nCount distinct indices of 0..nLargest drawn from the mini-games' shared generator, none of them excluded.
    // Throws "Количество рандомных полок не должно превышать количество потомков!" when the count is 0 or less or
    // larger than the indices left after the exclusions (counted once each).
    static std::vector<int32_t> PickRandomBoxes(int32_t nCount, int32_t nLargest,
                                                const std::vector<int32_t>& excluded);

    // The boxes in the order of the layer "objects".
    const std::vector<Engine::CRefPtr<CBox>>& GetBoxes() const { return m_boxes; }
    // Drives "final_action"; only while it plays.
    const Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& GetFinalTween() const { return m_pFinalTween; }

private:
    void ClickBox(size_t nIndex);
    bool AnyBoxMoving() const;

    std::vector<Engine::CRefPtr<CBox>> m_boxes;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFinalTween;
    Engine::Geometry::CRect m_clip;
};
