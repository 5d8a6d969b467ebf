// The puzzle frame the puzzles of the locations share: their type, their making on the action-object block, the
// pointer and the button as they read them, their tweens, completion, skip, hints and save.

#include "engine/app/GameApplication.h"
#include "game/quest/QuestLogicObject.h"

#include "engine/app/Input.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/TypeNode.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/logic/QuestHintList.h"

#include "game/part/QuestLogicHost.h"
#include "game/part/QuestObjectHost.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/Notebook.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceQueries.h"

// Supplies what the puzzles share, so that a concrete puzzle adds just its own rules and drawing.
// The constructor reads two flags from the block, LoadPlaceFile fetches the content, and Update by
// default does no more than count the play time. Pointer data stored by FeedPointer is what
// GetPointer and IsButtonDown answer with while the override is on; otherwise they turn to the
// application's mouse. The host accessors dereference the game part, so the input, hint and sound
// methods test it before they go through a host.
Engine::ClassTypeNode* CQuestLogicObject::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CQuestLogicObject, Engine::CReferenced>();
}

Engine::ClassTypeNode* CQuestLogicObject::GetType() const { return GetStaticType(); }

IQuestLogicHost& CQuestLogicObject::GetLogicHost() const { return QuestLogicHostOf(*m_pPartGame); }

IQuestObjectHost& CQuestLogicObject::GetObjectHost() const { return QuestObjectHostOf(*m_pPartGame); }

bool CQuestLogicObject::UpdateTime(double fStep)
{
    // The time stops at completion, so the value that Serialize stores is the time spent until the
    // puzzle was done.
    if (!m_bCompleted)
        m_fPlayTime += fStep;
    return false;
}

Engine::CString CQuestLogicObject::GetText() const { return {}; }

Engine::CString CQuestLogicObject::GetName() const
{
    return m_pBlock != nullptr ? m_pBlock->GetMaster()->m_sName : Engine::CString();
}

void CQuestLogicObject::SetHintPage(CQuestHintList& list, int32_t nPriority)
{
    list.Append(nPriority, CQuestHintEntry::kKindPage);
}

void CQuestLogicObject::SetHintTarget(CQuestHintList& list, int32_t nPriority, int32_t nValue1, int32_t nValue2,
                                      CQuestObject* pData)
{
    // Append hands back the new entry, and AimAt then fills in the two values and the object.
    list.Append(nPriority, CQuestHintEntry::kKindTarget).AimAt(nValue1, nValue2, pData);
}

// --- The puzzle frame ---

namespace {

const PlaceSDK::CPlaceCustomProperties& BlockProperties(LogicSDK::CLogicBlock* pBlock)
{
    return pBlock->GetMaster()->m_properties;
}

// The application's mouse record; null without an application or input.
const Engine::CMouseState* Mouse(CPartGame* pPartGame)
{
    // The game part is tested first because QuestObjectHostOf takes it by reference.
    const Engine::CGameApplication* pApp =
        pPartGame != nullptr ? QuestObjectHostOf(*pPartGame).GetApplication() : nullptr;
    if (pApp == nullptr || pApp->GetInput() == nullptr)
        return nullptr;
    return &pApp->GetInput()->GetMouse();
}

}  // namespace

CQuestLogicObject::CQuestLogicObject(CPartGame* pPartGame, LogicSDK::CLogicBlock* pBlock)
    : m_pPartGame(pPartGame), m_pBlock(pBlock)
{
    // Without a block there are no properties to read, and both flags keep their false defaults.
    if (pBlock == nullptr)
        return;
    const PlaceSDK::CPlaceCustomProperties& properties = BlockProperties(pBlock);
    m_bDontDestroyWhenDone = ReadBoolProperty(properties, "DontDestroyWhenDoneUntilExitFromLocation", false);
    m_bDoneOnExit = ReadBoolProperty(properties, "SetDoneControllerWhenReadyDoneOnExitFromLocation", false);
}

bool CQuestLogicObject::Update(double /*fTime*/, double fStep) { return UpdateTime(fStep); }

