// The game doubles the tests share: the forwarding logic host, the recording game part and the helpers that enter
// a location.

#include "tests/support/GameDoubles.h"

#include "engine/app/GameApplication.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"
#include "engine/reflection/Registrar.h"
#include "game/logic/QuestControllers.h"
#include "game/quest/QuestCrystalObject.h"
#include "game/quest/QuestObjectEvents.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlacePropertyValue.h"

#include <sstream>

namespace TestSupport {

namespace {

// Names the block by its master, so a copy and its master give the same text in the list. A null
// block becomes "null", but a block that is given must have a master, since the result of
// GetMaster is dereferenced at once.
std::string NameOf(const LogicSDK::CLogicBlock* pBlock)
{
    return pBlock != nullptr ? pBlock->GetMaster()->m_sName.CStr() : "null";
}

std::string Times(double fTime1, double fTime2)
{
    std::ostringstream text;
    text << fTime1 << " " << fTime2;
    return text.str();
}

// The XML text with the characters that would end an attribute or element escaped.
std::string Escaped(const std::string& text)
{
    // One pass over the input, appending to a separate result, so an ampersand that an entity
    // brings in is not escaped a second time. The apostrophe passes through unchanged, which suits
    // SetLocaleStrings because it puts its attributes in double quotes.
    std::string result;
    for (char c : text) {
        switch (c) {
        case '<': result += "&lt;"; break;
        case '>': result += "&gt;"; break;
        case '&': result += "&amp;"; break;
        case '"': result += "&quot;"; break;
        default: result += c;
        }
    }
    return result;
}

}  // namespace

// The connector and both of its ends must exist. An end whose GetBlock gives null is still
// labelled, as in "init>null".
std::string ConnectorLabel(const LogicSDK::CLogicConnector* pConnector)
{
    return NameOf(pConnector->m_pSource->GetBlock()) + ">" + NameOf(pConnector->m_pTarget->GetBlock());
}

void CRecordingQuestObject::Activate(const CLogicActivation& activation)
{
    // The line goes in before the base call, so whatever the base work records in the same list
    // comes after it. Swapping the two would put nested calls ahead of the activation that caused
    // them. The list belongs to the creator of the object and must outlive it.
    m_pCalls->push_back("Activate object " + NameOf(m_pObjectBlock));
    CQuestObject::Activate(activation);
}

void CRecordingLocation::Activate(const CLogicActivation& activation)
{
    m_pCalls->push_back("Activate location " + NameOf(GetBlock()));
    CQuestLocationController::Activate(activation);
}

void CRecordingLocation::ShowHint(CQuestObject* pObject, intptr_t nValue, int32_t nVisual, bool bFlag)
{
    // A null object and an object without a block both read "null", so the line can't tell them
    // apart. The flag prints as 0 or 1, as in "ShowHint lamp 2 1". nValue is passed on but left
    // out of the line.
    m_pCalls->push_back("ShowHint " + NameOf(pObject != nullptr ? pObject->GetObjectBlock() : nullptr) + " " +
                        std::to_string(nVisual) + " " + std::to_string(bFlag));
    CQuestLocationController::ShowHint(pObject, nValue, nVisual, bFlag);
}

void CRecordingLocation::OnCoinPut(CQuestObject* pObject)
{
    // Unlike in ShowHint, the object must not be null here; a missing block alone still gives
    // "null".
    m_pCalls->push_back("OnCoinPut " + NameOf(pObject->GetObjectBlock()));
    CQuestLocationController::OnCoinPut(pObject);
}

void CRecordingLocation::OnHOItemFound(CQuestObject* pObject)
{
    m_pCalls->push_back("OnHOItemFound " + NameOf(pObject->GetObjectBlock()));
    CQuestLocationController::OnHOItemFound(pObject);
}

void CRecordingTutorial::OnGameAction()
{
    m_pCalls->push_back("OnGameAction");
    CQuestTutorial::OnGameAction();
}

bool CScriptedQuestObject::HitTest(const Engine::Geometry::CVector2& point) const
{
    // The left and top edges belong to the area, the right and bottom edges don't. With left 100
    // and right 200, x = 100 hits and x = 200 misses, so two areas that share an edge don't both
    // answer for a point on it.
    return point.x >= m_area.left && point.x < m_area.right && point.y >= m_area.top && point.y < m_area.bottom;
}

bool CScriptedQuestObject::Overlaps(const Engine::Geometry::CRect& rect) const
{
    // The comparisons are strict, so rectangles that merely touch don't overlap: for an area from
    // 100 to 200, a rectangle starting at 200 fails 200 < 200. A rectangle of zero width strictly
    // inside the area does count, since 150 < 200 and 100 < 150 both hold.
    return rect.left < m_area.right && m_area.left < rect.right && rect.top < m_area.bottom && m_area.top < rect.bottom;
}

void CScriptedQuestObject::OnClick(double fTime, double fStep)
{
    // Counted before the base call, so code reached from the base click already sees the new
    // count.
    ++m_nClicks;
    CQuestObject::OnClick(fTime, fStep);
}

void CScriptedQuestObject::OnHover(double fTime, double fStep)
{
    ++m_nHovers;
    CQuestObject::OnHover(fTime, fStep);
}

// Counts the step and does nothing else. The base step is not run, so a test can't rely on work
// that CQuestObject would do there.
void CScriptedQuestObject::UpdateStep(double /*fTime*/, double /*fStep*/, bool /*bCurrent*/) { ++m_nSteps; }

void CScriptedTutorial::CheckApplyObject(CQuestObject* pTarget, CQuestObject* pItem)
{
    // Uses the block's own name, not its master's as NameOf does, so for a copy the two can
    // differ. A null object and an object without a block both give "null".
    const auto name = [](const CQuestObject* pObject) {
        return pObject != nullptr && pObject->GetObjectBlock() != nullptr
                   ? std::string(pObject->GetObjectBlock()->m_sName.CStr())
                   : std::string("null");
    };
    // The item is written first although the target is the first parameter: a call with target
    // "door" and item "key" records "CheckApplyObject key door".
    m_calls.push_back("CheckApplyObject " + name(pItem) + " " + name(pTarget));
    CQuestTutorial::CheckApplyObject(pTarget, pItem);
}

void CScriptedTutorial::OnZoomedIn()
{
    // This tutorial keeps its own list, so its lines don't mix with those of a game part, and the
    // order between the two can't be read from either list.
    m_calls.push_back("ZoomedIn");
    CQuestTutorial::OnZoomedIn();
}

void CScriptedTutorial::OnZoomedOut()
{
    m_calls.push_back("ZoomedOut");
    CQuestTutorial::OnZoomedOut();
}

void CScriptedTutorial::OnMoved()
{
    m_calls.push_back("Moved");
    CQuestTutorial::OnMoved();
}

void LoadTutorialXml(CQuestTutorial& tutorial, const std::string& xml)
{
    // The file is given the string's own bytes and their count as an int, so the text has to stay
    // within the int range.
    CMemFile file(xml.data(), static_cast<int>(xml.size()));
    CXMLFile document;
    document.Parse(file);
    // The text must parse to a document with a root element, because the root is dereferenced
    // here. Both the document and the file end with this function, so the tutorial can't hold on
    // to nodes of the tree after Load.
    tutorial.Load(*document.GetRoot());
}

bool CRecordingLogicObject::AddHints(int32_t nValue, CQuestHintList& list, bool bAdd)
{
    // Recorded for queries as well as for real additions; the second number tells them apart, so
    // "PuzzleHints 3 0" asks and "PuzzleHints 3 1" adds.
    m_pCalls->push_back("PuzzleHints " + std::to_string(nValue) + " " + std::to_string(bAdd));
    if (bAdd && m_addHints)
        m_addHints(list);
    // The answer comes from the flag and not from what m_addHints put in the list, so a test that
    // sets the hook has to set m_bHasHints too if it wants true.
    return m_bHasHints;
}

void CRecordingLogicObject::AutoPlay() { m_pCalls->push_back("AutoPlay"); }

void CRecordingLogicObject::Init(CQuestActionObjectController* pController)
{
    // The controller must not be null, but it may have no block, which gives "Init null". The
    // controller is not kept.
    m_pCalls->push_back("Init " + NameOf(pController->GetBlock()));
}

void CRecordingLogicObject::SkipStep(double fTime, double fStep)
{
    m_pCalls->push_back("SkipStep " + Times(fTime, fStep));
}

void CRecordingLogicObject::OnLeaveLocation() { m_pCalls->push_back("OnLeaveLocation"); }

void CRecordingLogicObject::UpdateOnExit(double /*fTime*/, double /*fStep*/)
{
    // The line comes before the completion, so anything that MarkCompleted sets off and that
    // records in the same list follows it.
    m_pCalls->push_back("UpdateOnExit");
    if (m_bDoneOnExit)
        MarkCompleted();
}

void CRecordingLogicObject::CheckData() { m_pCalls->push_back("CheckData"); }

bool CRecordingLogicObject::OnObjectEvent(intptr_t nValue)
{
    // The integer carries an event, and Cast is tried for one class after another until one fits.
    // At most one line is added per event, and an event of some other class leaves no trace. A
    // lever at position 3 that is finished gives "lever 3 1".
    if (const auto* pCircle = CQuestObjectEvent::Cast<CQuestCircleObjectEvent>(nValue))
        m_pCalls->push_back("circle " + std::to_string(pCircle->IsMatched() ? 1 : 0));
    else if (const auto* pLever = CQuestObjectEvent::Cast<CQuestLeverObjectEvent>(nValue))
        m_pCalls->push_back("lever " + std::to_string(pLever->GetPosition()) + " " +
                            std::to_string(pLever->IsFinished() ? 1 : 0));
    else if (const auto* pMirror = CQuestObjectEvent::Cast<CQuestMirrorAnswerEvent>(nValue))
        m_pCalls->push_back("mirror " + std::to_string(pMirror->IsCorrect() ? 1 : 0));
    else if (const auto* pSlider = CQuestObjectEvent::Cast<CQuestSliderEvent>(nValue))
        m_pCalls->push_back("slider " + std::to_string(pSlider->IsCorrect() ? 1 : 0));
    // False is returned for recorded events too, so the caller goes on as if the puzzle had not
    // used the event.
    return false;
}

void CRecordingTutorial::OnLogicBlock(const Engine::CString& blockName)
{
    m_pCalls->push_back(std::string("OnLogicBlock ") + blockName.CStr());
    CQuestTutorial::OnLogicBlock(blockName);
}

namespace {

// The constant exists for its initialiser: running the lambda while the program's statics are set
// up registers the class before a test can ask for it by name. The string must match the class
// name used in test content, and the constructor takes the game part as its one argument.
const bool s_bClassObjectRegistered = [] {
    Engine::Reflection::CClassRegistration<CRecordingClassObject>("TestSupport::CRecordingClassObject")
        .Base<CQuestObject>()
        .Constructor<CPartGameArgument>({"pPartGame"});
    return true;
}();

}  // namespace

CRecordingClassObject::CRecordingClassObject(CPartGame* pPartGame) : CQuestObject(pPartGame)
{
    // No block name is written because the constructor receives nothing but the game part. For the
    // same reason the list is reached through a static function and not handed in as it is for
    // CRecordingQuestObject.
    Calls().push_back("Construct");
}

void CRecordingClassObject::Activate(const CLogicActivation& activation)
{
    std::ostringstream line;
    // Takes the block's own name, not its master's. The five flags are written without spaces in
    // the order initial, forced run, interactive, part put, queued interactive, so an activation
    // that is initial and interactive ends in "10100".
    line << "Activate " << (m_pObjectBlock != nullptr ? m_pObjectBlock->m_sName.CStr() : "null") << " "
         << activation.GetFadeTime() << " " << activation.GetNow() << " " << activation.GetStep() << " "
         << activation.IsInitial() << activation.IsForcedRun() << activation.IsInteractive() << activation.IsPartPut()
         << activation.IsQueuedInteractive();
    Calls().push_back(line.str());
    CQuestObject::Activate(activation);
    // The hook runs last, so it sees the object as the base activation left it. An empty hook is
    // skipped, since calling an empty std::function throws.
    if (OnActivate())
        OnActivate()(*this, activation);
}

std::vector<std::string>& CRecordingClassObject::Calls()
{
    // One list for all objects of the class, created on the first call and kept until the program
    // ends. Lines from one test remain for the next unless the test clears them.
    static std::vector<std::string> calls;
    return calls;
}

std::function<void(CRecordingClassObject&, const CLogicActivation&)>& CRecordingClassObject::OnActivate()
{
    // Starts empty and, like the list, outlives a test. A hook that captures a test's locals must
    // be reset before they go out of scope.
    static std::function<void(CRecordingClassObject&, const CLogicActivation&)> hook;
    return hook;
}

void CForwardingLogicHost::ExecuteActionBlock(LogicSDK::CLogicConnector* pConnector, bool bInitial, int32_t nValue,
                                              bool bInteractive, bool bThird, bool bFourth, double fTime1,
                                              double fTime2, CQuestLogicController* pExpected)
{
    // The real host is held by reference and must outlive this object. An override in a derived
    // double sees the calls made on the double; a call the real host makes on itself doesn't pass
    // through here.
    m_real.ExecuteActionBlock(pConnector, bInitial, nValue, bInteractive, bThird, bFourth, fTime1, fTime2, pExpected);
}

bool CForwardingLogicHost::ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                                                Engine::CString& sceneName,
                                                Engine::CRefPtr<PlaceSDK::CPlaceFile>& pPlace, bool& bPlayForward,
                                                bool& bEndless)
{
    // The output parameters go through by reference, so the real host writes straight into the
    // caller's variables and its result is returned unchanged.
    return m_real.ResolveSceneProperty(pName, properties, sceneName, pPlace, bPlayForward, bEndless);
}

