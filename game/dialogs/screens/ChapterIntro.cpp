/*
 * Plays a chapter's story as a chain of animated place scenes with timed captions, then fades to
 * black and sets a done code. Load reads the steps from XML and prepares fonts, dialog, sound
 * banks and music; it has to run before the first Update. Update drives one tween root, the
 * captions, the current and previous step and the input, and all ways forward meet in NextStep,
 * StepBack or Skip. These change the step index, the cross-fade tweens and the ending flag, from
 * which Render picks what to draw and how opaque it is.
 */
#include "game/dialogs/screens/ChapterIntro.h"

#include "engine/controls/BaseControl.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/scene/Scene.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/IntroMenuDlg.h"
#include "game/dialogs/screens/SceneTimeline.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenInput.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"
#include "sdk/place/PlaceQueries.h"
#include "sdk/place/PlaceSprFileList.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CString;

namespace {

constexpr int32_t kNextButton = 1002;
constexpr int32_t kChapterIntroBackButton = 1003;
constexpr int32_t kSkipButton = 1004;

// The bool exists so that its initialiser runs at program start and stores the maker function; the
// engine side can then create this screen without knowing its class.
const bool s_bChapterIntroRegistered = [] {
    Engine::GetGameScreenMakers().pChapterIntro = [](Engine::CGameApplication* pApp, int32_t nChapterId) {
        return Engine::CRefPtr<Engine::CGameState>(new CChapterIntro(pApp, nChapterId));
    };
    return true;
}();

const CString& RequiredValue(const CXMLAttrList& attributes, const char* pName) {
    return attributes[attributes.FindSafe(pName)].GetValue();
}

// A caption time: 0 when absent, empty or not wholly a number.
float LenientTime(const CXMLAttrList& attributes, const CString& name) {
    const int nIndex = attributes.FindIndex(name.CStr());
    float fValue = 0.0f;
    if (nIndex < 0 || !attributes[nIndex].TryGetFloatValue(fValue))
        return 0.0f;
    return fValue;
}

// The tween takes the given root as its parent node, so the overlay fade and the cross-fades share
// the clock that Update advances.
CRefPtr<Engine::CTweenFloatAccelDecel> MakeTween(CTweenGroup* pRoot, float fFrom, float fTo, double fDelay,
                                                 double fDuration) {
    return CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        CRefPtr<Engine::CTweenNode>(pRoot), fFrom, fTo, fDelay, fDuration, 1.0, 1.0));
}

// A tween that is not live counts as full alpha, so a step without a running fade is drawn solid.
float TweenValue(const CRefPtr<Engine::CTweenFloatAccelDecel>& pTween) {
    return pTween.IsLive() ? pTween->GetValue() : 1.0f;
}

}  // namespace

// --- The caption's effect ---

Engine::Geometry::CVector2 CTextFadeEffect::GetScale(float /*fProgress*/, int32_t /*nIndex*/) { return {1.0f, 1.0f}; }

float CTextFadeEffect::GetAlpha(float fProgress, int32_t /*nIndex*/) { return fProgress; }

float CTextFadeEffect::GetAngle(float /*fProgress*/, int32_t /*nIndex*/) { return 0.0f; }

void CTextFadeEffect::Restart() {
    m_fTime = 0.0;
    m_bFinished = false;
}

// --- Steps ---

void CIntroStep::Update(double fNow, double fStep) {
    // Time is measured from the step's start, so moving m_fStartTime is enough to replay it. With
    // a start of 10 and a duration of 4 the step is finished at 14. The flag is worked out anew on
    // each call, which clears it again after a restart.
    m_fElapsed = static_cast<float>(fNow - m_fStartTime);
    m_bFinished = m_fElapsed >= m_dDuration;
    if (!m_pPlace)
        return;
    m_pPlace->UpdateSpriteFrames(m_fElapsed);
    m_pPlace->UpdateMeshes(false, 0.0f, 0.0f, true, m_fElapsed, fStep);
    m_pPlace->UpdateEmitters(false, 0.0f, 0.0f, true, m_fElapsed, fStep);
    m_pPlace->SetSubSceneTime(-1, m_fElapsed);
}

// --- The intro ---

