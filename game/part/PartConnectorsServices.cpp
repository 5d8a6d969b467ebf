// What the chapter's controllers ask of the connectors' work beyond the graph's advance: a person's message with its
// voice and the persons it shows, the quest logic objects and the mini-games action-object blocks start and skip,
// the pickup of an object into the inventory and the feedback of a failed use; and what they read of the game part
// (a block's controller, a place object's quest object, the avatar's name, the view), a common sound and the
// tutorial's news of a block.

#include "engine/app/GameApplication.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/logic/LogicPropertyHolder.h"
#include "game/logic/QuestControllers.h"
#include "game/logic/QuestLogicController.h"
#include "game/part/GameClockPause.h"
#include "game/part/HudControlIds.h"
#include "game/part/LogicWalks.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using Engine::CRefPtr;
using Engine::CString;
using LogicSDK::CLogicBlock;
namespace Controls = Engine::Controls;

namespace {

// Both bits are changed through SetStyleBits, which takes the control, the bit and whether to set
// or clear it; ShowPersonMessage uses them to hide the skip control, block the HUD and make the
// dialog visible.
constexpr uint32_t kConnectorsServicesVisible = Controls::STYLE_VISIBLE;
constexpr uint32_t kConnectorsServicesBlocked = Controls::STYLE_INPUT_BLOCKED;

// The property of a mini-game block that must be there; the block's property map throws for a missing one.
Engine::CString RequiredString(const PlaceSDK::CPlaceCustomProperties& properties, const char* pName,
                               const CLogicBlock* pBlock)
{
    // The presence test comes first so that the exception can name both the setting and the block;
    // a setting that is there but empty passes and is left to the caller.
    if (!HasLogicProperty(properties, pName))
        throw Engine::CException("Can't find setting named '%s' in block '%s'", pName,
                                 pBlock->GetMaster()->m_sName.CStr());
    return ReadStringProperty(properties, pName);
}

// Pickup settings are read from the master block. An object without an object block gives null, so
// PickupObject tests the result before each property read.
CLogicBlock* ConnectorsServicesMasterOf(const CQuestObject& object)
{
    return object.GetObjectBlock() != nullptr ? object.GetObjectBlock()->GetMaster() : nullptr;
}

}  // namespace

// --- Opening ---

