/*
 * Turns achievement unlocks into saved records and on-screen notices, and maps one fixed id table
 * onto platform numbers, icon buttons and trophy pictures. Setup has to run before the first
 * Unlock, because it loads the id list that numbers the reports and the icon height that becomes
 * each notice's height. Unlock then appends to two separate lists: the pending ids, which are
 * serialized, and the shown notices, which are not. Each frame UpdateNotices advances the fades,
 * tests the click and lays out the stack, and DrawNotices paints the positions and opacities it
 * left behind. The free functions at the end keep no state and fill views from a profile and the
 * id table.
 */
#include "game/dialogs/achievements/Achievements.h"

#include "engine/app/GameApplication.h"
#include "engine/controls/BaseControl.h"
#include "engine/core/Archive.h"
#include "engine/core/CheckedFormat.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/graphics/DrawContext.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/reflection/TypeNode.h"
#include "game/dialogs/menu/MenuButton.h"
#include "game/dialogs/menu/MenuStatic.h"
#include "game/dialogs/screens/ScreenView.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The order matters twice: an id's position plus one is its platform number (301 sits at position
// 6, so it is number 7), and the grouping below relies on ids of one series being adjacent and
// ascending. Inserting an id in the middle renumbers every later one.
constexpr int32_t kIds[] = {103, 107, 110, 205, 207, 210, 301, 303, 305, 310, 320, 401, 403, 407,
                            501, 502, 503, 504, 505, 506, 601, 602, 603, 604, 605, 606, 701};
// Group g uses button 2221 + g, so the 18 groups take 2221 to 2238; the 3xx group, at index 6, is
// button 2227.
constexpr int32_t kFirstIconButton = 2221;

bool Holds(const std::vector<int32_t>& ids, int32_t nId) { return std::find(ids.begin(), ids.end(), nId) != ids.end(); }

// The localized string of the key made from the pattern and the id; a missing one throws the locale's error.
const Engine::CString& Localized(Engine::CGameApplication& app, const char* pPattern, int32_t nId)
{
    // The pattern is used as a printf format, so it must take exactly one integer. With the
    // patterns used here even an eleven-character id fits the buffer.
    char key[64];
    std::snprintf(key, sizeof(key), pPattern, nId);
    return app.GetLocaleManager().FindString(key);
}

// The same name keys the icon in the sprite files and the picture object in the trophy place, so
// its spelling has to match that data: 301 gives "achivement_301".
Engine::CString IconName(int32_t nId)
{
    char name[32];
    std::snprintf(name, sizeof(name), "achivement_%i", nId);
    return name;
}

Engine::CRefPtr<Engine::CTweenFloatAccelDecel> Fade(Engine::CTweenNode* pParent, float fFrom, float fTo, float fTime)
{
    return Engine::CRefPtr<Engine::CTweenFloatAccelDecel>(new Engine::CTweenFloatAccelDecel(
        Engine::CRefPtr<Engine::CTweenNode>(pParent), fFrom, fTo, 0.0, static_cast<double>(fTime), 1.0, 1.0));
}

// The comparison is strict, so a tween that stands exactly at its end time still counts as running
// until time moves past it.
bool AchievementsHasEnded(const Engine::CTweenFloatAccelDecel& tween)
{
    return tween.m_dStartTime + tween.m_dDuration < tween.m_dCurrentTime;
}

}  // namespace

