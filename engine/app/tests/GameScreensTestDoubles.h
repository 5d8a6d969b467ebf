/*
 * Stands in for the game's screens so that tests can steer the state machine by setting plain
 * fields and then read back, in order, what it called. The screen doubles share CTestState, which
 * holds the name and result and writes to the one log behind StateLog. CScopedTestMakers puts them
 * in place of the real screens and must exist before the application opens one. The fixture sets
 * the log pointer, and has to destroy the application before it clears that pointer if the "gone"
 * lines are wanted.
 */
#pragma once
// Screen states whose results the tests set, made through the application's makers, and a game application that
// exposes what the state machine touches. Every state logs what the application asks of it.

#include "engine/app/GameApplication.h"
#include "engine/app/GameConfigFile.h"
#include "engine/app/Input.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemFile.h"
#include "engine/core/PlayerProfile.h"
#include "tests/support/ScreenTestApp.h"

#include <string>
#include <vector>

namespace ScreenTests {

using Log = std::vector<std::string>;

// The log every test state writes to; set by the fixture.
inline Log*& StateLog() {
    // Returned by reference so that the fixture can assign the pointer. As a static of an inline
    // function it is one object for the whole test program, whichever source file uses it.
    static Log* s_pLog = nullptr;
    return s_pLog;
}

// Without a log the line is dropped, so states may be created or destroyed outside a fixture's
// life.
inline void Note(const std::string& line) {
    if (StateLog() != nullptr)
        StateLog()->push_back(line);
}

// Common half of the screen doubles. A test can reach any of them through this type and set
// m_nResult without knowing which screen is open. The name starts each logged line and also tells
// the tests which screen is current.
class CTestState : public Engine::CGameState {
public:
    CTestState(Engine::CApplication* pApp, std::string name) : CGameState(pApp), m_name(std::move(name)) {}
    // Runs when the last reference is released, so the place of this line in the log shows how
    // long the application kept the state.
    ~CTestState() override { Note(m_name + " gone"); }
    void Update(double, double) override { Note(m_name + " update"); }
    void StepUpdate(double, double) override { Note(m_name + " step"); }
    void Render() override { Note(m_name + " render"); }
    void Load() override { Note(m_name + " load"); }
    // The screens with an interface define GetResult again, to override the interface's own
    // function; both return the same field.
    int32_t GetResult() const { return m_nResult; }