void CForwardingLogicHost::CreateQuestLogicObject(CQuestActionObjectController* pController)
{
    m_real.CreateQuestLogicObject(pController);
}

void CForwardingLogicHost::SkipLogicObject(double fTime1, double fTime2) { m_real.SkipLogicObject(fTime1, fTime2); }

void CForwardingLogicHost::StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom)
{
    m_real.StartMiniGame(pController, bDisableZoom);
}

void CForwardingLogicHost::ActivateState(double fTime1, double fTime2) { m_real.ActivateState(fTime1, fTime2); }

void CForwardingLogicHost::OpenHiddenObjectScene(int32_t nConnectorFlags, LogicSDK::CLogicBlock* pBlock, double fTime1,
                                                 double fTime2)
{
    m_real.OpenHiddenObjectScene(nConnectorFlags, pBlock, fTime1, fTime2);
}

void CForwardingLogicHost::PickupObject(CQuestObject* pObject, bool bFly, int32_t nFirst, int32_t nSecond)
{
    m_real.PickupObject(pObject, bFly, nFirst, nSecond);
}

bool CForwardingLogicHost::GetBlockHiddenObjectIndex(const LogicSDK::CLogicBlock* pBlock, Engine::CString& logicFile,
                                                     int32_t& nIndex)
{
    return m_real.GetBlockHiddenObjectIndex(pBlock, logicFile, nIndex);
}

