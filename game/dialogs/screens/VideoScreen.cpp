/*
 * Plays a full-screen video with music, timed subtitles, an optional animated logo and a skip
 * button. Load opens the files, builds the dialog and lays out the subtitles; the first StepUpdate
 * then creates the clock m_pTweens and starts the subtitles and music on it. From there the
 * player's video time drives that clock, so subtitles and logo follow the picture and not the game
 * time. m_bEnding starts the closing fade to black, and m_nOutcome turns nonzero once the video
 * has ended or the black is complete. Render stacks video, logo, subtitle, dialog and black, in
 * that order.
 */
#include "game/dialogs/screens/VideoScreen.h"

#include "engine/app/GameConfigFile.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/Logger.h"
#include "engine/core/ValueHelpers.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/SprFileManager.h"
#include "engine/sound/SampleBank.h"
#include "game/dialogs/PuzzleDlg.h"
#include "game/dialogs/screens/ScreenDialogs.h"
#include "game/dialogs/screens/ScreenFiles.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceFileManager.h"

#include <algorithm>
#include <cmath>

using Engine::CRefPtr;
using Engine::CTweenFloatAccelDecel;

namespace {

// The control id of the skip button in "Video-dlg": PlaceSkipDialog finds the button by it, and
// StepUpdate compares the dialog's result with it.
constexpr int32_t kVideoScreenSkipButton = 1001;

// Initialising this constant stores the maker at program start, so the screen can be created
// through the table without naming the class.
const bool s_bVideoScreenRegistered = [] {
    Engine::GetGameScreenMakers().pVideoScreen = [](Engine::CGameApplication* pApp, int32_t nVideo) {
        return Engine::CRefPtr<Engine::CGameState>(new CVideoScreen(pApp, nVideo));
    };
    return true;
}();

// The tween is made under pClock, so advancing the clock advances it too; nothing here updates
// these tweens one by one.
CRefPtr<CTweenFloatAccelDecel> MakeTween(const CRefPtr<Engine::CTweenNode>& pClock, float fFrom, float fTo,
                                         double fDelay, double fDuration) {
    return CRefPtr<CTweenFloatAccelDecel>(new CTweenFloatAccelDecel(pClock, fFrom, fTo, fDelay, fDuration, 1.0, 1.0));
}

// The comparison is strict: a tween that starts at 2 and lasts 1 is not yet past at exactly 3,
// only after it.
bool IsPast(const CTweenFloatAccelDecel& tween) {
    return tween.m_dStartTime + tween.m_dDuration < tween.m_dCurrentTime;
}

float RequiredFloat(const CXMLAttrList& attributes, const char* pName) {
    return attributes[attributes.FindSafe(pName)].GetFloatValue();
}

int32_t RequiredInt(const CXMLAttrList& attributes, const char* pName) {
    return attributes[attributes.FindSafe(pName)].GetIntValue();
}

// The three floats of an effect, read in the order target, start value, duration.
CVideoSubtitleEffect ReadEffect(const CXMLAttrList& attributes, const char* pPrefix, int32_t nKind) {
    CVideoSubtitleEffect effect;
    effect.m_nKind = nKind;
    // The prefix names the attributes: "fade_in" reads fade_in_to, fade_in_from and fade_in_time.
    effect.m_fTo = RequiredFloat(attributes, Engine::CString::Format("%s_to", pPrefix).CStr());
    effect.m_fFrom = RequiredFloat(attributes, Engine::CString::Format("%s_from", pPrefix).CStr());
    effect.m_fDuration = RequiredFloat(attributes, Engine::CString::Format("%s_time", pPrefix).CStr());
    return effect;
}

}  // namespace

// --- Subtitles ---

CVideoSubtitleEffect CVideoSubtitle::FindEffect(int32_t nKind) const {
    // Without any effects a plain fade-in is handed back whatever kind was asked for, and a list
    // lacking the kind yields its last effect. The result may therefore be of another kind, which
    // the caller has to check.
    if (m_Effects.empty())
        return CVideoSubtitleEffect{0.5f, 0.0f, 1.0f, CVideoSubtitleEffect::FADE_IN};
    for (const CVideoSubtitleEffect& effect : m_Effects)
        if (effect.m_nKind == nKind)
            return effect;
    return m_Effects.back();
}

