#pragma once
// One full-screen cut-scene video ("intro", "intro2" or "outro"): the VP8 file "video/%s.ivf" clocked by the music
// "music" of the sample bank of the same name, the logo place over "intro", subtitles of "xml/video.xml" on the
// video's own clock, one-second fades from and to black, and a skip button after a wait. When done it sets the
// outcome the application moves on by.

#include "engine/app/GameApplication.h"
#include "engine/app/GameScreens.h"
#include "engine/core/FileManager.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"
#include "engine/scene/Tween.h"
#include "engine/video/VideoPlayer.h"
#include "game/dialogs/screens/TweenGroup.h"

#include <cstdint>
#include <vector>

namespace Engine::Graphics {
class CFont;
class CSprFile;
class CSprFileHolder;
}  // namespace Engine::Graphics

namespace PlaceSDK {
class CPlaceFile;
class CPlaceFileHolder;
}  // namespace PlaceSDK

class CPuzzleDlg;

// One timed change of a subtitle.
struct CVideoSubtitleEffect {
    enum EKind { FADE_IN = 0, FADE_OUT = 1, ZOOM_IN = 2, ZOOM_OUT = 3 };
    float m_fDuration = 0.5f;
    float m_fFrom = 0.0f;
    float m_fTo = 1.0f;
    int32_t m_nKind = FADE_IN;
};

class CVideoSubtitle : public Engine::CReferenced {
public:
    // The first effect of the kind starts a tween of it with the delay; without one the running tween stays.
    void StartFade(int32_t nKind, double fDelay, const Engine::CRefPtr<Engine::CTweenNode>& pClock);
    void StartZoom(int32_t nKind, double fDelay, const Engine::CRefPtr<Engine::CTweenNode>& pClock);
    // The record the effects of a kind start from: the first of the kind, else the last (a default fade-in for
    // none).
    CVideoSubtitleEffect FindEffect(int32_t nKind) const;
    // The zoom and the opacity follow their tweens; a tween past its end is dropped and its value stays.
    void Update();

    int32_t GetTextFlags() const { return m_nTextFlags; }
    // The box the text is laid out in.
    const Engine::Geometry::CRect& GetRect() const { return m_Rect; }
    // The opacity the fades leave.
    float GetAlpha() const { return m_fAlpha; }

private:
    // The video screen reads a subtitle from the subtitles file and draws it; the list times it.
    friend class CVideoScreen;
    friend class CVideoSubtitleList;

    Engine::CString m_sTextId;
    double m_dStart = 0.0;
    double m_dEnd = 0.0;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pFont;
    Engine::Geometry::CRect m_Rect;
    float m_fAlpha = 0.0f;
    float m_fZoom = 1.0f;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pFadeTween;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pZoomTween;
    int32_t m_nTextFlags = 0x61;
    std::vector<CVideoSubtitleEffect> m_Effects;

    // Starts the effect of the kind into the slot when the record found is of that kind.
    void StartEffect(int32_t nKind, double fDelay, const Engine::CRefPtr<Engine::CTweenNode>& pClock,
                     Engine::CRefPtr<Engine::CTweenFloatAccelDecel>& pSlot);
};

// The subtitles of one video, shown one at a time in file order.
class CVideoSubtitleList : public Engine::CReferenced {
public:
    // Starts the interval of the current subtitle and its fade-in and zoom-in under the clock.
    void StartCurrent(const Engine::CRefPtr<Engine::CTweenNode>& pClock);
    // The video time; the fade-out half a second before the interval ends, and the next subtitle once it has.
    void Update(double fVideoTime, const Engine::CRefPtr<Engine::CTweenNode>& pClock);
    CVideoSubtitle* GetCurrent() const;
    // The current subtitle's place in the list (the count once the last is over).
    int32_t GetCurrentIndex() const { return m_nCurrent; }
    int32_t GetCount() const { return static_cast<int32_t>(m_Subtitles.size()); }
    const CVideoSubtitle& GetSubtitle(int32_t nIndex) const { return *m_Subtitles.at(static_cast<size_t>(nIndex)); }

private:
    // The video screen fills the list from the subtitles file.
    friend class CVideoScreen;

    double m_dTime = 0.0;
    int32_t m_nCurrent = 0;
    Engine::CRefPtr<Engine::CTweenFloatAccelDecel> m_pInterval;
    std::vector<Engine::CRefPtr<CVideoSubtitle>> m_Subtitles;
};

