// The flow controllers: the memory block's counting, the summator's gathering of its inputs (and the hidden-object
// scene it may end), the message block's text and person, and the terminator's chapter end.

#include "engine/core/LocaleManager.h"
#include "engine/core/Rect.h"
#include "game/logic/QuestControllers.h"
#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <cmath>

using LogicSDK::CLogicBlock;
using LogicSDK::CLogicConnector;

namespace {

// Memory block lists.
constexpr int32_t kListCounted = 1;
constexpr int32_t kListOther = 2;
// Summator block lists.
constexpr int32_t kListInputs = 0;
constexpr int32_t kListOutputs = 1;

constexpr int32_t kGroupObjectType = 4;

int32_t Round(float fValue) { return static_cast<int32_t>(std::floor(fValue + 0.5f)); }

}  // namespace

CQuestMemoryController::CQuestMemoryController(CPartGame* pPartGame, CLogicBlock* pBlock)
    : CQuestLogicController(pPartGame), m_pBlock(pBlock)
{
    const PlaceSDK::CPlaceCustomProperties& properties = pBlock->GetMaster()->m_properties;
    // A block without the property gets -1, which Activate treats as counting the first activation
    // only.
    m_nMaxCounter = LogicSDK::GetIntegerProperty(properties, "MaxCounter", -1);
}

// Each activation leaves through exactly one of two lists. With a MaxCounter of 3, the activations
// that bring m_nCount to 3, 6 and 9 go out through kListCounted and the others through kListOther.
void CQuestMemoryController::Activate(const CLogicActivation& activation)
{
    MarkReached(m_pBlock);
    bool bCounted = false;
    // A period of 0 has no meaning (and would divide by zero): like -1, only the first activation counts.
    if (m_nMaxCounter == -1 || m_nMaxCounter == 0) {
        // The flag must be read before it is set, or the first activation would not count either.
        bCounted = !m_bFirstDone;
        m_bFirstDone = true;
    } else {
        ++m_nCount;
        bCounted = m_nCount % m_nMaxCounter == 0;
    }
    if (!bCounted) {
        FireList(activation, *this, kListOther);
        return;
    }
    FireList(activation, *this, kListCounted);
    const PlaceSDK::CPlaceCustomProperties& properties = m_pBlock->GetMaster()->m_properties;
    // Reached only by a counted activation, so the sound stays silent for those sent to the other
    // list.
    if (HasLogicProperty(properties, "PlaySoundFX")) {
        GetLogicHost().PlayCommonSoundFX(ReadStringProperty(properties, "PlaySoundFX").CStr());
    }
}

bool CQuestMemoryController::Serialize(CArchive& ar)
{
    // The order of these calls is the layout in the archive. The period is not stored, since the
    // constructor takes it from the block's properties.
    SerializeBool(ar, m_bFirstDone);
    SerializeInt32(ar, m_nCount);
    return true;
}

void CQuestMemoryController::FireList(const CLogicActivation& activation, CQuestMemoryController& controller,
                                      int32_t nList)
{
    FireOutputs(*controller.GetGame(), controller.m_pBlock->GetList(nList), activation);
}

CQuestSummatorController::CQuestSummatorController(CPartGame* pPartGame, CLogicBlock* pBlock)
    : CQuestLogicController(pPartGame), m_pBlock(pBlock)
{
    // The number an AND summator waits for is the count of connectors entering list 0, taken once
    // here.
    m_nNeeded = CLogicBlock::GetInputConnectorCount(pBlock->GetList(kListInputs));
    const int32_t nType = LogicSDK::GetIntegerProperty(pBlock->GetMaster()->m_properties, "SummatorType", 0);
    if ((nType & 1) != 0)
        m_bAndMode = true;
    // Tested after bit 1, so bit 2 wins when both are set: a type of 3 ends with AND mode off. A
    // type with neither bit leaves the member's initial value.
    if ((nType & 2) != 0)
        m_bAndMode = false;
    Engine::CString logicFile;
    int32_t nIndex = 0;
    if (GetLogicHost().GetBlockHiddenObjectIndex(pBlock, logicFile, nIndex))
        m_pHiddenObjectBlock = GetLogicHost().FindHiddenObjectSceneBlock(logicFile, nIndex);
}