CChapterIntro::CChapterIntro(Engine::CGameApplication* pApp, int32_t nChapterId)
    : CGameState(pApp), m_nChapter(nChapterId), m_pGameApp(pApp) {
    m_pPlaces = MakePlaceFiles(pApp);
    m_pSprites = MakeSprFiles(pApp);
}

// The tweens are released before the root they were made under.
CChapterIntro::~CChapterIntro() {
    if (m_pDialog)
        m_pDialog->Destroy();
    m_pDialog = nullptr;
    m_Steps.clear();
    m_CrossFade.clear();
    m_pFadeTween = nullptr;
    m_pTweenRoot = nullptr;
    m_pChapterBank = nullptr;
}

// A missing application gives -1 as well, which Load treats like a chapter outside the order.
int32_t CChapterIntro::PlayPosition() const {
    return m_pGameApp != nullptr ? m_pGameApp->FindChapterSlot(m_nChapter) : -1;
}

// The root is made by the first Update that has steps, so until then this is 0.
double CChapterIntro::SinceStart() const { return m_pTweenRoot ? m_pTweenRoot->GetElapsed() : 0.0; }

void CChapterIntro::ReadIntroFile(const char* pPath) {
    Engine::ReadNamingFile(pPath, [&] {
        CXMLFile document;
        {
            CFileManager::CFile file;
            file.OpenSafe(pPath);
            document.Parse(file);
        }
        // The chapter id counts from 0 and the content's names from 1: chapter 0 reads
        // "subscenes1" and the places under "place/chapter1".
        const int32_t N = m_nChapter + 1;
        const CXMLElement* pRoot = document.GetRoot();
        const CXMLAttrList& params = pRoot->FindChildSafe("params")->GetAttributes();
        // Read for its check only: the intro has no use for it.
        params[params.FindSafe("scaleamount")].GetFloatValue();
        // Cleared before the lookup, so a chapter without its element is left with no steps, and
        // Update then finishes the intro at once.
        m_Steps.clear();
        const CXMLElement* pSteps = pRoot->FindChild(CString::Format("subscenes%d", N).CStr());
        if (pSteps == nullptr)
            return;
        for (const CXMLElement* pElement = pSteps->FindChild("subscene"); pElement != nullptr;
             pElement = pSteps->FindChild("subscene", pElement)) {
            const CXMLAttrList& attributes = pElement->GetAttributes();
            auto pStep = std::make_unique<CIntroStep>();
            const CString path =
                CString::Format("place/chapter%d/%s.place", N, RequiredValue(attributes, "placefile").CStr());
            pStep->m_pPlace = GetPlaceFile(m_pPlaces.Get(), path.CStr());
            pStep->m_sSubSceneName = RequiredValue(attributes, "subscenename");
            // Read and checked; the intro plays no step sound of its own.
            RequiredValue(attributes, "sample_name");
            attributes[attributes.FindSafe("music_off")].GetBoolValue();
            if (attributes.FindIndex("sample_loop") >= 0)
                attributes[attributes.FindIndex("sample_loop")].GetBoolValue();
            pStep->m_fCrossFadeTime = attributes[attributes.FindSafe("CrossFadeTime")].GetFloatValue();
            // The flag is optional and belongs to the whole step: it is copied to each of its
            // captions.
            bool bPlayFx = false;
            if (attributes.FindIndex("playFX") >= 0)
                attributes[attributes.FindIndex("playFX")].TryGetBoolValue(bPlayFx);
            // Captions are numbered from 1 and the first missing id ends the list, so text1 and
            // text3 without text2 give one caption.
            for (int32_t i = 1;; ++i) {
                const int nId = attributes.FindIndex(CString::Format("text%d_id", i).CStr());
                if (nId < 0)
                    break;
                CIntroText text;
                text.m_sId = attributes[nId].GetValue();
                text.m_fStart = LenientTime(attributes, CString::Format("text%d_start_time", i));
                text.m_fEnd = LenientTime(attributes, CString::Format("text%d_end_time", i));
                text.m_bPlaySound = bPlayFx;
                pStep->m_Texts.push_back(text);
            }
            // The length comes from the sub-scene itself, so the place must be loaded and the name
            // set by now.
            pStep->m_dDuration = GetPlaceSubSceneDuration(*pStep->m_pPlace, pStep->m_sSubSceneName.CStr());
            m_Steps.push_back(std::move(pStep));
        }
        // The last step's place gives the design size for the whole intro, so the steps of a
        // chapter share one extent when drawn. Without steps it is left unchanged.
        if (!m_Steps.empty())
            PlaceExtent(*m_Steps.back()->m_pPlace, m_nDesignWidth, m_nDesignHeight);
    });
}

