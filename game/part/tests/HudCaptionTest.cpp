/*
 * Checks that loading a chapter gives the HUD dialog a hover caption, and that the load fails with
 * an exact message when a piece of content the caption needs is left out. Both tests go through
 * one helper, which writes chapter data to a temporary directory, opens it in the caller's
 * application and hands back the part with the load's error text.
 */
#include "game/dialogs/QuestDialogs.h"
#include "game/part/PartGame.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::CRefPtr;

// The chapter's content with what the table leaves out, read by a fresh application; the load's error or "".
std::string LoadChapterWithout(const char* pOmit, CRefPtr<CPartGame>& pPart, TestSupport::CGameTestApp& app)
{
    TestSupport::CTempDir dir;
    Content::SChapterData chapter;
    // pOmit must not be null, since its first character is read; an empty string leaves
    // chapter.omit at its default.
    if (*pOmit != '\0')
        chapter.omit = {pOmit};
    Content::WriteChapterData(dir.Path(), chapter);
    app.ReadAchievementsSetting(false);
    app.OpenContent(dir.File("data"));
    pPart = CRefPtr<CPartGame>(new CPartGame(&app, 0));
    return TestSupport::ErrorOf([&] { pPart->LoadChapter(); });
}

TEST(HudCaption, TheChapterLoadMakesTheHudCaptionFromTheCommonPlaceAndTheSettings)
{
    TestSupport::CGameTestApp app;
    CRefPtr<CPartGame> pPart;
    // Stops here on a failed load, as the lines below dereference the HUD dialog.
    ASSERT_EQ(LoadChapterWithout("", pPart, app), "");
    const CQuestMenuDlg& hud = *pPart->GetHud().GetHudDialog();
    ASSERT_TRUE(hud.GetHoverCaption());
    EXPECT_FLOAT_EQ(hud.GetCaptionDelay(), 0.8f);
    EXPECT_FLOAT_EQ(hud.GetCaptionTimer(), 0.8f);
    EXPECT_FLOAT_EQ(hud.GetHoverCaption()->GetFadeTime(), 0.3f);
    EXPECT_FALSE(hud.GetHoverCaption()->IsActive());
    EXPECT_EQ(hud.GetHoverCaption()->GetTextFlags(), 33);
    EXPECT_EQ(hud.GetHoverCaption()->GetBalloon().GetFont(), pPart->GetResources().GetTextFont());
    EXPECT_EQ(hud.GetHoverCaption()->GetBalloon().GetSprites().Get(), pPart->GetResources().GetCommonSprites().Get());
    // Releases the part while the app it points to still lives; hud refers into the part and must
    // not be used after this.
    pPart = nullptr;
}

TEST(HudCaption, AChapterWithoutTheCaptionsLayerOrSettingsFailsToLoadNamingIt)
{
    // The layer's key joins file and layer with a colon, while its message names them separately.
    const std::pair<const char*, const char*> cases[] = {
        {"place/common.place:QuestInventoryHint", "Can't find layer 'QuestInventoryHint' in place file 'place/common.place'"},
        {"quest_hint_start_time", "Can't find setting named 'quest_hint_start_time'"},
        {"quest_hint_offset", "Can't find setting named 'quest_hint_offset'"},
        {"quest_hint_fade_time", "Can't find setting named 'quest_hint_fade_time'"},
    };
    for (const auto& [pOmit, pMessage] : cases) {
        SCOPED_TRACE(pOmit);
        TestSupport::CGameTestApp app;
        CRefPtr<CPartGame> pPart;
        EXPECT_EQ(LoadChapterWithout(pOmit, pPart, app), pMessage);
        pPart = nullptr;
    }
}

}  // namespace