// A small state machine driven by the current tween: fade in, hold, fade out, done. With the
// default times that is 1 + 2 + 1 seconds. Each tween replaces the one before it, and the three
// checks run in order, so one call can pass through more than one stage.
void CAchievementNotice::Update(Engine::CTweenNode* pParent)
{
    if (m_bAppearing) {
        // A new notice has no tween yet; its first update starts the fade in, so its time on
        // screen counts from then and not from its creation.
        if (!m_pTween) {
            m_pTween = Fade(pParent, 0.0f, 1.0f, m_fFadeTime);
        } else if (AchievementsHasEnded(*m_pTween)) {
            m_bAppearing = false;
            // The hold is a tween from 1 to 1: it serves as a timer while GetOpacity keeps
            // returning full opacity.
            m_pTween = Fade(pParent, 1.0f, 1.0f, m_fHoldTime);
        }
    }
    // A hide request is looked at only once the fade in is over, so the fade out can start from 1
    // without a jump in opacity. A request made earlier ends the hold in the same call that began
    // it. The tween test also keeps a finished notice, which has none, from fading out again.
    if (!m_bAppearing && !m_bDisappearing && m_pTween && (AchievementsHasEnded(*m_pTween) || m_bHideRequest)) {
        m_bDisappearing = true;
        m_pTween = Fade(pParent, 1.0f, 0.0f, m_fFadeTime);
    }
    if (m_bDisappearing && m_pTween && AchievementsHasEnded(*m_pTween)) {
        m_bDisappearing = false;
        // Without a tween the opacity reads 0, so a finished notice takes no height in the layout
        // before it is removed.
        m_pTween = nullptr;
        m_bDone = true;
    }
}

float CAchievementNotice::GetOpacity() const { return m_pTween ? m_pTween->GetValue() : 0.0f; }

Engine::ClassTypeNode* CAchievements::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CAchievements, Engine::CReferenced>();
}
Engine::ClassTypeNode* CAchievements::GetType() const { return GetStaticType(); }

CAchievements::CAchievements(CPartGame* pOwner, Engine::CGameApplication* pApp,
                             Engine::Graphics::CSprFile* pAchievementsSprites,
                             PlaceSDK::CPlaceFile* pAchievementsPlace, Engine::Graphics::CSprFile* pGameSprites,
                             Engine::Graphics::CFont* pDialogFont, Engine::Graphics::CFont* pTextFont)
    : m_pApp(pApp),
      m_pOwner(pOwner),
      m_pGameSprites(pGameSprites),
      m_pAchievementsSprites(pAchievementsSprites),
      m_pAchievementsPlace(pAchievementsPlace),
      m_pDialogFont(pDialogFont),
      m_pTextFont(pTextFont)
{
}

CAchievements::~CAchievements() = default;

void CAchievements::Setup()
{
    PlaceSDK::CPlaceFile* pPlace = m_pAchievementsPlace.Get();
    // The place is held weakly and may be gone by now, so it is checked before any layer is read.
    if (pPlace == nullptr)
        throw Engine::CException("CAchievements::Setup(...) : FAILED : No achievements place");
    const PlaceSDK::CPlaceLayer& layer = *pPlace->GetLayer("notify")->GetLayer();
    const PlaceSDK::CPlaceTransform& t = pPlace->GetObject(layer, "icon")->GetObject().GetTransform();
    // Adding 0.5 before the floor rounds to the nearest pixel: a size of 64 at scale 0.8 is 51.2
    // and becomes 51, while 51.5 becomes 52.
    m_nIconWidth = static_cast<int32_t>(std::floor(t.size.x * t.scale.x + 0.5f));
    m_nIconHeight = static_cast<int32_t>(std::floor(t.size.y * t.scale.y + 0.5f));
    FillAchievementIds(m_known);
}

// Searches the list that Setup fills, so before Setup every id gives -1. Afterwards 103 gives 1
// and 701 gives 27.
int32_t CAchievements::GetPlatformIndex(int32_t nId) const
{
    const auto it = std::find(m_known.begin(), m_known.end(), nId);
    return it == m_known.end() ? -1 : static_cast<int32_t>(it - m_known.begin()) + 1;
}

int32_t CAchievements::GetViewWidth() const
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    return pGraphics != nullptr ? pGraphics->GetVideoMode().m_nWidth : 0;
}