void CQuestLogicObject::FeedPointer(bool bOverride, bool bButton, float x, float y)
{
    // The four values stay in force until the next call, so a caller that stops overriding has to
    // pass false once to give control back to the mouse.
    m_bInputOverride = bOverride;
    m_bOverrideButton = bButton;
    m_fOverrideX = x;
    m_fOverrideY = y;
}

bool CQuestLogicObject::Serialize(CArchive& archive, uint32_t /*nVersion*/)
{
    if (archive.IsWriting()) {
        // The double goes out as its raw memory, and the version is not consulted. Changing the
        // field's type or its place ahead of a derived puzzle's data would make existing saves
        // unreadable.
        archive.WriteBytes(&m_fPlayTime, sizeof(m_fPlayTime));
        return true;
    }
    // A short read throws with the time as it was.
    double fPlayTime = 0.0;
    archive.ReadBytes(&fPlayTime, sizeof(fPlayTime));
    m_fPlayTime = fPlayTime;
    return true;
}

void CQuestLogicObject::Render(float /*fAlpha*/, Engine::Graphics::CDrawContext& /*context*/) {}

bool CQuestLogicObject::IsBlockEnabled() const
{
    if (m_pPartGame == nullptr || m_pBlock == nullptr)
        return false;
    // The cast yields null for a controller of another type, so such a block counts as disabled.
    const auto* pController =
        Engine::DynamicCast<CQuestActionObjectController>(GetLogicHost().FindBlockController(m_pBlock));
    return pController != nullptr && pController->HasObjectFlag1();
}

Engine::Geometry::CVector2 CQuestLogicObject::GetPointer() const
{
    // The override position is returned untransformed and must already be in the puzzle's space;
    // only mouse coordinates pass through the window transform below.
    if (m_bInputOverride)
        return {m_fOverrideX, m_fOverrideY};
    const Engine::CMouseState* pMouse = Mouse(m_pPartGame);
    if (pMouse == nullptr)
        return {};
    return GetObjectHost().GetWindowTransform().TransformPoint(
        {static_cast<float>(pMouse->m_x), static_cast<float>(pMouse->m_y)});
}

bool CQuestLogicObject::IsButtonDown() const
{
    // The input block is tested before the override, so it silences a touch button as well.
    // GetPointer has no such test and goes on reporting a position.
    if (m_pPartGame == nullptr || GetObjectHost().IsPlayerInputBlocked())
        return false;
    if (m_bInputOverride)
        return m_bOverrideButton;
    const Engine::CMouseState* pMouse = Mouse(m_pPartGame);
    return pMouse != nullptr && pMouse->m_buttons[0] != 0;
}

bool CQuestLogicObject::WasButtonPressed() const
{
    return m_pPartGame != nullptr && !GetObjectHost().IsPlayerInputBlocked() &&
           GetObjectHost().WasMouseButtonPressed(0);
}

bool CQuestLogicObject::WasButtonReleased() const
{
    return m_pPartGame != nullptr && !GetObjectHost().IsPlayerInputBlocked() &&
           GetObjectHost().WasMouseButtonReleased(0);
}

Engine::CString CQuestLogicObject::GetNotebookPageForHint() const
{
    // The property's presence is checked before the link is looked up. A link that finds no object
    // also ends in an empty name, which AddFrameHints takes as having no page.
    if (m_pBlock == nullptr || m_pPartGame == nullptr ||
        !HasLogicProperty(BlockProperties(m_pBlock), "SetNotebookPageForHint"))
        return {};
    PlaceSDK::CPlaceObjectInstance* pObject =
        GetLogicHost().GetPlaceObjectProperty(BlockProperties(m_pBlock), "SetNotebookPageForHint");
    return pObject != nullptr ? pObject->GetObject().GetName() : Engine::CString();
}

bool CQuestLogicObject::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    // The work sits in a separate non-virtual method so that a puzzle overriding AddHints can put
    // its own conditions in front and still call the shared part.
    return AddFrameHints(nValue, list, bAdd);
}

