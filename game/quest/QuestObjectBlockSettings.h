/*
 * Plain data with a default for each member, so a block that leaves a setting out still yields a
 * defined value: null pointers, an empty outline list, cleared flags.
 */
#pragma once
// What an object block sets on its quest object; the chapter load fills it in once.

#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {
class CPlaceLayerInstance;
class CPlaceObject;
class CPlaceObjectInstance;
}  // namespace PlaceSDK

// Copying the struct copies the pointers, not the scene objects behind them. Nothing here frees
// those objects, so they have to outlive every use of the settings.
struct SQuestObjectBlockSettings {
    float m_fStrokeFadeSpeed = 1.0f;
    PlaceSDK::CPlaceLayerInstance* m_pPersonLayer = nullptr;
    bool m_bPersonFlip = false;
    PlaceSDK::CPlaceObjectInstance* m_pPickupPicture = nullptr;
    // Holds unowned pointers; an empty list is the default.
    std::vector<PlaceSDK::CPlaceObject*> m_outlines;
    bool m_bInventoryItem = false;
    int32_t m_nCursorType = 0;
    bool m_bSelectedObjectAboveCursor = false;
    bool m_bObjectDragApply = false;
    bool m_bObjectCanDrag = false;
    bool m_bDisableMessages = false;
    bool m_bSkipIfInventoryObjectApplied = false;
    bool m_bAlwaysShowCounter = false;
    bool m_bDontShowHover = false;
    bool m_bPickupHintAlways = false;
    bool m_bInLocation0 = false;
    bool m_bCanCheckNextObject = false;
    bool m_bNoteBook = false;
    bool m_bDontShowNotebook = false;
    bool m_bShowNotebookGlim = false;
    bool m_bPerson = false;
    bool m_bHeroPerson = false;
    bool m_bCrossFadeOnPickup = false;
    Engine::CString m_name;
    float m_fPersonFadeTime = 0.3f;
    bool m_bClassicHiddenObject = false;
};