void CChapterIntro::Load() {
    OutsideGameTime(m_pGameApp, [&] {
        const int32_t N = m_nChapter + 1;
        const CString loadingPath = CString::Format("place/chapter%i/loading.place", N);
        // The loading picture is optional. When present, its files get a loading job of their own
        // here, ahead of the longer job that runs with the picture set.
        if (ContentFileExists(loadingPath)) {
            m_pLoadingPlace = GetPlaceFile(m_pPlaces.Get(), loadingPath.CStr());
            m_pLoadingPlace->SetMarked(true);
            PlaceSDK::MarkListEntriesDirty(m_pLoadingPlace->GetSpriteFiles());
            PlaceSDK::MarkAllListsDirty(m_pLoadingPlace->GetGlimFiles());
            if (m_pGameApp != nullptr)
                m_pGameApp->RunLoadingJob(false, false, -1, 0.0);
        }
        // Comes before the touch scale below, which needs the design width found while reading the
        // steps.
        ReadIntroFile("xml/intro.xml");

        const int32_t nDevice = m_pGameApp != nullptr ? m_pGameApp->GetDeviceProfile() : 0;
        const bool bSmall = m_pGameApp != nullptr && m_pGameApp->IsDeviceSmall();
        m_pFontSpr = GetSprFile(m_pSprites.Get(), "spr/fonts.spr");
        m_pCaptionFont = MakeLocaleFont(m_pGameApp, nDevice == 2 ? "small-white" : "medium", m_pFontSpr);
        m_pDebugFont = MakeLocaleFont(m_pGameApp, "debug", m_pFontSpr);
        m_pDialogFont = MakeLocaleFont(m_pGameApp, bSmall ? "medium-green" : "small-green", m_pFontSpr);

        int32_t sw = 0;
        int32_t sh = 0;
        ScreenSize(m_pGameApp, sw, sh);
        // A set bSmall implies an application, so the pointer needs no check of its own. A screen
        // 480 wide with a design 960 wide gives a scale of 0.5; a width of 0, left when there are
        // no steps, must not reach the division.
        if (bSmall && m_pGameApp->IsTouchInputEnabled() && m_nDesignWidth > 0)
            m_fTouchScale = static_cast<float>(sw) / static_cast<float>(m_nDesignWidth);

        m_pGamePlace = GetPlaceFile(m_pPlaces.Get(), "place/game.place");
        m_pDialog = BuildScreenDialog(m_pGameApp, *m_pGamePlace, "Intro-dlg");
        SetStyleBits(m_pDialog.Get(), Engine::Controls::STYLE_VISIBLE, true);
        m_pDialog->SetFontRecursive(m_pDialogFont.Get(), true);
        m_pDialog->MoveWindow(0, 0, sw, sh);
        // Pins the button to the top right corner at its own size: a button 100 wide on a screen
        // of 1024 spans 904 to 1004.
        if (const CRefPtr<Engine::Controls::CBaseControl> pSkip = m_pDialog->FindChild(kSkipButton)) {
            const int32_t bw = pSkip->m_rcWindow.right - pSkip->m_rcWindow.left;
            const int32_t bh = pSkip->m_rcWindow.bottom - pSkip->m_rcWindow.top;
            pSkip->MoveWindow(sw - 20 - bw, 5, sw - 20, 5 + bh);
        }

        m_bNotInOrder = PlayPosition() < 0;
        // An intro outside the chapter order uses the bank "intro10" whatever its chapter number
        // is.
        const CString bankName = CString::Format("intro%d", m_bNotInOrder ? 10 : N);
        if (m_pGameApp != nullptr) {
            // The application holds the loading place and text just for the jobs below; both are
            // taken back before the music starts.
            m_pGameApp->SetLoadingPlace(m_pLoadingPlace.Get());
            if (!m_bNotInOrder)
                m_pGameApp->SetLoadingText(
                    m_pGameApp->GetLocaleManager().FindString(CString::Format("CHAPTER%i_MAP_TITLE", N)));
        }
        CRefPtr<Engine::Sound::CSampleBankFile> pIntroBank = TakeSampleBank(m_pGameApp, "intro");
        SetMusicChannel(CRefPtr<Engine::CReferenced>(pIntroBank.Get()));
        // Caption sounds are played from this chapter bank by caption id, while the music comes
        // from the shared "intro" bank.
        m_pChapterBank = TakeSampleBank(m_pGameApp, bankName);

        if (m_pGameApp != nullptr)
            m_pGameApp->RunLoadingJob(true, false, 100, 2.0);
        if (m_pLoadingPlace) {
            // The loading place's chapter pictures may go once the intro runs.
            PlaceSDK::CPlaceSpriteFileList& files = m_pLoadingPlace->GetSpriteFiles();
            for (int32_t i = 0; i < files.GetFileCount(); ++i) {
                auto* pFile = dynamic_cast<PlaceSDK::CPlaceSprFile*>(files.GetFile(i));
                Engine::Graphics::CSprFile* pSpr = pFile != nullptr ? pFile->GetSprFile() : nullptr;
                if (pSpr != nullptr && pSpr->m_Name.Find("chapter") >= 0)
                    pSpr->SetSpriteFlags(0);
            }
            if (m_pGameApp != nullptr)
                m_pGameApp->RunLoadingJob(false, false, -1, 0.0);
        }
        if (m_pGameApp != nullptr) {
            m_pGameApp->SetLoadingPlace(nullptr);
            m_pGameApp->SetLoadingText(CString());
        }
        pIntroBank->PlayMusic("music", 0, -1.0);
        // Update counts this down and shows the dialog when it runs out. Without an application
        // the wait is 0, so the dialog comes up in the first full update.
        m_dSkipWait = m_pGameApp != nullptr ? m_pGameApp->GetGameSettings().GetFloat("intro_skip_wait_time") : 0.0;
        SetStyleBits(m_pDialog.Get(), Engine::Controls::STYLE_VISIBLE, false);
    });
}