// The profile entry and the platform report happen only the first time a profile earns the id. The
// pending entry and the notice follow on every call, even for an id already earned or when there
// is no profile.
void CAchievements::Unlock(int32_t nId)
{
    if (m_pApp == nullptr || !m_pApp->AreAchievementsEnabled())
        return;
    Engine::CGameApplication& app = *m_pApp;
    CQuestProfile* pProfile = app.GetProfileObject();
    // This test keeps an id from entering the profile twice and from being reported again when a
    // chapter is replayed.
    if (pProfile != nullptr && !pProfile->HasEarnedAchievement(nId)) {
        pProfile->m_earnedAchievements.push_back(nId);
        char index[16];
        std::snprintf(index, sizeof(index), "%i", GetPlatformIndex(nId));
        // For id 301 the identifier is "achievement.7", or "achievement.hd.7" on a large device
        // with touch input.
        Engine::CString identifier("achievement.");
        if (app.IsTouchInputEnabled() && app.IsDeviceLarge())
            identifier += "hd.";
        identifier += index;
        if (Engine::CSystemServices* pServices = app.GetSystemServices()) {
            pServices->ReportAchievement(identifier, 1, Localized(app, "ACHIEV_%i_DESC", nId), 0);
            Engine::CString command("!achievement('");
            command += Localized(app, "ACHIEV_%i_ID", nId);
            command += "')'";
            pServices->RunScriptCommand(command);
        }
    }
    // Added before the suppression test, so a suppressed notice still leaves its id in the
    // chapter's list. The same id may appear here more than once.
    m_pending.push_back(nId);
    if (m_bSuppressNotices)
        return;
    Engine::CRefPtr<CAchievementNotice> pNotice(new CAchievementNotice());
    pNotice->m_sTitle = Localized(app, "ACHIEV_%i_TITLE", nId);
    if (Engine::Graphics::CSprFile* pIcons = m_pAchievementsSprites.Get())
        pNotice->m_pIcon = GetAchievementIcon(*pIcons, nId);
    const int32_t nViewWidth = GetViewWidth();
    float fTextWidth = 0.0f;
    float fTextHeight = 0.0f;
    // Without graphics or fonts the text sizes stay 0 and the notice is still queued. The width
    // has to hold the wider of title and header, while the height measured is the title's alone.
    if (Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(&app)) {
        Engine::Graphics::CTextRenderer renderer(pGraphics);
        if (Engine::Graphics::CFont* pTitleFont = m_pTextFont.Get()) {
            renderer.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(pTitleFont));
            const Engine::Geometry::CVector2 title =
                Engine::Graphics::MeasureText(renderer, pNotice->m_sTitle, static_cast<float>(nViewWidth), 0x60);
            fTextWidth = title.x;
            fTextHeight = title.y;
        }
        if (Engine::Graphics::CFont* pHeaderFont = m_pDialogFont.Get()) {
            renderer.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(pHeaderFont));
            const Engine::Geometry::CVector2 header = Engine::Graphics::MeasureText(
                renderer, app.GetLocaleManager().FindString("ACHIEVEMENT_EARNED"), static_cast<float>(nViewWidth), 0x60);
            fTextWidth = std::max(fTextWidth, header.x);
        }
    }
    const float fIconWidth =
        pNotice->m_pIcon != nullptr ? static_cast<float>(Engine::Graphics::SpriteFrameWidth(0, *pNotice->m_pIcon)) : 0.0f;
    // An 80 pixel icon and 240 pixels of text give 80 + 240 + 100 = 420, cut to the view's width
    // on a narrower screen. Without graphics the view width is 0, and so is the notice's.
    pNotice->m_fWidth = std::min(fIconWidth + fTextWidth + 100.0f, static_cast<float>(nViewWidth));
    pNotice->m_fHeight = static_cast<float>(m_nIconHeight);
    pNotice->m_fTextWidth = fTextWidth;
    pNotice->m_fTextHeight = fTextHeight;
    m_shown.push_back(pNotice);
}

