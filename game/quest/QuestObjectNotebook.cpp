// A notebook object's part of its activation: its group is a page of the notebook section of its layer.

#include "game/quest/QuestObject.h"

#include "game/dialogs/Notebook.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/QuestDialogs.h"
#include "game/part/QuestObjectHost.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/particles/host/GlimEmitterInstance.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

namespace {

// These two are bits tested in the connector's flags, so one connector can carry both.
constexpr int32_t kObjectNotebookShow = 0x08;
constexpr int32_t kObjectNotebookHide = 0x04;
constexpr int32_t kObjectNotebookBookButton = 1005;

// The layer of the object's outermost group (its own layer when it stands alone).
Engine::CString RootLayerName(const PlaceSDK::CPlaceObject& object)
{
    // Climbs parent by parent to the outermost group, and the layer is asked of that one.
    const PlaceSDK::CPlaceObject* pRoot = &object;
    while (pRoot->GetParentGroup() != nullptr)
        pRoot = pRoot->GetParentGroup();
    return pRoot->GetLayer() != nullptr ? pRoot->GetLayer()->GetName() : Engine::CString();
}

// The block's integer property into the value; false, and the value kept, when the block lacks it.
bool ReadIntProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName, int32_t& nValue)
{
    if (!HasLogicProperty(properties, pName))
        return false;
    nValue = PlaceSDK::GetIntSetting(properties, pName);
    return true;
}

}  // namespace

// Works in a fixed order: the group is put on its page, then the connector's flags open or close
// the notebook, then the block's own properties choose section and spread. Each later step can
// override what an earlier one selected.
void CQuestObject::ActivateNotebook(const CLogicActivation& activation)
{
    if (!m_bNoteBook || GetGame() == nullptr || m_pPlaceObject == nullptr)
        return;
    const Engine::CRefPtr<CNotebook> pNotebook = GetObjectHost().GetNotebookWindow();
    if (!pNotebook)
        return;
    PlaceSDK::CPlaceGroupObject& group = NotebookGroupOf(m_pPlaceObject->GetObject());
    const Engine::CString sectionName = RootLayerName(group);
    const Engine::CRefPtr<CNotebookSection> pSection = pNotebook->FindSectionByName(sectionName);
    const PlaceSDK::CPlaceCustomProperties& properties = m_pObjectBlock->GetMaster()->m_properties;
    // A layer without a section of its name gets no page.
    if (pSection) {
        int32_t nPage = -1;
        // With the property the group goes to the existing page of that index; without it a page
        // named after the group is asked for. The -1 is only a start value, as nPage is used after
        // a successful read.
        const Engine::CRefPtr<CNotebookPage> pPage = ReadIntProperty(properties, "AddPlaceObjectToPage", nPage)
                                                         ? pSection->GetPageAt(nPage)
                                                         : pSection->AddPage(group.GetName());
        // An index that yields no page leaves the group out of the notebook, and the activation
        // carries on.
        if (pPage)
            AddGroupToNotebookPage(*pPage, group, GetObjectHost().GetLocale());
    }

    const int32_t nFlags = LogicSDK::CLogicBlock::GetConnectorFlags(activation.GetConnector());
    if ((nFlags & kObjectNotebookShow) != 0) {
        // The section is selected first because the newest spread is then shown in whichever
        // section is current.
        pNotebook->SelectSectionByName(sectionName);
        if (const Engine::CRefPtr<CNotebookSection> pOpen = pNotebook->GetCurrentSection())
            pOpen->ShowNewestSpread();
        // Suppresses the opening alone; the section and spread have been changed by now, so the
        // player finds them on the next opening.
        if (!m_bDontShowNotebook)
            pNotebook->RequestOpen();
        const Engine::CRefPtr<CQuestMenuDlg> pHud = GetObjectHost().GetHudDialog();
        // Stays null when the glim is switched off, the HUD is absent or it has no such child, and
        // then no emitter is created.
        const Engine::CRefPtr<Engine::Controls::CBaseControl> pButton =
            m_bShowNotebookGlim && pHud ? pHud->FindChild(kObjectNotebookBookButton) : nullptr;
        if (pButton) {
            const Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter = GetObjectHost().CreateScreenEmitter("book");
            const Engine::Geometry::CIntRect rect = pButton->GetScreenOffset();
            // The middle is taken in whole numbers before the conversion: 100 and 151 give 125.
            pEmitter->m_fX = static_cast<float>((rect.left + rect.right) / 2);
            pEmitter->m_fY = static_cast<float>((rect.top + rect.bottom) / 2);
        }
    }
    // Tested apart from the show bit and after it, so a connector with both bits ends with its
    // open request dropped.
    if ((nFlags & kObjectNotebookHide) != 0)
        pNotebook->DropOpenRequest();

    int32_t nValue = 0;
    // The section comes before the page, since the page number below is opened in the section that
    // is current by then. Without this property the page applies to the section already current.
    if (ReadIntProperty(properties, "SetNoteBookLayer", nValue))
        pNotebook->SelectSection(nValue);
    if (ReadIntProperty(properties, "SetNoteBookPage", nValue))
        if (const Engine::CRefPtr<CNotebookSection> pChosen = pNotebook->GetCurrentSection())
            pChosen->OpenSpreadAt(nValue);
}