void CPartConnectors::ShowPersonMessage(const CString& text, CQuestMessageController* pController, bool bAtLeft,
                                        bool bQuoteAtCenter, PlaceSDK::CPlaceObjectInstance* pAvatar)
{
    const bool bTouch = m_game.IsTouchInput();
    // The dialog needs both the HUD and the inventory. Without either of them the message is not
    // shown, the controller is not stored and no start is marked; only the touch view reset at the
    // end still runs.
    if (m_game.GetHud().GetHudDialog() && m_game.GetWindows().GetInventory()) {
        m_game.GetDialogSteps().ClearInventorySelection();
        // The new box is stored as the character dialog before anything else, because the later
        // steps, LayoutCharacterDialog included, run after that and the ones here fetch it again
        // through GetCharacter.
        m_game.GetDialogs().SetCharacter(m_game.GetDialogSteps().CreateMessageBox(text));
        m_game.GetDialogs().GetCharacter()->CenterOn(m_game.GetEnvironment().GetScreenWidth() / 2,
                                                     m_game.GetScreenHeight() / 2);
        m_game.GetDialogSteps().LayoutCharacterDialog();

        if (auto* pPicture =
                Engine::DynamicCast<CPuzzleStatic>(m_game.GetDialogs().GetCharacter()->GetChildByID(1006).Get())) {
            // Only a sprite place object can supply a picture. With no avatar, or with one of
            // another kind, the picture is set to null instead of being left as the box was made.
            auto* pSprite =
                pAvatar != nullptr ? Engine::DynamicCast<PlaceSDK::CPlaceSpriteObject>(&pAvatar->GetObject()) : nullptr;
            pPicture->SetPicture(pSprite != nullptr ? pSprite->GetSpriteInstance() : nullptr);
        }
        CRefPtr<Controls::CBaseControl> pSkip = m_game.GetDialogs().GetCharacter()->GetChildByID(1003);
        // Children 1003 and 1004 are used without a test, so the message box layout must contain
        // them; 1006 and 1005 are tested after their casts and may be of another type.
        pSkip->SetFontRecursive(m_game.GetResources().GetSkipFont().Get(), true);
        m_game.GetDialogs().GetCharacter()->GetChildByID(1004)->SetFontRecursive(
            m_game.GetResources().GetClickFont().Get(), true);
        // The skip control is hidden only when both conditions hold: touch input and device
        // profile 1 or 2. Touch on another profile keeps it.
        const int32_t nDevice = m_game.GetGameApplication()->GetDeviceProfile();
        if (bTouch && (nDevice == 1 || nDevice == 2))
            SetStyleBits(pSkip.Get(), kConnectorsServicesVisible, false);

        if (auto* pBalloon = Engine::DynamicCast<CPuzzleBaloonStatic>(
                m_game.GetDialogs().GetCharacter()->GetChildByID(1005).Get())) {
            pBalloon->SetTail(bAtLeft ? 1 : 2, bQuoteAtCenter);
            // Without the game sprites every piece is null, and SetPieces is still called with its
            // five arguments. The order of the arguments matters: left, middle, right, then the
            // two person pieces.
            const auto piece = [this](const char* pName) {
                return m_game.GetResources().GetGameSprites()
                           ? m_game.GetResources().GetGameSprites()->GetAnimSpriteTexture(pName)
                           : nullptr;
            };
            pBalloon->SetPieces(piece("dlg_left"), piece("dlg_middle"), piece("dlg_right"), piece("dlg_pers_left"),
                                piece("dlg_pers_right"));
        }

        // The HUD is blocked before the dialog is shown, so it takes no input beneath it. Nothing
        // in this method lifts the block again.
        SetStyleBits(m_game.GetHud().GetHudDialog().Get(), kConnectorsServicesBlocked, true);
        SetStyleBits(m_game.GetDialogs().GetCharacter().Get(), kConnectorsServicesVisible, true);
        m_game.PlayInterfaceSound("character_dialog_open");
        // The duration is set before Show so that this showing already uses it. Under auto play it
        // is 0.01 instead of the configured time, so an automatic run hardly waits for the dialog.
        m_game.GetDialogs().GetCharacter()->SetShowDuration(
            m_game.GetEnvironment().IsAutoPlayActive()
                ? 0.01f
                : static_cast<float>(m_game.GetSetting("person_baloon_fade_time")));
        m_game.GetDialogs().GetCharacter()->Show();

        m_game.GetMessages().SetController(pController);
        // A message that continues an earlier one keeps the start mark already made. Otherwise the
        // mark takes the block's text id and the current play time; with no controller or no block
        // the id is empty but the time is still recorded.
        if (!m_game.GetMessages().IsContinuing()) {
            m_game.GetMessages().MarkStart(
                pController != nullptr && pController->GetBlock() != nullptr
                    ? ReadStringProperty(pController->GetBlock()->GetMaster()->m_properties, "MessageTextID")
                    : CString(),
                m_game.GetProgress().GetPlayTime());
        }
    }
    if (bTouch)
        m_game.GetInteraction().ResetView(true);
}

// --- Voice ---

