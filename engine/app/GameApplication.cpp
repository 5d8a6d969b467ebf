/*
 * Builds the game's side of the application on top of the engine base: settings, drawing services,
 * loading sources, cursors, the current state and helpers for screens. The loading runner is fed
 * through source pointers: the constructor wires samples and maps, OnGraphicsCreate adds sprites,
 * particles and places, and ReleaseGameGraphics takes these three out again before the drawing
 * services go. Those services can be absent, so the drawing helpers test m_pGameGraphics and then
 * do nothing. CreateApplication at the end chooses between this class and the screensaver.
 */
#include "engine/app/GameApplication.h"

#include "engine/app/ApplicationMain.h"
#include "engine/app/GameConfigFile.h"
#include "engine/app/Input.h"
#include "engine/app/ScreensaverApplication.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/core/PlayerProfile.h"
#include "engine/core/ValueHelpers.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Engine {

namespace {

// A present key that does not parse throws the XML reader's own error, which stops the start.
const CXMLAttr* FindKey(const CXMLElement* pRoot, const char* pName) {
    // A missing settings root and a missing key both give null, so the Read helpers below leave
    // the caller's value, its default, alone.
    if (!pRoot)
        return nullptr;
    const int index = pRoot->GetAttributes().FindIndex(pName);
    return index < 0 ? nullptr : &pRoot->GetAttributes()[index];
}

void ReadSwitch(const CXMLElement* pRoot, const char* pName, bool& value) {
    if (const CXMLAttr* pAttr = FindKey(pRoot, pName))
        value = pAttr->GetIntValue() != 0;
}

void ReadBool(const CXMLElement* pRoot, const char* pName, bool& value) {
    if (const CXMLAttr* pAttr = FindKey(pRoot, pName))
        value = pAttr->GetBoolValue();
}

void ReadFloat(const CXMLElement* pRoot, const char* pName, float& value) {
    if (const CXMLAttr* pAttr = FindKey(pRoot, pName))
        value = pAttr->GetFloatValue();
}

constexpr int32_t kCornerSize = 40;

}  // namespace

// The arrow must stay first: RegisterSystemCursors takes entry 0 as the test of whether system
// cursors work at all. Ids are not indexes and have gaps, and a sprite may serve two ids with
// different hot spots, as system_cursor_hand does for 10 and 9.
const SSystemCursor CGameApplication::kSystemCursors[18] = {
    {"system_cursor_arrow", 1, 6, 1},          {"system_cursor_finger", 12, 1, 1},
    {"system_cursor_location", 4, 15, 2},      {"system_cursor_talk", 14, 16, 11},
    {"system_cursor_active", 3, 16, 16},       {"system_cursor_zoom", 11, 11, 11},
    {"system_cursor_hand", 10, 5, 10},         {"system_cursor_chalk", 8, 1, 1},
    {"system_cursor_hand", 9, 11, 11},         {"system_cursor_brush", 7, 11, 11},
    {"system_cursor_talk", 6, 11, 11},         {"system_cursor_back", 13, 15, 29},
    {"system_cursor_left", 20, 15, 29},        {"system_cursor_right", 21, 15, 29},
    {"system_cursor_top_left", 22, 15, 29},    {"system_cursor_top_right", 23, 15, 29},
    {"system_cursor_bottom_left", 24, 15, 29}, {"system_cursor_bottom_right", 25, 15, 29},
};

CGameApplication::CGameApplication() {
    // The sources are read, changed and written back so that the entries not named here keep their
    // values.
    CLoadingRunner::SSources sources = m_runner.GetSources();
    sources.m_pSamples = &m_sampleSource;
    sources.m_pMaps = &m_mapSource;
    m_runner.SetSources(sources);
}

CGameApplication::~CGameApplication() {
    // The mini-game and the state are let go first, while the drawing services still exist.
    m_pMiniGame = nullptr;
    m_pCurrentState = nullptr;
    // The base deletes the driver without telling this part of the application, which is gone by then: the drawing
    // services made over the driver go while it still lives.
    ReleaseGameGraphics();
}

