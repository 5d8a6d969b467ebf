// The tool boards' shared work: the quest object a board works on and the hint that names the tool to use.

#include "game/quest/ToolBoard.h"

#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestPaintObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceQueries.h"

// The board's property leads to a place object, and that object to the quest object owning it; a
// miss at either step ends in the same refusal.
CQuestObject* FindToolBoardTarget(const CQuestLogicObject& board, const char* pClass)
{
    const PlaceSDK::CPlaceCustomProperties& properties = board.GetBlock()->GetMaster()->m_properties;
    PlaceSDK::CPlaceObjectInstance* pObject =
        board.GetLogicHost().GetPlaceObjectProperty(properties, "CustomParamMain1");
    CQuestObject* pTarget = pObject != nullptr ? board.GetLogicHost().FindPlaceObjectOwner(&pObject->GetObject()) : nullptr;
    // The hint reads the target's place and tool: a board without one cannot work.
    if (pTarget == nullptr) {
        // A name in the message means the place object exists but no quest object owns it; without
        // a place object the quotes stay empty.
        const Engine::CString name = pObject != nullptr ? pObject->GetObject().GetName() : Engine::CString();
        CQuestLogicObject::RefuseContent(pClass,
                                         Engine::CString::Format("no quest object for '%s'", name.CStr()).CStr());
    }
    return pTarget;
}

bool AddToolBoardHints(CQuestLogicObject& board, CQuestObject* pTarget, int32_t nValue, CQuestHintList& list,
                       bool bAdd)
{
    // A target that is not a paint object has no tool here, so its board goes on to the frame's
    // hint.
    const auto* pPaint = Engine::DynamicCast<CQuestPaintObject>(pTarget);
    CQuestObject* pTool = pPaint != nullptr ? pPaint->GetTool() : nullptr;
    Engine::CRefPtr<CInventoryPanel> pInventory = board.GetObjectHost().GetInventoryPanel();
    // Index 0 counts as held. This test must stay ahead of the completed check, which would
    // otherwise silence the tool hint.
    if (pTool != nullptr && pInventory && pInventory->IndexOf(pTool) >= 0) {
        // Without bAdd the list stays untouched and only the answer counts; a target without a
        // place object also answers true but adds nothing.
        if (bAdd && pTarget->GetPlaceObject() != nullptr) {
            const Engine::Geometry::CVector2 at = PlaceSDK::ObjectCenter(pTarget->GetPlaceObject()->GetObject());
            CQuestLogicObject::SetHintTarget(list, nValue, static_cast<int32_t>(at.x), static_cast<int32_t>(at.y),
                                             pTool);
        }
        return true;
    }
    if (board.IsCompleted() || !board.IsBlockEnabled())
        return false;
    return board.AddFrameHints(nValue, list, bAdd);
}