bool CQuestLogicObject::AddFrameHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    const Engine::CString page = GetNotebookPageForHint();
    // The notebook is consulted only when hints are really being added. A mere query with bAdd
    // false skips both branches and answers true.
    if (!page.IsEmpty() && bAdd) {
        Engine::CRefPtr<CNotebook> pNotebook = GetObjectHost().GetNotebookWindow();
        if (!pNotebook || pNotebook->IndexOfHintPage(page) < 0)
            return false;
        list.AddTextHint(nValue, page);
        return true;
    }
    if (bAdd)
        SetHintPage(list, nValue);
    return true;
}

void CQuestLogicObject::PlayCheckedSound(const char* pName) const
{
    // The bank is tested before it is asked for the sample, so a location without a bank, or a
    // bank without this sound, stays silent.
    if (m_pPartGame != nullptr && GetObjectHost().GetLocationSoundBank() &&
        GetObjectHost().GetLocationSoundBank()->HasSample(pName))
        GetObjectHost().PlayEffectSound(pName);
}

PlaceSDK::CPlaceFile& CQuestLogicObject::LoadPlaceFile()
{
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> pFiles = GetObjectHost().GetPlaceFileHolder();
    if (!pFiles)
        throw Engine::CException("CQuestLogicObject::LoadPlaceFile(...) : FAILED : No place files");
    // Both the game part and the block must exist by now, since this method uses them without a
    // test.
    CLogicPropertyHolder holder(BlockProperties(m_pBlock));
    // The member keeps a reference to the place, which is what keeps the returned reference and
    // later GetPlaceFile calls valid.
    m_pPlaceFile = PlaceSDK::GetPlaceFileProperty(holder, *pFiles, "PlaceFile");
    return *m_pPlaceFile;
}

Engine::CRefPtr<Engine::CTweenFloatAccelDecel> CQuestLogicObject::StartTween(Engine::CTweenNode* pGroup, float fFrom,
                                                                             float fTo, double dDuration, double dAccel,
                                                                             double dDecel)
{
    return Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        Engine::CRefPtr<Engine::CTweenNode>(pGroup), fFrom, fTo, 0.0, dDuration, dAccel, dDecel));
}

bool CQuestLogicObject::PollTween(Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pTween, float& fValue)
{
    if (!pTween)
        return false;
    // The value is copied before the end test, so the caller also receives the final value in the
    // call that releases the tween. An empty tween leaves fValue untouched and answers false,
    // hence true comes once per tween.
    fValue = pTween->GetValue();
    // The end itself still counts as running: with start 0 and duration 0.5, a clock of 0.5
    // answers false and 0.51 answers true.
    if (pTween->m_dCurrentTime <= pTween->m_dStartTime + pTween->m_dDuration)
        return false;
    pTween = nullptr;
    return true;
}

void CQuestLogicObject::RefuseContent(const char* pClass, const char* pReason)
{
    // For example, the class CQuestLogicObjectChapter2Clock with the reason "signs need two hands"
    // gives "CQuestLogicObjectChapter2Clock::Init(...) : FAILED : signs need two hands".
    throw Engine::CException("%s::Init(...) : FAILED : %s", pClass, pReason);
}

void CQuestLogicObject::PlayApplicationSound(const char* pName) const
{
    if (m_pPartGame == nullptr || GetObjectHost().GetApplication() == nullptr)
        return;
    // The cast gives null when the part found is not a sample bank, which the test below covers.
    // The new reference is taken before the temporary returned by FindSoundPart is destroyed at
    // the end of the statement.
    auto pBank = Engine::CRefPtr<Engine::Sound::CSampleBankFile>(Engine::DynamicCast<Engine::Sound::CSampleBankFile>(
        GetObjectHost().GetApplication()->FindSoundPart("common").Get()));
    if (pBank && pBank->HasSample(pName))
        pBank->PlayFx(pName);
}

bool CQuestLogicObject::OnObjectEvent(intptr_t /*nValue*/) { return false; }
