// The road demo's conditions: what the script waits for, read from what the game holds, and where the game is.

#include "tools/roaddemo/RoadDriver.h"

#include "engine/app/ApplicationMain.h"
#include "engine/app/DemoCommand.h"
#include "engine/app/DemoPlayer.h"
#include "engine/app/GameApplication.h"
#include "engine/app/PanZoomView.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/Slider.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/d3d9/GraphicsD3D9.h"
#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/screens/CreditsScreen.h"
#include "game/mainmenu/MainMenuState.h"
#include "game/dialogs/menu/MenuDialog.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "game/mainmenu/TrophyRoom.h"
#include "engine/app/QuestProfile.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/sound/SampleBank.h"
#include "game/minigames/MiniGame.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLocationController.h"
#include "game/quest/QuestLogicObject.h"
#include "game/quest/QuestObject.h"
#include "game/quest/QuestSkipButtonObject.h"
#include "tools/roaddemo/RoadScript.h"
#include "tools/roaddemo/RoadSolvers.h"
#include "tools/samplegame/SampleGame.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace RoadDemo {

namespace {

// The menu's dialogs the script names, by their words in conditions.
bool MenuDialogByName(const std::string& name, CMainMenuState::EDialog& eDialog)
{
    // The table is built once, on the first call, and searched in order. These words are the
    // arguments of the "dialog:" condition, so "dialog:game_mode" asks for DLG_GAME_MODE. A new
    // word needs just a new row here.
    static const std::pair<const char*, CMainMenuState::EDialog> kDialogs[] = {
        {"main", CMainMenuState::DLG_MAIN},
        {"options", CMainMenuState::DLG_OPTIONS},
        {"game_mode", CMainMenuState::DLG_GAME_MODE},
        {"extras", CMainMenuState::DLG_EXTRAS},
        {"music", CMainMenuState::DLG_MUSIC_PLAYER},
        {"trophy_room", CMainMenuState::DLG_TROPHY_ROOM},
        {"trophy_buy", CMainMenuState::DLG_TROPHY_BUY},
        {"trophy_error", CMainMenuState::DLG_TROPHY_ERROR}};
    for (const auto& [pName, e] : kDialogs)
        if (name == pName) {
            eDialog = e;
            return true;
        }
    // On an unknown name eDialog keeps what the caller put in it, so the result must be tested
    // before eDialog is used.
    return false;
}

}  // namespace

// A shown, unblocked and enabled control of the id anywhere under the control; null when there is none.
Engine::Controls::CBaseControl* FindShownControl(Engine::Controls::CBaseControl& control, int32_t nId)
{
    // The search goes depth first in child order: a child is tested before its own descendants,
    // and those before its next sibling. When two controls share an id, the first met this way is
    // returned. The control passed in is not tested itself, just what lies under it.
    for (int32_t i = 0; i < control.GetChildCount(); ++i) {
        Engine::CRefPtr<Engine::Controls::CBaseControl> pChild = control.GetChildAt(i);
        // A child that is not shown ends the search of its whole branch.
        if (!pChild || !pChild->IsShownInChain(false))
            continue;
        // A matching child that is blocked or disabled does not stop the search, which goes on
        // into its descendants and later siblings. The returned pointer holds no reference of its
        // own, so use it before the control tree can change.
        if (pChild->m_nID == nId && !pChild->IsBlockedInChain() && !pChild->IsDisabledInChain())
            return pChild.Get();
        if (Engine::Controls::CBaseControl* pFound = FindShownControl(*pChild, nId))
            return pFound;
    }
    return nullptr;
}

bool HasShownControl(Engine::Controls::CBaseControl& control, int32_t nId)
{
    return FindShownControl(control, nId) != nullptr;
}