void CForwardingLogicHost::OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2)
{
    m_real.OnHiddenObjectSceneDone(pController, fTime1, fTime2);
}

void CForwardingLogicHost::DeferSummatorActivation(CQuestSummatorController* pController,
                                                   const CLogicActivation& activation)
{
    m_real.DeferSummatorActivation(pController, activation);
}

void CForwardingLogicHost::ShowFailFeedback(const Engine::CString& text, int32_t nFirst, int32_t nSecond)
{
    m_real.ShowFailFeedback(text, nFirst, nSecond);
}

void CForwardingLogicHost::ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow)
{
    m_real.ShowPersonParts(properties, bShow);
}

void CForwardingLogicHost::ShowPersonMessage(const Engine::CString& text, CQuestMessageController* pController,
                                             bool bAtLeft, bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar)
{
    m_real.ShowPersonMessage(text, pController, bAtLeft, bQuoteAtCenter, pAvatar);
}

void CForwardingLogicHost::PlayMessageVoice(const Engine::CString& id) { m_real.PlayMessageVoice(id); }

void CForwardingLogicHost::EndFloatingMessage() { m_real.EndFloatingMessage(); }

void CForwardingLogicHost::OnChapterEnd() { m_real.OnChapterEnd(); }

PlaceSDK::CPlaceObjectInstance*
CForwardingLogicHost::GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName)
{
    return m_real.GetPlaceObjectProperty(properties, pName);
}