class CVideoScreen : public Engine::CGameState, public Engine::IVideoScreen {
    QV_CLASS_TYPE_NODE(CVideoScreen, Engine::CGameState)

public:
    // Where the picture goes on the screen.
    struct SPictureRect {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
    };

    // Video 1 ("intro2") keeps its skip wait even when the introduction was seen before.
    CVideoScreen(Engine::CGameApplication* pApp, int32_t nVideo);
    ~CVideoScreen() override;

    // The logo's animation on the video's clock (once a frame).
    void Update(double fTime, double fElapsed) override;
    // Decoding, fades, the end, the subtitles and the skip (on the last fixed step of a frame).
    void StepUpdate(double fTime, double fStep) override;
    void Render() override;
    void Load() override;
    // 0 while playing; 1 "intro", 2 "intro2", 3 "outro" done.
    int32_t GetResult() const override { return m_nOutcome; }
    // The outro flag.
    void SetFirstFlag() override { m_bOutro = true; }
    // The "intro2" flag.
    void SetSecondFlag() override { m_bIntro2 = true; }
    // The skip button shows at once.
    void ClearTime() override { m_dSkipWait = 0.0; }
    int32_t GetVideo() const { return m_nVideo; }

    // "outro", "intro2" or "intro".
    const char* GetVideoName() const;
    // The picture fitted inside (or, zoomed, filling) a screen of (sw, sh).
    static SPictureRect LayoutPicture(int32_t vw, int32_t vh, int32_t sw, int32_t sh, bool bZoom);
    // The box of a subtitle text of height h on a screen of (sw, sh) by its alignment.
    static Engine::Geometry::CRect LayoutSubtitleBox(const Engine::CString& align, float h, int32_t sw, int32_t sh);
    // Places the skip dialog over the picture and its button 1001 at its top-right corner.
    void PlaceSkipDialog(CPuzzleDlg& dialog, const SPictureRect& picture) const;
    // Reads the video's subtitles of the file (none without an element of its name).
    void LoadSubtitles(const char* pPath, const char* pVideo);

    // The subtitles read for the video; null when it has none (or before the load).
    CVideoSubtitleList* GetSubtitles() const { return m_pSubtitles.Get(); }
    // The skip dialog (null before the load).
    CPuzzleDlg* GetSkipDialog() const { return m_pSkipDlg.Get(); }
    // Seconds left before the skip button shows.
    double GetSkipWait() const { return m_dSkipWait; }
    bool IsSkipShown() const { return m_bSkipShown; }
    // The first step has set the video's start time.
    bool HasStarted() const { return m_dStartTime >= 0.0; }
    // The player's video clock.
    double GetVideoTime() const { return m_Player.GetVideoTime(); }
    // The fade to or from black (1 black).
    float GetFade() const { return m_fFade; }
    // The last second (or a skip) fades the video out.
    bool IsEnding() const { return m_bEnding; }

private:
    Engine::CRefPtr<Engine::Graphics::CFont> m_pTitleFont;
    Engine::CRefPtr<Engine::Graphics::CFont> m_pSkipFont;
    double m_dStartTime = -1.0;
    bool m_bKeepSkipWait = false;
    bool m_bZoom = false;
    float m_fFade = 1.0f;
    bool m_bEnding = false;
    int32_t m_nOutcome = 0;
    Engine::CRefPtr<Engine::Graphics::CSprFileHolder> m_pSprites;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pGameSpr;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pCommonSpr;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFontsSpr;
    Engine::CRefPtr<Engine::Graphics::CSprFile> m_pFontsSpr2;
    Engine::CRefPtr<PlaceSDK::CPlaceFileHolder> m_pPlaces;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pLogo;
    Engine::CRefPtr<CTweenGroup> m_pTweens;
    CFileManager::CFile m_File;
    Engine::Video::CVideoPlayer m_Player;
    Engine::CRefPtr<CVideoSubtitleList> m_pSubtitles;
    Engine::CRefPtr<CPuzzleDlg> m_pSkipDlg;
    double m_dSkipWait = 0.0;
    bool m_bSkipShown = false;
    bool m_bOutro = false;
    bool m_bIntro2 = false;

    void DrawSubtitle(const CVideoSubtitle& subtitle);
    // The box of a subtitle measured with its font.
    Engine::Geometry::CRect LayoutSubtitle(const Engine::CString& align, const Engine::CString& textId,
                                           const Engine::CRefPtr<Engine::Graphics::CFont>& pFont,
                                           int32_t nFlags) const;
    Engine::CGameApplication* m_pGameApp;
    int32_t m_nVideo;
};
