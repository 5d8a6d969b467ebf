#pragma once
// The puzzles' test kit: a game part over the test application's content, the puzzles' places written by the place
// builder into the sample banks' folder (the file manager's loose folder), an action-object block with its
// controller, the location's and the chapter's banks over the recording sound driver, both tween groups, and the
// window's mouse that the puzzles read.

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/reflection/Binders.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestLogicObject.h"
#include "game/registry/ConstructorArguments.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/ScriptedMusicBank.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowMouse.h"
#include "tools/content/ChapterContent.h"
#include "tools/content/StartupContent.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PuzzleTest {

using Engine::CRefPtr;
using Engine::Graphics::CSpriteInstance;
using Pixel = std::array<uint8_t, 4>;
using PixelFunction = std::function<Pixel(int32_t, int32_t)>;

inline PixelFunction Fill(Pixel p)
{
    return [p](int32_t, int32_t) { return p; };
}

class PuzzleFixture : public ::testing::Test {
protected:
    PuzzleFixture()
    {
        Content::WriteChapterData(m_dir.Path());
        m_app.OpenContent(m_dir.File("data"));
        m_mouse.Open();
        m_pBank = std::make_unique<TestSupport::CScriptedMusicBank>(std::vector<TestSupport::CScriptedMusicBank::SPart>{
            {"location", LocationEffects(), {}},
            {"chapter1", {"cemetry_skull", "cemetry_twist_skull", "temple_safe", "cabinet_mirror"}, {}},
            {"silent", {}, {}}});
        m_part.GetResources().SetLocationBank(m_pBank->Open("location"));
        m_part.GetResources().SetChapterBank(m_pBank->Open("chapter1"));
        m_part.GetClocks().Start(0.0, 0.0);
        m_pLayer = TestSupport::AddLayer(m_document);
        m_part.GetChapter().SetChapterDocument(m_document, "logic/chapter1.logic");
    }
    ~PuzzleFixture() override
    {
        m_pPuzzle = nullptr;
        m_loadedPlaces.clear();
        m_spriteFiles.clear();
    }

    // A sprite of nFrames frames of w x h, its pixels from the function, in a sprite file of its own written by the
    // content writer and read by the file's own load; it lives as long as the fixture.
    CSpriteInstance* Sprite(const char* pName, int32_t w, int32_t h, const PixelFunction& pixels, int32_t nFrames = 1)
    {
        Content::SSprite sprite{pName, {}};
        for (int32_t n = 0; n < nFrames; ++n) {
            Content::SImage& frame = sprite.frames.emplace_back(w, h);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    std::memcpy(frame.pixels.data() + (static_cast<size_t>(y) * w + x) * 4, pixels(x, y).data(), 4);
        }
        m_spriteFiles.push_back(TestSupport::LoadSprFile(&m_app.Graphics(), pName, {sprite}));
        return m_spriteFiles.back()->GetAnimSpriteTexture(pName);
    }

    // The effects of the location's bank; the bank "silent" has none.
    static std::vector<std::string> LocationEffects()
    {
        return {"chapter2/location_library/library_safe_rotate",
                "chapter2/location_library/library_safe_lever_turn",
                "chapter2/location_library/library_safe_lever_turn_final",
                "chapter6/location_shrine/shrine_symbol_correct",
                "chapter2/location_cabinet/cabinet_watch_hand_rotate",
                "chapter5/location_in_notary_office/in_notary_roller_move",
                "chapter4/location_in_midwife_house/in_midwife_house_safe_valve_rotate",
                "chapter4/location_in_midwife_house/in_midwife_house_safe_valve_rotate_final",
                "lock_click",
                "chapter3/location_in_hunter_tower/in_hunter_tower_telescope_rotator_move"};
    }

    // Writes the place under a new name made from the stem and loads it among the chapter's places, as the
    // chapter's load does for every location's place; the name it got.
    std::string WritePlace(const std::string& stem, const TestSupport::CPlaceBuilder& place)
    {
        const std::string path = "place/" + stem + std::to_string(++m_nPlaces) + ".place";
        m_pBank->Dir().Write(path, Content::Text(place.Bytes()));
        m_loadedPlaces.push_back(m_part.GetResources().GetPlaceFiles()->LoadPlaceFile(path.c_str(), false));
        return path;
    }

    // A place of inventory items: 10 x 10 sprite objects of the names on a layer "items"; their instances, in order.
    // The game part gets an empty inventory panel to hold them.
    std::vector<PlaceSDK::CPlaceObjectInstance*> WriteItems(std::initializer_list<const char*> names)
    {
        TestSupport::CPlaceBuilder items;
        items.Layer("items");
        for (const char* pName : names)
            items.Object(pName).Sprite(1).At(0, 0).Size(10, 10);
        WritePlace("items", items);
        PlaceSDK::CPlaceLayerInstance* pLayer = m_loadedPlaces.back()->GetLayer("items");
        std::vector<PlaceSDK::CPlaceObjectInstance*> objects;
        for (const char* pName : names)
            objects.push_back(pLayer->GetObject(pName));
        m_part.GetWindows().SetInventory(CRefPtr<CInventoryPanel>(new CInventoryPanel));
        return objects;
    }