bool CGameApplication::OnGraphicsCreate() {
    if (!CApplication::OnGraphicsCreate())
        return false;
    // Services already set from elsewhere are kept and stay unowned; only those made by the
    // factory belong to this object.
    if (m_pGameGraphics == nullptr && m_pGraphics != nullptr) {
        if (CApplicationDrivers::GameGraphicsFactory factory = CApplicationDrivers::GetGameGraphicsFactory()) {
            m_pOwnedGameGraphics.reset(factory(m_pGraphics, this));
            m_pGameGraphics = m_pOwnedGameGraphics.get();
        }
    }
    if (m_pGameGraphics != nullptr) {
        CLoadingRunner::SSources sources = m_runner.GetSources();
        sources.m_pSprites = m_pGameGraphics->GetSpriteWorkSource();
        sources.m_pParticles = &m_particleSource;
        sources.m_pPlaces = m_pGameGraphics->GetPlaceWorkSource();
        m_runner.SetSources(sources);
        m_runner.SetRestoreFunction([this] {
            if (m_pGameGraphics != nullptr)
                m_pGameGraphics->RestorePendingDeviceObjects();
        });
    }
    return true;
}

void CGameApplication::OnGraphicsDestroy() {
    m_pSharedTarget = nullptr;
    CApplication::OnGraphicsDestroy();
    ReleaseGameGraphics();
}

CRefPtr<CReferenced> CGameApplication::GetSharedObject() {
    // Made at the first request. With no driver, or after a failed creation, the result is null
    // and the next call tries again.
    if (!m_pSharedTarget && m_pGraphics != nullptr)
        m_pSharedTarget = m_pGraphics->CreateSharedRenderTarget();
    return m_pSharedTarget;
}

void CGameApplication::ReleaseGameGraphics() {
    // Only owned services are undone, so a second call, such as the destructor's after
    // OnGraphicsDestroy, ends here.
    if (!m_pOwnedGameGraphics)
        return;
    // The runner holds pointers obtained from the services, so it is detached before they are
    // deleted.
    CLoadingRunner::SSources sources = m_runner.GetSources();
    sources.m_pSprites = nullptr;
    sources.m_pParticles = nullptr;
    sources.m_pPlaces = nullptr;
    m_runner.SetSources(sources);
    m_runner.SetRestoreFunction(nullptr);
    if (m_pGameGraphics == m_pOwnedGameGraphics.get())
        m_pGameGraphics = nullptr;
    m_pOwnedGameGraphics.reset();
}

ILoadingWorkSource* CGameApplication::CParticleWorkSource::Find() const {
    // The particle system is looked up at each call and cast across to the loading interface; null
    // means there is none or it lacks that interface.
    return dynamic_cast<ILoadingWorkSource*>(m_pApp->m_pParticles);
}

CRefPtr<CLoadingWork> CGameApplication::CParticleWorkSource::CollectWork(int32_t nMode) {
    ILoadingWorkSource* pSource = Find();
    return pSource ? pSource->CollectWork(nMode) : nullptr;
}

const ClassTypeNode* CGameApplication::CParticleWorkSource::GetWorkType() const {
    if (ILoadingWorkSource* pSource = Find())
        return pSource->GetWorkType();
    // No item is of this class, so a restart finds nothing to replace.
    static ClassTypeNode s_none{CLoadingWork::GetStaticType()};
    return &s_none;
}

ILoadingWorkSource* CGameApplication::CContentWorkSource::Find() const {
    IGameContent* pContent = m_pApp->m_pContent.get();
    // m_getter picks which of the content's sources is meant, so one class can serve several
    // kinds. Looking the content up at each call lets the source be wired before the content
    // exists.
    return pContent ? (pContent->*m_getter)() : nullptr;
}

CRefPtr<CLoadingWork> CGameApplication::CContentWorkSource::CollectWork(int32_t nMode) {
    ILoadingWorkSource* pSource = Find();
    return pSource ? pSource->CollectWork(nMode) : nullptr;
}