CQuestLogicController* CForwardingLogicHost::FindBlockController(const LogicSDK::CLogicBlock* pBlock)
{
    // Handed back as the real host gives it, null included, so a double that doesn't override this
    // changes nothing for the caller.
    return m_real.FindBlockController(pBlock);
}

CQuestObject* CForwardingLogicHost::FindPlaceObjectOwner(const PlaceSDK::CPlaceObject* pObject)
{
    return m_real.FindPlaceObjectOwner(pObject);
}

LogicSDK::CLogicBlock* CForwardingLogicHost::FindHiddenObjectSceneBlock(const Engine::CString& logicFile,
                                                                        int32_t nIndex)
{
    return m_real.FindHiddenObjectSceneBlock(logicFile, nIndex);
}

// Returns the real host's own reference without a copy, so it is valid no longer than the string
// it refers to.
const Engine::CString& CForwardingLogicHost::GetPlayerAvatarName() const { return m_real.GetPlayerAvatarName(); }

const float* CForwardingLogicHost::GetFrameViewTransform() const { return m_real.GetFrameViewTransform(); }

void CForwardingLogicHost::PlayCommonSoundFX(const char* pName) { m_real.PlayCommonSoundFX(pName); }

void CForwardingLogicHost::TellTutorialOfBlock(const Engine::CString& name) { m_real.TellTutorialOfBlock(name); }

