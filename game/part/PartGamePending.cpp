// The back action, the exit button of window locations and the settling of pending work.

#include "engine/core/Exception.h"
#include "game/dialogs/QuestExitButtonObject.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"

using Engine::CRefPtr;
using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;
using LogicSDK::CLogicConnectorList;

namespace {

// Finds the object that closes a window location and passes the back action on to it.
// FindBackButton walks the chapter document for an action block wired both to the window's parent
// location and to an exit button object lying in the window's place, and keeps that button in
// m_pBackButton. GoBack forwards a click to this pointer, so the search has to run for the current
// location first; where it stored no button, going back does nothing.
constexpr int32_t kBackButtonControl = 1007;

// The block at the end of the list's only output connector; null unless the list has exactly one.
CLogicBlock* SingleOutputTarget(CLogicBlock* pBlock, int32_t nList)
{
    CLogicConnectorList* pList = pBlock->GetList(nList);
    if (pList == nullptr || CLogicBlock::GetOutputConnectorCount(pList) != 1)
        return nullptr;
    CLogicConnector* pConnector = CLogicBlock::GetOutputConnector(pList, 0);
    if (pConnector == nullptr || pConnector->m_pTarget == nullptr)
        return nullptr;
    return pConnector->m_pTarget->GetBlock()->GetMaster();
}

}  // namespace

// The old button is dropped before anything else, so a location that needs none leaves GoBack with
// nothing to click. Any other window location must yield a match or the call throws, and the HUD's
// own back control is hidden only after a match.
void CPartGame::FindBackButton(PlaceSDK::CPlaceFile* pPlace, CQuestLocationController* pLocation)
{
    m_pBackButton = nullptr;
    if (pLocation == nullptr || !pLocation->IsWindowLocation())
        return;
    // Small touch screens close windows without a button.
    if (m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled() && m_pGameApp->IsDeviceSmall())
        return;
    const CQuestLocationController* pParent = pLocation->m_pWindowParent;
    if (m_pChapterDocument != nullptr && pParent != nullptr) {
        LogicSDK::CLogicIterator it(*m_pChapterDocument, false, false);
        while (m_pBackButton == nullptr && it.Next()) {
            CLogicBlock* pBlock = it.GetCurrent();
            // List 0 is read as the way to a location and list 1 as the way to an object, so a
            // block with fewer than two lists cannot qualify.
            if (Engine::DynamicCast<LogicSDK::CLogicActionBlock>(pBlock) == nullptr || pBlock->GetListCount() < 2)
                continue;
            CLogicBlock* pLocationBlock = SingleOutputTarget(pBlock, 0);
            CLogicBlock* pObjectBlock = SingleOutputTarget(pBlock, 1);
            if (pLocationBlock == nullptr || pObjectBlock == nullptr ||
                Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pObjectBlock) == nullptr ||
                pParent->m_pBlock == nullptr || pLocationBlock != pParent->m_pBlock->GetMaster())
                continue;
            auto* pButton = Engine::DynamicCast<CQuestExitButtonObject>(FindControllerByBlock(pObjectBlock));
            // Exit buttons of other windows with the same parent pass the tests so far; the place
            // file singles out the one that lies in this window.
            if (pButton != nullptr && pButton->m_pPlaceObject != nullptr &&
                pButton->m_pPlaceObject->GetPlaceFile() == pPlace)
                m_pBackButton = pButton;
        }
    }
    if (m_pBackButton == nullptr)
        throw Engine::CException("Не найдена кнопка 'back' или 'exit' в схеме. Возможно не указан class "
                                 "'CQuestExitButtonObject' в сехеме на объекте кнопки 'back'. Файл локации %s",
                                 pPlace != nullptr ? pPlace->GetFileName().CStr() : "");
    if (m_pHudDialog) {
        CRefPtr<Engine::Controls::CBaseControl> pBack = m_pHudDialog->GetChildByID(kBackButtonControl);
        if (pBack)
            pBack->m_nStyle &= ~static_cast<uint32_t>(Engine::Controls::STYLE_VISIBLE);
    }
}

void CPartGame::GoBack(bool /*bExitMode*/, double fGameTime, double fGameStep)
{
    if (m_pBackButton != nullptr)
        m_pBackButton->OnClick(fGameTime, fGameStep);
}