const ClassTypeNode* CGameApplication::CContentWorkSource::GetWorkType() const {
    if (ILoadingWorkSource* pSource = Find())
        return pSource->GetWorkType();
    static ClassTypeNode s_none{CLoadingWork::GetStaticType()};
    return &s_none;
}

ClassTypeNode* CGameApplication::GetStaticType() {
    static ClassTypeNode s_node{CApplication::GetStaticType()};
    return &s_node;
}

ClassTypeNode* CGameApplication::GetTypeNode() const { return GetStaticType(); }

void CGameApplication::ApplyFactorySettings() {
    m_appName = kProductName;
    m_makerName = kMakerName;
    m_nWindowWidth = 1024;
    m_nWindowHeight = 768;
    m_nMinWidth = 1024;
    m_nMinHeight = 768;
    m_nMaxWidth = 1680;
    m_nMaxHeight = 1050;
    m_minRatio = ReduceFraction(5, 4);
    // 16100 to 9000 is about 1.789, a little over 16:9 (1.778), so a 1366x768 mode, whose ratio of
    // 1.7786 is slightly above 16:9, still lies under the limit.
    m_maxRatio = ReduceFraction(16100, 9000);
    m_nMinFps = 5;
    m_nRequiredVideoMemory = 0;
}

void CGameApplication::ReadConfig() {
    CApplication::ReadConfig();
    const CXMLElement* pRoot = GetSettingsRoot();
    if (const CXMLAttr* pAttr = FindKey(pRoot, "active_device"))
        m_activeDevice = pAttr->GetValue();
    ReadSwitch(pRoot, "move_to_game", m_firstState[FIRST_GAME]);
    ReadSwitch(pRoot, "move_to_intro", m_firstState[FIRST_INTRO]);
    ReadSwitch(pRoot, "move_to_video", m_firstState[FIRST_VIDEO]);
    ReadSwitch(pRoot, "move_to_menu", m_firstState[FIRST_MENU]);
    // Chapters count from 1 in the file and from 0 here: "3" is stored as 2.
    if (const CXMLAttr* pAttr = FindKey(pRoot, "move_to_game_chapter"))
        m_nStartChapter = pAttr->GetIntValue() - 1;
    ReadSwitch(pRoot, "move_to_scroller", m_firstState[FIRST_SCROLLER]);
    ReadSwitch(pRoot, "debug_dont_load_state", m_bSkipSavedState);
    ReadSwitch(pRoot, "low_mem", m_bLowMemory);
    ReadSwitch(pRoot, "record_demo", m_bRecordDemo);
    ReadSwitch(pRoot, "play_demo", m_bPlayDemo);
    if (const CXMLAttr* pAttr = FindKey(pRoot, "survey_change_chapters")) {
        m_bSurveyChangeChapters = pAttr->GetBoolValue();
        // Tells a key set to false from one that is missing.
        m_bSurveyChangeChaptersSet = true;
    }
    ReadFloat(pRoot, "music_volume", m_fMusicVolume);
    ReadFloat(pRoot, "fx_volume", m_fEffectsVolume);
    bool bCheats = false;
    // Without the key the lock keeps its value; with it, false locks the cheats and true unlocks
    // them.
    if (FindKey(pRoot, "cheats")) {
        ReadBool(pRoot, "cheats", bCheats);
        m_bCheatsLocked = !bCheats;
    }
    ReadBool(pRoot, "enable_achievments", m_bAchievements);
    ReadBool(pRoot, "enable_touch_input", m_bTouchInput);
    // A replay stands in for the live input, update and draw that a recording is made from, so
    // asking for both stops the start with an exception.
    if (m_bRecordDemo && m_bPlayDemo)
        throw CException("Нельзя одновременно указывать в settings.xml record_demo и play_demo");
}