void CChapterIntro::StartOverlayFade(float fTo) {
    m_pFadeTween = MakeTween(m_pTweenRoot.Get(), m_fOverlay, fTo, 0.0, 1.0);
}

// Slot 0 holds the fade-in of the current step and slot 1, when there is a step before it, the
// fade-out of that one. Render relies on this order.
void CChapterIntro::StartCrossFade() {
    m_CrossFade.clear();
    if (m_nStep < 0 || m_nStep >= static_cast<int32_t>(m_Steps.size()))
        return;
    const bool bTouch = m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled();
    const CIntroStep& current = *m_Steps[static_cast<size_t>(m_nStep)];
    const CIntroStep* pBefore = m_nStep > 0 ? m_Steps[static_cast<size_t>(m_nStep - 1)].get() : nullptr;
    double fDelay = 0.0;
    double fDuration = current.m_fCrossFadeTime;
    // With touch input the two fades follow each other instead of overlapping. If the step before
    // has a time of 2 and the current one 1, the old picture fades out during the first second,
    // then the new one fades in over half a second.
    if (bTouch && pBefore != nullptr) {
        fDelay = pBefore->m_fCrossFadeTime / 2.0;
        fDuration /= 2.0;
    }
    m_CrossFade.push_back(MakeTween(m_pTweenRoot.Get(), 0.0f, 1.0f, fDelay, fDuration));
    if (pBefore != nullptr)
        m_CrossFade.push_back(MakeTween(m_pTweenRoot.Get(), 1.0f, 0.0f, 0.0,
                                        bTouch ? pBefore->m_fCrossFadeTime / 2.0 : pBefore->m_fCrossFadeTime));
}

void CChapterIntro::MarkProfileChapters() {
    CQuestProfile* pProfile = m_pGameApp != nullptr ? m_pGameApp->GetProfileObject() : nullptr;
    if (pProfile != nullptr && pProfile->AreChaptersDone(false)) {
        pProfile->m_bCompleted = true;
        pProfile->m_bExpertMode = false;
    }
}

void CChapterIntro::StopChapterSounds() {
    if (m_pChapterBank)
        m_pChapterBank->StopAllFx();
}