// Tests one condition of the script against the game as it stands now. A condition is either a
// fixed word or a prefix with an argument after its colon. A missing object on the way, such as no
// game part or no inventory, makes the condition false and is no error; an unknown word is
// reported through Fail.
bool CRoadDriver::Holds(Engine::CApplication& app, const std::string& condition)
{
    // The rest is evaluated by a second call and turned round. Because a missing object gives
    // false, a negated condition also holds where its subject does not exist: "!settled" is true
    // in the menu, where there is no game part.
    if (!condition.empty() && condition[0] == '!')
        return !Holds(app, condition.substr(1));
    auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
    if (pGame == nullptr)
        return false;
    // Gives the argument after the prefix, or null when the condition does not start with it. For
    // "location:porch" the prefix "location:" has 9 characters, so the result points at "porch".
    // An empty argument gives an empty string, not null. The pointer leads into the condition's
    // own text and is good as long as that is.
    const auto value = [&](const char* pPrefix) -> const char* {
        const size_t n = std::strlen(pPrefix);
        return condition.compare(0, n, pPrefix) == 0 ? condition.c_str() + n : nullptr;
    };
    // No null check is needed here: dynamic_cast of a null pointer gives null, so the state tests
    // below come out false.
    Engine::CGameState* pState = pGame->GetCurrentState().Get();
    if (condition == "state:menu")
        return dynamic_cast<CMainMenuState*>(pState) != nullptr;
    // The current mini-game is kept apart from the current state, so a game part alone does not
    // prove that the part is being played. While a mini-game is there, "state:minigame" holds and
    // "state:game" does not.
    if (condition == "state:game")
        return dynamic_cast<CPartGame*>(pState) != nullptr && !pGame->GetCurrentMiniGame();
    if (condition == "state:credits")
        return dynamic_cast<CCreditsScreen*>(pState) != nullptr;
    if (condition == "state:minigame")
        return static_cast<bool>(pGame->GetCurrentMiniGame());
    // This needs a CMiniGame, while "state:minigame" accepts whatever mini-game is current.
    if (condition == "minigame-won") {
        auto* pMiniGame = dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get());
        return pMiniGame != nullptr && pMiniGame->IsWon();
    }
    if (condition == "minigame-complete-text") {
        // The won game shows its "complete" text at least half faded in: a time in the game's own end, so a loaded
        // machine's long frames cannot carry the game past it before the checkpoint.
        auto* pMiniGame = dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get());
        return pMiniGame != nullptr && pMiniGame->IsWon() && pMiniGame->GetCompleteTextAlpha() >= 0.5f;
    }
    // Both words read the part's hints and are false outside a game part. A charge of 1.0 is full;
    // "hint-used" needs at least one counted press.
    if (condition == "hint-charged" || condition == "hint-used") {
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        if (pPart == nullptr)
            return false;
        return condition == "hint-charged" ? pPart->GetHints().GetCharge() >= 1.0f
                                           : pPart->GetHints().GetPresses() > 0;
    }
    if (condition == "tutorial-waits-click") {
        // The tutorial's current step is shown and takes a click to continue (a click during its fade-in is
        // refused, as a player's would be).
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        // The counted pointer keeps the tutorial alive while its step is read through a plain
        // pointer.
        const Engine::CRefPtr<CQuestTutorial> pTutorial = pPart != nullptr ? pPart->GetTutorial() : nullptr;
        const CQuestTutorialStep* pStep = pTutorial ? pTutorial->GetStep() : nullptr;
        // The step can be non-null only when the tutorial is, so testing it first also guards the
        // call to IsFinished.
        return pStep != nullptr && !pTutorial->IsFinished() && pStep->IsClickToContinue() && pStep->IsShown() &&
               !pStep->IsContinueClicked() && !pStep->IsDormant() && !pStep->IsFadeInLive();
    }
    if (const char* pName = value("holding:")) {
        // The inventory's selected item, taken by the player and carried under the pointer.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        const Engine::CRefPtr<CInventoryPanel> pInventory = pPart != nullptr ? pPart->GetInventory() : nullptr;
        const CQuestObject* pHeld = pInventory ? pInventory->GetSelected() : nullptr;
        // An object may have no block, and the name is kept in the block, so the block is tested
        // before the name is compared.
        return pHeld != nullptr && pHeld->GetObjectBlock() != nullptr && pHeld->GetObjectBlock()->m_sName.Equals(pName);
    }
    // A substring test on the text that Where builds, so one condition can cover several places:
    // "where:menu" also holds for "menu:saved", and "where:/door_open" for any location whose door
    // is open. Use "location:" when the name must match whole.
    if (const char* pText = value("where:"))
        return Where(app).find(pText) != std::string::npos;
    if (const char* pId = value("control:")) {
        auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop());
        Engine::Controls::CBaseControl* pRoot = pDesktop != nullptr ? pDesktop->GetRoot() : nullptr;
        // The number goes through atoi, so "control:1001" looks for id 1001. The control must also
        // be unblocked and enabled, as FindShownControl demands.
        return pRoot != nullptr && HasShownControl(*pRoot, static_cast<int32_t>(std::atoi(pId)));
    }
    if (const char* pName = value("location:")) {
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        CQuestLocationController* pLocation = pPart != nullptr ? pPart->GetCurrentLocation() : nullptr;
        return pLocation != nullptr && pLocation->GetName().Equals(pName);
    }
    if (const char* pText = value("log:")) {
        std::ifstream log(app.GetLogPath().CStr(), std::ios::binary);
        // Reading starts at the driver's stored offset, so a line logged before it cannot satisfy
        // the condition. The offset counts bytes, as LogSize does, and the file is opened in
        // binary mode to match. The tail is read afresh at each test; a log that cannot be opened
        // gives an empty tail.
        log.seekg(static_cast<std::streamoff>(m_nLogOffset));
        const std::string tail((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        return tail.find(pText) != std::string::npos;
    }
    if (condition == "minigame-playing" || condition == "minigame-skip-charged" ||
        condition == "minigame-skip-asked") {
        // The three words share this lookup and are false when no CMiniGame is current.
        auto* pMiniGame = dynamic_cast<CMiniGame*>(pGame->GetCurrentMiniGame().Get());
        if (pMiniGame == nullptr)
            return false;
        if (condition == "minigame-playing")
            return pMiniGame->GetState() == CMiniGame::STATE_PLAYING;
        if (condition == "minigame-skip-charged")
            return pMiniGame->GetSkipCharge() >= 1.0f;
        // The confirmation being shown is not enough: control 1001 inside it must be shown,
        // unblocked and enabled too, so the script does not go on before that control can be used.
        return pMiniGame->GetSkipConfirm() && pMiniGame->GetSkipConfirm()->IsShownInChain(false) &&
               HasShownControl(*pMiniGame->GetSkipConfirm(), 1001);
    }
    if (condition == "chapter-view") {
        // The menu's chapter view is shown, its zoom done.
        auto* pMenu = dynamic_cast<CMainMenuState*>(pState);
        return pMenu != nullptr && pMenu->IsChapterView() && !pMenu->IsZoomRunning();
    }
    if (const char* pName = value("dialog:")) {
        // The menu's dialog is the one open, shown, done with its fade, and no command waits.
        auto* pMenu = dynamic_cast<CMainMenuState*>(pState);
        CMainMenuState::EDialog eDialog = CMainMenuState::DLG_MAIN;
        // The name is checked before the menu is looked at, so a misspelt dialog is reported even
        // when the game is not in the menu, instead of being waited for.
        if (!MenuDialogByName(pName, eDialog)) {
            Fail(std::string("roaddemo: unknown dialog '") + pName + "'");
            return false;
        }
        CMenuDialog* pDialog = pMenu != nullptr ? pMenu->GetDialog(eDialog) : nullptr;
        // A non-null dialog implies a non-null menu, which makes the later uses of pMenu valid.
        // The host must also name this very dialog as its current one, so being shown does not
        // suffice.
        return pDialog != nullptr && pDialog->IsShown() && !pDialog->IsFading() && !pMenu->IsCommandPending() &&
               pMenu->GetHost() && pMenu->GetHost()->GetCurrentDialog() == pDialog;
    }
    if (const char* pId = value("checked:")) {
        // The shown control of the id carries its checked mark.
        auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop());
        Engine::Controls::CBaseControl* pRoot = pDesktop != nullptr ? pDesktop->GetRoot() : nullptr;
        Engine::Controls::CBaseControl* pControl =
            pRoot != nullptr ? FindShownControl(*pRoot, static_cast<int32_t>(std::atoi(pId))) : nullptr;
        // The style is a set of bits, so the mark is tested with a mask. As the control comes from
        // FindShownControl, a checked but disabled control reads as false.
        return pControl != nullptr && (pControl->m_nStyle & Engine::Controls::STYLE_CHECKED) != 0;
    }
    if (const char* pText = value("slider-at-most:")) {
        // "ID:N": the shown slider of the id stands at N or lower.
        const char* pColon = std::strchr(pText, ':');
        auto* pDesktop = dynamic_cast<Engine::Controls::CDesktopManager*>(app.GetDesktop());
        Engine::Controls::CBaseControl* pRoot = pDesktop != nullptr ? pDesktop->GetRoot() : nullptr;
        // For "slider-at-most:12:30" atoi stops at the colon and gives id 12, and the text after
        // the colon gives the limit 30: position 30 holds, 31 does not. A control with that id
        // that is no slider becomes null in the cast, and a missing second number's colon makes
        // the condition false.
        auto* pSlider = dynamic_cast<Engine::Controls::CSlider*>(
            pRoot != nullptr ? FindShownControl(*pRoot, static_cast<int32_t>(std::atoi(pText))) : nullptr);
        return pSlider != nullptr && pColon != nullptr && pSlider->m_nPosition <= std::atoi(pColon + 1);
    }
    if (const char* pCount = value("coins:")) {
        const CQuestProfile* pProfile = pGame->GetProfileObject();
        // The argument is a minimum: "coins:5" holds at 5 and at anything above.
        return pProfile != nullptr && pProfile->m_nSharedCounter >= std::atoi(pCount);
    }
    if (const char* pName = value("trophy-owned:")) {
        auto* pMenu = dynamic_cast<CMainMenuState*>(pState);
        if (pMenu == nullptr || !pMenu->GetTrophyRoom())
            return false;
        // The argument is a number passed to GetTrophy, not a name. The trophy room is reached
        // through the menu, so the condition is false in other states.
        return pMenu->GetTrophyRoom()->GetTrophy(std::atoi(pName)).IsOwned();
    }
    if (condition == "settled") {
        // The game part runs no change of location.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        return pPart != nullptr && !pPart->IsTransitionRunning();
    }
    if (condition == "balloon") {
        // The game part's balloon of a tip (the first coin's, a help button's) is up.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        // The balloon can exist while hidden, so both its presence and its visibility are tested.
        return pPart != nullptr && pPart->GetDialogs().GetHintBalloon() &&
               !pPart->GetDialogs().GetHintBalloon()->IsHidden();
    }
    if (condition == "puzzle-open") {
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        CQuestLocationController* pLocation = pPart != nullptr ? pPart->GetCurrentLocation() : nullptr;
        // A puzzle counts as open while the current location has an active logic object.
        return pLocation != nullptr && static_cast<bool>(pLocation->GetActiveLogicObject());
    }
    if (const char* pName = value("charged:")) {
        // The skip button object of the name has charged fully.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        if (pPart == nullptr)
            return false;
        // The search covers the chapter's objects, not just those of the current location. An
        // object with the right name but another type is passed over, and the first skip button of
        // that name decides.
        for (CQuestObject* pObject : pPart->GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                if (const auto* pButton = Engine::DynamicCast<CQuestSkipButtonObject>(pObject))
                    return pButton->GetCharge() >= 1.0f;
        return false;
    }
    if (const char* pName = value("transition-sound:")) {
        // The cutscene chain's sound is NAME, can be heard, and the chapter's bank is playing it now.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        if (pPart == nullptr || !pPart->GetTransition().GetChainSound().Equals(pName) ||
            !pPart->IsTransitionSoundPlayable())
            return false;
        const Engine::CRefPtr<Engine::Sound::CSampleBankFile> pBank = pPart->GetCommonSampleBank();
        // The name set on the transition does not prove that the sound has started or is still
        // going, so the bank is asked as well.
        return pBank && pBank->IsFxPlaying(pName);
    }
    if (const char* pName = value("hidden:")) {
        // The quest object of the name in the current location is hidden (taken, opened, gone).
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        if (pPart == nullptr)
            return false;
        // The loop makes no test of location, so the first object of that name in the chapter's
        // list decides. A name that is not in the list gives false: an absent object does not
        // count as hidden.
        for (const CQuestObject* pObject : pPart->GetChapter().GetQuestObjects())
            if (pObject->GetObjectBlock() != nullptr && pObject->GetObjectBlock()->m_sName.Equals(pName))
                return pObject->IsHidden();
        return false;
    }
    if (condition == "zoomed") {
        // The game part's pan and zoom view shows the location enlarged, and no fit of the view runs.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        const Engine::CPanZoomView* pView = pPart != nullptr ? pPart->GetPanZoomView() : nullptr;
        // The margin above 1.0 keeps a view at or very near its normal size from counting as
        // enlarged: 1.04 does not hold, 1.1 does. A view still animating does not hold either, so
        // its scale is not read halfway.
        return pView != nullptr && pView->m_scale > 1.05f && !pView->IsAnimating();
    }
    if (condition == "panel-up") {
        // The current location's panel has risen all the way.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        const CQuestLocationController* pLocation = pPart != nullptr ? pPart->GetCurrentLocation() : nullptr;
        return pLocation != nullptr && pLocation->GetPanelVisibility() >= 1.0f;
    }
    if (condition == "pause") {
        // The game part's pause is open and shown whole.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        return pPart != nullptr && pPart->GetDialogs().GetPause() && pPart->GetDialogs().GetPause()->IsFullyShown();
    }
    if (condition == "guide") {
        // The strategy guide is open and shown whole.
        auto* pPart = dynamic_cast<CPartGame*>(pState);
        return pPart != nullptr && pPart->GetDialogs().GetGuide() && pPart->GetDialogs().GetGuide()->IsFullyShown();
    }
    // Reached when no word or prefix above matched. Calling Fail tells a misspelt condition from
    // one that is just not true yet.
    Fail("roaddemo: unknown condition '" + condition + "'");
    return false;
}