void CPartConnectors::PlayMessageVoice(const CString& id)
{
    // Each bank is tested for being there before it is asked for the sample, so a missing bank
    // simply counts as one without the id.
    const bool bChapter =
        m_game.GetResources().GetChapterBank() && m_game.GetResources().GetChapterBank()->HasSample(id.CStr());
    const bool bLocation =
        m_game.GetResources().GetLocationBank() && m_game.GetResources().GetLocationBank()->HasSample(id.CStr());
    if (bChapter || bLocation) {
        // The second argument alone tells the banks apart: an id present in both passes true and
        // so takes the location's sample, while an id only in the chapter's bank passes false.
        m_game.GetMessages().ChooseVoice(id, bLocation);
        return;
    }
    // Without a current location its bank's part reads with an empty name.
    const CString part =
        CString::Format("chapter%i_%s", m_game.GetChapterId() + 1,
                        m_game.GetCurrentLocation() != nullptr ? m_game.GetCurrentLocation()->GetName().CStr() : "");
    // The text is logged before the throw, so it is in the log however the exception is handled.
    // The chapter id counts from zero and the part name from one: id 2 in a location named "hall"
    // reads "chapter3_hall".
    Engine::CLogger::GetInstance().Printf("ERROR! Message sample not found. ID: %s. Sample bank part: %s", id.CStr(),
                                          part.CStr());
    throw Engine::CException("ERROR! Message sample not found. ID: %s. Sample bank part: %s", id.CStr(), part.CStr());
}

// --- Persons ---

void CPartConnectors::ShowPersonParts(const PlaceSDK::CPlaceCustomProperties& properties, bool bShow)
{
    // Goes from the property's name to a place object and from there to its quest object. If
    // either step finds nothing, that name is passed over and the others are still handled.
    const auto highlight = [&](const char* pName) {
        PlaceSDK::CPlaceObjectInstance* pObject = m_game.GetLogicHost().GetPlaceObjectProperty(properties, pName);
        if (CQuestObject* pPerson = pObject != nullptr ? m_game.FindQuestObject(&pObject->GetObject()) : nullptr)
            pPerson->SetPersonShown(bShow);
    };
    highlight("PersonPlaceObject");
    // Parts are numbered from 1 without gaps, since the first absent property ends the loop: with
    // PersonPart1, PersonPart2 and PersonPart4 set, only the first two are handled. A property
    // that is present but leads to no object does not end it.
    for (int32_t i = 1;; ++i) {
        const CString name = CString::Format("PersonPart%i", i);
        if (!HasLogicProperty(properties, name.CStr()))
            break;
        highlight(name.CStr());
    }
}

// Works in a fixed order: the place file leads to the location, the location is checked for a
// running puzzle, the class name leads to a reflected type, and the object made from it is
// initialised and handed to the location. Each lookup that fails throws with the name that was
// sought.
void CPartConnectors::CreateQuestLogicObject(CQuestActionObjectController* pController)
{
    CLogicBlock* pBlock = pController->GetBlock()->GetMaster();
    const PlaceSDK::CPlaceCustomProperties& properties = pBlock->m_properties;
    if (!m_game.GetResources().GetPlaceFiles())
        throw Engine::CException("CPartGame::CreateQuestLogicObject(...) : FAILED : No place files for block '%s'",
                                 pBlock->m_sName.CStr());
    CLogicPropertyHolder holder(properties);
    Engine::CRefPtr<PlaceSDK::CPlaceFile> pPlace =
        PlaceSDK::GetPlaceFileProperty(holder, *m_game.GetResources().GetPlaceFiles(), "PlaceFile");
    CQuestLocationController* pLocation = m_game.GetChapter().FindLocationByPlace(pPlace.Get());
    if (pLocation == nullptr)
        throw Engine::CException("CPartGame::CreateQuestLogicObject(...) : FAILED : No location shows block '%s'",
                                 pBlock->m_sName.CStr());
    // This return comes before the class lookup, so a repeated activation keeps the running puzzle
    // and its progress, and a wrong class name goes unnoticed while a puzzle is open.
    if (pLocation->GetActiveLogicObject())
        return;
    const Engine::CString className = ReadStringProperty(properties, "Class");
    Engine::Reflection::CType* pType = Engine::Reflection::GetTypeRegistry().GetInstance().FindType(className);
    if (pType == nullptr)
        throw Engine::CException("Can't find reflector for class '%s'", className.CStr());
    // The object is built through reflection, so the compiler cannot check the arguments: their
    // order and boxed types, the game part first and the action-object block second, must agree
    // with the constructors the puzzle classes register.
    Engine::Reflection::CValueList args;
    Engine::Reflection::CValue partGame;
    BoxPartGameArgument(partGame, &m_game);
    args.PushBack(partGame);
    Engine::Reflection::CValue block;
    BoxActionObjectBlockArgument(block, Engine::DynamicCast<LogicSDK::CLogicActionObjectBlock>(pBlock));
    args.PushBack(block);
    Engine::CRefPtr<CQuestLogicObject> pObject(Engine::Reflection::CreateInstanceOf<CQuestLogicObject>(pType, args));
    // The location receives the object only after Init has returned, so an exception from Init
    // skips the assignment, and the local reference is released on the way out.
    pObject->Init(pController);
    pLocation->SetActiveLogicObject(pObject.Get());
}