void CGameApplication::GetVideoModeRequest(Graphics::CVideoMode& mode) {
    // Without a config file the caller's fullscreen choice stands; the colour depth is set to 32
    // either way.
    if (m_pConfigFile)
        mode.m_bFullscreen = m_pConfigFile->IsFullscreen();
    mode.m_nBitsPerPixel = 32;
}

CConfigFile* CGameApplication::CreateConfigFile() {
    // The caller takes ownership. The volumes go in as they stand now, so those from the settings
    // count only when ReadConfig ran before.
    return CGameConfigFile::CreateForGame(m_fEffectsVolume, m_fMusicVolume).release();
}

CStdGamePlayerProfile* CGameApplication::CreateProfile() { return new CQuestProfile(this); }


void CGameApplication::RegisterSystemCursors() {
    m_bHardwareCursors = false;
    if (m_bTouchInput || m_pGameGraphics == nullptr)
        return;
    const SSystemCursor& arrow = kSystemCursors[0];
    if (!m_pGameGraphics->RegisterCursor(arrow.pSprite, arrow.nId, arrow.nHotX, arrow.nHotY))
        return;
    m_bHardwareCursors = true;
    // Only a refused arrow matters: a refused later cursor falls back to the drawn pointer for its id alone.
    for (size_t i = 1; i < std::size(kSystemCursors); ++i) {
        const SSystemCursor& cursor = kSystemCursors[i];
        m_pGameGraphics->RegisterCursor(cursor.pSprite, cursor.nId, cursor.nHotX, cursor.nHotY);
    }
}

CRefPtr<CReferenced> CGameApplication::FindSoundPart(const CString& name) {
    // Asking for a sound part needs the content, so its absence throws; SetLoadingPlace below just
    // ignores it.
    if (!m_pContent)
        throw CException("Can't find sound part '%s'", name.CStr());
    return m_pContent->FindSoundPart(name);
}

void CGameApplication::SetLoadingPlace(CReferenced* pPlace) {
    if (m_pContent)
        m_pContent->SetLoadingPlace(pPlace);
}

CQuestProfile* CGameApplication::GetProfileObject() const {
    if (m_pProfiles == nullptr)
        return nullptr;
    CStdGamePlayerProfile* pProfile = m_pProfiles->GetActiveProfile();
    if (pProfile == nullptr)
        return nullptr;
    // Walks from the profile's own class up its primary bases. The cast is made only once the
    // quest profile's node is met, so a profile of another class gives null.
    for (const ClassTypeNode* p = pProfile->GetType(); p != nullptr; p = p->m_pPrimaryBase)
        if (p == CQuestProfile::GetStaticType())
            return static_cast<CQuestProfile*>(pProfile);
    return nullptr;
}

int32_t CGameApplication::GetCursorCorner() const {
    if (!m_bTouchInput || !m_pInput)
        return -1;
    const CMouseState& mouse = m_pInput->GetMouse();
    const int32_t W = mouse.m_nWidth, H = mouse.m_nHeight;
    const int32_t x = mouse.m_x, y = mouse.m_y;
    if (x < 0 || y < 0)
        return -1;
    // On a 1024x768 area the right strip is x 984 to 1023 and the top one y 0 to 39, so (1000, 20)
    // is corner 1. Where the strips overlap in a very small area, left and top win.
    const bool bLeft = x < kCornerSize;
    const bool bRight = x >= W - kCornerSize && x < W;
    const bool bTop = y < kCornerSize;
    const bool bBottom = y >= H - kCornerSize && y < H;
    if (bLeft && bTop)
        return 0;
    if (bRight && bTop)
        return 1;
    if (bLeft && bBottom)
        return 2;
    if (bRight && bBottom)
        return 3;
    return -1;
}

