/*
 * Builds a tree of parts and steps from an XML document and walks it one step at a time, with
 * every player report going to the single current step. Load must run before a save is read,
 * because Serialize restores progress into steps that already exist and throws if the counts
 * differ. Each Update goes from tutorial to part to step. A finished step moves the part's index
 * on, and a finished part moves the tutorial's index on. The On... handlers and CheckApplyObject
 * just set or clear flags on the step; its next Update weighs them and drives the fades. The const
 * queries read the same state and give a neutral answer when no step is current.
 */
#include "game/dialogs/QuestTutorial.h"

#include "engine/app/GameApplication.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/XMLFile.h"
#include "engine/reflection/TypeNode.h"
#include "engine/scene/Tween.h"
#include "game/dialogs/ChapterDialogHost.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"

using Engine::CRefPtr;
using Engine::CString;

namespace {

const CXMLAttr* FindAttr(const CXMLElement& element, const char* pName)
{
    // A null result lets callers tell an absent attribute from one that is present but empty or
    // zero.
    const int nIndex = element.GetAttributes().FindIndex(pName);
    return nIndex >= 0 ? &element.GetAttributes()[nIndex] : nullptr;
}

void ReadString(const CXMLElement& element, const char* pName, CString& value)
{
    // The Read helpers leave the value alone when the attribute is absent, so the defaults in the
    // class definition stand: -1 for a button or map location, true for m_bCanCloseWindowLocation.
    if (const CXMLAttr* pAttr = FindAttr(element, pName))
        value = pAttr->GetValue();
}

void ReadInt(const CXMLElement& element, const char* pName, int32_t& value)
{
    if (const CXMLAttr* pAttr = FindAttr(element, pName))
        value = pAttr->GetIntValue();
}

void ReadBool(const CXMLElement& element, const char* pName, bool& value)
{
    if (const CXMLAttr* pAttr = FindAttr(element, pName))
        value = pAttr->GetBoolValue();
}

// The object a "file:layer:object" reference names among the game part's place files.
PlaceSDK::CPlaceObject* ResolveShowObject(IChapterDialogHost* pHost, const CString& reference)
{
    // The reference is split before the host is checked so that both exceptions below can name the
    // file.
    const Engine::SPlaceObjectName name = Engine::CGameApplication::FindPlaceObjectByName(reference);
    if (pHost == nullptr)
        throw Engine::CException("Couldn't find place file '%s'", name.first.CStr());
    const CRefPtr<PlaceSDK::CPlaceFileHolder> pFiles = pHost->GetPlaceFileManager();
    if (!pFiles)
        throw Engine::CException("Couldn't find place file '%s'", name.first.CStr());
    const CRefPtr<PlaceSDK::CPlaceFile> pPlace = pFiles->GetPlaceFile(name.first);
    PlaceSDK::CPlaceLayerInstance* pLayer = pPlace->GetLayer(name.second.CStr());
    // The caller gets a plain pointer and the local references end here, so a step that stores it
    // does not keep the object alive. The place file has to outlive the step.
    return &pPlace->GetObject(*pLayer->GetLayer(), name.third.CStr())->GetObject();
}

// The stored count against the count the tutorial file gives.
void CheckCount(CArchive& archive, size_t nCount)
{
    // Saving and loading share this call, so the count sits at the same place in the stream both
    // ways. With a save of 3 steps and a file that now has 4, the read yields 3 and throws before
    // any step is restored.
    if (archive.IsWriting()) {
        archive.WriteUInt32(static_cast<uint32_t>(nCount));
        return;
    }
    // A save of another tutorial file would misread every later byte.
    if (archive.ReadUInt32() != nCount)
        throw Engine::CException(
            "CQuestTutorial::Serialize(...) : FAILED : Saved data does not match the tutorial file");
}

}  // namespace

// --- Steps ---

Engine::ClassTypeNode* CQuestTutorialStep::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CQuestTutorialStep, Engine::CReferenced>();
}
Engine::ClassTypeNode* CQuestTutorialStep::GetType() const { return GetStaticType(); }