// Fills everything except pBlock, which StartMiniGame sets afterwards. The three required names
// are read first, so a block lacking one of them throws before any other setting is looked at.
Engine::SMiniGameParams CPartConnectors::ReadMiniGameParams(CLogicBlock* pBlock, bool bDisableZoom)
{
    const PlaceSDK::CPlaceCustomProperties& properties = pBlock->GetMaster()->m_properties;
    Engine::SMiniGameParams params;
    params.className = RequiredString(properties, "MiniGameClass", pBlock);
    params.placeFile = RequiredString(properties, "PlaceFile", pBlock);
    params.menuPlaceFile = RequiredString(properties, "MenuPlaceFile", pBlock);
    params.particleFile = ReadStringProperty(properties, "GlimFile");
    params.stringParam = ReadStringProperty(properties, "MiniGameStringParam");
    // An absent integer becomes -1, which keeps it apart from a stored 0; a stored -1 cannot be
    // told from an absent one.
    params.nIntParam = HasLogicProperty(properties, "MiniGameIntParam")
                           ? LogicSDK::GetIntegerProperty(properties, "MiniGameIntParam")
                           : -1;
    // The mini-game gets the hint's text, not its id.
    if (HasLogicProperty(properties, "HintTextLocaleID"))
        params.hintTextId =
            m_game.GetEnvironment().GetLocaleManager().FindString(ReadStringProperty(properties, "HintTextLocaleID"));
    // The chapter id is passed as it is, counted from zero, unlike the sample bank part in
    // PlayMessageVoice, which adds one.
    params.nSecondInt = m_game.GetChapterId();
    params.bFlag = bDisableZoom;
    if (m_game.GetWindows().GetInventory()) {
        // The edges go out as left, top, right, bottom, each rounded to the nearest integer by
        // itself, so the width can change slightly: 10.4 and 20.6 become 10 and 21, a width of 11
        // instead of 10.2. Without an inventory the array stays as the params were constructed.
        const Engine::Geometry::CRect& rc = m_game.GetWindows().GetInventory()->GetScreenRect();
        const float edges[4] = {rc.left, rc.top, rc.right, rc.bottom};
        for (int i = 0; i < 4; ++i)
            params.anInventoryRect[i] = static_cast<int32_t>(std::lround(edges[i]));
    }
    return params;
}