// Clicks are tested against the box from the previous layout, which is the one the player saw, and
// only then is the notice moved. Right and bottom edges are exclusive.
bool CAchievements::UpdateNotices(int32_t x, int32_t y)
{
    bool bHit = false;
    float fTop = 0.0f;
    const int32_t nViewWidth = GetViewWidth();
    for (const Engine::CRefPtr<CAchievementNotice>& pNotice : m_shown) {
        CAchievementNotice& notice = *pNotice;
        const auto left = static_cast<int32_t>(std::floor(notice.m_fX + 0.5f));
        const auto top = static_cast<int32_t>(std::floor(notice.m_fY + 0.5f));
        const int32_t right = left + static_cast<int32_t>(notice.m_fWidth);
        const int32_t bottom = top + static_cast<int32_t>(notice.m_fHeight);
        // Runs before the click test, so a click made in this frame is acted on by the next
        // frame's update.
        notice.Update(m_pTweens.Get());
        if (x != -1 && left <= x && x < right && top <= y && y < bottom) {
            notice.RequestHide();
            bHit = true;
        }
        // Centred across the view: in a view 800 wide, a notice 420 wide starts at 400 - 210 =
        // 190.
        notice.m_fX = static_cast<float>(nViewWidth / 2) - notice.m_fWidth / 2.0f;
        notice.m_fY = fTop;
        // Only a leaving notice shrinks its slot with its opacity; one fading in takes its full
        // height at once. With a height of 80 and opacity 0.25 the next notice sits 20 pixels
        // below, and at 0 the slot is closed, so removal causes no jump.
        const bool bLeaving = notice.m_bDisappearing || notice.m_bDone;
        fTop += bLeaving ? notice.m_fHeight * notice.GetOpacity() : notice.m_fHeight;
    }
    // Removal waits until the loop is done, since erasing inside it would invalidate the
    // iteration.
    std::erase_if(m_shown, [](const Engine::CRefPtr<CAchievementNotice>& p) { return p->m_bDone; });
    return bHit;
}

void CAchievements::DrawNotices()
{
    Engine::Graphics::CGraphics* pGraphics = ScreenGraphics(m_pApp);
    if (m_shown.empty() || pGraphics == nullptr)
        return;
    Engine::Graphics::CGraphics& graphics = *pGraphics;
    // The balloon's pieces are looked up when the first notice shows; a sprite file without them throws then.
    if (!m_Balloon.HasPieces())
        m_Balloon.Setup(0, pGraphics, {0, 0, 100, 100}, m_pGameSprites.Get(), m_pTextFont.Get());
    Engine::Graphics::CDrawContext context(&graphics);
    Engine::Graphics::CTextRenderer renderer(context);
    Engine::Graphics::CFont* pTitleFont = m_pTextFont.Get();
    Engine::Graphics::CFont* pHeaderFont = m_pDialogFont.Get();
    const Engine::CString& header = m_pApp->GetLocaleManager().FindString("ACHIEVEMENT_EARNED");
    for (const Engine::CRefPtr<CAchievementNotice>& pNotice : m_shown) {
        const CAchievementNotice& notice = *pNotice;
        // The alpha is global to the graphics, so it is set anew for each notice, and the context
        // is flushed at the end of each pass before the next notice changes it.
        graphics.SetGlobalAlpha(std::clamp(notice.GetOpacity(), 0.0f, 1.0f));
        const Engine::Geometry::CIntRect rect{static_cast<int32_t>(notice.m_fX), static_cast<int32_t>(notice.m_fY),
                                              static_cast<int32_t>(notice.m_fX + notice.m_fWidth),
                                              static_cast<int32_t>(notice.m_fY + notice.m_fHeight)};
        m_Balloon.Draw(context, rect, rect);
        context.Flush();
        const float w = notice.m_pIcon != nullptr
                            ? static_cast<float>(Engine::Graphics::SpriteFrameWidth(notice.m_nIconFrame, *notice.m_pIcon))
                            : 0.0f;
        // The title font's scaled line height spaces both texts, the header included: with 31 the
        // title is shifted by 15 and the header by -16, since floor rounds down, which leaves them
        // exactly one line apart.
        const float L = pTitleFont != nullptr
                            ? static_cast<float>(pTitleFont->GetLineHeight()) * pTitleFont->GetSpriteScale()
                            : 0.0f;
        const float fBoxX = notice.m_fX + w / 2.0f - 10.0f;
        if (pTitleFont != nullptr) {
            renderer.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(pTitleFont));
            Engine::Graphics::DrawTextUtf8(renderer, fBoxX, notice.m_fY + std::floor(L / 2.0f), notice.m_sTitle,
                                           notice.m_fWidth, notice.m_fHeight, 0x61, 0);
        }
        if (pHeaderFont != nullptr) {
            renderer.SetFont(Engine::CRefPtr<Engine::Graphics::CFont>(pHeaderFont));
            Engine::Graphics::DrawTextUtf8(renderer, fBoxX, notice.m_fY + std::floor(-L / 2.0f), header,
                                           notice.m_fWidth, notice.m_fHeight, 0x61, 0);
        }
        if (notice.m_pIcon != nullptr) {
            // The sprite instance is shared with other users of the same icon, such as the detail
            // view, which may have left it on another frame, so the frame is set right before
            // drawing.
            notice.m_pIcon->m_Item.m_nFrame = notice.m_nIconFrame;
            Engine::Graphics::DrawSpriteCenteredAt(context, *notice.m_pIcon,
                                                   static_cast<int32_t>(notice.m_fX + 30.0f + w / 2.0f),
                                                   static_cast<int32_t>(notice.m_fY) + m_nIconHeight / 2, 0xFFFFFFFFu,
                                                   0x44);
        }
        context.Flush();
    }
    // Restores full opacity so that whatever is drawn after the notices does not inherit the last
    // one's fade.
    graphics.SetGlobalAlpha(1.0f);
}