void CQuestSummatorController::Activate(const CLogicActivation& activation)
{
    MarkReached(m_pBlock);
    // The count goes up in both modes. With three inputs an AND summator stops here at counts 1
    // and 2, goes on at 3 and stops again from 4, because the test is for equality; in the other
    // mode every activation goes on.
    ++m_nCount;
    // Activations are counted, not distinct inputs: an AND summator fires once, on the Needed-th.
    if (m_bAndMode && m_nCount != m_nNeeded)
        return;
    // Set before the choice below, so a summator whose activation is deferred is already marked as
    // fired.
    m_bFired = true;
    Engine::CString logicFile;
    int32_t nIndex = 0;
    // Only a block tied to a hidden-object scene is handed to the host for later; with cheats on
    // even that one fires at once.
    if (!GetObjectHost().AreCheatsOn() && GetLogicHost().GetBlockHiddenObjectIndex(m_pBlock, logicFile, nIndex))
        GetLogicHost().DeferSummatorActivation(this, activation);
    else
        Fire(*this, activation);
}

bool CQuestSummatorController::Serialize(CArchive& ar)
{
    SerializeBool(ar, m_bFired);
    SerializeInt32(ar, m_nCount);
    return true;
}

// The order matters to whatever the outputs start: the tutorial is told first, then the
// hidden-object scene is ended, and only then do the connectors fire.
void CQuestSummatorController::Fire(CQuestSummatorController& controller, const CLogicActivation& activation)
{
    CPartGame& partGame = *controller.GetGame();
    IQuestLogicHost& host = controller.GetLogicHost();
    if (controller.GetObjectHost().AreAchievementsOn())
        host.TellTutorialOfBlock(controller.m_pBlock->GetMaster()->m_sName);
    Engine::CString logicFile;
    int32_t nIndex = 0;
    if (host.GetBlockHiddenObjectIndex(controller.m_pBlock, logicFile, nIndex))
        host.OnHiddenObjectSceneDone(&controller, activation.GetNow(), activation.GetStep());
    LogicSDK::CLogicConnectorList* pOutputs = controller.m_pBlock->GetList(kListOutputs);
    for (int32_t i = 0; i < CLogicBlock::GetOutputConnectorCount(pOutputs); ++i) {
        CLogicConnector* pConnector = CLogicBlock::GetOutputConnector(pOutputs, i);
        // A pickup connector hands over its target object before it fires, so the blocks behind it
        // run with the pickup already requested. If the target is no object block or has no quest
        // object, the pickup is skipped and the connector still fires.
        if ((CLogicBlock::GetConnectorFlags(pConnector) & CLogicBlock::kConnectorPickup) != 0) {
            CLogicBlock* pTarget = pConnector->m_pTarget->GetBlock()->GetMaster();
            auto* pObject = Engine::DynamicCast<LogicSDK::CLogicObjectBlock>(pTarget) != nullptr
                                ? Engine::DynamicCast<CQuestObject>(host.FindBlockController(pTarget))
                                : nullptr;
            if (pObject != nullptr)
                host.PickupObject(pObject, true, 0, 0);
        }
        FireConnector(partGame, pConnector, activation);
    }
}