void CVideoSubtitle::StartEffect(int32_t nKind, double fDelay, const CRefPtr<Engine::CTweenNode>& pClock,
                                 CRefPtr<CTweenFloatAccelDecel>& pSlot) {
    const CVideoSubtitleEffect effect = FindEffect(nKind);
    if (effect.m_nKind == nKind)
        pSlot = MakeTween(pClock, effect.m_fFrom, effect.m_fTo, fDelay, effect.m_fDuration);
}

void CVideoSubtitle::StartFade(int32_t nKind, double fDelay, const CRefPtr<Engine::CTweenNode>& pClock) {
    StartEffect(nKind, fDelay, pClock, m_pFadeTween);
}

void CVideoSubtitle::StartZoom(int32_t nKind, double fDelay, const CRefPtr<Engine::CTweenNode>& pClock) {
    StartEffect(nKind, fDelay, pClock, m_pZoomTween);
}

// The value is read before the tween is dropped, so m_fZoom and m_fAlpha keep the final value
// afterwards. An empty m_pFadeTween also tells the list's Update that no fade is running.
void CVideoSubtitle::Update() {
    if (m_pZoomTween.IsLive()) {
        m_fZoom = m_pZoomTween->GetValue();
        if (IsPast(*m_pZoomTween))
            m_pZoomTween = nullptr;
    }
    if (m_pFadeTween.IsLive()) {
        m_fAlpha = m_pFadeTween->GetValue();
        if (IsPast(*m_pFadeTween))
            m_pFadeTween = nullptr;
    }
}

// Null for an empty list as well as for an index outside it, so callers have to test the result.
CVideoSubtitle* CVideoSubtitleList::GetCurrent() const {
    if (m_nCurrent < 0 || m_nCurrent >= static_cast<int32_t>(m_Subtitles.size()))
        return nullptr;
    return m_Subtitles[static_cast<size_t>(m_nCurrent)].Get();
}

// Subtitle times are absolute video times, while a tween wants a delay from the clock's present
// time. The first subtitle starts with the clock at 0, so its start time is the delay. For a later
// one the time already played is taken off: a start at 12.0 reached at video time 10.5 gives a
// delay of 1.5. It is negative when the start has already passed.
void CVideoSubtitleList::StartCurrent(const CRefPtr<Engine::CTweenNode>& pClock) {
    CVideoSubtitle* pSubtitle = GetCurrent();
    if (pSubtitle == nullptr)
        return;
    const double fDuration = pSubtitle->m_dEnd - pSubtitle->m_dStart;
    const double fDelay = m_nCurrent == 0 ? pSubtitle->m_dStart : pSubtitle->m_dStart - m_dTime;
    // The interval's value is not used; the tween only measures how long the subtitle stays.
    m_pInterval = MakeTween(pClock, 0.0f, 1.0f, fDelay, fDuration);
    pSubtitle->StartFade(CVideoSubtitleEffect::FADE_IN, fDelay, pClock);
    pSubtitle->StartZoom(CVideoSubtitleEffect::ZOOM_IN, fDelay, pClock);
}

// Expects pClock to have been advanced to fVideoTime already, because StartCurrent works out
// delays from m_dTime and the tweens count them from the clock.
void CVideoSubtitleList::Update(double fVideoTime, const CRefPtr<Engine::CTweenNode>& pClock) {
    m_dTime = fVideoTime;
    if (m_pInterval.IsLive()) {
        CVideoSubtitle* pSubtitle = GetCurrent();
        const CTweenFloatAccelDecel& interval = *m_pInterval;
        // The fade-out and zoom-out begin half a second before the end: a subtitle from 10 to 14
        // lasts 4, so they start once 3.5 has passed. The test for a live fade keeps this from
        // restarting them on each update while the fade runs, and from cutting off a fade-in.
        if (pSubtitle != nullptr && interval.m_dDuration - 0.5 <= interval.m_dCurrentTime - interval.m_dStartTime &&
            !pSubtitle->m_pFadeTween.IsLive()) {
            pSubtitle->StartFade(CVideoSubtitleEffect::FADE_OUT, 0.0, pClock);
            pSubtitle->StartZoom(CVideoSubtitleEffect::ZOOM_OUT, 0.0, pClock);
        }
        if (IsPast(*m_pInterval)) {
            m_pInterval = nullptr;
            // After the last subtitle the index stays where it is and no new interval is made, so
            // GetCurrent goes on returning that subtitle with its final alpha.
            if (m_nCurrent + 1 < static_cast<int32_t>(m_Subtitles.size())) {
                ++m_nCurrent;
                StartCurrent(pClock);
            }
        }
    }
    // Done after a possible change of subtitle, so that a new one takes its starting values in the
    // same update.
    if (CVideoSubtitle* pSubtitle = GetCurrent())
        pSubtitle->Update();
}