// Describes the place in one line of text, which "where:" searches. The mini-game is asked first
// because a state can be current beneath it. A "-" stands for an application or state not known
// here, and for a part without a current location.
std::string CRoadDriver::Where(Engine::CApplication& app)
{
    auto* pGame = dynamic_cast<Engine::CGameApplication*>(&app);
    if (pGame == nullptr)
        return "-";
    if (pGame->GetCurrentMiniGame())
        return "minigame";
    Engine::CGameState* pState = pGame->GetCurrentState().Get();
    if (dynamic_cast<CMainMenuState*>(pState) != nullptr)
        return HoldsSavedChapter(pGame->GetProfileObject()) ? "menu:saved" : "menu";
    if (dynamic_cast<CCreditsScreen*>(pState) != nullptr)
        return "credits";
    auto* pPart = dynamic_cast<CPartGame*>(pState);
    if (pPart == nullptr)
        return "-";
    CQuestLocationController* pLocation = pPart->GetCurrentLocation();
    // Chapter ids count from 0 and the text from 1. Id 0 in location "porch", with two items held
    // and the door open, gives "chapter1:porch[key,lamp]/door_open".
    return "chapter" + std::to_string(pPart->GetChapterId() + 1) + ":" +
           (pLocation != nullptr ? pLocation->GetName().CStr() : "-") + Progress(*pPart);
}