    // The objects of the layer of the last place written count as sprite objects, as those with a sprite of a
    // sprite file do (the written places carry none).
    void MarkSprites(const char* pLayer)
    {
        PlaceSDK::CPlaceLayer& layer = *m_loadedPlaces.back()->GetLayer(pLayer)->GetLayer();
        for (int32_t i = 0; i < layer.GetObjectCount(); ++i)
            layer.GetObject(i)->SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPRITE);
    }
    // An enabled action-object block of the class over the place, with its controller.
    CQuestActionObjectController& Block(const char* pClass, const std::string& place)
    {
        const char* pPlace = place.c_str();
        LogicSDK::CLogicBlock* pBlock = TestSupport::AddBlock(m_document, m_pLayer,
                                                              m_document.CreateActionObjectBlock(), "puzzle");
        TestSupport::SetString(pBlock->m_properties, "Class", pClass);
        TestSupport::SetPlaceFile(pBlock->m_properties, "PlaceFile", pPlace);
        // A puzzle: a logic object, with object flag 1 set.
        TestSupport::SetFlags(pBlock->m_properties, "ActionObjectFlags", 1);
        TestSupport::SetEnum(pBlock->m_properties, "ActionObjectType", 4);
        auto* pController = m_part.GetControllerTable().Create<CQuestActionObjectController>(&m_part);
        pController->ReadBlockParams(pBlock);
        m_part.GetControllerTable().Register(pBlock, pController);
        m_pController = pController;
        return *pController;
    }
    // The controller's object flag 1 as a saved game restores it (the controller saves completed, flag 1, flag 2).
    void RestoreObjectFlag1(bool bFlag)
    {
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(m_pController->IsCompleted()), static_cast<uint8_t>(bFlag),
                                      static_cast<uint8_t>(m_pController->HasObjectFlag2())};
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive archive(&file, false);
        m_pController->Serialize(archive);
    }
    PlaceSDK::CPlaceCustomProperties& Properties() { return m_pController->GetBlock()->m_properties; }

    // The puzzle the registry makes for the block, initialised.
    template <class T>
    T& Open()
    {
        Engine::Reflection::CType* pType =
            Engine::Reflection::GetTypeRegistry().GetInstance().FindType(ReadStringProperty(Properties(), "Class"));
        Engine::Reflection::CValueList args;
        Engine::Reflection::CValue partGame;
        BoxPartGameArgument(partGame, &m_part);
        args.PushBack(partGame);
        Engine::Reflection::CValue block;
        BoxActionObjectBlockArgument(
            block, Engine::DynamicCast<LogicSDK::CLogicActionObjectBlock>(m_pController->GetBlock()->GetMaster()));
        args.PushBack(block);
        m_pPuzzle = CRefPtr<CQuestLogicObject>(Engine::Reflection::CreateInstanceOf<CQuestLogicObject>(pType, args));
        m_pPuzzle->Init(m_pController);
        return dynamic_cast<T&>(*m_pPuzzle);
    }

    // The mouse at the point with the left button down now and before, through the window's messages and polls.
    void Mouse(float x, float y, bool bDown, bool bBefore)
    {
        m_mouse.Reach(static_cast<int32_t>(x), static_cast<int32_t>(y), bDown, bBefore);
    }
    // Both clocks advance by the step, then the puzzle updates.
    bool Step(double fStep = 0.05)
    {
        m_fNow += fStep;
        m_part.GetClocks().Advance(m_fNow, fStep);
        return m_pPuzzle->Update(m_fNow, fStep);
    }
    std::vector<std::string> Sounds() const { return m_pBank->Calls(); }

    TestSupport::CTempDir m_dir;
    TestSupport::CGameTestApp m_app;
    TestSupport::CWindowMouse m_mouse{*m_app.GetInput()};
    std::vector<Engine::CRefPtr<Engine::Graphics::CSprFile>> m_spriteFiles;
    std::unique_ptr<TestSupport::CScriptedMusicBank> m_pBank;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    CPartGame m_part{&m_app, 0};
    CQuestActionObjectController* m_pController = nullptr;
    CRefPtr<CQuestLogicObject> m_pPuzzle;
    double m_fNow = 0.0;
    int32_t m_nPlaces = 0;
    std::vector<CRefPtr<PlaceSDK::CPlaceFile>> m_loadedPlaces;
};

// The puzzle's save as bytes, and a load of them into the puzzle.
inline std::vector<uint8_t> Save(CQuestLogicObject& puzzle)
{
    CMemFile file;
    CArchive archive(&file, true);
    puzzle.Serialize(archive, 0);
    return {file.GetData(), file.GetData() + file.GetSize()};
}

}  // namespace PuzzleTest

namespace PuzzleTest {
inline void Load(CQuestLogicObject& puzzle, const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&file, false);
    puzzle.Serialize(archive, 0);
}
}  // namespace PuzzleTest