// --- The screen ---

CVideoScreen::CVideoScreen(Engine::CGameApplication* pApp, int32_t nVideo)
    : CGameState(pApp), m_bKeepSkipWait(nVideo == 1), m_pGameApp(pApp), m_nVideo(nVideo) {}

// The player works with the address of m_File, so it is closed while the file still exists. The
// logo goes before the set of places it was loaded through.
CVideoScreen::~CVideoScreen() {
    if (m_pSkipDlg)
        m_pSkipDlg->Destroy();
    m_pSkipDlg = nullptr;
    m_Player.Close();
    m_pSubtitles = nullptr;
    m_pTweens = nullptr;
    m_pLogo = nullptr;
    m_pPlaces = nullptr;
}

// The name selects three things at once: the .ivf file, the sample bank and the element of the
// subtitle file. The outro flag wins over the second intro.
const char* CVideoScreen::GetVideoName() const { return m_bOutro ? "outro" : m_bIntro2 ? "intro2" : "intro"; }

void CVideoScreen::Load() {
    OutsideGameTime(m_pGameApp, [&] {
        m_pSprites = MakeSprFiles(m_pGameApp);
        CGameSettings* pSettings = m_pGameApp != nullptr ? &m_pGameApp->GetGameSettings() : nullptr;
        // Without the setting m_bZoom keeps its initial value; with it, only exactly 1 turns the
        // zoom on.
        if (pSettings != nullptr && pSettings->Find("enable_video_zoom") != nullptr)
            m_bZoom = pSettings->GetInt("enable_video_zoom") == 1;
        m_pCommonSpr = GetSprFile(m_pSprites.Get(), "spr/common.spr");
        m_pFontsSpr = GetSprFile(m_pSprites.Get(), "spr/fonts.spr");
        m_pGameSpr = GetSprFile(m_pSprites.Get(), "spr/game.spr");
        m_pFontsSpr2 = GetSprFile(m_pSprites.Get(), "spr/fonts.spr");
        m_pTitleFont = MakeLocaleFont(m_pGameApp, "main_intro_text", m_pFontsSpr);
        m_pSkipFont = MakeLocaleFont(m_pGameApp, "titles_skip", m_pFontsSpr);
        m_pPlaces = MakePlaceFiles(m_pGameApp);

        const Engine::CString name = GetVideoName();
        m_File.OpenSafe(Engine::CString::Format("video/%s.ivf", name.CStr()).CStr());
        CRefPtr<Engine::Sound::CSampleBankFile> pBank = TakeSampleBank(m_pGameApp, name);
        // The bank is kept in the state's music channel, from which StepUpdate casts it back to
        // start the music and to change it on a skip.
        SetMusicChannel(CRefPtr<Engine::CReferenced>(pBank.Get()));
        pBank->PrepareMusicEntry();
        CRefPtr<Engine::Sound::CSampleFile> pSound = pBank->GetMusicEntry();
        Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
        if (pGraphics == nullptr)
            throw Engine::CException("CVideoScreen::Load(...) : FAILED : No renderer for video '%s'", name.CStr());
        Engine::ReadNamingFile(m_File.GetPath(), [&] { m_Player.Init(pGraphics, &m_File, pSound.Get(), true); });

        CRefPtr<PlaceSDK::CPlaceFile> pGamePlace = GetPlaceFile(m_pPlaces.Get(), "place/game.place");
        // With touch input the logo is never loaded; m_pLogo stays null, and Update and Render
        // test for that.
        if (m_pGameApp != nullptr && !m_pGameApp->IsTouchInputEnabled()) {
            m_pLogo = GetPlaceFile(m_pPlaces.Get(), "place/intro_logo.place");
            m_pLogo->GetDocument().MarkGraphicsDirty();
        }
        m_pSkipDlg = BuildScreenDialog(m_pGameApp, *pGamePlace, "Video-dlg");
        m_pSkipDlg->SetFontRecursive(m_pSkipFont.Get(), true);

        // Has to follow the loading of the font sprites, since each subtitle's font is made from
        // them and its text is measured at once.
        LoadSubtitles("xml/video.xml", name.CStr());

        m_dSkipWait = pSettings != nullptr ? pSettings->GetFloat("main_intro_skip_wait_time") : 0.0;
        SetStyleBits(m_pSkipDlg.Get(), Engine::Controls::STYLE_VISIBLE, false);

        if (auto* pConfig = m_pGameApp != nullptr ? dynamic_cast<CGameConfigFile*>(m_pGameApp->GetConfigFile())
                                                  : nullptr) {
            // The flag is read before it is set; the other way round, even the first viewing would
            // lose its wait. Video number 1 keeps the wait however often it has been seen.
            if (pConfig->m_bIntroSeen && !m_bKeepSkipWait)
                m_dSkipWait = 0.0;
            pConfig->m_bIntroSeen = true;
        }
    });
}