// Adds to Where's text what has changed inside a location: the inventory's items and an opened
// door. With neither, the text is empty.
std::string CRoadDriver::Progress(CPartGame& part)
{
    std::string text;
    if (const Engine::CRefPtr<CInventoryPanel> pInventory = part.GetInventory()) {
        for (const CInventoryPanel::SItem& item : pInventory->GetItems()) {
            if (item.m_pObject == nullptr || item.m_pObject->GetObjectBlock() == nullptr)
                continue;
            // The empty text serves as the sign of the first item: "key" gives "[key", then "lamp"
            // gives "[key,lamp". Skipped items add nothing, so the bracket opens at the first one
            // with a name.
            text += (text.empty() ? "[" : ",") + std::string(item.m_pObject->GetObjectBlock()->m_sName.CStr());
        }
    }
    // The bracket is closed only if an item opened it, so an empty inventory leaves no "[]".
    if (!text.empty())
        text += "]";
    for (const CQuestObject* pObject : part.GetChapter().GetQuestObjects()) {
        // The location is compared because another location of the chapter may have its own
        // "door". An open door is one whose object is hidden.
        if (pObject->GetLocation() == part.GetCurrentLocation() && pObject->GetObjectBlock() != nullptr &&
            pObject->GetObjectBlock()->m_sName.Equals("door") && pObject->IsHidden())
            text += "/door_open";
    }
    return text;
}