    std::string m_name;
    int32_t m_nResult = 0;
};

class CTestSplash : public CTestState, public Engine::ISplashScreen {
public:
    explicit CTestSplash(Engine::CApplication* pApp) : CTestState(pApp, "splash") {}
    int32_t GetResult() const override { return m_nResult; }
};

class CTestVideo : public CTestState, public Engine::IVideoScreen {
public:
    // The number passed to the maker becomes part of the name, so "video0" and "video1" also show
    // which video was asked for.
    CTestVideo(Engine::CApplication* pApp, int32_t nVideo) : CTestState(pApp, "video" + std::to_string(nVideo)) {}
    int32_t GetResult() const override { return m_nResult; }
    void SetFirstFlag() override { Note(m_name + " first"); }
    void SetSecondFlag() override { Note(m_name + " second"); }
    void ClearTime() override { Note(m_name + " clear-time"); }
};

class CTestCredits : public CTestState, public Engine::ICreditsScreen {
public:
    explicit CTestCredits(Engine::CApplication* pApp) : CTestState(pApp, "credits") {}
    int32_t GetResult() const override { return m_nResult; }
    void SetShownFromMenu(bool bFromMenu) override { Note(m_name + (bFromMenu ? " from-menu" : " not-from-menu")); }
};

class CTestIntro : public CTestState, public Engine::IChapterIntro {
public:
    CTestIntro(Engine::CApplication* pApp, int32_t nChapter) : CTestState(pApp, "intro" + std::to_string(nChapter)) {}
    int32_t GetResult() const override { return m_nResult; }
};

class CTestMenu : public CTestState, public Engine::IMainMenu {
public:
    // The constructor's flag is visible only in the name, "menu(true)" or "menu", and that is how
    // the tests check what was passed.
    CTestMenu(Engine::CApplication* pApp, bool bFlag) : CTestState(pApp, bFlag ? "menu(true)" : "menu") {}
    int32_t GetResult() const override { return m_nResult; }
    void SetMusicProgress(double fProgress) override { m_fMusicProgress = fProgress; }
    int32_t GetSurveyVariant() const override { return m_nVariant; }
    bool HasCreditsFlag() const override { return m_bCredits; }
    // Differs from the -1.0 that the application holds when it has no progress to pass on, so a
    // menu that was never given a value can be told from one that was given -1.0.
    double m_fMusicProgress = -2.0;
    int32_t m_nVariant = 0;
    bool m_bCredits = false;
};

// Double of the playable chapter. Its fields choose the answers the application gets when it
// saves, loads or returns from a mini-game, and its calls go to the log. The defaults describe a
// running chapter that may be saved.
class CTestPart : public CTestState, public Engine::IPartGame {
public:
    CTestPart(Engine::CApplication* pApp, int32_t nChapter) : CTestState(pApp, "part" + std::to_string(nChapter)) {}
    int32_t GetResult() const override { return m_nResult; }
    void SetContinueFlags() override { Note(m_name + " continue"); }
    // Hands out the address of the field, so the application can both read the location for a save
    // and write it back on loading. Null stands for a part without a location.
    int32_t* GetLocationValue() override { return m_bHasLocation ? &m_nLocation : nullptr; }
    Engine::CPanZoomView* GetPanZoomView() override { return nullptr; }
    // Appears in the survey lines of the mini-games as 12.500000.
    double GetPlayTime() const override { return 12.5; }
    bool IsSaveBlocked() const override { return m_bSaveBlocked; }
    bool IsChapterRunning() const override { return m_bRunning; }
    // The mask keeps the index inside the two elements: 0 and 1 are used as they are, and 2 would
    // read element 0.
    bool GetDoNotSave(int32_t nIndex) const override { return m_doNotSave[nIndex & 1]; }
    void PrepareForSaving(bool bMiniGame) override { Note(m_name + (bMiniGame ? " prepare(mini)" : " prepare")); }
    void FinishPendingStep() override { Note(m_name + " finish-pending"); }
    void AfterStateLoad(bool bLoaded) override { Note(m_name + (bLoaded ? " after-load(true)" : " after-load(false)")); }
    void CompleteMiniGameBlock() override { Note(m_name + " complete-block"); }
    void CancelMiniGameBlock() override { Note(m_name + " cancel-block"); }
    void DrawOverlay(bool, Engine::CReferenced*) override { Note(m_name + " overlay"); }
    int32_t GetChapterOrdinal() const override { return 3; }
    // The seconds are cut to a whole number, so 42.0 is logged as "42".
    void RecordMiniGameResult(bool bSkipped, double fSeconds, int32_t) override {
        Note(m_name + " record " + (bSkipped ? "skipped " : "won ") + std::to_string(static_cast<int>(fSeconds)));
    }
    void RestoreAfterMiniGame() override { Note(m_name + " restore"); }
    void FlagPlacesInUse() override { Note(m_name + " places-in-use"); }
    // The whole state is one 32-bit number, four bytes in the record. The note comes after the
    // transfer, so a "read" line shows the value just read, and a read that throws leaves no line
    // and the old m_nState.
    void SerializeState(CArchive& archive, uint32_t nVersion) override {
        if (archive.IsWriting()) {
            archive.WriteUInt32(m_nState);
        } else {
            m_nState = archive.ReadUInt32();
        }
        Note(m_name + (archive.IsWriting() ? " write " : " read ") + std::to_string(m_nState) + " v" +
             std::to_string(nVersion));
    }
    void UpdateBehindMiniGame(double, double) override { Note(m_name + " behind"); }
    void PlayCurrentTrack() override { Note(m_name + " play-track"); }
    Engine::CRefPtr<Engine::CReferenced> GetCommonSprites() const override { return m_pCommonSprites; }
    Engine::CRefPtr<Engine::CReferenced> GetCommonPlace() const override { return m_pCommonPlace; }