void CVideoScreen::LoadSubtitles(const char* pPath, const char* pVideo) {
    Engine::ReadNamingFile(pPath, [&] {
        CXMLFile document;
        {
            CFileManager::CFile file;
            file.OpenSafe(pPath);
            document.Parse(file);
        }
        const CXMLElement* pRoot = document.GetRoot();
        const CXMLElement* pVideoElement = pRoot != nullptr ? pRoot->FindChild(pVideo) : nullptr;
        // A video without an element has no subtitles: m_pSubtitles stays null, which StepUpdate
        // and Render allow for.
        if (pVideoElement == nullptr)
            return;
        // The outro's subtitles must be well formed but are never shown.
        if (!m_bOutro)
            m_pSubtitles = CRefPtr<CVideoSubtitleList>(new CVideoSubtitleList());
        for (const CXMLElement* pText = pVideoElement->FindChild("text"); pText != nullptr;
             pText = pVideoElement->FindChild("text", pText)) {
            const CXMLAttrList& attributes = pText->GetAttributes();
            CRefPtr<CVideoSubtitle> pSubtitle(new CVideoSubtitle());
            pSubtitle->m_sTextId = attributes[attributes.FindSafe("text_id")].GetValue();
            pSubtitle->m_dStart = RequiredFloat(attributes, "start_time");
            pSubtitle->m_dEnd = RequiredFloat(attributes, "end_time");
            const Engine::CString fontId = attributes[attributes.FindSafe("font")].GetValue();
            const Engine::CString align = attributes[attributes.FindSafe("align")].GetValue();
            const bool bZoomIn = RequiredInt(attributes, "zoom_in") != 0;
            const bool bZoomOut = RequiredInt(attributes, "zoom_out") != 0;
            const bool bFadeIn = RequiredInt(attributes, "fade_in") != 0;
            const bool bFadeOut = RequiredInt(attributes, "fade_out") != 0;
            std::vector<CVideoSubtitleEffect>& effects = pSubtitle->m_Effects;
            if (bZoomIn)
                effects.push_back(ReadEffect(attributes, "zoom_in", CVideoSubtitleEffect::ZOOM_IN));
            if (bZoomOut)
                effects.push_back(ReadEffect(attributes, "zoom_out", CVideoSubtitleEffect::ZOOM_OUT));
            if (bFadeIn)
                effects.push_back(ReadEffect(attributes, "fade_in", CVideoSubtitleEffect::FADE_IN));
            // Defaults fill in for missing fades, so each subtitle ends up with one fade-in and
            // one fade-out, while zooms exist only on request. A new effect kind needs the same
            // thought, as FindEffect goes by the kind and not by the position.
            if (bFadeOut)
                effects.push_back(ReadEffect(attributes, "fade_out", CVideoSubtitleEffect::FADE_OUT));
            else
                effects.push_back(CVideoSubtitleEffect{0.5f, 1.0f, 0.0f, CVideoSubtitleEffect::FADE_OUT});
            if (!bFadeIn)
                effects.push_back(CVideoSubtitleEffect{0.5f, 0.0f, 1.0f, CVideoSubtitleEffect::FADE_IN});

            const bool bMainIntro = fontId.Equals("main_intro");
            // The same flags serve for measuring here and for drawing in DrawSubtitle; if they
            // differed, the box height might not suit the drawn text.
            pSubtitle->m_nTextFlags = bMainIntro ? 0x21 : 0x61;
            pSubtitle->m_pFont = MakeLocaleFont(m_pGameApp, fontId.CStr(), bMainIntro ? m_pFontsSpr2 : m_pFontsSpr);
            pSubtitle->m_Rect =
                LayoutSubtitle(align, pSubtitle->m_sTextId, pSubtitle->m_pFont, pSubtitle->m_nTextFlags);
            if (m_pSubtitles)
                m_pSubtitles->m_Subtitles.push_back(pSubtitle);
        }
    });
}