CQuestTutorialStep::CQuestTutorialStep(IChapterDialogHost* pHost, const CXMLElement& element) : m_pHost(pHost)
{
    ReadString(element, "object_to_click", m_sObjectToClick);
    ReadString(element, "inventory_object", m_sInventoryObject);
    ReadInt(element, "button_to_click", m_nButtonToClick);
    // Read as a number, unlike the other switches: 0 or an absent attribute means no, any other
    // value means yes.
    int32_t nClickToContinue = 0;
    ReadInt(element, "click_to_continue", nClickToContinue);
    m_bClickToContinue = nClickToContinue != 0;
    ReadString(element, "text_id", m_sTextId);
    ReadInt(element, "map_location_to_click", m_nMapLocationToClick);
    ReadBool(element, "dont_block_clicks", m_bDontBlockClicks);
    ReadString(element, "wait_for_logic_block", m_sWaitForLogicBlock);
    if (const CXMLAttr* pDelay = FindAttr(element, "delay_before_show"))
        m_fDelayBeforeShow = pDelay->GetFloatValue();
    ReadBool(element, "wait_for_coins_window", m_bWaitForCoinsWindow);
    ReadBool(element, "search_only_in_inventory", m_bSearchOnlyInInventory);
    ReadBool(element, "search_only_in_background", m_bSearchOnlyInBackground);
    ReadBool(element, "wait_for_zoom_in", m_bWaitForZoomIn);
    ReadBool(element, "wait_for_zoom_out", m_bWaitForZoomOut);
    ReadBool(element, "wait_for_move", m_bWaitForMove);
    ReadBool(element, "zoom_in", m_bZoomIn);
    ReadBool(element, "can_close_window_location", m_bCanCloseWindowLocation);
    // Must follow the reads of the three wait flags. Those are cleared as soon as the gesture
    // arrives, while this copy keeps the step a view step until it has faded out.
    m_bViewStep = m_bWaitForZoomIn || m_bWaitForZoomOut || m_bWaitForMove;
    // Resolved while loading, so a reference without a host or place files makes the whole load
    // throw, not the later moment when the step is shown.
    if (const CXMLAttr* pShow = FindAttr(element, "show_place_object"))
        m_pShowPlaceObject = ResolveShowObject(pHost, pShow->GetValue());
}

CQuestTutorialStep::~CQuestTutorialStep() = default;

double CQuestTutorialStep::GetFadeDuration() const
{
    // RunFade asks for the duration only when a step has a text, so steps without a text also work
    // with no host.
    if (m_pHost == nullptr)
        throw Engine::CException("Can't find setting named '%s'", "hint_window_fade_duration");
    return m_pHost->GetSetting("hint_window_fade_duration");
}

bool CQuestTutorialStep::IsFadeInLive() const { return static_cast<bool>(m_pFadeIn); }
bool CQuestTutorialStep::IsFadeOutLive() const { return static_cast<bool>(m_pFadeOut); }

bool CQuestTutorialStep::RunFade(CRefPtr<Engine::CTweenFloatBase>& pTween, float fFrom, float fTo)
{
    // The tween pointer is the state of the fade: set means running, null means not started or
    // already over. After returning true it is null again, and another call would start a second
    // fade, so Update latches the result in m_bShown or m_bHidden and stops calling.
    if (pTween) {
        // Done once the tween has run its full duration. Its progress cannot tell: a fade of no duration (a setting
        // of 0 or less) answers progress 0 for ever, and the step would never show nor take its click.
        if (pTween->m_dCurrentTime - pTween->m_dStartTime < pTween->m_dDuration)
            return false;
        pTween = nullptr;
        return true;
    }
    // Without a text there is nothing to fade, so no tween is made and the caller moves on within
    // the same update.
    if (m_sTextId.IsEmpty())
        return true;
    pTween = CRefPtr<Engine::CTweenFloatBase>(
        new Engine::CTweenFloatAccelDecel(nullptr, fFrom, fTo, 0.0, GetFadeDuration(), 0.0, 0.0));
    // Its clock runs on the steps the tutorial hands it.
    pTween->m_bRelative = true;
    return false;
}