// CPartGame comes first in the list of bases, so it is already built when CPartObjectHost is given
// a reference to it. Changing the order of the bases would break that.
CRecordingPartGame::CRecordingPartGame(Engine::CGameApplication* pApp, int32_t nChapterId)
    : CPartGame(pApp, nChapterId), CPartObjectHost(static_cast<CPartGame&>(*this))
{
    // Each setter receives this object as a different interface, so the game part's requests for
    // logic, object creation, environment and object host arrive at the overrides of this class.
    SetLogicHost(this);
    SetObjectFactory(this);
    SetEnvironment(this);
    SetObjectHost(this);
    // Counted like every state; the test owns it on the stack, so the count never drops to zero.
    AddRef();
}

CRecordingPartGame::~CRecordingPartGame() = default;

void CRecordingPartGame::SetLocaleStrings(const std::vector<std::pair<std::string, std::string>>& strings)
{
    std::string xml = "<locales><locale lang=\"EN\"><strings>";
    // Ids and texts are both escaped, so a quote in an id can't end the attribute and an angle
    // bracket in a text can't open an element. An empty list still makes a well-formed document
    // with a locale that has no strings.
    for (const auto& [id, text] : strings)
        xml += "<string id=\"" + Escaped(id) + "\">" + Escaped(text) + "</string>";
    xml += "</strings></locale></locales>";
    CMemFile file(xml.data(), static_cast<int>(xml.size()));
    // The locale has to be loaded before it is made active, and the "EN" here must match the lang
    // attribute written above.
    m_locale.LoadFromStream(file, "EN", nullptr);
    m_locale.SetActiveLocale("EN");
}

void EnterAtOnce(CPartGame& part, CQuestLocationController* pLocation)
{
    // The other fields of the change keep their defaults; bInstant alone is set. The change still
    // goes through the part's location host, so the location is entered by the route the game
    // uses.
    CPartGame::SLocationChange instant;
    instant.bInstant = true;
    part.GetLocationHost().ChangeLocation(pLocation, instant);
}