// On a screen wider than the design the box is held to a 4:3 area, so that lines do not run the
// full width. On 1920 x 1080, counted as wider, W is 1440 and the box goes from x 260 to 1660.
// With a height of 50, "bottom" puts its top at 1010 and "center" at 495. Any other alignment
// leaves it at the top-left corner.
Engine::Geometry::CRect CVideoScreen::LayoutSubtitleBox(const Engine::CString& align, float h, int32_t sw, int32_t sh) {
    const Engine::CFraction design = Engine::ReduceFraction(Engine::CGameApplication::kDesignWidth,
                                                            Engine::CGameApplication::kDesignHeight);
    const Engine::CFraction screen = Engine::ReduceFraction(sw, sh);
    // Compares the two ratios by cross-multiplying, in 64 bits so that the products cannot
    // overflow, and thus without rounding.
    const bool bWider = static_cast<int64_t>(design.numerator) * screen.denominator <
                        static_cast<int64_t>(design.denominator) * screen.numerator;
    const float W = bWider ? (4.0f / 3.0f) * static_cast<float>(sh) : static_cast<float>(sw);
    float left = 0.0f;
    float top = 0.0f;
    if (align.Equals("bottom") || align.Equals("center")) {
        top = align.Equals("bottom") ? static_cast<float>(sh) - h - 20.0f
                                     : static_cast<float>(sh) * 0.5f - h * 0.5f - 20.0f;
        left = static_cast<float>(sw) * 0.5f - (W - 40.0f) * 0.5f;
    }
    return Engine::Geometry::CRect{left, top, left + W - 40.0f, top + h};
}

Engine::Geometry::CRect CVideoScreen::LayoutSubtitle(const Engine::CString& align, const Engine::CString& textId,
                                                     const CRefPtr<Engine::Graphics::CFont>& pFont,
                                                     int32_t nFlags) const {
    int32_t sw = 0;
    int32_t sh = 0;
    ScreenSize(m_pGameApp, sw, sh);
    // Two passes: the width does not depend on the height, so a box of height 0 gives the wrapping
    // width, and the measured height then gives the final box. Without a renderer the height stays
    // 0.
    const Engine::Geometry::CRect wide = LayoutSubtitleBox(align, 0.0f, sw, sh);
    const Engine::CString text = m_pGameApp != nullptr ? m_pGameApp->GetLocaleManager().FindString(textId)
                                                       : Engine::CString();
    float h = 0.0f;
    if (Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp)) {
        Engine::Graphics::CTextRenderer renderer(pGraphics);
        renderer.SetFont(pFont);
        h = Engine::Graphics::MeasureText(renderer, text, wide.right - wide.left, nFlags).y;
    }
    return LayoutSubtitleBox(align, h, sw, sh);
}

void CVideoScreen::Update(double /*fTime*/, double fElapsed) {
    if (m_bOutro || m_bIntro2 || !m_pTweens || !m_pLogo)
        return;
    // The clock holds the video time, so the logo stands still whenever the video does. Before the
    // first step there is no clock, and the logo is left alone.
    const double t = m_pTweens->GetElapsed();
    m_pLogo->SetSubSceneTime(-1, t);
    m_pLogo->UpdateSpriteFrames(t);
    m_pLogo->UpdateMeshes(false, 0.0f, 0.0f, false, t, fElapsed);
    m_pLogo->UpdateEmitters(false, 0.0f, 0.0f, true, t, fElapsed);
}