void CAchievements::DropFirstPending()
{
    if (!m_pending.empty())
        m_pending.erase(m_pending.begin());
}

void CAchievements::ClearPending() { m_pending.clear(); }

// Saves and loads only the pending ids; notices on screen are left alone. Both branches must keep
// the same order and widths.
void CAchievements::Serialize(CArchive& archive)
{
    if (archive.IsWriting()) {
        archive.WriteUInt32(static_cast<uint32_t>(m_pending.size()));
        for (int32_t nId : m_pending)
            archive.WriteUInt32(static_cast<uint32_t>(nId));
        return;
    }
    const int32_t nCount = archive.ReadCount(4);
    // The ids are read into a local list and swapped in at the end, so a read that throws partway
    // leaves the current list unchanged.
    std::vector<int32_t> pending;
    pending.reserve(static_cast<size_t>(nCount));
    for (int32_t i = 0; i < nCount; ++i)
        pending.push_back(static_cast<int32_t>(archive.ReadUInt32()));
    m_pending.swap(pending);
}

Engine::Graphics::CSpriteInstance* GetAchievementIcon(Engine::Graphics::CSprFile& sprites, int32_t nId)
{
    return sprites.GetAnimSpriteTexture(IconName(nId));
}

void FillAchievementIds(std::vector<int32_t>& ids) { ids.assign(std::begin(kIds), std::end(kIds)); }

// Walks the table once and compares each id only with the last group. For 301 the last group is
// {210}, so a new one starts; 303 then finds 301 at the front and joins it. Ids such as 205 and
// 207 stay apart because their series is not tiered.
void BuildAchievementGroups(std::vector<std::vector<int32_t>>& groups)
{
    groups.clear();
    for (int32_t nId : kIds) {
        const int32_t nSeries = nId / 100;
        // The tiered series (3xx and 5xx) share one icon each.
        if (!groups.empty() && (nSeries == 3 || nSeries == 5) && groups.back().front() / 100 == nSeries)
            groups.back().push_back(nId);
        else
            groups.push_back({nId});
    }
}

