#pragma once
// What the game part's frames keep between steps: whether the first update ran, the location whose input the frame
// holds back, the save marks, the custom render of the step's objects, whether the inventory panel was open, the
// step's pointer and active objects, the sparkle's candidates, the mini-game to return to and the once-per-chapter
// start at the marked block, the scene refresh lists, the transforms kept aside, the play area and the inventory's
// height, the touch click rectangles, the view transform, the counts of coin blocks and crystal objects, the
// darkening behind a character, the interface sounds played and whether the load skipped the loading screen.

#include "engine/core/Matrix23.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace PlaceSDK {
class CPlaceFile;
class CPlaceObject;
}  // namespace PlaceSDK

class CQuestActionObjectController;
class CQuestLocationController;
class CQuestObject;

class CPartFrame {
public:
    // --- The step's marks ---
    bool IsFirstUpdateDone() const { return m_bFirstUpdateDone; }
    void MarkFirstUpdateDone() { m_bFirstUpdateDone = true; }
    // The location whose input the frame holds back; null when none.
    CQuestLocationController* GetInputBlockedLocation() const { return m_pInputBlockedLocation; }
    void SetInputBlockedLocation(CQuestLocationController* pLocation) { m_pInputBlockedLocation = pLocation; }
    // The frame update saves the progress when it may.
    bool IsSaveRequested() const { return m_bSaveRequested; }
    void SetSaveRequested(bool bRequested) { m_bSaveRequested = bRequested; }
    // An object under the pointer draws the location itself this step.
    bool IsCustomRender() const { return m_bCustomRender; }
    void SetCustomRender(bool bCustom) { m_bCustomRender = bCustom; }
    // The small screens' panel was up in an earlier step and the buttons it blocked wait to be freed.
    bool WasPanelOpen() const { return m_bPanelWasOpen; }
    void SetPanelWasOpen(bool bOpen) { m_bPanelWasOpen = bOpen; }

    // --- The step's objects: under the pointer, active, and the sparkle's candidates ---
    std::vector<CQuestObject*>& GetPointerList() { return m_pointerList; }
    const std::vector<CQuestObject*>& GetPointerList() const { return m_pointerList; }
    std::vector<CQuestObject*>& GetActiveObjects() { return m_activeObjects; }
    const std::vector<CQuestObject*>& GetActiveObjects() const { return m_activeObjects; }
    std::vector<CQuestObject*>& GetSparkleCandidates() { return m_sparkleCandidates; }
    const std::vector<CQuestObject*>& GetSparkleCandidates() const { return m_sparkleCandidates; }

    // --- Mini-games ---
    // The action-object controller whose mini-game runs; null when none (or it started at the chapter's marked
    // block, whose end fires nothing).
    CQuestActionObjectController* GetMiniGameReturn() const { return m_pMiniGameReturn; }
    void SetMiniGameReturn(CQuestActionObjectController* pController) { m_pMiniGameReturn = pController; }
    // Whether the start at the marked block is still due; it no longer is.
    bool TakeStartAtMarkedBlock() { return std::exchange(m_bStartAtMarkedBlock, false); }

    // --- The memory of the scene refresh's lists, kept from frame to frame ---
    std::vector<std::pair<PlaceSDK::CPlaceFile*, double>>& GetSceneRefreshPlaces() { return m_sceneRefreshPlaces; }
    std::vector<PlaceSDK::CPlaceFile*>& GetSceneTouchedPlaces() { return m_sceneTouchedPlaces; }
    // The 2D transforms kept aside around a look at another location's.
    std::vector<Engine::Geometry::CMatrix23>& GetSavedTransforms() { return m_savedTransforms; }