void CQuestTutorialStep::Update(bool& bDone, double fTime, double fStep)
{
    // The delay also runs down while the step waits for the coins window, and it keeps falling
    // below zero. With a delay of 0.5 and updates of 0.2 it goes 0.3, 0.1, -0.1, so the third
    // update is the first to get past the dormant check.
    m_fDelayBeforeShow -= static_cast<float>(fStep);
    if (IsDormant())
        return;
    // Running tweens move before RunFade measures them. One created further down gets its first
    // time on the next update.
    for (CRefPtr<Engine::CTweenFloatBase>* pTween : {&m_pFadeIn, &m_pFadeOut})
        if (*pTween)
            (*pTween)->Update(fTime, fStep);
    // Shown, satisfied, hidden and completed follow in that order, but several can happen in one
    // update. A step with no text and no open condition passes through all of them in its first
    // update that is not dormant.
    if (!m_bShown)
        m_bShown = RunFade(m_pFadeIn, 0.0f, 1.0f);
    // The player may meet the conditions during the fade-in, but the fade-out still waits until
    // the text is fully shown. The completed check ensures that bDone is raised once per step.
    if (!m_bShown || m_bCompleted || !IsSatisfied())
        return;
    if (!m_bHidden)
        m_bHidden = RunFade(m_pFadeOut, 1.0f, 0.0f);
    if (m_bHidden) {
        m_bCompleted = true;
        bDone = true;
    }
}

bool CQuestTutorialStep::IsSatisfied() const
{
    // Conditions are joined with "and", and one the step does not name (empty name, -1 or false)
    // counts as met. The view flags work the other way round: they start true and the gesture
    // clears them. A step that names nothing is satisfied at once, so its text fades in and
    // straight out again.
    return (m_sObjectToClick.IsEmpty() || m_bObjectMatched) && (m_nButtonToClick == -1 || m_bButtonClicked) &&
           (m_sWaitForLogicBlock.IsEmpty() || m_bBlockReached) &&
           (m_nMapLocationToClick == -1 || m_bMapLocationClicked) && (!m_bClickToContinue || m_bContinueClicked) &&
           !m_bWaitForZoomIn && !m_bWaitForZoomOut && !m_bWaitForMove;
}

float CQuestTutorialStep::GetValue() const
{
    // A live fade decides the value; between the fades it is 1, before and after them 0. A step
    // without a text also reports 1 once shown, so the value alone does not tell whether there is
    // a text to draw.
    if (m_pFadeIn)
        return m_pFadeIn->GetValue();
    if (m_pFadeOut)
        return m_pFadeOut->GetValue();
    return m_bHidden || !m_bShown ? 0.0f : 1.0f;
}

void CQuestTutorialStep::HideShowObject()
{
    if (m_pShowPlaceObject == nullptr)
        return;
    // The colour is read, changed and written back so that the other channels keep their values.
    Engine::CColor color = m_pShowPlaceObject->GetColor();
    color.a = 0.0f;
    m_pShowPlaceObject->SetColor(color);
    m_pShowPlaceObject->SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
}

// --- Parts ---

Engine::ClassTypeNode* CQuestTutorialPart::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CQuestTutorialPart, Engine::CReferenced>();
}
Engine::ClassTypeNode* CQuestTutorialPart::GetType() const { return GetStaticType(); }

CQuestTutorialPart::~CQuestTutorialPart() = default;

CQuestTutorialStep* CQuestTutorialPart::GetStep() const
{
    // The index is restored from a save as a signed number, so both ends are checked before it is
    // used on the vector.
    if (m_bFinished || m_nCurrentStep < 0 || static_cast<size_t>(m_nCurrentStep) >= m_Steps.size())
        return nullptr;
    return m_Steps[static_cast<size_t>(m_nCurrentStep)].Get();
}