void CQuestMessageController::Activate(const CLogicActivation& /*activation*/)
{
    MarkReached(m_pBlock);
    const PlaceSDK::CPlaceCustomProperties& properties = m_pBlock->GetMaster()->m_properties;
    // Kept apart from the text because the voice at the end is looked up by this id, not by the
    // localized string.
    const Engine::CString textId = ReadStringProperty(properties, "MessageTextID");
    const Engine::CString text = HasLogicProperty(properties, "MessageTextID")
                                     ? GetObjectHost().GetLocale().FindString(textId)
                                     : Engine::CString();
    // Without MessageBox the text goes out as plain feedback, and the person, the avatar and the
    // voice are all skipped.
    if (!ReadBoolProperty(properties, "MessageBox", false)) {
        GetLogicHost().ShowFailFeedback(text, 0, 0);
        return;
    }

    bool bAtLeft = false;
    bool bQuoteAtCenter = false;
    if (HasLogicProperty(properties, "PersonPlaceObject")) {
        GetLogicHost().ShowPersonParts(properties, true);
        PlaceSDK::CPlaceObjectInstance* pPerson =
            GetLogicHost().GetPlaceObjectProperty(properties, "PersonPlaceObject");
        // A property that is present decides the side even when it is false; the position on
        // screen is measured only when it is absent.
        if (HasLogicProperty(properties, "PersonPlaceObjectAtLeft"))
            bAtLeft = ReadBoolProperty(properties, "PersonPlaceObjectAtLeft", false);
        else if (pPerson != nullptr)
            bAtLeft = IsPersonOnLeft(pPerson);
        // Without a person's quest object the quote keeps its place.
        const CQuestObject* pQuestObject =
            pPerson != nullptr ? GetLogicHost().FindPlaceObjectOwner(&pPerson->GetObject()) : nullptr;
        if (pQuestObject != nullptr && pQuestObject->GetObjectBlock() != nullptr)
            bQuoteAtCenter = ReadBoolProperty(pQuestObject->GetObjectBlock()->GetMaster()->m_properties,
                                              "MessageQuoteAtCenter", false);
    }

    PlaceSDK::CPlaceObjectInstance* pAvatar = GetLogicHost().GetPlaceObjectProperty(properties, "PlaceObject");
    if (pAvatar != nullptr) {
        // The avatar shows the player's current avatar: the sprite of that name in the object's sprite file.
        auto* pSprite = Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pAvatar->GetObject());
        // An object that is no sprite is dropped and the message appears without an avatar. A
        // sprite with no current reference, or whose file lacks the player's avatar name, stays in
        // use with the picture it has.
        if (pSprite == nullptr) {
            pAvatar = nullptr;
        } else if (PlaceSDK::CPlaceSpriteRef* pCurrent = pSprite->GetSprite()) {
            if (PlaceSDK::CPlaceSpriteRef* pNamed =
                    pCurrent->GetFile().FindReference(GetLogicHost().GetPlayerAvatarName()))
                pSprite->SetSprite(pNamed);
        }
    }
    GetLogicHost().ShowPersonMessage(text, this, bAtLeft, bQuoteAtCenter, pAvatar);
    GetLogicHost().PlayMessageVoice(textId);
    GetLogicHost().EndFloatingMessage();
}

// A group is judged by a vote of its children, so one wide or distant part cannot shift the result
// the way it would shift a common rectangle. A group without children, like any other object, is
// judged by its own screen rectangle.
bool CQuestMessageController::IsPersonOnLeft(PlaceSDK::CPlaceObjectInstance* pPerson) const
{
    PlaceSDK::CPlaceObject& person = pPerson->GetObject();
    const auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(&person);
    if (pGroup != nullptr && pGroup->GetTypeId() == kGroupObjectType) {
        const PlaceSDK::CPlaceGroupObject& group = *pGroup;
        if (group.GetChildCount() > 0) {
            int32_t nLeft = 0;
            int32_t nRight = 0;
            for (int32_t i = 0; i < group.GetChildCount(); ++i) {
                const Engine::Geometry::CRect bounds = PlaceSDK::GetWorldBounds(*group.GetChild(i));
                const Engine::Geometry::CIntRect rect{Round(bounds.left), Round(bounds.top), Round(bounds.right),
                                                      Round(bounds.bottom)};
                if (IsOnLeftHalf(*this, rect))
                    ++nLeft;
                else
                    ++nRight;
            }
            // A tie counts as right: two children on each side give false, two against one on the
            // left give true.
            return nRight < nLeft;
        }
    }
    return IsOnLeftHalf(*this, PlaceSDK::PlaceObjectScreenRect(person));
}

bool CQuestMessageController::IsOnLeftHalf(const CQuestMessageController& controller,
                                           const Engine::Geometry::CIntRect& rect)
{
    const float* pView = controller.GetLogicHost().GetFrameViewTransform();
    // Only the horizontal part of the view transform is needed: x and y are weighted by its first
    // two values, shifted by the third and rounded.
    const auto mapX = [pView](int32_t x, int32_t y) {
        return static_cast<int32_t>(
            std::floor(pView[0] * static_cast<float>(x) + pView[1] * static_cast<float>(y) + pView[2] + 0.5f));
    };
    const int32_t nLeft = mapX(rect.left, rect.top);
    const int32_t nRight = mapX(rect.right, rect.bottom);
    const int32_t nHalf = controller.GetObjectHost().GetDisplayWidth() / 2;
    // Compares the middle of the two mapped corners with the middle of the display. With an
    // unchanged view and a width of 1000, a rectangle from 100 to 300 has its middle at 200, below
    // 500, so it is on the left; a middle of exactly 500 is not.
    return (nLeft + nRight) / 2 < nHalf;
}

void CQuestTerminatorController::Activate(const CLogicActivation& /*activation*/)
{
    // The block is marked as reached whether or not it ends the chapter; a missing ChapterEnd
    // reads as false.
    MarkReached(m_pBlock);
    if (ReadBoolProperty(m_pBlock->GetMaster()->m_properties, "ChapterEnd", false))
        GetLogicHost().OnChapterEnd();
}