// Clears what the scene still shows, stops the clock, blocks the input, stores the controller to
// return to, settles the flights and only then hands over to the application. Without an
// application nothing is touched.
void CPartConnectors::StartMiniGame(CQuestActionObjectController* pController, bool bDisableZoom)
{
    if (m_game.GetGameApplication() == nullptr)
        return;
    // Auto play is switched off before the mini-game starts if the application wants it to stop
    // there, so the mini-game opens with the player in charge.
    if (m_game.GetEnvironment().IsAutoPlayActive() && m_game.GetGameApplication()->IsAutoPlayStopAtMiniGames())
        m_game.GetEnvironment().SetAutoPlayActive(false);
    m_game.GetHintButton().ReleaseObjectEffects(m_game.GetCurrentLocation());
    m_game.GetHintButton().HideHintOverlay();
    m_game.GetLogicHost().EndFloatingMessage();
    // The start (the mini-game's load included) is not play time.
    CGameClockPause pause(m_game.GetAppTimer());
    if (Engine::IGameGraphics* pGraphics = m_game.GetGameApplication()->GetGameGraphics())
        pGraphics->SetCursor(1);
    // Both dialogs are blocked for the time the mini-game is up; this method does not unblock
    // them.
    m_game.SetInputBlocked(m_game.GetHud().GetHudDialog().Get(), true);
    m_game.SetInputBlocked(m_game.GetHud().GetMenuButtonDialog().Get(), true);
    // Stored before the start, so the frame already knows which controller to return to when the
    // application takes over.
    m_game.GetFrame().SetMiniGameReturn(pController);
    // Flights are brought to their end at the current game time with a step of zero, so no object
    // is left halfway while the mini-game runs.
    m_game.GetNavigation().FinishFlights(m_game.GetClocks().GetGameTime(), 0.0);
    Engine::SMiniGameParams params = ReadMiniGameParams(pController->GetBlock(), bDisableZoom);
    Engine::SMiniGameBlock block;
    block.name = pController->GetBlock()->GetMaster()->m_sName;
    block.pLogicBlock = pController->GetBlock();
    block.bFlag1 = pController->HasObjectFlag1();
    block.bFlag2 = pController->HasObjectFlag2();
    const PlaceSDK::CPlaceCustomProperties& properties = pController->GetBlock()->GetMaster()->m_properties;
    // Presence and value are passed separately, so the receiver can tell a block that says false
    // from one that says nothing; both give bDelayBlackBelow as false.
    block.bHasDelayBlackBelow = HasLogicProperty(properties, "MiniGameDelayBlackBelow");
    block.bDelayBlackBelow = ReadBoolProperty(properties, "MiniGameDelayBlackBelow", false);
    // The params only point at this local block, so the pointer is good for the duration of the
    // StartMiniGame call; whatever is needed longer has to be copied during it.
    params.pBlock = &block;
    m_game.GetGameApplication()->StartMiniGame(params);
}

// With achievements on, this runs twice for one skip: the first call finds no confirmation, opens
// it and returns; the second finds it, closes it and goes on to the skip. Without achievements the
// first call skips at once.
void CPartConnectors::SkipLogicObject(double fTime1, double fTime2)
{
    if (m_game.GetEnvironment().AreAchievementsEnabled()) {
        if (!m_game.GetDialogs().GetSkipConfirm()) {
            m_game.GetPuzzles().OpenSkipConfirmDialog();
            return;
        }
        // The stored reference is cleared as well as the dialog destroyed, because its presence is
        // what marks a press as confirmed; left in place, the next skip would go through without a
        // question.
        m_game.GetDialogs().GetSkipConfirm()->Destroy();
        m_game.GetDialogs().SetSkipConfirm(nullptr);
    }
    CQuestLocationController* pLocation = m_game.GetCurrentLocation();
    // Holding a counted reference keeps the puzzle alive until this method ends, even if skipping
    // makes the location let go of it. With no location or no puzzle the method ends here, with
    // the confirmation already closed.
    Engine::CRefPtr<CQuestLogicObject> pPuzzle = pLocation != nullptr ? pLocation->GetActiveLogicObject() : nullptr;
    if (!pPuzzle)
        return;
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    const char* pLocationName =
        pLocation->GetBlock() != nullptr ? pLocation->GetBlock()->GetMaster()->m_sName.CStr() : "";
    const Engine::CString name = pPuzzle->GetName();
    const int32_t nOrdinal = m_game.GetChapterOrdinal();
    // Either flag is enough to finish the whole puzzle. Only when both are false does the press
    // fall through to a single step.
    if (pPuzzle->IsSkippable() || pPuzzle->IsSkippableByButton()) {
        const Engine::CString key =
            Engine::CString::Format("CHAPTER%i_SKIP_PRESSED_IN_GAME_LOCATION_<%s>_LOGIC_OBJECT_CONTROLLER_SKIPPED_<%s>",
                                    nOrdinal, pLocationName, name.CStr());
        // Both values are recorded before the skip, so they show the state at the press: the
        // chapter's play time under the key itself and the puzzle's own time under the key with
        // "_TIME" added.
        log.SurveyFloat(key.CStr(), static_cast<float>(m_game.GetProgress().GetPlayTime()));
        log.SurveyFloat((key + "_TIME").CStr(), static_cast<float>(pPuzzle->GetPlayTime()));
        pPuzzle->SkipWhole();
        return;
    }
    // A step is recorded under a key ending in STEP instead of SKIPPED, with the chapter's play
    // time only.
    log.SurveyFloat(
        Engine::CString::Format("CHAPTER%i_SKIP_PRESSED_IN_GAME_LOCATION_<%s>_LOGIC_OBJECT_CONTROLLER_STEP_<%s>",
                                nOrdinal, pLocationName, name.CStr())
            .CStr(),
        static_cast<float>(m_game.GetProgress().GetPlayTime()));
    pPuzzle->SkipStep(fTime1, fTime2);
}

