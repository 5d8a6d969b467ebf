#include "game/dialogs/ChapterMap.h"
#include "game/part/PartGame.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/place/PlaceInstance.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

TEST(MapMarks, ACompletedLocationMarksItsMapEntryButLocationZeroNever)
{
    // The chapter load reads no map place of its own: the location blocks of locations 0 and 1 name their markers,
    // objects "a" and "b" of the layer "locations", in a place it does read (the chapter's animations place, written
    // here with the map's layers), and the map is made over that place.
    const char* const pMapPath = "place/chapter1/animations.place";
    TestSupport::CTempDir dir;
    Content::SChapterData chapter;
    chapter.chapterLogic = [pMapPath](LogicSDK::CLogicDocument& document) {
        for (const auto& [pLocation, pMarker] : {std::pair{"location0", "a"}, std::pair{"location1", "b"}})
            TestSupport::SetObject(TestSupport::FindBlock(document, pLocation)->m_properties, "MapPlaceObject",
                                   TestSupport::PlacePath(pMapPath, "locations", {pMarker}));
    };
    Content::WriteChapterData(dir.Path(), chapter);
    TestSupport::CPlaceBuilder place(nullptr, pMapPath);
    for (const char* pLayer : {"locations", "names", "locations_pic"}) {
        place.Layer(pLayer);
        for (const char* pName : {"a", "b"})
            place.Object(pName).Sprite(1).Size(10, 10);
    }
    const std::vector<uint8_t> bytes = place.Bytes();
    std::ofstream(dir.File(std::string("data/") + pMapPath), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    TestSupport::CGameTestApp app;
    app.ReadAchievementsSetting(false);
    app.OpenContent(dir.File("data"));
    Engine::CRefPtr<CPartGame> pPart(new CPartGame(&app, 0));
    pPart->LoadChapter();
    ASSERT_TRUE(pPart->GetResources().GetAnimationsPlace());
    pPart->GetWindows().SetChapterMap(Engine::CRefPtr<CChapterMap>(
        new CChapterMap(&pPart->GetDialogHost(), pPart->GetResources().GetAnimationsPlace().Get())));
    CChapterMap& map = *pPart->GetWindows().GetChapterMap();
    ASSERT_EQ(map.GetLocations().size(), 2u);
    EXPECT_EQ(map.GetLocations()[0]->GetGameLocation(), 0);
    EXPECT_EQ(map.GetLocations()[1]->GetGameLocation(), 1);

    pPart->GetNavigation().OnLocationComplete(pPart->GetChapter().GetLocations()[0]);
    EXPECT_FALSE(map.GetLocations()[0]->IsComplete());
    pPart->GetNavigation().OnLocationComplete(pPart->GetChapter().GetLocations()[1]);
    EXPECT_TRUE(map.GetLocations()[1]->IsComplete());
    EXPECT_TRUE(pPart->GetDialogs().IsLocationCompletePending());
    // A location without a marker leaves the map alone.
    pPart->GetNavigation().OnLocationComplete(pPart->GetChapter().GetLocations()[2]);
    EXPECT_FALSE(map.GetLocations()[0]->IsComplete());
    pPart->GetWindows().SetChapterMap(nullptr);
}