void CQuestTutorialPart::Advance()
{
    // The index may come to rest one past the last step: with 3 steps it goes from 2 to 3 and the
    // part is finished.
    ++m_nCurrentStep;
    if (static_cast<size_t>(m_nCurrentStep) >= m_Steps.size())
        m_bFinished = true;
}

void CQuestTutorialPart::Update(double fTime, double fStep)
{
    CQuestTutorialStep* pStep = GetStep();
    // A part without steps ends here on its first update instead of holding up the tutorial.
    if (pStep == nullptr) {
        m_bFinished = true;
        return;
    }
    bool bDone = false;
    pStep->Update(bDone, fTime, fStep);
    // At most one step ends per update; the next one gets its first time on the following update.
    if (bDone)
        Advance();
}

void CQuestTutorialPart::Serialize(CArchive& archive)
{
    CheckCount(archive, m_Steps.size());
    for (const CRefPtr<CQuestTutorialStep>& pStep : m_Steps) {
        CQuestTutorialStep& step = *pStep;
        // Clicks already made and the shown and hidden flags are not stored. A restored step fades
        // its text in again and its target has to be clicked again, while a gesture already made
        // stays done because the wait flags are stored.
        SerializeBool(archive, step.m_bCompleted);
        if (archive.IsWriting())
            archive.WriteFloat(step.m_fDelayBeforeShow);
        else
            step.m_fDelayBeforeShow = archive.ReadFloat();
        SerializeBool(archive, step.m_bWaitForCoinsWindow);
        SerializeBool(archive, step.m_bWaitForZoomIn);
        SerializeBool(archive, step.m_bWaitForZoomOut);
        SerializeBool(archive, step.m_bWaitForMove);
    }
    // The index and the finished flag must be read before GetStep is called below, since they
    // select the step whose coins wait is lifted. Later steps keep the wait they were saved with.
    SerializeInt32(archive, m_nCurrentStep);
    SerializeBool(archive, m_bFinished);
    // The coins window that held the step is gone with the saved game.
    if (!archive.IsWriting())
        if (CQuestTutorialStep* pStep = GetStep())
            pStep->m_bWaitForCoinsWindow = false;
}

// --- The tutorial ---

Engine::ClassTypeNode* CQuestTutorial::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CQuestTutorial, Engine::CReferenced>();
}
Engine::ClassTypeNode* CQuestTutorial::GetType() const { return GetStaticType(); }

CQuestTutorial::CQuestTutorial(IChapterDialogHost* pHost) : m_pHost(pHost) {}

CQuestTutorial::~CQuestTutorial() = default;

void CQuestTutorial::LoadFile()
{
    Engine::ReadNamingFile(kFile, [&] {
        CXMLFile document;
        {
            // The inner scope ends the file object once parsing is done. The document itself lives
            // until the end of the lambda, which is enough because steps copy the values they need
            // and keep no element.
            CFileManager::CFile file;
            file.OpenSafe(kFile);
            document.Parse(file);
        }
        Load(*document.GetRoot());
    });
}

CQuestTutorialStep* CQuestTutorial::CreateStep(const CXMLElement& element)
{
    // Ownership passes to the reference pointer in the part's step list. An override must return a
    // new, non-null step, because the part dereferences its steps unchecked when serializing.
    return new CQuestTutorialStep(m_pHost, element);
}

void CQuestTutorial::Load(const CXMLElement& root)
{
    // Loading again replaces the old parts and starts from the beginning, so saved progress has to
    // be restored afterwards. Step pointers obtained earlier must not be kept across this call.
    m_Parts.clear();
    for (int i = 0; i < root.GetChildCount(); ++i) {
        const CXMLElement& element = *root.GetChild(i);
        int32_t nId = 0;
        ReadInt(element, "id", nId);
        CRefPtr<CQuestTutorialPart> pPart(new CQuestTutorialPart(nId));
        for (int j = 0; j < element.GetChildCount(); ++j)
            pPart->m_Steps.emplace_back(CreateStep(*element.GetChild(j)));
        m_Parts.push_back(pPart);
    }
    m_nCurrentPart = 0;
    m_bFinished = false;
}