// A nonzero nHold marks the text as held, and nWrongCombine only picks the sound. Text, sound,
// sparkle and timing are independent: a missing HUD, bank or effect file drops its own part and
// the rest still happens.
void CPartConnectors::ShowFailFeedback(const Engine::CString& text, int32_t nHold, int32_t nWrongCombine)
{
    // A held text gives way only to one that is not held: while it is up, a call with nHold 1
    // changes nothing, whereas a call with nHold 0 replaces the text and ends the held state on
    // the last line.
    if (m_game.GetTransition().IsMessageHeld() && nHold != 0)
        return;
    m_game.GetMessages().SetFloatingText(text);
    if (m_game.GetHud().GetHudDialog()) {
        if (Engine::CRefPtr<Engine::Controls::CBaseControl> pText = m_game.GetHud().GetHudDialog()->FindChild(1006))
            pText->SetText(text);
    }
    if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank()) {
        const char* pSound = nWrongCombine != 0 ? "wrong_combine" : "quest_fail";
        // Asking the bank first makes a missing sample silent instead of leaving the case to
        // PlayFx.
        if (pBank->HasSample(pSound))
            pBank->PlayFx(pSound);
    }
    if (m_game.GetClocks().GetUiTweens() && m_game.GetResources().GetCreatedAbsEffects() &&
        m_game.GetGameApplication() != nullptr && m_game.GetHud().GetHudDialog()) {
        if (Engine::CRefPtr<Engine::Controls::CBaseControl> pText = m_game.GetHud().GetHudDialog()->FindChild(1006)) {
            // The emitter sits at the middle of the text control, moved by the two settings. The
            // halving is done in integers before the offset is added: edges 100 and 301 with an
            // offset of 5 give 401 / 2 = 200, then 205.
            const Engine::Geometry::CIntRect& rect = pText->m_rcWindow;
            const CGameSettings& settings = m_game.GetGameApplication()->GetGameSettings();
            Engine::CRefPtr<Engine::CGlimEmitterInstance> pEmitter =
                m_game.GetNavigation().CreateAbsEmitter("quest_fail");
            pEmitter->m_fX =
                static_cast<float>((rect.left + rect.right) / 2 + settings.GetInt("quest_fail_glim_delta_x"));
            pEmitter->m_fY =
                static_cast<float>((rect.top + rect.bottom) / 2 + settings.GetInt("quest_fail_glim_delta_y"));
            pEmitter->m_fZ = 0.0f;
        }
    }
    // The time is set anew for every text that gets this far, so a replacement gets its full
    // showing; without an application the messages' own show time is used.
    m_game.GetMessages().SetFloatingTime(
        m_game.GetGameApplication() != nullptr
            ? m_game.GetGameApplication()->GetGameSettings().GetFloat("message_max_show_time")
            : m_game.GetMessages().GetFloatingShowTime());
    m_game.GetTransition().SetMessageHeld(nHold != 0);
}

