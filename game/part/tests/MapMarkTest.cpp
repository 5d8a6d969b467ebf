#include "game/dialogs/ChapterMap.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/place/PlaceInstance.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

TEST(MapMarks, ACompletedLocationMarksItsMapEntryButLocationZeroNever)
{
    TestSupport::CTempDir dir;
    Content::WriteChapterData(dir.Path());
    TestSupport::CGameTestApp app;
    app.m_bAchievements = false;
    app.OpenContent(dir.File("data"));
    Engine::CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
    pPart->LoadChapter();
    // Map objects 0 and 1 mark the chapter's locations 0 and 1.
    TestSupport::CPlaceBuilder place(nullptr, "place/chapter1/map.place");
    for (const char* pLayer : {"locations", "names", "locations_pic"}) {
        place.Layer(pLayer);
        for (const char* pName : {"a", "b"})
            place.Object(pName).Sprite(1).Size(10, 10);
    }
    const PlaceSDK::CPlaceLayer& locations = *place.File()->GetLayer("locations")->GetLayer();
    pPart->GetChapter().GetLocations()[0]->EditBlockSettings([&](CQuestLocationController::SBlockSettings& settings) { settings.m_pMapMarker = place.File()->FindObject(locations, "a"); });
    pPart->GetChapter().GetLocations()[1]->EditBlockSettings([&](CQuestLocationController::SBlockSettings& settings) { settings.m_pMapMarker = place.File()->FindObject(locations, "b"); });
    pPart->GetWindows().SetChapterMap(
        Engine::CRefPtr<CChapterMap>(new CChapterMap(&pPart->GetDialogHost(), place.File())));
    CChapterMap& map = *pPart->GetWindows().GetChapterMap();
    EXPECT_EQ(map.m_locations[1]->m_nGameLocation, 1);

    pPart->GetNavigation().OnLocationComplete(pPart->GetChapter().GetLocations()[0]);
    EXPECT_FALSE(map.m_locations[0]->m_bComplete);
    pPart->GetNavigation().OnLocationComplete(pPart->GetChapter().GetLocations()[1]);
    EXPECT_TRUE(map.m_locations[1]->m_bComplete);
    EXPECT_TRUE(pPart->GetDialogs().IsLocationCompletePending());
    // A location without a marker leaves the map alone.
    pPart->GetNavigation().OnLocationComplete(pPart->GetChapter().GetLocations()[2]);
    EXPECT_FALSE(map.m_locations[0]->m_bComplete);
    pPart->GetWindows().SetChapterMap(nullptr);
}