CQuestTutorialPart* CQuestTutorial::GetPart() const
{
    if (m_bFinished || m_nCurrentPart < 0 || static_cast<size_t>(m_nCurrentPart) >= m_Parts.size())
        return nullptr;
    return m_Parts[static_cast<size_t>(m_nCurrentPart)].Get();
}

CQuestTutorialStep* CQuestTutorial::GetStep() const
{
    CQuestTutorialPart* pPart = GetPart();
    return pPart != nullptr ? pPart->GetStep() : nullptr;
}

void CQuestTutorial::AdvancePart()
{
    ++m_nCurrentPart;
    if (static_cast<size_t>(m_nCurrentPart) >= m_Parts.size())
        m_bFinished = true;
}

void CQuestTutorial::Update(double fTime, double fStep)
{
    CQuestTutorialPart* pPart = GetPart();
    // Reached when the tutorial is finished or has no parts; in the second case index 0 is already
    // past the end and the tutorial finishes here.
    if (pPart == nullptr) {
        if (!m_bFinished && static_cast<size_t>(m_nCurrentPart) >= m_Parts.size())
            m_bFinished = true;
        return;
    }
    pPart->Update(fTime, fStep);
    // The step is fetched again after the part's update, so it may already be the next one. The
    // balloon is put back on every update for as long as a view step is current under touch input.
    if (const CQuestTutorialStep* pStep = pPart->GetStep();
        pStep != nullptr && pStep->m_bViewStep && m_pHost != nullptr && m_pHost->IsTouchInput())
        m_pHost->PutTutorialBalloonAtOrigin();
    // The next part starts on the following update. With 2 parts the index goes 0, 1, 2, and
    // reaching 2 finishes the tutorial.
    if (pPart->m_bFinished)
        AdvancePart();
}

void CQuestTutorial::FlushStep()
{
    CQuestTutorialPart* pPart = GetPart();
    CQuestTutorialStep* pStep = pPart != nullptr ? pPart->GetStep() : nullptr;
    if (pStep == nullptr)
        return;
    // A fade-out starts only after the step was satisfied, so skipping the rest of it loses
    // nothing the player still had to do. Without this a save made during the fade would bring the
    // step back with its target unmet.
    if (pStep->m_bCompleted || pStep->IsFadeOutLive()) {
        pStep->HideShowObject();
        pPart->Advance();
        // Ending the last step must also move the part on, or the save would hold a finished part
        // as the current one.
        if (pPart->m_bFinished)
            AdvancePart();
    } else if (pStep->m_bSearchOnlyInInventory) {
        pStep->m_fDelayBeforeShow = 0.0f;
    }
}

bool CQuestTutorial::FilterClick(const CString& blockName, int32_t nButtonId, bool bInInventory) const
{
    // The order of the checks sets their priority. Without a step everything passes, a dormant
    // step stops everything, even if it has m_bDontBlockClicks, and inventory clicks pass unless
    // the step searches only there.
    const CQuestTutorialStep* pStep = GetStep();
    if (pStep == nullptr)
        return true;
    if (pStep->IsDormant())
        return false;
    if (pStep->m_bDontBlockClicks)
        return true;
    if (bInInventory && !pStep->m_bSearchOnlyInInventory)
        return true;
    // A step that names an object is judged by the block name alone, even if it also names a
    // button. If it names only button 7, a click on button 3 is refused.
    if (!pStep->m_sObjectToClick.IsEmpty())
        return blockName.Equals(pStep->m_sObjectToClick);
    if (pStep->m_nButtonToClick != -1)
        return nButtonId == pStep->m_nButtonToClick;
    // Steps that wait for something else, such as a continue click, a gesture, a logic block or a
    // map location, let no object or button click through here.
    return false;
}