void CVideoScreen::StepUpdate(double fTime, double fStep) {
    Engine::Sound::CSampleBankFile* pBank = dynamic_cast<Engine::Sound::CSampleBankFile*>(GetMusicChannel().Get());
    // Runs on the very first step, whichever it is. The clock must exist before StartCurrent hangs
    // tweens on it, and m_dStartTime becomes the zero point for the test of the video's end.
    if (!m_pTweens) {
        m_pTweens = CRefPtr<CTweenGroup>(new CTweenGroup(nullptr, 0.0));
        if (m_pSubtitles)
            m_pSubtitles->StartCurrent(m_pTweens);
        m_dStartTime = fTime;
        if (pBank != nullptr)
            pBank->PlayMusic("music", 0, -1.0);
    }
    // Steps other than the last stop here, so decoding, the fade and the skip button are handled
    // on the last one alone.
    if (m_pGameApp != nullptr && !m_pGameApp->IsLastStep())
        return;
    m_Player.DecodeBeforeTime(fTime);
    const double fDuration = m_Player.GetDecoder() != nullptr ? m_Player.GetDecoder()->GetDuration() : 0.0;
    // The ending starts a second before the video is over, the time the black needs to rise from 0
    // to 1: a 30-second video begins to darken after 29. Without a decoder the duration is 0 and
    // the ending begins at once.
    if (fDuration - 1.0 < fTime - m_dStartTime)
        m_bEnding = true;
    // Here m_fFade is the opacity of the black, not of the picture: it falls at the start and
    // rises at the ending, by 1 per second of steps. The clamp yields exactly 1.0, which the
    // equality test below relies on.
    m_fFade = std::clamp(m_bEnding ? m_fFade + static_cast<float>(fStep) : m_fFade - static_cast<float>(fStep), 0.0f,
                         1.0f);
    // The clock has to move before the subtitles update, so that both stand at the same video time
    // when new delays are worked out.
    m_pTweens->Advance(m_Player.GetVideoTime(), fStep);
    // The test for 0 makes this happen once; the outcome also tells which video ended: 1 intro, 2
    // second intro, 3 outro.
    if (m_nOutcome == 0 && (m_Player.IsEnded() || (m_bEnding && m_fFade == 1.0f))) {
        SetScreenCursorMode(m_pGameApp, 1);
        m_nOutcome = m_bIntro2 ? 2 : m_bOutro ? 3 : 1;
        Engine::CLogger::GetInstance().SurveyFloat("VIDEO_FINISHED", static_cast<float>(fTime));
    }
    if (m_pSubtitles)
        m_pSubtitles->Update(m_Player.GetVideoTime(), m_pTweens);
    if (m_pSkipDlg) {
        const bool bCheat = !m_bEnding && m_pGameApp != nullptr && m_pGameApp->IsVideoSkipCheat();
        // Skipping does not end the screen here: it starts the fade, and the outcome follows on a
        // later step once the black is full or the video ends. Blocking the dialog's input and
        // ignoring the cheat during the ending keep the skip from repeating.
        if (bCheat || m_pSkipDlg->GetResult() == kVideoScreenSkipButton) {
            SetScreenCursorMode(m_pGameApp, 1);
            SetStyleBits(m_pSkipDlg.Get(), Engine::Controls::STYLE_INPUT_BLOCKED, true);
            m_bEnding = true;
            Engine::CLogger::GetInstance().SurveyFloat("VIDEO_SKIPPED", static_cast<float>(fTime));
            if (pBank != nullptr)
                pBank->PlayMusic(nullptr, 0, -1.0);
        }
        // Cleared on each pass so that one press is not taken again on the next step.
        m_pSkipDlg->ClearResult();
        m_dSkipWait -= fStep;
        // The wait goes on counting below zero, so m_bSkipShown is what limits Show to a single
        // call.
        if (m_dSkipWait <= 0.0 && !m_bSkipShown) {
            m_bSkipShown = true;
            SetStyleBits(m_pSkipDlg.Get(), Engine::Controls::STYLE_VISIBLE, true);
            m_pSkipDlg->SetShowDuration(1.0f);
            m_pSkipDlg->Show();
        }
        m_pSkipDlg->Update(fTime, fStep);
    }
}