void BuildAchievementIcons(const CQuestProfile& profile, Engine::Controls::CBaseControl& view,
                           Engine::Graphics::CSprFile& sprites)
{
    std::vector<std::vector<int32_t>> groups;
    BuildAchievementGroups(groups);
    for (size_t g = 0; g < groups.size(); ++g) {
        // The ids ascend within a group, so the last earned one wins even across gaps: with 301
        // and 305 earned but not 303, 305 is shown. With none earned the first id stays and is
        // passed on as unearned.
        int32_t nShown = groups[g].front();
        for (int32_t nId : groups[g])
            if (profile.HasEarnedAchievement(nId))
                nShown = nId;
        auto* pButton =
            Engine::DynamicCast<CMenuAchievmentButton>(view.FindChild(kFirstIconButton + static_cast<int32_t>(g)).Get());
        // A view without this button skips the group; the later buttons keep their numbers because
        // they come from the group index.
        if (pButton == nullptr)
            continue;
        Engine::Graphics::CSpriteInstance* pIcon = nullptr;
        // A higher tier need not have a sprite of its own. If it has none, the group's first id
        // supplies the picture, and that lookup throws when it fails too.
        if (Engine::Graphics::SprFile::CAnimSprite* pSprite = sprites.FindAnimSpriteOrNull(IconName(nShown)))
            pIcon = pSprite->GetSharedInstance();
        else
            pIcon = GetAchievementIcon(sprites, groups[g].front());
        pButton->ShowAchievement(nShown, pIcon, profile.HasEarnedAchievement(nShown),
                                 sprites.GetAnimSpriteTexture("posted"), Holds(profile.m_postedAchievements, nShown));
    }
}

void ShowAchievementInfo(Engine::CGameApplication& app, int32_t nId, bool bEarned, const CQuestProfile& profile,
                         Engine::Controls::CBaseControl& view, Engine::Graphics::CSprFile& sprites)
{
    if (auto* pIcon = Engine::DynamicCast<CMenuStatic>(view.FindChild(2101).Get())) {
        // Frame 0 is the earned look and frame 1 the unearned one; the same flag picks the
        // description or the task text below.
        pIcon->ShowSprite(GetAchievementIcon(sprites, nId), bEarned ? 0 : 1);
    }
    if (Engine::Controls::CBaseControl* pTitle = view.FindChild(2107).Get())
        pTitle->SetText(Localized(app, "ACHIEV_%i_TITLE", nId));
    if (Engine::Controls::CBaseControl* pText = view.FindChild(2103).Get()) {
        // The player's typed name is data for the text, never a format of its own.
        const Engine::CString& format = Localized(app, bEarned ? "ACHIEV_%i_DESC" : "ACHIEV_%i_TASK", nId);
        pText->SetText(Engine::FormatChecked(format.CStr(), {profile.GetName()}));
    }
}

// Each group has one picture, named after its first id, and only that id decides whether it is
// visible and whether it grows. A new 303 therefore does not restart the picture of 301.
void ShowTrophyAchievements(const CQuestProfile& profile, PlaceSDK::CPlaceFile& trophyPlace,
                            const std::vector<int32_t>& newIds, std::vector<PlaceSDK::CPlaceObject*>& grown)
{
    grown.clear();
    std::vector<std::vector<int32_t>> groups;
    BuildAchievementGroups(groups);
    const PlaceSDK::CPlaceLayer& layer = *trophyPlace.GetLayer("bg")->GetLayer();
    for (const std::vector<int32_t>& group : groups) {
        const int32_t nFirst = group.front();
        PlaceSDK::CPlaceObject& object = trophyPlace.GetObject(layer, IconName(nFirst).CStr())->GetObject();
        object.SetFlag(PlaceSDK::CPlaceObject::FLAG_HIDDEN, !profile.HasEarnedAchievement(nFirst));
        // Reset on every call, so a scale of 0 left by an earlier call does not keep the picture
        // invisible.
        object.GetTransform().scale = {1.0f, 1.0f, 1.0f};
        if (Holds(newIds, nFirst)) {
            object.GetTransform().scale = {0.0f, 0.0f, 1.0f};
            // The list holds plain pointers to objects of the trophy place, so the caller must not
            // use them after the place is gone.
            grown.push_back(&object);
        }
    }
}