void CQuestTutorial::CheckApplyObject(CQuestObject* pTarget, CQuestObject* pItem)
{
    CQuestTutorialStep* pStep = GetStep();
    if (pStep == nullptr || pStep->IsDormant())
        return;
    // A missing object or one without a logic block yields an empty name. The check for an empty
    // m_sObjectToClick below keeps such a click from matching a step that names no object.
    const auto blockName = [](const CQuestObject* pObject) {
        return pObject != nullptr && pObject->GetObjectBlock() != nullptr ? pObject->GetObjectBlock()->m_sName
                                                                          : CString();
    };
    // With an item in use its block is compared with m_sInventoryObject, and the target's block is
    // not looked at. The flag is assigned, not just raised, so a later report that does not match
    // clears an earlier match.
    if (pItem != nullptr)
        pStep->m_bObjectMatched = blockName(pItem).Equals(pStep->m_sInventoryObject);
    else
        pStep->m_bObjectMatched =
            !pStep->m_sObjectToClick.IsEmpty() && blockName(pTarget).Equals(pStep->m_sObjectToClick);
}

void CQuestTutorial::OnLogicBlock(const CString& blockName)
{
    // There is no dormant check here, unlike for buttons and map locations: a block that fires
    // during the delay counts. One that fires before the step becomes current is not remembered.
    if (CQuestTutorialStep* pStep = GetStep(); pStep != nullptr && blockName.Equals(pStep->m_sWaitForLogicBlock))
        pStep->m_bBlockReached = true;
}

void CQuestTutorial::OnButtonClicked(int32_t nId)
{
    if (CQuestTutorialStep* pStep = GetStep(); pStep != nullptr && !pStep->IsDormant() && nId == pStep->m_nButtonToClick)
        pStep->m_bButtonClicked = true;
}

void CQuestTutorial::OnMapLocationClicked(int32_t nIndex)
{
    if (CQuestTutorialStep* pStep = GetStep();
        pStep != nullptr && !pStep->IsDormant() && nIndex == pStep->m_nMapLocationToClick)
        pStep->m_bMapLocationClicked = true;
}

void CQuestTutorial::OnContinueClick()
{
    CQuestTutorialStep* pStep = GetStep();
    // A click during the fade-in is dropped, so the player cannot dismiss a text that is still
    // appearing.
    if (pStep == nullptr || pStep->IsDormant() || pStep->IsFadeInLive())
        return;
    // This also drops a click that comes after the delay has passed but before the first update
    // has started the fade. A step without a text has nothing to wait for and takes the click at
    // once.
    if (pStep->m_bShown || pStep->m_sTextId.IsEmpty())
        pStep->m_bContinueClicked = true;
}

void CQuestTutorial::OnGameAction()
{
    if (CQuestTutorialStep* pStep = GetStep())
        pStep->m_bWaitForCoinsWindow = false;
}

bool CQuestTutorial::IsStepWaiting() const
{
    const CQuestTutorialStep* pStep = GetStep();
    return pStep != nullptr && pStep->m_bWaitForCoinsWindow;
}

void CQuestTutorial::OnZoomedIn()
{
    if (CQuestTutorialStep* pStep = GetStep())
        pStep->m_bWaitForZoomIn = false;
}

void CQuestTutorial::OnZoomedOut()
{
    if (CQuestTutorialStep* pStep = GetStep())
        pStep->m_bWaitForZoomOut = false;
}

void CQuestTutorial::OnMoved()
{
    if (CQuestTutorialStep* pStep = GetStep())
        pStep->m_bWaitForMove = false;
}

bool CQuestTutorial::IsViewStep() const
{
    const CQuestTutorialStep* pStep = GetStep();
    // m_bViewStep keeps the answer true after the gesture has cleared its wait flag, while the
    // text is still fading out.
    return pStep != nullptr &&
           (pStep->m_bViewStep || pStep->m_bWaitForZoomIn || pStep->m_bWaitForZoomOut || pStep->m_bWaitForMove);
}

bool CQuestTutorial::IsClickToContinue() const
{
    const CQuestTutorialStep* pStep = GetStep();
    return pStep != nullptr && pStep->m_bClickToContinue;
}

bool CQuestTutorial::GetStepText(CString& textId) const
{
    const CQuestTutorialStep* pStep = GetStep();
    // On false textId is left unchanged. True with an empty text is possible, for a step that
    // shows nothing.
    if (pStep == nullptr)
        return false;
    textId = pStep->m_sTextId;
    return true;
}