CQuestObject* CRecordingPartGame::CreateQuestObject(LogicSDK::CLogicBlock* pBlock, bool /*bChapterLogic*/)
{
    // NameOf would accept a null block, but the properties are read just below, so the block must
    // exist.
    Record("CreateQuestObject " + NameOf(pBlock));
    CQuestControllerTable& table = GetControllerTable();
    // A "Coin" block makes a coin, as the game part does; other blocks make recording objects.
    CQuestObject* pObject = nullptr;
    // A coin is not a recording object, so its later activations add no "Activate object" line. It
    // is made without its block and has to be bound to it, while CRecordingQuestObject gets the
    // block in its constructor.
    if (ReadBoolProperty(pBlock->m_properties, "Coin", false)) {
        pObject = table.Create<CQuestCrystalObject>(this);
        pObject->BindObjectBlock(pBlock);
    } else {
        pObject = table.Create<CRecordingQuestObject>(this, pBlock, m_calls);
    }
    // The name is looked up in m_placeObjects now, so a test must fill that map before the objects
    // are made. A block without the property, or with a name that isn't in the map, gives an
    // object without a place object.
    pObject->BindPlaceObject(GetPlaceObjectProperty(pBlock->m_properties, "PlaceObject"));
    // Registered under the place object itself, not under its instance, because
    // FindPlaceObjectOwner searches by the former. Without a place object there is nothing to
    // register, and the check also guards the dereference.
    if (pObject->GetPlaceObject() != nullptr)
        GetChapter().RegisterPlaceObject(&pObject->GetPlaceObject()->GetObject(), pObject, pBlock);
    // Create makes the object, but tying it to its block is this separate step. Lookups by block,
    // such as the one in OnHiddenObjectSceneDone, depend on it.
    table.Register(pBlock, pObject);
    GetChapter().AddQuestObject(pObject);
    return pObject;
}

CQuestLocationController* CRecordingPartGame::CreateLocationController(LogicSDK::CLogicBlock* pBlock)
{
    Record("CreateLocationController " + NameOf(pBlock));
    CQuestControllerTable& table = GetControllerTable();
    // Whether the location is a hidden-object scene is settled here, at construction. A block put
    // into m_hiddenObjectScenes later has no effect on a location already made.
    auto* pLocation = table.Create<CRecordingLocation>(this, pBlock, m_calls, m_hiddenObjectScenes.count(pBlock) != 0);
    table.Register(pBlock, pLocation);
    GetChapter().AddLocation(pLocation);
    return pLocation;
}

void CRecordingPartGame::ExecuteActionBlock(LogicSDK::CLogicConnector* pConnector, bool bInitial, int32_t nValue,
                                            bool bInteractive, bool bThird, bool bFourth, double fTime1, double fTime2,
                                            CQuestLogicController* pExpected)
{
    std::ostringstream line;
    // After the label come initial, value, interactive, third, fourth and the two times. pExpected
    // is passed on when firing but does not show in the line.
    line << "Execute " << ConnectorLabel(pConnector) << " " << bInitial << " " << nValue << " " << bInteractive << " "
         << bThird << " " << bFourth << " " << Times(fTime1, fTime2);
    Record(line.str());
    // With m_bFire unset the chain ends here, so a test sees the one request and none of its
    // consequences. When it is set, lines recorded by the fired blocks follow this one.
    if (m_bFire)
        GetConnectors().ExecuteActionBlock(pConnector, bInitial, nValue, bInteractive, bThird, bFourth, fTime1, fTime2,
                                           pExpected);
}

bool CRecordingPartGame::ResolveSceneProperty(const char* pName, const PlaceSDK::CPlaceCustomProperties& properties,
                                              Engine::CString& sceneName,
                                              Engine::CRefPtr<PlaceSDK::CPlaceFile>& /*pPlace*/, bool& bPlayForward,
                                              bool& bEndless)
{
    // An absent property leaves no line and doesn't touch the outputs, so the caller's earlier
    // values stand.
    if (!HasLogicProperty(properties, pName))
        return false;
    Record(std::string("ResolveSceneProperty ") + pName);
    // The name comes from the double, whatever the property holds, and pPlace stays as the caller
    // passed it. A block that sets neither option plays forward and is not endless.
    sceneName = m_sceneName.c_str();
    bPlayForward = ReadBoolProperty(properties, "ScenePlayForward", true);
    bEndless = ReadBoolProperty(properties, "SceneEndless", false);
    return true;
}

void CRecordingPartGame::CreateQuestLogicObject(CQuestActionObjectController* pController)
{
    Record("CreateQuestLogicObject " + NameOf(pController->GetBlock()));
}

void CRecordingPartGame::SkipLogicObject(double fTime1, double fTime2)
{
    Record("SkipLogicObject " + Times(fTime1, fTime2));
    // The work goes to the connectors directly; calling this class's own SkipLogicObject again
    // would recurse.
    GetConnectors().SkipLogicObject(fTime1, fTime2);
}