// Works out a picture with the video's proportions that either fits inside the screen or fills it.
// A 640 x 480 video on 1920 x 1080 without zoom becomes 1440 x 1080 at x 240; with zoom it becomes
// 1920 x 1440 at y -180.
CVideoScreen::SPictureRect CVideoScreen::LayoutPicture(int32_t vw, int32_t vh, int32_t sw, int32_t sh, bool bZoom) {
    const Engine::CFraction video = Engine::ReduceFraction(vw, vh);
    const Engine::CFraction screen = Engine::ReduceFraction(sw, sh);
    const float r = video.denominator != 0 ? static_cast<float>(video.numerator) / static_cast<float>(video.denominator)
                                           : 1.0f;
    const bool bNarrower = static_cast<int64_t>(screen.denominator) * video.numerator <
                           static_cast<int64_t>(video.denominator) * screen.numerator;
    const float fW = static_cast<float>(sw);
    const float fH = static_cast<float>(sh);
    SPictureRect rect;
    // Fill crops the overflow; fit leaves bars. Both centre the picture.
    if (bNarrower == bZoom) {
        rect.w = fW;
        rect.h = fW / r;
        rect.y = (fH - rect.h) * 0.5f;
    } else {
        rect.h = fH;
        rect.w = r * fH;
        rect.x = (fW - rect.w) * 0.5f;
    }
    return rect;
}

void CVideoScreen::PlaceSkipDialog(CPuzzleDlg& dialog, const SPictureRect& picture) const {
    int32_t sw = 0;
    int32_t sh = 0;
    ScreenSize(m_pGameApp, sw, sh);
    int32_t nLeft = 0;
    int32_t nTop = 0;
    int32_t nWidth = sw;
    int32_t nHeight = sh;
    // A zoomed picture can reach past the screen, which would carry the button out of view, so the
    // dialog then spans the screen. Otherwise it takes the picture's rectangle, rounded to whole
    // pixels.
    if (!m_bZoom) {
        nLeft = static_cast<int32_t>(std::floor(picture.x + 0.5f));
        nTop = static_cast<int32_t>(std::floor(picture.y + 0.5f));
        nWidth = static_cast<int32_t>(std::floor(picture.w + 0.5f));
        nHeight = static_cast<int32_t>(std::floor(picture.h + 0.5f));
    }
    // The dialog spans the picture: its rectangle is left, top, right, bottom.
    dialog.MoveWindow(nLeft, nTop, nLeft + nWidth, nTop + nHeight);
    const CRefPtr<Engine::Controls::CBaseControl> pButton = dialog.FindChild(kVideoScreenSkipButton);
    if (!pButton)
        return;
    const int32_t bw = pButton->m_rcWindow.right - pButton->m_rcWindow.left;
    const int32_t bh = pButton->m_rcWindow.bottom - pButton->m_rcWindow.top;
    // Counted inside the dialog, hence without nLeft: in a dialog 1440 wide, a button of 100 x 40
    // starts at 1335, or at 1325 with touch input.
    int32_t nButtonLeft = nWidth - bw - 5;
    if (m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled())
        nButtonLeft -= bh / 4;
    pButton->MoveWindow(nButtonLeft, 0, nButtonLeft + bw, bh);
}