void CChapterIntro::NextStep() {
    MarkProfileChapters();
    // The last step stays finished while the screen goes black, so Update calls this again each
    // frame. Without the return the overlay fade would restart and the survey lines would repeat.
    if (m_bEnding)
        return;
    if (m_nStep + 1 < static_cast<int32_t>(m_Steps.size())) {
        ++m_nStep;
        StopChapterSounds();
        // Update stores m_dLastTime at its end, so this is the time of the frame before: a change
        // made in the update at 10.02 after one at 10.00 starts the step at 10.00.
        m_Steps[static_cast<size_t>(m_nStep)]->m_fStartTime = static_cast<float>(m_dLastTime);
        m_TextEffect.Restart();
        StartCrossFade();
        return;
    }
    // No step is left. The index stays on the last one, so its picture remains under the growing
    // black.
    const int32_t nPosition = PlayPosition();
    Engine::CLogger::GetInstance().SurveyFloat(
        CString::Format("CHAPTER%i_INTRO_END_CLICKS_%i", nPosition, m_nClicks).CStr(), static_cast<float>(SinceStart()));
    Engine::CLogger::GetInstance().SurveyInt(CString::Format("CHAPTER%i_INTRO_SKIP", nPosition).CStr(), 0);
    m_bEnding = true;
    StartOverlayFade(1.0f);
    StartCrossFade();
}

void CChapterIntro::StepBack() {
    // The first step has nothing before it.
    if (m_bEnding || m_nStep <= 0)
        return;
    --m_nStep;
    // A new start time replays the step from its beginning, and its next Update works out
    // m_bFinished again before Update tests it.
    m_Steps[static_cast<size_t>(m_nStep)]->m_fStartTime = static_cast<float>(m_dLastTime);
    m_TextEffect.Restart();
    StartCrossFade();
}

// Ends the intro from whatever step is showing, without moving the index. The survey gets 1 for a
// skip where an intro that ran out of steps logs 0, and the chapter's sounds are cut off instead
// of playing on through the fade.
void CChapterIntro::Skip() {
    const int32_t nPosition = PlayPosition();
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    log.SurveyFloat(CString::Format("CHAPTER%i_INTRO_SKIPPED_STEP_%i", nPosition, m_nStep + 1).CStr(),
                    static_cast<float>(SinceStart()));
    log.SurveyInt(CString::Format("CHAPTER%i_INTRO_SKIP", nPosition).CStr(), 1);
    StartOverlayFade(1.0f);
    StartCrossFade();
    m_bEnding = true;
    StopChapterSounds();
    MarkProfileChapters();
    SetScreenCursorMode(m_pGameApp, 1);
}

// Walks through the captions by time. With lines at 1 to 3 and 4 to 6 seconds, the first appears
// at 1 and gives way at 3, the second stays hidden until 4, and at 6 it is marked ended.
void CChapterIntro::UpdateCaption(CIntroStep& step) {
    if (step.m_bFinished || step.m_Texts.empty())
        return;
    CIntroText& line = step.m_Texts[static_cast<size_t>(step.m_nText)];
    if (step.m_fElapsed < line.m_fStart || line.m_bEnded)
        return;
    // The shown flag lets the sound and the effect's restart happen once per appearance and not in
    // each update.
    if (!line.m_bShown) {
        if (line.m_bPlaySound && m_pChapterBank) {
            Engine::Sound::CSoundDriver::CPlayParams params;
            m_pChapterBank->PlayFxEx(line.m_sId.CStr(), params);
        }
        m_TextEffect.Restart();
        line.m_bShown = true;
    }
    // The end time counts only in a step with several captions; a single caption stays up until
    // the step is over.
    if (line.m_fEnd - step.m_fElapsed <= 0.0f && step.m_Texts.size() > 1 && line.m_bShown) {
        m_TextEffect.Restart();
        // The last line, once ended, goes for good instead of showing (and sounding) again every update.
        if (step.m_nText + 1 >= static_cast<int32_t>(step.m_Texts.size())) {
            line.m_bShown = false;
            line.m_bEnded = true;
            return;
        }
        ++step.m_nText;
        if (step.m_dDuration > 0.0)
            step.m_Texts[static_cast<size_t>(step.m_nText)].m_bShown = false;
    }
}