void CRecordingPartGame::StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom)
{
    Record("StartMiniGame " + NameOf(pController->GetBlock()) + " " + std::to_string(bDisableZoom));
}

void CRecordingPartGame::ActivateState(double fTime1, double fTime2)
{
    Record("ActivateState " + Times(fTime1, fTime2));
    GetConnectors().ActivateState(fTime1, fTime2);
}

void CRecordingPartGame::OpenHiddenObjectScene(int32_t nConnectorFlags, LogicSDK::CLogicBlock* pBlock, double fTime1,
                                               double fTime2)
{
    Record("OpenHiddenObjectScene " + std::to_string(nConnectorFlags) + " " + NameOf(pBlock) + " " +
           Times(fTime1, fTime2));
}

void CRecordingPartGame::PickupObject(CQuestObject* pObject, bool bFly, int32_t nFirst, int32_t nSecond)
{
    // The object must not be null. The line gives the block, the fly flag and the two numbers, as
    // in "PickupObject key 1 0 5", and is written before the connectors change anything.
    Record("PickupObject " + NameOf(pObject->GetObjectBlock()) + " " + std::to_string(bFly) + " " +
           std::to_string(nFirst) + " " + std::to_string(nSecond));
    GetConnectors().PickupObject(pObject, bFly, nFirst, nSecond);
}

bool CRecordingPartGame::GetBlockHiddenObjectIndex(const LogicSDK::CLogicBlock* pBlock, Engine::CString& logicFile,
                                                   int32_t& nIndex)
{
    // The map is searched by the block's master, so a test must use the master as the key; an
    // entry under a copy is not found. One entry then answers for the master and its copies.
    const auto it = m_hiddenObjectIndexes.find(pBlock->GetMaster());
    if (it == m_hiddenObjectIndexes.end())
        return GetConnectors().GetBlockHiddenObjectIndex(pBlock, logicFile, nIndex);
    logicFile = it->second.first;
    nIndex = it->second.second;
    return true;
}

void CRecordingPartGame::OnHiddenObjectSceneDone(CQuestSummatorController* pController, double fTime1, double fTime2)
{
    Record("OnHiddenObjectSceneDone " + NameOf(pController->GetBlock()) + " " + Times(fTime1, fTime2));
    // A summator with no hidden-object block has no scene to complete, so the recorded line is the
    // whole effect.
    if (pController->GetHiddenObjectBlock() == nullptr)
        return;
    // The scene is found through the controller table, so its block must have been registered. A
    // controller of another class gives null from the cast and is left alone.
    if (auto* pScene = Engine::DynamicCast<CQuestActionObjectController>(
            FindControllerByBlock(pController->GetHiddenObjectBlock())))
        pScene->MarkCompleted();
}

void CRecordingPartGame::DeferSummatorActivation(CQuestSummatorController* pController,
                                                 const CLogicActivation& activation)
{
    // The activation must carry a connector, since ConnectorLabel reads both of its ends.
    Record("DeferSummatorActivation " + NameOf(pController->GetBlock()) + " " +
           ConnectorLabel(activation.GetConnector()));
    GetConnectors().DeferSummatorActivation(pController, activation);
}

void CRecordingPartGame::ShowFailFeedback(const Engine::CString& text, int32_t nFirst, int32_t nSecond)
{
    // The two numbers are passed on but not recorded, so a test can't check them through m_calls.
    Record(std::string("ShowFailFeedback ") + text.CStr());
    GetConnectors().ShowFailFeedback(text, nFirst, nSecond);
}

void CRecordingPartGame::ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow)
{
    Record("ShowPersonParts " + std::to_string(bShow));
    GetConnectors().ShowPersonParts(properties, bShow);
}

void CRecordingPartGame::ShowPersonMessage(const Engine::CString& text, CQuestMessageController* pController,
                                           bool bAtLeft, bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar)
{
    // The text is copied in as it stands and may contain spaces, so compare the whole line and
    // don't split it. Text "Hello" for block "talk", at the left, quote not centred and no avatar
    // gives "ShowPersonMessage Hello talk 1 0 null".
    Record(std::string("ShowPersonMessage ") + text.CStr() + " " + NameOf(pController->GetBlock()) + " " +
           std::to_string(bAtLeft) + " " + std::to_string(bQuoteAtCenter) + " " +
           (pAvatar != nullptr ? pAvatar->GetObject().GetName().CStr() : "null"));
    GetConnectors().ShowPersonMessage(text, pController, bAtLeft, bQuoteAtCenter, pAvatar);
}