int32_t CGameApplication::GetLocaleInt(const CString& id) {
    const CString& text = GetLocaleManager().FindString(id);
    // strtol sets errno only on failure, so an old ERANGE must be cleared. The whole text has to
    // be a number: "12" passes, "12px" and an empty string throw. Where long has 64 bits,
    // 3000000000 is caught only by the int32 limits.
    errno = 0;
    char* pEnd = nullptr;
    const long nValue = std::strtol(text.CStr(), &pEnd, 10);
    if (pEnd == text.CStr() || *pEnd != '\0' || errno == ERANGE || nValue < INT32_MIN || nValue > INT32_MAX)
        throw CException("Can't parse '%s' of string '%s' as int value", text.CStr(), id.CStr());
    return static_cast<int32_t>(nValue);
}

int32_t CGameApplication::FindChapterSlot(int32_t nChapterId) const {
    // Slots count from 1, so with the order 7, 3, 9 the id 3 gives 2; an unknown id gives -1, and
    // a repeated one its first place.
    const auto it = std::find(m_chapterOrder.begin(), m_chapterOrder.end(), nChapterId);
    return it == m_chapterOrder.end() ? -1 : static_cast<int32_t>(it - m_chapterOrder.begin()) + 1;
}

void CGameApplication::DrawBlackOverlay(float fAlpha) {
    if (fAlpha == 0.0f || m_pGameGraphics == nullptr || m_pGraphics == nullptr)
        return;
    // Alpha is scaled, limited to a byte and cut to a whole number: 0.5 gives 127.75 and so
    // 0x7F000000, while 1.0 gives 255.5 and is held at 255.
    const float fByte = std::clamp(fAlpha * 255.5f, 0.0f, 255.0f);
    const uint32_t nColour = static_cast<uint32_t>(fByte) << 24;
    // The rectangle is in screen pixels, so the current view is set aside and put back afterwards.
    m_pGameGraphics->SetIdentityViewTransform();
    m_pGameGraphics->FillRect(0.0f, 0.0f, static_cast<float>(m_pGraphics->m_videoMode.m_nWidth),
                              static_cast<float>(m_pGraphics->m_videoMode.m_nHeight), nColour);
    m_pGameGraphics->RestoreViewTransform();
}

STransform2x3 CGameApplication::ComputeRegionFitTransform(const SRegion& region) const {
    STransform2x3 transform;
    // A region of no size, or one that is not a number (a broken place object), leaves the view as it is.
    const bool bFinite =
        std::isfinite(region.x) && std::isfinite(region.y) && std::isfinite(region.w) && std::isfinite(region.h);
    if (m_pGraphics == nullptr || !bFinite || region.w <= 0.0f || region.h <= 0.0f)
        return transform;
    const int32_t W = m_pGraphics->m_videoMode.m_nWidth;
    const int32_t H = m_pGraphics->m_videoMode.m_nHeight;
    // The region is narrower than the screen: fit its width. Cross-multiplying compares the ratios exactly as
    // reducing them first would, and also holds for fractional sizes.
    float fScale;
    // For a wider region the height decides, but the scale never drops below 1 there: a region 900
    // high on a 768 screen stays at 1.0 and is cropped.
    if (static_cast<double>(region.h) * W > static_cast<double>(region.w) * H)
        fScale = static_cast<float>(W) / region.w;
    else
        fScale = static_cast<float>(H) < region.h ? 1.0f : static_cast<float>(H) / region.h;
    transform.a = transform.d = fScale;
    // The scaled region is centred on the screen. For 1024x768 and a region of 512x768 at (100,
    // 50) the scale is 2, tx is 0 - 200 = -200 and ty is -384 - 100 = -484, so equal parts above
    // and below are cut off.
    transform.tx = (fScale * region.w - static_cast<float>(W)) * -0.5f - fScale * region.x;
    transform.ty = (fScale * region.h - static_cast<float>(H)) * -0.5f - fScale * region.y;
    return transform;
}

void CGameApplication::DrawFps() {
    if (!m_bTouchInput || !m_bCheatsActive || m_pGameGraphics == nullptr)
        return;
    const uint64_t nBytes = m_pServices ? m_pServices->GetProcessMemoryUsage() : 0;
    const double fMiB = static_cast<double>(nBytes) / (1024.0 * 1024.0);
    m_pGameGraphics->DrawDebugText(CString::Format("fps %i  %.1lfM", m_nFramesLastSecond, fMiB), 0xFFFFFFFFu, 1.0f);
}