    // --- The screen's layout ---
    // The screen less the inventory's height (0 for the width, 1 for the height).
    int32_t GetPlayAreaSize(int32_t nAxis) const { return m_PlayAreaSize[nAxis]; }
    void SetPlayAreaSize(int32_t nWidth, int32_t nHeight)
    {
        m_PlayAreaSize[0] = nWidth;
        m_PlayAreaSize[1] = nHeight;
    }
    // The inventory panel's height on screen.
    int32_t GetInventoryHeight() const { return m_nInventoryHeight; }
    void SetInventoryHeight(int32_t nHeight) { m_nInventoryHeight = nHeight; }
    // The click rectangles of place objects enlarged for touch input; null for an object that keeps its own.
    void SetTouchHitArea(const PlaceSDK::CPlaceObject* pObject, const Engine::Geometry::CRect& rect)
    {
        m_touchHitAreas[pObject] = rect;
    }
    const Engine::Geometry::CRect* FindTouchHitArea(const PlaceSDK::CPlaceObject* pObject) const
    {
        const auto it = m_touchHitAreas.find(pObject);
        return it != m_touchHitAreas.end() ? &it->second : nullptr;
    }
    // The view transform: x' = a x + b y + c, y' = d x + e y + f (six values).
    const float (&GetViewTransform() const)[6] { return m_afView; }
    void SetViewTransformValue(int32_t nIndex, float fValue) { m_afView[nIndex] = fValue; }
    void SetViewTransform(const float (&afView)[6])
    {
        for (int32_t i = 0; i < 6; ++i)
            m_afView[i] = afView[i];
    }

    // --- The chapter's objects ---
    // The coin blocks and crystal objects, counted as the chapter's objects are made.
    int32_t GetCoinBlockCount() const { return m_nCoinBlocks; }
    void CountCoinBlock() { ++m_nCoinBlocks; }
    int32_t GetCrystalObjectCount() const { return m_nCrystalObjects; }
    void CountCrystalObject() { ++m_nCrystalObjects; }
    // The darkening behind a character: 0 without, 1 full; the weak places animate while it is 0.
    float GetCharacterDim() const { return m_fCharacterDim; }
    // The darkening changes by the amount, kept within 0 to 1.
    void AdvanceCharacterDim(float fChange) { m_fCharacterDim = std::clamp(m_fCharacterDim + fChange, 0.0f, 1.0f); }

    // --- The load and the interface sounds ---
    // Set by the load when touch input and low-memory mode are both on.
    bool IsLoadingScreenSkipped() const { return m_bSkipLoadingScreen; }
    void SetLoadingScreenSkipped(bool bSkipped) { m_bSkipLoadingScreen = bSkipped; }
    // The interface sounds played so far, first played first.
    const std::vector<Engine::CString>& GetPlayedInterfaceSounds() const { return m_playedInterfaceSounds; }
    void AddPlayedInterfaceSound(const Engine::CString& name) { m_playedInterfaceSounds.push_back(name); }

private:
    bool m_bFirstUpdateDone = false;
    CQuestLocationController* m_pInputBlockedLocation = nullptr;
    bool m_bSaveRequested = false;
    bool m_bCustomRender = false;
    bool m_bPanelWasOpen = false;
    std::vector<CQuestObject*> m_pointerList;
    std::vector<CQuestObject*> m_activeObjects;
    std::vector<CQuestObject*> m_sparkleCandidates;
    CQuestActionObjectController* m_pMiniGameReturn = nullptr;
    bool m_bStartAtMarkedBlock = true;
    std::vector<std::pair<PlaceSDK::CPlaceFile*, double>> m_sceneRefreshPlaces;
    std::vector<PlaceSDK::CPlaceFile*> m_sceneTouchedPlaces;
    std::vector<Engine::Geometry::CMatrix23> m_savedTransforms;
    int32_t m_PlayAreaSize[2] = {0, 0};
    int32_t m_nInventoryHeight = 0;
    std::map<const PlaceSDK::CPlaceObject*, Engine::Geometry::CRect> m_touchHitAreas;
    float m_afView[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    int32_t m_nCoinBlocks = 0;
    int32_t m_nCrystalObjects = 0;
    float m_fCharacterDim = 0.0f;
    bool m_bSkipLoadingScreen = false;
    std::vector<Engine::CString> m_playedInterfaceSounds;
};