void CChapterIntro::Update(double fTime, double fElapsed) {
    // The first step's clock starts with the first update and not in Load, so the loading time is
    // not taken off its length.
    if (m_nStep < 0) {
        m_nStep = 0;
        if (!m_Steps.empty())
            m_Steps[0]->m_fStartTime = static_cast<float>(fTime);
    }
    // Nothing to play: the result is set at once, without a fade.
    if (m_Steps.empty()) {
        SetScreenCursorMode(m_pGameApp, 1);
        m_nDoneCode = m_bNotInOrder ? 2 : 1;
        return;
    }
    // The overlay begins fully black, so the first picture comes up out of black over a second.
    // The root is advanced to the present time before that fade is made under it.
    if (!m_pTweenRoot) {
        m_pTweenRoot = CRefPtr<CTweenGroup>(new CTweenGroup(nullptr, fTime));
        m_pTweenRoot->Advance(fTime, fElapsed);
        StartOverlayFade(0.0f);
    } else {
        m_pTweenRoot->Advance(fTime, fElapsed);
    }
    if (m_nStep < static_cast<int32_t>(m_Steps.size())) {
        CIntroStep& step = *m_Steps[static_cast<size_t>(m_nStep)];
        // The captions run before the step's own update, so they work with the elapsed time of the
        // frame before.
        UpdateCaption(step);
        step.Update(fTime, fElapsed);
        // The step before keeps moving past its end, so it does not freeze while it fades out.
        if (m_nStep > 0)
            m_Steps[static_cast<size_t>(m_nStep - 1)]->Update(fTime, fElapsed);
        if (step.m_bFinished)
            NextStep();
    }
    // Once the ending has begun, clicks and buttons are ignored, so the fade to black can't be
    // interrupted.
    if (m_pDialog && !m_bEnding) {
        const auto* pIntroDialog = dynamic_cast<const CIntroMenuDlg*>(m_pDialog.Get());
        const int32_t nHover = pIntroDialog != nullptr ? pIntroDialog->GetHoverId() : 0;
        // A lifted finger is a click too, unless the system turned the touch into a mouse press as well: that press
        // counted already when the finger went down.
        const bool bTap = TouchTapped(m_pGameApp) && !IsMouseButtonReleased(0);
        // A click over a button is left to the dialog's result below. Counting it here too would
        // move on twice, or move forward on a press of back.
        if (nHover == 0 && (IsMouseButtonPressed(0) || bTap)) {
            ++m_nClicks;
            Engine::CLogger::GetInstance().SurveyFloat(
                CString::Format("CHAPTER%i_INTRO_CLICK_%i_AT_STEP_%i", PlayPosition(), m_nClicks, m_nStep + 1).CStr(),
                static_cast<float>(SinceStart()));
            NextStep();
        }
        const int32_t nResult = m_pDialog->GetResult();
        if (nResult != 0) {
            for (int32_t nId : {kNextButton, kChapterIntroBackButton, kSkipButton})
                SetStyleBits(m_pDialog->FindChild(nId).Get(), Engine::Controls::STYLE_INPUT_BLOCKED, true);
            if (nResult == kNextButton)
                NextStep();
            else if (nResult == kChapterIntroBackButton)
                StepBack();
            else if (nResult == kSkipButton)
                Skip();
            // Cleared so that the same press is not handled again in the next frame.
            m_pDialog->ClearResult();
        }
    }
    // The value is taken before the tween is dropped, so the overlay keeps its last value. A fade
    // that starts at 5 and lasts 1 is dropped in the first update after 6.
    if (m_pFadeTween.IsLive()) {
        m_fOverlay = m_pFadeTween->GetValue();
        if (m_pFadeTween->m_dStartTime + m_pFadeTween->m_dDuration < m_pFadeTween->m_dCurrentTime)
            m_pFadeTween = nullptr;
    }
    // The result waits for full black, so the next screen does not cut into a visible picture.
    if (m_bEnding && m_fOverlay >= 1.0f) {
        SetScreenCursorMode(m_pGameApp, 1);
        m_nDoneCode = m_bNotInOrder ? 2 : 1;
    }
    m_dLastTime = fTime;
    m_dSkipWait -= fElapsed;
    // The flag makes this happen once. With a wait of 3 and updates of 0.5 the dialog appears in
    // the sixth.
    if (m_dSkipWait <= 0.0 && !m_bDialogShown && m_pDialog) {
        m_bDialogShown = true;
        SetStyleBits(m_pDialog.Get(), Engine::Controls::STYLE_VISIBLE, true);
        m_pDialog->SetShowDuration(1.0f);
        m_pDialog->Show();
    }
    if (m_pDialog)
        m_pDialog->Update(fTime, fElapsed);
    // Set in each update, so the timing the effect was built with no longer counts once the intro
    // runs.
    m_TextEffect.m_fDelay = 0.025f;
    m_TextEffect.m_fDuration = 0.25f;
    m_TextEffect.Advance(fElapsed);
}