float CQuestTutorial::GetStepValue() const
{
    const CQuestTutorialStep* pStep = GetStep();
    return pStep != nullptr ? pStep->GetValue() : 0.0f;
}

bool CQuestTutorial::IsHintWindowFading() const
{
    const CQuestTutorialStep* pStep = GetStep();
    return pStep != nullptr && (pStep->IsFadeInLive() || pStep->IsFadeOutLive());
}

bool CQuestTutorial::IsHintWindowFadingIn() const
{
    const CQuestTutorialStep* pStep = GetStep();
    return pStep != nullptr && pStep->IsFadeInLive();
}

bool CQuestTutorial::GetStepObject(CString& name, bool& bOnlyInBackground, bool& bOnlyInInventory) const
{
    const CQuestTutorialStep* pStep = GetStep();
    if (pStep == nullptr)
        return false;
    name = pStep->m_sObjectToClick;
    bOnlyInBackground = pStep->m_bSearchOnlyInBackground;
    bOnlyInInventory = pStep->m_bSearchOnlyInInventory;
    // The outputs are written even when the result is false because the step names no object;
    // without a step they stay untouched.
    return !name.IsEmpty();
}

PlaceSDK::CPlaceObject* CQuestTutorial::GetStepShowObject() const
{
    const CQuestTutorialStep* pStep = GetStep();
    return pStep != nullptr ? pStep->m_pShowPlaceObject : nullptr;
}

bool CQuestTutorial::GetStepZoomIn() const
{
    const CQuestTutorialStep* pStep = GetStep();
    return pStep != nullptr && pStep->m_bZoomIn;
}

bool CQuestTutorial::CanCloseWindowLocation() const
{
    const CQuestTutorialStep* pStep = GetStep();
    // With no step running nothing is held back, so closing is allowed.
    return pStep == nullptr || pStep->m_bCanCloseWindowLocation;
}

int32_t CQuestTutorial::GetStepMapLocation() const
{
    const CQuestTutorialStep* pStep = GetStep();
    return pStep != nullptr ? pStep->m_nMapLocationToClick : -1;
}

bool CQuestTutorial::CanClickMapLocation(int32_t nIndex) const
{
    const CQuestTutorialStep* pStep = GetStep();
    // The value -1 leaves every location open. A step that asks for location 4 allows 4 and
    // refuses 2.
    return pStep == nullptr || pStep->m_nMapLocationToClick == -1 || pStep->m_nMapLocationToClick == nIndex;
}

bool CQuestTutorial::Serialize(CArchive& archive)
{
    // Saving therefore changes the running tutorial: the flush may move it to the next step or
    // part before anything is written.
    if (archive.IsWriting())
        FlushStep();
    CheckCount(archive, m_Parts.size());
    for (const CRefPtr<CQuestTutorialPart>& pPart : m_Parts)
        pPart->Serialize(archive);
    // The parts come before the index and the flag. Reading and writing share these lines, so
    // changing their order changes the save format for both.
    SerializeInt32(archive, m_nCurrentPart);
    SerializeBool(archive, m_bFinished);
    return true;
}

bool CQuestTutorial::IsIdle() const
{
    const CQuestTutorialStep* pStep = m_bFinished ? nullptr : GetStep();
    if (pStep == nullptr || pStep->m_bCompleted)
        return true;
    // Continue clicks, view gestures and logic blocks are not counted as targets, so a step that
    // waits only for those is idle.
    const bool bTarget =
        !pStep->m_sObjectToClick.IsEmpty() || pStep->m_nButtonToClick != -1 || pStep->m_nMapLocationToClick != -1;
    // One reached target is enough here, whereas IsSatisfied needs them all. A step that names
    // both an object and a button is idle once the object is matched, though it still waits for
    // the button.
    const bool bReached = pStep->m_bObjectMatched || pStep->m_bButtonClicked || pStep->m_bMapLocationClicked;
    return !bTarget || bReached;
}