// Sends the object to one of several places: a hidden-object item to its word or picture, a normal
// item to the panel, a coin to the counter, a notebook page to its button, or a direct item to a
// cell. Each branch sets bFlight, which decides at the end whether the place object is hidden at
// once.
void CPartConnectors::PickupObject(CQuestObject* pObject, bool bFly, int32_t nDirect, int32_t nExtra)
{
    // A page already taken is ignored, so a second call cannot start another flight or play the
    // sound again.
    if (pObject->IsNotebookPageTaken())
        return;
    // A classic hidden object taken is found.
    if (pObject->IsClassicHiddenObject())
        pObject->SetFound(true);
    CLogicBlock* pBlock = ConnectorsServicesMasterOf(*pObject);
    // The block can forbid the flight whatever the caller asks for; without a block the caller's
    // bFly stands.
    const bool bWithoutFly = pBlock != nullptr && ReadBoolProperty(pBlock->m_properties, "PickupWithoutFly", false);
    if (bFly && !bWithoutFly) {
        if (m_game.GetCurrentLocation() != nullptr)
            m_game.GetCurrentLocation()->ClearObjectHints(pObject);
        m_game.PlayInterfaceSound(pObject->IsHOItem() ? "hidden_part_found_fly_HO" : "hidden_part_found_fly");
    } else {
        // Overwritten so that AddItem and the bFlight taken from it below see the effective
        // choice, not the caller's.
        bFly = false;
    }
    bool bFlight = false;
    Engine::CTweenNode* pTweens = m_game.GetClocks().GetGameTweens();
    if (pObject->IsHOItem()) {
        // To its word in the list (the centre of the word's box, in the panel's space where the flights run); a
        // location without a word list gives the point (0, 0), and the flight then aims at the item's place in the
        // location's picture list.
        if (m_game.GetWindows().GetInventory()) {
            Engine::Geometry::CVector2 target{0.0f, 0.0f};
            if (m_game.GetCurrentLocation() != nullptr && !m_game.GetCurrentLocation()->GetHOGroups().empty() &&
                !m_game.GetCurrentLocation()->IsPictureList()) {
                const Engine::Geometry::CPoint centre =
                    m_game.GetWindows().GetInventory()->GetClassicListSlotCenter(m_game.GetCurrentLocation(), pObject);
                target = {static_cast<float>(centre.x), static_cast<float>(centre.y)};
            }
            // The target is a point here, so the cell is given as -1; the flight to a cell further
            // down does the reverse and gives a cell with (-1, -1) as the point.
            pObject->FlyToInventory(pTweens, -1, 0, target, {-1.0f, -1.0f});
            m_game.GetWindows().GetInventory()->AddPartInFlight(pObject);
        }
        // Set whatever bFly says and even without a panel, so a hidden-object item's first place
        // object is not hidden by the end of this method.
        bFlight = true;
    } else if (nDirect == 0 && !pObject->IsCoin()) {
        // The panel places the item at once, or starts its own flight to the cell.
        if (m_game.GetWindows().GetInventory())
            m_game.GetWindows().GetInventory()->AddItem(pObject, bFly, nExtra != 0);
        // The object counts as being in the inventory even when there is no panel to place it in.
        pObject->SetInInventory(true);
        bFlight = bFly;
    } else if (pObject->IsCoin()) {
        // To the coin counter; the connectors waiting for the pickup count it when it lands.
        m_game.GetHudControls().FlyCoinToCounter(pObject);
        // The object itself is asked, since the counter's code decides whether a flight starts; if
        // none did, the coin is hidden below right away. Coins come here whatever nDirect is.
        bFlight = pObject->IsFlying();
    } else {
        // Only objects with a nonzero nDirect that are neither hidden-object items nor coins get
        // here. The null test on the block comes first, so an object without one is treated as an
        // ordinary item.
        const bool bPage = pBlock != nullptr && HasLogicProperty(pBlock->m_properties, "NotebookPage") &&
                           ReadBoolProperty(pBlock->m_properties, "NotebookPage", false);
        if (bPage) {
            // Marked at the start of the flight, not on landing, so that a further pickup during
            // the flight is already turned away by the first test.
            pObject->MarkNotebookPageTaken();
            m_game.PlayInterfaceSound("history_pickup");
            bFlight = true;
            // To the notebook button, in the panel's space where the flights run.
            Engine::Geometry::CVector2 target;
            if (m_game.GetHud().GetHudDialog())
                if (Engine::Controls::CBaseControl* pBook = m_game.GetHud().GetHudDialog()->FindChild(1005).Get()) {
                    const Engine::Geometry::CIntRect rect = pBook->GetScreenOffset();
                    // The button's rectangle is in screen space, and the inverse HUD transform
                    // brings its centre into the panel's. The halving is done in floats, so edges
                    // 700 and 761 give 730.5.
                    target = m_game.GetSpaces().GetHudInverse().TransformPoint(
                        {static_cast<float>(rect.left + rect.right) / 2.0f,
                         static_cast<float>(rect.top + rect.bottom) / 2.0f});
                }
            if (m_game.GetWindows().GetInventory())
                pObject->FlyToInventory(pTweens, -1, 0, target, {-1.0f, -1.0f});
        } else {
            // Only the block's own setting counts in this branch: a call with bFly false still
            // makes the item fly unless "PickupWithoutFly" is set.
            bFlight = !bWithoutFly;
            if (m_game.GetWindows().GetInventory()) {
                bool bIsNew = false;
                // The cell has to be found or made before the move, because both the flight and
                // the appearance in place need its number.
                const int32_t nCell = m_game.GetWindows().GetInventory()->FindOrAddItem(pObject, bIsNew);
                if (bFlight)
                    pObject->FlyToInventory(pTweens, nCell, 0, {-1.0f, -1.0f}, {-1.0f, -1.0f});
                else
                    // Taken without a flight, the item comes into view in its cell and pulses there.
                    pObject->AppearInCell(nCell);
            }
        }
        // Covers the page and the direct item; the hidden-object branch has registered its flight
        // itself, and normal items and coins are left to the panel and the counter.
        if (bFlight && m_game.GetWindows().GetInventory())
            m_game.GetWindows().GetInventory()->AddPartInFlight(pObject);
    }
    // With nothing in flight both place objects vanish from the scene now. Either may be null, so
    // each is tested.
    if (!bFlight) {
        for (PlaceSDK::CPlaceObjectInstance* pPlaceObject : {pObject->GetPlaceObject(), pObject->GetSecondObject()}) {
            if (pPlaceObject != nullptr)
                pPlaceObject->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
        }
    } else if (pObject->GetSecondObject() != nullptr && !pObject->KeepsSecondObject()) {
        // During a flight only the second object is hidden, unless the quest object keeps it; the
        // first is left as it is.
        pObject->GetSecondObject()->GetObject().SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, true);
    }
    // Reached on every path except the early return for a taken page, and last, so the object's
    // flight and visibility are settled by then.
    pObject->MarkPickedUp();
}