// The height of one bar, above or below the picture: a screen 768 high and a design of 600 give
// 84. A design taller than the screen gives 0 instead of a negative height.
float CChapterIntro::LetterboxHeight() const {
    int32_t sw = 0;
    int32_t sh = 0;
    ScreenSize(m_pGameApp, sw, sh);
    float fDesign = static_cast<float>(m_nDesignHeight);
    if (m_pGameApp != nullptr && m_pGameApp->IsDeviceSmall())
        fDesign *= m_fTouchScale;
    return std::max(0.0f, (static_cast<float>(sh) - fDesign) / 2.0f);
}

// Draws the place through its "Camera." object, centred on the screen; without that object nothing
// is drawn. A design wider than the screen is cut equally on both sides: 1366 on 1024 starts at
// -171.
void CChapterIntro::DrawStep(CIntroStep& step, float fAlpha, bool bOverlay) {
    if (!step.m_pPlace)
        return;
    PlaceSDK::CPlaceObjectInstance* pCamera = step.m_pPlace->FindObject("Camera.");
    if (pCamera == nullptr)
        return;
    pCamera = PlaceSDK::PlaceRegionAsCameraObject(pCamera);
    int32_t sw = 0;
    int32_t sh = 0;
    ScreenSize(m_pGameApp, sw, sh);
    const bool bScaled = m_pGameApp != nullptr && m_pGameApp->IsDeviceSmall() && m_pGameApp->IsTouchInputEnabled();
    const float fScale = bScaled ? m_fTouchScale : 1.0f;
    const float w = static_cast<float>(m_nDesignWidth) * fScale;
    const float h = static_cast<float>(m_nDesignHeight) * fScale;
    float x = (static_cast<float>(sw) - w) / 2.0f;
    float y = (static_cast<float>(sh) - h) / 2.0f;
    // A scaled picture is moved to whole pixels, so 10.4 becomes 10 and 10.5 becomes 11.
    if (bScaled) {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    // In overlay mode the scene is drawn solid and darkened with black, an alpha of 0.25 giving
    // black at 0.75. At alpha 0 it must draw nothing, because the incoming step is drawn after the
    // outgoing one and full black would hide that one. Otherwise the scene itself is blended.
    if (bOverlay) {
        if (fAlpha <= 0.0f)
            return;
        step.m_pPlace->RenderObjectInView(*pCamera, {w, h}, {x, y}, 1.0f);
        m_pGameApp->DrawBlackOverlay(1.0f - fAlpha);
    } else {
        step.m_pPlace->RenderObjectInView(*pCamera, {w, h}, {x, y}, fAlpha);
    }
}

void CChapterIntro::DrawCaption() {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr || m_nStep < 0 || m_nStep >= static_cast<int32_t>(m_Steps.size()))
        return;
    const CIntroStep& step = *m_Steps[static_cast<size_t>(m_nStep)];
    if (step.m_Texts.empty())
        return;
    const CIntroText& line = step.m_Texts[static_cast<size_t>(step.m_nText)];
    if (!line.m_bShown)
        return;
    const CString text = m_pGameApp->GetLocaleManager().FindString(line.m_sId);
    int32_t sw = 0;
    int32_t sh = 0;
    ScreenSize(m_pGameApp, sw, sh);
    Engine::Graphics::CTextRenderer renderer(pGraphics);
    renderer.SetFont(m_pCaptionFont);
    // Leaves 16 pixels free at each side. The height has to be measured with this same width,
    // since wrapping depends on it.
    const float fBox = static_cast<float>(sw) - 32.0f;
    const float fTextHeight = Engine::Graphics::MeasureText(renderer, text, fBox, 0x141).y;
    // On a screen 768 high with a bar of 84 and text 30 high, the top is the smaller of 711 and
    // 722, so 711. Without a bar it is the smaller of 753 and 722, so 722.
    const float fBar = LetterboxHeight();
    m_CaptionRect[0] = 16.0f;
    // Centred on the bottom bar, but never lower than 16 pixels above the screen's edge: a screen as tall as the
    // design has no bar, and the centre line would be the edge itself.
    m_CaptionRect[1] = std::min(static_cast<float>(sh) - fBar / 2.0f - fTextHeight / 2.0f,
                                static_cast<float>(sh) - fTextHeight - 16.0f);
    m_CaptionRect[2] = static_cast<float>(sw) - 16.0f;
    m_CaptionRect[3] = m_CaptionRect[1] + fTextHeight;
    // The glyphs are collected first and not drawn directly, so the fade effect can change them
    // before EmitGlyphs draws them.
    renderer.m_bCollect = true;
    renderer.m_Glyphs.clear();
    Engine::Graphics::DrawTextUtf8(renderer, m_CaptionRect[0], m_CaptionRect[1], text, fBox, fTextHeight, 0x61, 4);
    m_TextEffect.Apply(renderer.m_Glyphs);
    renderer.EmitGlyphs();
}