void CGameApplication::SetFullscreen(bool bFullscreen, bool bCursorHidden) {
    CApplication::SetFullscreen(bFullscreen, bCursorHidden);
    if (m_pGraphics && m_pInput) {
        // The mouse keeps its own copy of the screen size, which GetCursorCorner tests against, so
        // it must follow the new mode before the state is refreshed.
        CMouseState& mouse = m_pInput->GetMouse();
        const int32_t W = m_pGraphics->m_videoMode.m_nWidth, H = m_pGraphics->m_videoMode.m_nHeight;
        if (mouse.m_nWidth != W || mouse.m_nHeight != H) {
            mouse.m_nWidth = W;
            mouse.m_nHeight = H;
        }
    }
    if (m_pCurrentState && m_pCurrentState->IsAlive())
        m_pCurrentState->Refresh();
}

bool CGameApplication::SetVideoOptions(bool bFullscreen, bool bOwnCursor) {
    SetFullscreen(bFullscreen, bOwnCursor);
    m_bCursorHidden = bOwnCursor;
    SetCursorShown(m_bCursorHidden ? 0 : 1);
    return true;
}

SPlaceObjectName CGameApplication::FindPlaceObjectByName(const CString& reference) {
    const std::string text = reference.CStr();
    const auto fail = [&] { return CException("Incorrect place object name '%s'", reference.CStr()); };
    const size_t first = text.find(':');
    if (first == std::string::npos)
        throw fail();
    const size_t second = text.find(':', first + 1);
    if (second == std::string::npos)
        throw fail();
    SPlaceObjectName name;
    name.first = text.substr(0, first).c_str();
    name.second = text.substr(first + 1, second - first - 1).c_str();
    std::string third = text.substr(second + 1);
    // Three parts fill first, second and third. With four, the extra part sits before the last:
    // "a:b:c:d" gives fourth c and third d. Later colons stay in third, so "a:b:c:d:e" ends as
    // "d:e"; an empty last part throws.
    const size_t colon = third.find(':');
    if (!third.empty() && colon != std::string::npos) {
        name.bHasFourth = true;
        name.fourth = third.substr(0, colon).c_str();
        third = third.substr(colon + 1);
    }
    if (third.empty())
        throw fail();
    name.third = third.c_str();
    return name;
}

void CGameApplication::DrawSpriteStrip(const Geometry::CIntRect& rect, uint32_t nColour,
                                       Graphics::CSpriteInstance& sprite) {
    if ((nColour >> 24) == 0 || m_pGameGraphics == nullptr)
        return;
    m_pGameGraphics->DrawSpriteStrip(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nColour,
                                     sprite);
}

Geometry::CIntRect CGameApplication::CentredRect(int32_t nWidth, int32_t nHeight) const {
    Geometry::CIntRect rect;
    if (m_pGraphics != nullptr) {
        // 400x300 on 1024x768 gives left 312, top 234, right 712, bottom 534; a rectangle larger
        // than the screen gets a negative left or top.
        rect.left = (m_pGraphics->m_videoMode.m_nWidth - nWidth) / 2;
        rect.top = (m_pGraphics->m_videoMode.m_nHeight - nHeight) / 2;
    }
    rect.right = rect.left + nWidth;
    rect.bottom = rect.top + nHeight;
    return rect;
}

void CGameApplication::AttachCommonResources(SCommonResources& target) const {
    // Only a game part has common files; any other state leaves the target without them.
    const IPartGame* pPart =
        m_pCurrentState.IsLive() ? ScreenView<IPartGame>(m_pCurrentState.Get()) : nullptr;
    // Both fields are written in every case, so nothing from an earlier state stays in the target.
    target.pSprites = pPart != nullptr ? pPart->GetCommonSprites() : nullptr;
    target.pPlace = pPart != nullptr ? pPart->GetCommonPlace() : nullptr;
}