void CRecordingPartGame::PlayMessageVoice(const Engine::CString& id)
{
    // Recorded with or without an application, so a test can check which voice was asked for even
    // when nothing plays.
    Record(std::string("PlayMessageVoice ") + id.CStr());
    // The voice is chosen from the chapter's banks, which a game part without an application has not loaded.
    if (GetGameApplication() != nullptr)
        GetConnectors().PlayMessageVoice(id);
}

void CRecordingPartGame::EndFloatingMessage()
{
    Record("EndFloatingMessage");
    GetConnectors().EndFloatingMessage();
}

bool CRecordingPartGame::AreAchievementsEnabled() const
{
    return GetGameApplication() != nullptr ? GetGameApplication()->AreAchievementsEnabled() : m_bAchievements;
}

int32_t CRecordingPartGame::FindChapterOrdinal(int32_t nChapterId) const
{
    // Without an application the id is ignored and every chapter gets the same ordinal, 1 unless
    // the test changes it.
    return GetGameApplication() != nullptr ? CPartApplication(GetGameApplication()).FindChapterOrdinal(nChapterId)
                                           : m_nChapterOrdinal;
}

void CRecordingPartGame::SetAutoPlayActive(bool bActive)
{
    // Setting the value it already has is recorded as well, so the list counts requests and not
    // changes.
    Record("SetAutoPlayActive " + std::to_string(bActive));
    m_bAutoPlay = bActive;
}

void CRecordingPartGame::OpenNotebook()
{
    Record("OpenNotebook");
    // The class name in front is needed: a plain OpenNotebook() would call this override again
    // without end. The same holds for the other overrides here that call CPartGame.
    CPartGame::OpenNotebook();
}

void CRecordingPartGame::ShowHintCoinsTip()
{
    Record("ShowHintCoinsTip");
    CPartGame::ShowHintCoinsTip();
}

void CRecordingPartGame::OnHiddenPartPut(CQuestObject* pObject, bool bPut, double fTime, double fStep)
{
    // bPut and the times are passed on but not written, so putting and taking back a part give the
    // same line.
    Record("OnHiddenPartPut " + NameOf(pObject->GetObjectBlock()));
    CPartGame::OnHiddenPartPut(pObject, bPut, fTime, fStep);
}

void CRecordingPartGame::RunLoadingJob(bool bProgressive, bool bTickControls, int32_t nFrames, double fMinTime)
{
    // Not recorded, unlike its neighbours. Without an application it returns at once and no
    // loading is done.
    if (GetGameApplication() != nullptr)
        GetGameApplication()->RunLoadingJob(bProgressive, bTickControls, nFrames, fMinTime);
}

void CRecordingPartGame::ShowNothingToDo()
{
    Record("ShowNothingToDo");
    CPartGame::ShowNothingToDo();
}

void CRecordingPartGame::OnChapterEnd()
{
    Record("OnChapterEnd");
    GetConnectors().OnChapterEnd();
}

}  // namespace TestSupport

namespace TestSupport {

PlaceSDK::CPlaceObjectInstance*
CRecordingPartGame::GetPlaceObjectProperty(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName)
{
    // A missing property and one of another value type both give null here, so the caller can't
    // tell them apart.
    const auto* pValue =
        PlaceSDK::ValueAs<PlaceSDK::CPlaceObjectRefValue>(properties.FindValue(Engine::CString(pName)));
    // The empty path must be ruled out first, since back() needs at least one name.
    if (pValue == nullptr || pValue->GetValue().m_names.empty())
        return nullptr;
    // Just the last name of the path counts: a path of "room", "table", "lamp" looks up "lamp", so
    // two objects with that name under different parents share one entry. Using find keeps a
    // failed lookup from adding an empty entry to the map.
    const auto it = m_placeObjects.find(pValue->GetValue().m_names.back().CStr());
    return it != m_placeObjects.end() ? it->second : nullptr;
}

}  // namespace TestSupport