// Tells whether the profile's story save begins with the marker and a true flag. A null profile,
// or a save under 5 bytes, too short for the four-byte marker and the flag, counts as no saved
// chapter.
bool CRoadDriver::HoldsSavedChapter(CQuestProfile* pProfile)
{
    if (pProfile == nullptr || pProfile->m_storySave.GetSize() < 5)
        return false;
    // This is the profile's own stream, not a copy, so reading moves its position. The position is
    // noted first and put back at the end, so that other users of the stream find it where they
    // left it.
    CMemFile& stream = pProfile->m_storySave;
    const auto nAt = stream.Tell();
    stream.Seek(0, CStream::SeekBegin);
    CArchive archive(&stream, false);
    // The order matters: the marker comes first in the stream, and the flag is read only when the
    // marker matches.
    const bool bSaved = archive.ReadUInt32() == kSavedChapterMarker && archive.ReadBool();
    stream.Seek(static_cast<int32_t>(nAt), CStream::SeekBegin);
    return bSaved;
}

// Gives the log's present size in bytes. The error_code form does not throw, and a log that does
// not exist yet counts as 0, which as an offset means reading from its start.
size_t CRoadDriver::LogSize(Engine::CApplication& app)
{
    std::error_code error;
    const auto n = fs::file_size(app.GetLogPath().CStr(), error);
    return error ? 0 : static_cast<size_t>(n);
}

}  // namespace RoadDemo