void CGameApplication::MarkHolderEntries(Graphics::CSprFileHolder& holder) {
    if (m_pGameGraphics == nullptr)
        return;
    for (Graphics::CSprFile* pFile : m_pGameGraphics->GetHolderFiles(holder))
        if (pFile != nullptr)
            m_pGameGraphics->MarkFileEntries(*pFile);
}

bool CGameApplication::ReleaseHolderEntriesExcept(Graphics::CSprFileHolder& holder,
                                                  const Graphics::CSprFileHolder* pSecond,
                                                  const std::vector<Graphics::CSprFile*>& exclusions) {
    if (m_pGameGraphics == nullptr)
        return false;
    // A file listed in the exclusions, or held by the second holder as well, keeps its entries.
    // The result is true only if at least one file was released.
    bool bAny = false;
    for (Graphics::CSprFile* pFile : m_pGameGraphics->GetHolderFiles(holder)) {
        if (pFile == nullptr || std::find(exclusions.begin(), exclusions.end(), pFile) != exclusions.end())
            continue;
        if (pSecond != nullptr && IsFileInHolder(*pSecond, pFile))
            continue;
        m_pGameGraphics->ReleaseFileEntries(*pFile);
        bAny = true;
    }
    return bAny;
}

bool CGameApplication::ReleaseHolderEntriesExceptOwned(Graphics::CSprFileHolder& holder,
                                                       const Graphics::CSprFileHolder& owner) {
    if (m_pGameGraphics == nullptr)
        return false;
    // The owner's list is fetched once and passed as exclusions; given as the second holder it
    // would be fetched again for each file.
    return ReleaseHolderEntriesExcept(holder, nullptr, m_pGameGraphics->GetHolderFiles(owner));
}

bool CGameApplication::IsFileInHolder(const Graphics::CSprFileHolder& holder, const Graphics::CSprFile* pFile) {
    if (pFile == nullptr || m_pGameGraphics == nullptr)
        return false;
    const std::vector<Graphics::CSprFile*> files = m_pGameGraphics->GetHolderFiles(holder);
    return std::find(files.begin(), files.end(), pFile) != files.end();
}

bool CGameApplication::ReleaseFileUnlessListed(const Graphics::CSprFileHolder& keep, Graphics::CSprFile& file) {
    if (m_pGameGraphics == nullptr || IsFileInHolder(keep, &file))
        return false;
    m_pGameGraphics->ReleaseFileTextures(file);
    return true;
}

void CGameApplication::RestoreTexturesWithLoading(const std::vector<SGraphicItem>& items) {
    if (m_pGameGraphics != nullptr)
        for (const SGraphicItem& item : items)
            if (item.nKind == SGraphicItem::kImageKind && item.pImage != nullptr)
                m_pGameGraphics->RecreateImageTexture(*item.pImage);
    // All pending work at once, without progress frames, and out of the game clock.
    RunLoadingJob(false, true, -1, 0.0);
}

void CGameApplication::SetCurrentState(const CRefPtr<CGameState>& pState) {
    // The new state is in place before the old reference is dropped, so code run by the old
    // state's destruction already sees the new one. The old goes before Load, so the two need not
    // hold their resources together, unless something else still refers to the old.
    CRefPtr<CGameState> pPrevious = m_pCurrentState;
    m_pCurrentState = pState;
    pPrevious = nullptr;
    m_fStateRunTime = 0.0;
    if (m_pCurrentState)
        m_pCurrentState->Load();
}

}  // namespace Engine

// The caller owns the result. The factory settings are applied here only to the game, after
// construction; the screensaver is returned as built.
Engine::CApplication* CreateApplication(bool bScreensaver) {
    if (bScreensaver)
        return new Engine::CScreensaverApplication();
    auto* pApp = new Engine::CGameApplication();
    pApp->ApplyFactorySettings();
    return pApp;
}