    Engine::CRefPtr<Engine::CReferenced> m_pCommonSprites;
    Engine::CRefPtr<Engine::CReferenced> m_pCommonPlace;
    bool m_bHasLocation = true;
    int32_t m_nLocation = 0;
    bool m_bSaveBlocked = false;
    bool m_bRunning = true;
    bool m_doNotSave[2] = {};
    uint32_t m_nState = 0;
};

class CTestMiniGame : public CTestState, public Engine::IMiniGame {
public:
    explicit CTestMiniGame(Engine::CApplication* pApp) : CTestState(pApp, "mini") {}
    // The name grows from "mini" to, for example, "mini TestMiniGame", and later lines carry the
    // longer one. Without a block the flag is true.
    void SetStartParameters(const Engine::SMiniGameParams& params) override {
        m_name = std::string("mini ") + params.className.CStr();
        m_bBlockFlag1 = params.pBlock ? params.pBlock->bFlag1 : true;
        Note(m_name + " params " + params.placeFile.CStr());
    }
    bool IsDone() const override { return m_bDone; }
    bool IsSkipped() const override { return m_bSkipped; }
    bool IsLost() const override { return m_bLost; }
    bool IsActive() const override { return m_bActive; }
    bool KeepsMusic() const override { return m_bKeepMusic; }
    bool GetBlockFlag1() const override { return m_bBlockFlag1; }
    float GetBackdropOpacity() const override { return 1.0f; }
    // The play time that the tests look for as 42 in the record calls and in the survey lines
    // ending in _TIME.
    int32_t GetPlaySeconds() const override { return 42; }
    void CloseDialogs() override { Note(m_name + " close-dialogs"); }
    void ReleaseScenes() override { Note(m_name + " release-scenes"); }
    void BeginDraw() override { Note(m_name + " begin-draw"); }
    void EndDraw() override { Note(m_name + " end-draw"); }

    // The defaults describe a mini-game still being played. A test sets done, skipped or lost and
    // the next step acts on it.
    bool m_bDone = false;
    bool m_bSkipped = false;
    bool m_bLost = false;
    bool m_bActive = true;
    bool m_bKeepMusic = false;
    bool m_bBlockFlag1 = true;
};

// A music channel whose played fraction the test sets.
class CTestMusic : public Engine::CReferenced, public Engine::IMusicProgress {
public:
    explicit CTestMusic(double fProgress) : m_fProgress(fProgress) {}
    // Shows when the last reference to the channel is dropped, which the credits test compares
    // with the loading of the new screen.
    ~CTestMusic() override { Note("music gone"); }
    double GetProgress() const override { return m_fProgress; }
    double m_fProgress;
};

// Installs the test states' makers for a test's life.
class CScopedTestMakers {
public:
    // Keeps a copy of the table before changing it in place through the reference. The destructor
    // puts the copy back, so tests that run later find the makers as they were.
    CScopedTestMakers() : m_saved(Engine::GetGameScreenMakers()) {
        Engine::SGameScreenMakers& makers = Engine::GetGameScreenMakers();
        makers.pSplashScreen = [](Engine::CGameApplication* p) { return Make(new CTestSplash(p)); };
        makers.pVideoScreen = [](Engine::CGameApplication* p, int32_t n) { return Make(new CTestVideo(p, n)); };
        makers.pCreditsScreen = [](Engine::CGameApplication* p) { return Make(new CTestCredits(p)); };
        makers.pChapterIntro = [](Engine::CGameApplication* p, int32_t n) { return Make(new CTestIntro(p, n)); };
        makers.pMainMenu = [](Engine::CGameApplication* p, bool b) { return Make(new CTestMenu(p, b)); };
        makers.pPartGame = [](Engine::CGameApplication* p, int32_t n) { return Make(new CTestPart(p, n)); };
        makers.pMiniGame = [](Engine::CGameApplication* p, const Engine::CString& name) {
            // Any other class name is refused before an object is created, which lets a test
            // follow the failure of an unknown mini-game.
            if (!name.Equals("TestMiniGame"))
                throw Engine::CException("Can't find mini-game class '%s'", name.CStr());
            return Make(new CTestMiniGame(p));
        };
    }
    ~CScopedTestMakers() { Engine::GetGameScreenMakers() = m_saved; }

    // Wraps the new object as the base type at once, so that it is owned from the start and the
    // makers share one return type.
    static Engine::CRefPtr<Engine::CGameState> Make(Engine::CGameState* pState) {
        return Engine::CRefPtr<Engine::CGameState>(pState);
    }

private:
    Engine::SGameScreenMakers m_saved;
};

// The application double of the test support, with the test mini-game of these doubles.
class CScreenTestApp : public TestSupport::CScreenTestApp {
public:
    // Null when no mini-game is open, so a test must start one before it uses the pointer.
    CTestMiniGame* MiniGame() const { return dynamic_cast<CTestMiniGame*>(m_pMiniGame.Get()); }
};

}  // namespace ScreenTests