// --- What the controllers read of the game part ---

CQuestLogicController* CPartConnectors::FindBlockController(const LogicSDK::CLogicBlock* pBlock)
{
    // This and the next three only forward. The connectors hold nothing but the reference to the
    // game part, so each call gives its current state.
    return m_game.FindControllerByBlock(pBlock);
}

CQuestObject* CPartConnectors::FindPlaceObjectOwner(const PlaceSDK::CPlaceObject* pObject)
{
    return m_game.FindQuestObject(pObject);
}

const Engine::CString& CPartConnectors::GetPlayerAvatarName() const { return m_game.GetMessages().GetAvatarName(); }

const float* CPartConnectors::GetFrameViewTransform() const { return m_game.GetFrame().GetViewTransform(); }

// Unlike ShowFailFeedback, this does not ask the bank whether it has the sample; a name the bank
// lacks is left to PlayFx.
void CPartConnectors::PlayCommonSoundFX(const char* pName)
{
    if (Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = m_game.GetCommonSampleBank())
        pBank->PlayFx(pName);
}

void CPartConnectors::TellTutorialOfBlock(const Engine::CString& name)
{
    // The local reference keeps the tutorial alive for the whole call, even if its reaction makes
    // the game part drop it.
    if (Engine::CRefPtr<CQuestTutorial> pTutorial = m_game.GetTutorial())
        pTutorial->OnLogicBlock(name);
}
