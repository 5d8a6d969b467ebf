// The action and action-object controllers: a scene, a puzzle, a mini-game or a hidden-object scene the block
// starts, their completion, and their part of the save.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "game/logic/QuestControllers.h"
#include "game/part/QuestLogicHost.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"

using LogicSDK::CLogicBlock;

namespace {

// The integer of a property an action-object block must have.
int32_t GetRequiredActionObjectProperty(const CLogicBlock* pBlock, const char* pName)
{
    // Properties are read from the master, which the block's other appearances share. A missing
    // one throws and names the block, so bad data is not taken for a zero.
    const CLogicBlock* pMaster = pBlock->GetMaster();
    if (!HasLogicProperty(pMaster->m_properties, pName))
        throw Engine::CException("'%s' not specified for action object block '%s'", pName, pMaster->m_sName.CStr());
    return LogicSDK::GetIntegerProperty(pMaster->m_properties, pName);
}

}  // namespace

CQuestActionController::CQuestActionController(CPartGame* pPartGame) : CQuestLogicController(pPartGame) {}

CQuestActionController::~CQuestActionController() = default;

void CQuestActionController::ReadBlockParams(CLogicBlock* pBlock)
{
    m_pBlock = pBlock;
    const PlaceSDK::CPlaceCustomProperties& properties = pBlock->GetMaster()->m_properties;
    // The scene is resolved into locals, so a block without one leaves the members at their
    // defaults. Note that m_bScenePlayForward is then false, although the local starts as true.
    Engine::CString sceneName;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pScenePlace;
    bool bPlayForward = true;
    bool bEndless = false;
    if (GetLogicHost().ResolveSceneProperty("Scene", properties, sceneName, pScenePlace, bPlayForward, bEndless)) {
        m_bHasScene = true;
        m_sceneName = sceneName;
        m_pScenePlace = pScenePlace;
        m_bScenePlayForward = bPlayForward;
        m_bSceneEndless = bEndless;
    }
    // The property is the negative of the member, hence the inversion. A block without it keeps
    // waiting for other scenes.
    if (HasLogicProperty(properties, "SceneDontWaitForOtherScenes"))
        m_bWaitForOtherScenes = !ReadBoolProperty(properties, "SceneDontWaitForOtherScenes", false);
    m_bCountThisQuest = ReadBoolProperty(properties, "CountThisQuest", m_bCountThisQuest);
    m_bZoomOutOnScene = ReadBoolProperty(properties, "ZoomOutOnScene", m_bZoomOutOnScene);
}

void CQuestActionController::Activate(const CLogicActivation& activation)
{
    // The hint state follows the connector that fired, not the block. Neither bit leaves it as it
    // was; with both, the clearing bit wins because it is tested last.
    const int32_t nFlags = CLogicBlock::GetConnectorFlags(activation.GetConnector());
    if ((nFlags & 0x4000) != 0)
        m_bHintBlocked = true;
    if ((nFlags & 0x8000) != 0)
        m_bHintBlocked = false;
    m_bCanForceHint = ReadBoolProperty(activation.GetConnector()->m_properties, "CanForceHint", m_bCanForceHint);
}

// The bytes carry no names, so their order is the save format and must stay the same for reading
// and writing. Scene data is left out, as ReadBlockParams takes it from the block again.
bool CQuestActionController::Serialize(CArchive& ar)
{
    SerializeBool(ar, m_bDone);
    SerializeBool(ar, m_bHintBlocked);
    SerializeBool(ar, m_bCanForceHint);
    return true;
}

int32_t CQuestActionObjectController::GetActionObjectFlags(const CLogicBlock* pBlock)
{
    return GetRequiredActionObjectProperty(pBlock, "ActionObjectFlags");
}

int32_t CQuestActionObjectController::GetActionObjectType(const CLogicBlock* pBlock)
{
    return GetRequiredActionObjectProperty(pBlock, "ActionObjectType");
}

void CQuestActionObjectController::ReadBlockParams(CLogicBlock* pBlock)
{
    m_pBlock = pBlock;
    // Both required properties are read before any flag is set. A block lacking both reports
    // "ActionObjectFlags", the first one read.
    const int32_t nObjectFlags = GetActionObjectFlags(pBlock);
    const int32_t nType = GetActionObjectType(pBlock);
    // Bit 1 takes precedence: a type of 5 has both bits but sets only m_bTypeOne, so Activate does
    // not treat it as a logic object.
    if ((nType & 1) != 0)
        m_bTypeOne = true;
    else if ((nType & 4) != 0)
        m_bIsLogicObject = true;
    const PlaceSDK::CPlaceCustomProperties& properties = pBlock->GetMaster()->m_properties;
    m_bPictureHidden = ReadBoolProperty(properties, "PictureHidden", m_bPictureHidden);
    m_bCountThisQuest = ReadBoolProperty(properties, "CountThisQuest", m_bCountThisQuest);
    if ((nObjectFlags & 1) != 0)
        m_bObjectFlag1 = true;
    if ((nObjectFlags & 2) != 0)
        m_bObjectFlag2 = true;
}

void CQuestActionObjectController::Activate(const CLogicActivation& activation)
{
    MarkReached(m_pBlock);
    // The object flags are updated before the branches below, so the controller handed to the host
    // already carries them. Each pair is set first and cleared second: 0x600 leaves m_bObjectFlag1
    // false.
    const int32_t nFlags = CLogicBlock::GetConnectorFlags(activation.GetConnector());
    if ((nFlags & 0x200) != 0)
        m_bObjectFlag1 = true;
    if ((nFlags & 0x400) != 0)
        m_bObjectFlag1 = false;
    if ((nFlags & 0x800) != 0)
        m_bObjectFlag2 = true;
    if ((nFlags & 0x1000) != 0)
        m_bObjectFlag2 = false;
    // A logic object comes first even if its block also has "MiniGameClass"; a block that is
    // neither opens a hidden-object scene.
    const bool bMiniGame = HasLogicProperty(m_pBlock->GetMaster()->m_properties, "MiniGameClass");
    if (m_bIsLogicObject) {
        // The skip call does not name this controller: it acts on the host's own logic object,
        // while the other branch creates one for this block.
        if ((nFlags & 0x2) != 0)
            GetLogicHost().SkipLogicObject(activation.GetNow(), activation.GetStep());
        else
            GetLogicHost().CreateQuestLogicObject(this);
    } else if (bMiniGame) {
        // A chapter start never throws the player into a mini-game.
        if ((nFlags & 0x2000) != 0 && activation.IsInteractive()) {
            // The zoom choice belongs to the connector, so two ways into the same mini-game may
            // differ.
            const bool bDisableZoom =
                ReadBoolProperty(activation.GetConnector()->m_properties, "MiniGameDisableZoomIn", false);
            GetLogicHost().StartMiniGame(this, bDisableZoom);
            GetLogicHost().ActivateState(activation.GetNow(), activation.GetStep());
        }
    } else {
        GetLogicHost().OpenHiddenObjectScene(nFlags, m_pBlock, activation.GetNow(), activation.GetStep());
    }
}

// Only what changes during play is saved, in this fixed order. The object flags are included
// because connectors may have changed them since ReadBlockParams; the type and the picture setting
// come from the block.
bool CQuestActionObjectController::Serialize(CArchive& ar)
{
    SerializeBool(ar, m_bCompleted);
    SerializeBool(ar, m_bObjectFlag1);
    SerializeBool(ar, m_bObjectFlag2);
    return true;
}