void CVideoScreen::Render() {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr)
        return;
    pGraphics->ClearScreen(0x00000000u);
    int32_t sw = 0;
    int32_t sh = 0;
    ScreenSize(m_pGameApp, sw, sh);
    int32_t vw = 0;
    int32_t vh = 0;
    if (m_Player.GetDecoder() != nullptr)
        m_Player.GetDecoder()->GetSize(vw, vh);
    SPictureRect picture = LayoutPicture(vw, vh, sw, sh, m_bZoom);
    // Placed from the rectangle as laid out, before the touch case below widens it.
    if (m_pSkipDlg)
        PlaceSkipDialog(*m_pSkipDlg, picture);
    // With touch input the picture always takes the full screen width, whatever m_bZoom says: 1440
    // x 1080 on a 1920-wide screen is scaled by 4/3 to 1920 x 1440, at y -180 if the screen is
    // 1080 high. The width test avoids a division by zero.
    if (m_pGameApp != nullptr && m_pGameApp->IsTouchInputEnabled() && picture.w > 0.0f) {
        const float s = static_cast<float>(sw) / picture.w;
        picture = SPictureRect{0.0f, (static_cast<float>(sh) - picture.h * s) * 0.5f, static_cast<float>(sw),
                               picture.h * s};
    }
    m_Player.Draw(picture.x, picture.y, picture.w, picture.h);
    if (!m_bOutro && !m_bIntro2 && m_pLogo) {
        int32_t nLogoWidth = 0;
        int32_t nLogoHeight = 0;
        // Scaled by the size the logo was laid out for: its objects' reach would stretch a small logo over the
        // whole picture.
        PlaceDesignSize(*m_pLogo, nLogoWidth, nLogoHeight);
        const float fLogoWidth = static_cast<float>(nLogoWidth);
        const float fLogoHeight = static_cast<float>(nLogoHeight);
        if (nLogoWidth > 0 && nLogoHeight > 0) {
            const Engine::Geometry::CMatrix23 previous = pGraphics->GetTransform();
            // Maps the logo's own layout onto the picture, so it moves and scales with the video:
            // a logo 720 wide on a picture 1440 wide gets a factor of 2.
            const Engine::Geometry::CMatrix23 view{picture.w / fLogoWidth, 0.0f, picture.x,
                                                   0.0f, picture.h / fLogoHeight, picture.y};
            ApplyViewTransform(m_pGameApp, view, m_pLogo->GetParticleSystem());
            m_pLogo->Render(0.0f, 0.0f, 1.0f);
            // The old view is put back for the particle system too, as the first call changed
            // both.
            ApplyViewTransform(m_pGameApp, previous, m_pLogo->GetParticleSystem());
        }
    }
    if (m_pSubtitles)
        if (const CVideoSubtitle* pSubtitle = m_pSubtitles->GetCurrent())
            DrawSubtitle(*pSubtitle);
    DrawScreenDialog(m_pGameApp, m_pSkipDlg.Get());
    // Drawn last so that the fade covers the skip dialog along with the picture.
    m_pGameApp->DrawBlackOverlay(m_fFade);
}

void CVideoScreen::DrawSubtitle(const CVideoSubtitle& subtitle) {
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pGameApp);
    if (pGraphics == nullptr || m_pGameApp == nullptr)
        return;
    const Engine::CString text = m_pGameApp->GetLocaleManager().FindString(subtitle.m_sTextId);
    // An alpha of 1 gives 255 and 0.5 gives 127. The clamp keeps a fade value outside 0 to 1 from
    // spoiling the colour's top byte.
    const uint32_t nAlpha = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(subtitle.m_fAlpha * 255.5f), 0, 255));
    const Engine::Geometry::CRect& box = subtitle.m_Rect;
    const float cx = (box.left + box.right) / 2.0f;
    const float cy = (box.top + box.bottom) / 2.0f;
    const float z = subtitle.m_fZoom;
    const Engine::Geometry::CMatrix23 previous = pGraphics->GetTransform();
    // Scales about the centre of the box: x becomes z * x + cx * (1 - z), so the centre stays put.
    // With cx 960 and z 1.2 the offset is -192, and 1.2 * 960 - 192 is 960 again.
    const Engine::Geometry::CMatrix23 zoom{z, 0.0f, cx * (1.0f - z), 0.0f, z, cy * (1.0f - z)};
    {
        Engine::Graphics::CTextRenderer renderer(pGraphics);
        renderer.SetFont(subtitle.m_pFont);
        // Laid out once without drawing (the vertical alignment left out) before the zoom applies.
        Engine::Graphics::MeasureText(renderer, text, box.right - box.left, subtitle.m_nTextFlags);
        // Combined with the view already set instead of replacing it, and undone at the end so
        // that the dialog drawn next is not zoomed.
        pGraphics->SetTransform(Engine::Geometry::CMatrix23::Multiply(previous, zoom));
        renderer.m_nColor = (nAlpha << 24) | 0xFFFFFFu;
        Engine::Graphics::DrawTextUtf8(renderer, box.left, box.top, text, box.right - box.left, box.bottom - box.top,
                                       subtitle.m_nTextFlags, 0);
    }
    pGraphics->SetTransform(previous);
}