void CChapterIntro::Render() {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr)
        return;
    pGraphics->ClearScreen(0xFF000000u);
    const bool bTouch = m_pGameApp->IsTouchInputEnabled();
    if (m_nStep >= 0 && m_nStep < static_cast<int32_t>(m_Steps.size())) {
        CIntroStep& current = *m_Steps[static_cast<size_t>(m_nStep)];
        // No fade is drawn for the first step at the start, which has no tweens yet, nor during
        // the ending, where the black overlay does the fading and the step stays solid.
        const bool bCrossFade = !m_CrossFade.empty() && !m_bEnding;
        if (bCrossFade && m_nStep > 0 && m_CrossFade.size() > 1) {
            const CRefPtr<Engine::CTweenFloatAccelDecel>& pOut = m_CrossFade[1];
            // The outgoing step goes under the incoming one. With touch input it is drawn only
            // while its tween runs, since its turn is over before the new step's begins; otherwise
            // both are blended together.
            const bool bRunning = pOut.IsLive() && pOut->m_dStartTime <= pOut->m_dCurrentTime &&
                                  pOut->m_dCurrentTime <= pOut->m_dStartTime + pOut->m_dDuration;
            if (!bTouch || bRunning)
                DrawStep(*m_Steps[static_cast<size_t>(m_nStep - 1)], TweenValue(pOut), bTouch);
        }
        DrawStep(current, bCrossFade ? TweenValue(m_CrossFade[0]) : 1.0f, bTouch);
    }
    int32_t sw = 0;
    int32_t sh = 0;
    ScreenSize(m_pGameApp, sw, sh);
    const float fBar = LetterboxHeight();
    // The bars come after the scenes and cover whatever these draw above or below the design's
    // height.
    if (fBar > 0.0f) {
        Engine::Graphics::CDrawContext context(pGraphics);
        Engine::Graphics::CSpriteInstance& plain = pGraphics->GetPlainInstance();
        Engine::Graphics::DrawSpriteScaled(context, plain, 0.0f, 0.0f, static_cast<float>(sw), fBar, 0xFF000000u,
                                           Engine::Graphics::DRAW_BLEND_ALPHA);
        Engine::Graphics::DrawSpriteScaled(context, plain, 0.0f, static_cast<float>(sh) - fBar, static_cast<float>(sw),
                                           fBar, 0xFF000000u, Engine::Graphics::DRAW_BLEND_ALPHA);
        context.Flush();
    }
    DrawCaption();
    DrawScreenDialog(m_pGameApp, m_pDialog.Get());
    // Drawn after the caption and the dialog, so the fade darkens them along with the scene; the
    // frame rate display comes last and stays readable.
    m_pGameApp->DrawBlackOverlay(m_fOverlay);
    m_pGameApp->DrawFps();
}
