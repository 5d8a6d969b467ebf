/*
 * Pins down the saved state of a game part byte by byte and checks that loading it restores the
 * part. The fixture builds a part with known counts, then Save runs SerializeState into memory and
 * Load runs it back from bytes. Doubles that write a single letter stand in for the windows,
 * controllers, objects and locations, so a test can compare the order of sub-records without
 * knowing their contents. The record does not say which optional parts it holds, so the part being
 * loaded must be set up like the one that was saved. Further tests damage a good record and expect
 * an exact error text.
 */
#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "game/dialogs/ChapterMap.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/QuestTutorial.h"
#include "game/dialogs/achievements/Achievements.h"
#include "game/logic/QuestControllers.h"
#include "game/part/PartGame.h"
#include "game/quest/InventoryPanel.h"
#include "game/quest/QuestObject.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameTestApp.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/ScriptedMusicBank.h"
#include "tests/support/TempDir.h"
#include "tools/content/ChapterContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Engine::CRefPtr;
using TestSupport::CByteWriter;

// Each double writes its one letter into the record and, reading, appends the letter it finds to the trace, so
// that the order of the sub-records shows.
void Mark(CArchive& archive, char cTag, std::string& trace)
{
    // Writing leaves the trace untouched, so it fills up on a load only. Reading takes whatever
    // byte comes next and does not compare it with cTag, so a wrong order shows up as a wrong
    // trace and not as an error.
    if (archive.IsWriting())
        archive.WriteInt8(static_cast<int8_t>(cTag));
    else
        trace += static_cast<char>(archive.ReadInt8());
}

// The double keeps a reference to the caller's string, so that several doubles build one trace in
// the order they are read. The string must therefore outlive the last load of the part that holds
// the double.
struct CMarkedInventory : CInventoryPanel {
    explicit CMarkedInventory(std::string& trace) : m_trace(trace) {}
    void Serialize(CArchive& archive, uint32_t) override { Mark(archive, 'I', m_trace); }
    std::string& m_trace;
};
// The null arguments go no further than the base constructor here: the overridden Serialize uses
// only the archive and the trace.
struct CMarkedMap : CChapterMap {
    explicit CMarkedMap(std::string& trace) : CChapterMap(nullptr, nullptr), m_trace(trace) {}
    void Serialize(CArchive& archive) override { Mark(archive, 'M', m_trace); }
    std::string& m_trace;
};
struct CMarkedTutorial : CQuestTutorial {
    explicit CMarkedTutorial(std::string& trace) : m_trace(trace) {}
    bool Serialize(CArchive& archive) override
    {
        Mark(archive, 'T', m_trace);
        return true;
    }
    std::string& m_trace;
};
struct CMarkedNotebook : CNotebook {
    explicit CMarkedNotebook(std::string& trace) : m_trace(trace) {}
    void Serialize(CArchive& archive) override { Mark(archive, 'N', m_trace); }
    std::string& m_trace;
};
// Its letter is in the record only when achievements are enabled, even though AddMarkedState
// installs the double in either case.
struct CMarkedAchievements : CAchievements {
    explicit CMarkedAchievements(std::string& trace)
        : CAchievements(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), m_trace(trace)
    {
    }
    void Serialize(CArchive& archive) override { Mark(archive, 'A', m_trace); }
    std::string& m_trace;
};
// The tag is given per instance because several controllers of this one class stand behind
// different kinds of blocks, and the letter is what tells them apart in the record.
struct CMarkedController : CQuestLogicController {
    CMarkedController(CPartGame* pPart, char cTag, std::string& trace)
        : CQuestLogicController(pPart), m_cTag(cTag), m_trace(trace)
    {
    }
    void Activate(const CLogicActivation&) override {}
    bool Serialize(CArchive& archive) override
    {
        Mark(archive, m_cTag, m_trace);
        return true;
    }
    char m_cTag;
    std::string& m_trace;
};
// A quest object whose whole saved state is one letter, so two objects take exactly two bytes and
// show the order in which the chapter writes them.
struct CMarkedObject : CQuestObject {
    CMarkedObject(CPartGame* pPart, char cTag, std::string& trace)
        : CQuestObject(pPart), m_cTag(cTag), m_trace(trace)
    {
    }
    bool Serialize(CArchive& archive) override
    {
        Mark(archive, m_cTag, m_trace);
        return true;
    }
    char m_cTag;
    std::string& m_trace;
};
// Replaces a location's own state with one byte, which keeps the offsets in the damaged-record
// test easy to compute. Tests of the real location state use AddLocations instead.
struct CMarkedLocation : CQuestLocationController {
    CMarkedLocation(CPartGame* pPart, PlaceSDK::CPlaceFile* pPlace, char cTag, std::string& trace)
        : CQuestLocationController(pPart, pPlace, false), m_cTag(cTag), m_trace(trace)
    {
    }
    bool Serialize(CArchive& archive) override
    {
        Mark(archive, m_cTag, m_trace);
        return true;
    }
    char m_cTag;
    std::string& m_trace;
};

// The fields of a record from the map flag to the played scenes (achievements off), as the golden arrays write them.
CByteWriter& StatisticsBytes(CByteWriter& w, double fPlayTime)
{
    // The flag is 1 because the map of a fresh part is still disabled, as MakePart expects. The
    // block is 1 + 8 + 12 * 4 + 5 * 8 = 97 bytes long.
    w.U8(1).F64(fPlayTime);
    for (uint32_t i = 1; i <= 12; ++i)
        w.U32(i);
    // These values, like 12.25 and 0.75 elsewhere, are exact in binary, so they can be compared
    // with plain equality after a round trip.
    for (double f : {1.5, 2.5, 3.5, 4.5, 5.5})
        w.F64(f);
    // Returning the writer lets a test chain the fields that follow the statistics.
    return w;
}

// A game part over the chapter content's settings and banks, with a chapter document and one hidden-object
// document whose blocks, objects and locations are marked doubles.
class ChapterRecord : public ::testing::Test {
protected:
    ChapterRecord()
    {
        // Five names cover the largest number of locations a test adds, and they match the
        // "location" plus index names the helpers give.
        Content::SChapterData data;
        data.locations = {"location0", "location1", "location2", "location3", "location4"};
        Content::WriteChapterData(m_dir.Path(), data);
        // The data must be on disk before the application opens it. Achievements start switched
        // off, and a test that wants their fields turns them on itself.
        m_app.OpenContent(m_dir.File("data"));
        m_app.ReadAchievementsSetting(false);
    }
    // The chapters hold plain pointers to locations and objects that the fixture's vectors own.
    // They are emptied here, in the destructor body, because the members are destroyed only
    // afterwards.
    ~ChapterRecord() override
    {
        for (const CRefPtr<CPartGame>& pPart : m_parts) {
            pPart->GetChapter().ClearLocationsAndObjects();
        }
    }

    // A game part with the counts set to 1..12 and times 1.5..5.5 (see StatisticsBytes).
    CPartGame& MakePart()
    {
        // The part is kept in m_parts, so the returned reference stays valid when a later call
        // makes the vector grow: only the smart pointers move, not the parts.
        m_parts.push_back(CRefPtr<CPartGame>(new CPartGame(&m_app, 0)));
        CPartGame& part = *m_parts.back();
        part.GetChapter().SetChapterDocument(m_documents.emplace_back(), "logic/chapter1.logic");
        EXPECT_TRUE(part.GetPending().IsMapDisabled()) << "until a connector enables the map";
        part.GetProgress().RestorePlayTime(12.25);
        // The running number gives each field its own value in record order: hint presses 1 and 2,
        // book and map presses 3 and 4, then the five counters below 5 to 9. Two swapped fields
        // would thus change the bytes.
        int32_t n = 1;
        part.GetHints().SetPresses(n, n + 1);
        n += 2;
        part.GetHints().SetBookAndMapPresses(n, n + 1);
        n += 2;
        SChapterCounts counts;
        // The order of this array has to follow the record: nEmptyClicksInLocations gets 5 and
        // nIncorrectUses gets 9, after which the literal 10, 11 and 12 continue the series.
        uint32_t* counters[] = {&counts.nEmptyClicksInLocations, &counts.nEmptyClicksInHO, &counts.nCursorFreezesInHO,
                                &counts.nIncorrectClicks, &counts.nIncorrectUses};
        for (uint32_t* p : counters)
            *p = static_cast<uint32_t>(n++);
        counts.nMiniGamesSkipped = 10;
        counts.nMiniGamesWon = 11;
        counts.nHOScenes = 12;
        counts.fHOTime = 1.5;
        counts.fLongestWonMiniGame = 2.5;
        counts.fLongestSkippedMiniGame = 3.5;
        counts.fMiniGameTime = 4.5;
        counts.fWonMiniGameTime = 5.5;
        part.GetProgress().RestoreCounts(counts);
        return part;
    }
    // The marked sub-objects, controllers (chapter document: memory, action, summator, action object; one
    // hidden-object document: action object, memory), two objects and the locations.
    void AddMarkedState(CPartGame& part, std::string& trace, int32_t nLocations = 2)
    {
        // A window that is set here adds its letter to the record. A test that wants one left out
        // sets it back to null afterwards, on both the saving and the loading part.
        part.GetWindows().SetInventory(CRefPtr<CInventoryPanel>(new CMarkedInventory(trace)));
        part.GetWindows().SetChapterMap(CRefPtr<CChapterMap>(new CMarkedMap(trace)));
        part.GetWindows().SetTutorial(CRefPtr<CQuestTutorial>(new CMarkedTutorial(trace)));
        part.GetWindows().SetNotebook(CRefPtr<CNotebook>(new CMarkedNotebook(trace)));
        part.GetHud().SetAchievementsView(CRefPtr<CAchievements>(new CMarkedAchievements(trace)));
        LogicSDK::CLogicDocument& chapter = *part.GetChapter().GetChapterDocument();
        LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(chapter);
        // Adds a block and registers a marked controller for it. Blocks of these four classes need
        // a registered controller, or SerializeState refuses to write the record.
        const auto add = [&](LogicSDK::CLogicDocument& document, LogicSDK::CLogicLayer* pIn,
                             LogicSDK::CLogicBlock* pBlock, const char* pName, char cTag) {
            TestSupport::AddBlock(document, pIn, pBlock, pName);
            part.GetControllerTable().Register(pBlock,
                                               part.GetControllerTable().Create<CMarkedController>(&part, cTag, trace));
        };
        // The blocks are created as m, a, s, o, but the record holds them as o, a, s, m. The
        // different order shows that the record goes class by class and not by position in the
        // layer.
        add(chapter, pLayer, chapter.CreateMemoryBlock(), "memory", 'm');
        add(chapter, pLayer, chapter.CreateActionBlock(), "action", 'a');
        add(chapter, pLayer, chapter.CreateSummatorBlock(), "summator", 's');
        add(chapter, pLayer, chapter.CreateActionObjectBlock(), "puzzle", 'o');
        // Blocks of other classes keep no state.
        TestSupport::AddBlock(chapter, pLayer, chapter.CreateConditionBlock(), "condition");
        // Five blocks come before this one in the layer, so its index is 5. Adding or moving a
        // block above changes the message index that the tests expect.
        m_pMessageBlock = TestSupport::AddBlock(chapter, pLayer, chapter.CreateMessageBlock(), "message");
        // The block pointer is taken before the document is handed over below, since pHO is null
        // after the move. Memory is again created before the action object, while the record has
        // them as p, n.
        auto pHO = std::make_unique<LogicSDK::CLogicDocument>();
        LogicSDK::CLogicLayer* pHOLayer = TestSupport::AddLayer(*pHO);
        add(*pHO, pHOLayer, pHO->CreateMemoryBlock(), "ho memory", 'n');
        add(*pHO, pHOLayer, pHO->CreateActionObjectBlock(), "ho puzzle", 'p');
        m_pHOMessageBlock = TestSupport::AddBlock(*pHO, pHOLayer, pHO->CreateMessageBlock(), "ho message");
        part.GetChapter().AddHOLogic(std::move(pHO), "logic/chapter1_ho1.logic");
        // The chapter gets a plain pointer only, and m_objects remains the owner.
        for (char c : {'x', 'y'}) {
            m_objects.push_back(std::make_unique<CMarkedObject>(&part, c, trace));
            part.GetChapter().AddQuestObject(m_objects.back().get());
        }
        part.GetChapter().KeepCreationOrder();
        for (int32_t i = 0; i < nLocations; ++i) {
            m_places.push_back(std::make_unique<TestSupport::CPlaceBuilder>());
            // The builder owns the place file that the location receives as a plain pointer, so it
            // is stored in m_places for the life of the fixture.
            m_places.back()->Layer("bg").Object("workspace").Sprite(1).At(0, 0).Size(1024, 768);
            m_locations.push_back(
                std::make_unique<CMarkedLocation>(&part, m_places.back()->File(), static_cast<char>('0' + i), trace));
            // The tag above is one digit, '0' plus the index, so nLocations must not go beyond 10.
            m_locations.back()->SetName(("location" + std::to_string(i)).c_str());
            part.GetChapter().AddLocation(m_locations.back().get());
        }
    }
    // Locations as the chapter load makes them, "location0" and "location1", their own state in the record.
    void AddLocations(CPartGame& part)
    {
        for (const char* pName : {"location0", "location1"}) {
            m_places.push_back(std::make_unique<TestSupport::CPlaceBuilder>());
            m_places.back()->Layer("bg").Object("workspace").Sprite(1).At(0, 0).Size(1024, 768);
            m_locations.push_back(std::make_unique<CQuestLocationController>(&part, m_places.back()->File(), false));
            m_locations.back()->SetName(pName);
            part.GetChapter().AddLocation(m_locations.back().get());
        }
    }
    // The chapter logic completes the location: a connector with its complete flag (0x02) reaches it.
    void Complete(CQuestLocationController& location)
    {
        Activate(location, 0x02);
        // A failed ASSERT leaves only this helper, not the calling test, and it needs a function
        // that returns void.
        ASSERT_TRUE(location.IsWon());
    }
    // A connector of the flags from an action into the location's block fires.
    void Activate(CQuestLocationController& location, int32_t nFlags)
    {
        // The connector lives in a document of its own, kept in m_documents, so the part's chapter
        // document gains no block and the saved block indexes stay as they were. The location
        // block is tied to the location by its name.
        LogicSDK::CLogicDocument& document = m_documents.emplace_back();
        LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
        const CLogicActivation activation(
            TestSupport::Wire(
                document, TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "done"), 1,
                TestSupport::AddBlock(document, pLayer, document.CreateLocationBlock(), location.GetName().CStr()), 0,
                nFlags),
            0.0f, 0.0, 0.0);
        location.Activate(activation);
    }
    // The part's playlist, read from the chapter's playlist file holding these sequences, on the bank whose music
    // the test scripts.
    CMusicPlaylist& ReadPlaylist(CPartGame& part, const std::string& sequences)
    {
        // The file has to be written before the playlist is made from it. A second call overwrites
        // the file, which is why the saving and the loading part are given the same sequences.
        m_dir.Write("data/" + std::string(CMusicPlaylist::kFileName),
                    "<playlists><chapter1>" + sequences + "</chapter1></playlists>");
        part.SetMusicPlaylist(
            CRefPtr<CMusicPlaylist>(new CMusicPlaylist(&part, m_bank.Open("game"), part.GetPlaylistSection())));
        return *part.GetMusicPlaylist();
    }
    static std::vector<uint8_t> Save(CPartGame& part)
    {
        // The file is local, so its bytes are copied out before it goes. Errors from
        // SerializeState pass through to the caller, which lets a test check a refusal to save.
        CMemFile file;
        CArchive archive(&file, true);
        part.SerializeState(archive, 0x10009);
        return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
    }
    static void Load(CPartGame& part, const std::vector<uint8_t>& bytes)
    {
        // Nothing is caught here either: a damaged record throws out of Load, and the caller
        // compares the text through ErrorOf.
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive archive(&file, false);
        part.SerializeState(archive, 0x10009);
    }

    // Members are destroyed in reverse order of declaration, so the parts go before the objects,
    // locations, places and documents they point to, and the directory goes last. Keep that order
    // when adding a member.
    TestSupport::CTempDir m_dir;
    // Made before the application opens its content, which the file manager then reads.
    TestSupport::CScriptedMusicBank m_bank{{{"game", {}, {"one", "two"}}}};
    TestSupport::CGameTestApp m_app;
    // A list keeps its elements in place as it grows. The parts and connectors hold on to
    // documents in it, so a vector would leave them with stale references.
    std::list<LogicSDK::CLogicDocument> m_documents;
    std::vector<std::unique_ptr<TestSupport::CPlaceBuilder>> m_places;
    std::vector<std::unique_ptr<CQuestLocationController>> m_locations;
    std::vector<std::unique_ptr<CQuestObject>> m_objects;
    // Both block pointers belong to the latest AddMarkedState call. A test that marks two parts
    // can use them for the second one only.
    LogicSDK::CLogicBlock* m_pMessageBlock = nullptr;
    LogicSDK::CLogicBlock* m_pHOMessageBlock = nullptr;
    std::vector<CRefPtr<CPartGame>> m_parts;
    std::string m_trace;
};

// With no windows, playlist, blocks, objects or locations, the record is just its own fields: 97
// bytes of statistics, 4 for the scene count and 20 for the five closing fields, 121 in all.
TEST_F(ChapterRecord, ASmallRecordIsItsFieldsInOrderAndReadsBackIntoTheSameValues)
{
    CPartGame& part = MakePart();
    part.GetInput().SetPreviousMessage(CPartInput::EFailMessage::IncorrectUse, 3);
    part.GetInput().SetPreviousMessage(CPartInput::EFailMessage::IncorrectClick, 4);
    part.GetHints().SetCharge(0.75f);
    CByteWriter golden;
    // After the statistics come no scenes, no current location (-1), the previous message of an
    // incorrect use (3) and of an incorrect click (4), the hint charge, and no waiting message
    // (-1).
    StatisticsBytes(golden, 12.25).U32(0).I32(-1).U32(3).U32(4).F32(0.75f).I32(-1);
    EXPECT_EQ(Save(part), golden.Data());

    // This part is made without MakePart on purpose: its counts are not set beforehand, so the
    // values checked below can have come only from the record.
    CPartGame& restored = *m_parts.emplace_back(new CPartGame(&m_app, 0));
    restored.GetChapter().SetChapterDocument(m_documents.emplace_back(), "logic/chapter1.logic");
    Load(restored, golden.Data());
    EXPECT_EQ(Save(restored), golden.Data());
    EXPECT_TRUE(restored.GetPending().IsMapDisabled());
    EXPECT_EQ(restored.GetPlayTime(), 12.25);
    EXPECT_EQ(restored.GetProgress().GetCounts().nIncorrectUses, 9u);
    EXPECT_EQ(restored.GetProgress().GetCounts().nHOScenes, 12);
    EXPECT_EQ(restored.GetProgress().GetCounts().fWonMiniGameTime, 5.5);
    EXPECT_EQ(restored.GetHints().GetCharge(), 0.75f);
    EXPECT_EQ(restored.GetChapter().GetCurrentLocation(), nullptr);
}

TEST_F(ChapterRecord, PlayedScenesKeepTheirOrderFlagsAndIntervalsWithTheLongLengthForm)
{
    CPartGame& part = MakePart();
    // The prefix "place/a.place:" has 14 characters, so 240 more make 254, the longest key whose
    // length fits the single length byte. One character more needs the long form.
    const std::string key254 = "place/a.place:" + std::string(240, 'k');
    const std::string key255 = key254 + "k";
    part.GetChapter().RecordPlayedScene(key254.c_str(), true, "open");
    part.GetChapter().RecordPlayedScene(key255.c_str(), false, "");
    const std::vector<uint8_t> bytes = Save(part);
    CByteWriter scenes;
    // A scene is its key, a flag byte and a string, with a length in front of both texts. At 255
    // the length byte is 0xFF and the real length follows in two bytes. The empty string is a lone
    // zero length.
    scenes.U32(2).U8(254).Bytes(key254).U8(1).U8(4).Bytes("open");
    scenes.U8(0xFF).U16(255).Bytes(key255).U8(0).U8(0);
    CByteWriter prefix;
    StatisticsBytes(prefix, 12.25);
    const std::vector<uint8_t> expected(scenes.Data());
    // Only the scenes are compared. They start right behind the 97 bytes of statistics, and the
    // size check keeps the iterators below within the record.
    ASSERT_GE(bytes.size(), prefix.Size() + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + static_cast<long>(prefix.Size()),
                                   bytes.begin() + static_cast<long>(prefix.Size() + expected.size())),
              expected);
}

TEST_F(ChapterRecord, SubRecordsComeInTheirOrderAndTheAchievementFieldsOnlyWithAchievements)
{
    for (const bool bAchievements : {false, true}) {
        SCOPED_TRACE(bAchievements);
        // The setting is changed before either part of this pass is made, so saving and loading
        // agree on whether the achievement fields exist.
        m_app.ReadAchievementsSetting(bAchievements);
        std::string written;
        CPartGame& part = MakePart();
        AddMarkedState(part, written);
        part.GetInput().RestoreFindStreak(7);
        // The counts are read back and extended, because RestoreCounts takes the whole structure
        // and a fresh one would lose the values MakePart has set.
        SChapterCounts counts = part.GetProgress().GetCounts();
        counts.nHOWithoutHints = 8;
        counts.nCrystalsFound = 9;
        part.GetProgress().RestoreCounts(counts);
        // The playlist plays past its empty first item and on to the second track.
        const char* pSequences = "<sequence/><sequence track1=\"one\" track2=\"two\"/>";
        CMusicPlaylist& playlist = ReadPlaylist(part, pSequences);
        playlist.PlayCurrentTrack();
        // Both times scripted for "one" are 10.0, and the next Update goes on to "two". The saved
        // position is then item 1, track 1, both counted from 0, so neither field could pass by
        // being left at zero.
        m_bank.ScriptMusic("game", "one", 10.0, 10.0);
        playlist.Update();
        ASSERT_EQ(m_bank.Music(), "game:two");
        const std::vector<uint8_t> bytes = Save(part);

        CByteWriter golden;
        // The playlist position sits between the tutorial and the map flag, as two 32-bit numbers.
        golden.U8('I').U8('M').U8('T').U32(1).U32(1);
        StatisticsBytes(golden, 12.25);
        // Achievements add to the record in two places: the find streak and two counts before the
        // scene count, and the record of the view itself after the scenes.
        if (bAchievements)
            golden.U32(7).U32(8).U32(9);
        golden.U32(0);
        if (bAchievements)
            golden.U8('A');
        // The chapter's controllers come first, then those of the hidden-object document, the
        // quest objects, the locations and the notebook.
        golden.Bytes("oasmpn").Bytes("xy").Bytes("01").U8('N');
        golden.I32(-1).U32(0).U32(0).F32(0.0f).I32(-1);
        EXPECT_EQ(bytes, golden.Data());

        std::string read;
        CPartGame& restored = MakePart();
        AddMarkedState(restored, read);
        // The playlist must be there before the load. Without it the two position fields would not
        // be read, and their bytes would be taken for the fields that follow.
        ReadPlaylist(restored, pSequences);
        Load(restored, bytes);
        EXPECT_EQ(read, bAchievements ? "IMTAoasmpnxy01N" : "IMToasmpnxy01N");
        EXPECT_EQ(restored.GetMusicPlaylist()->GetItemIndex(), 1);
        EXPECT_EQ(restored.GetMusicPlaylist()->GetTrackIndex(), 1);
        // With achievements off the value 9 is not written, and the restored part keeps the 0 that
        // MakePart left.
        EXPECT_EQ(restored.GetProgress().GetCounts().nCrystalsFound, bAchievements ? 9 : 0);
    }
}

// An absent tutorial or playlist leaves no placeholder behind. The loading part therefore drops
// its tutorial as well; otherwise its double would consume the map flag as its letter.
TEST_F(ChapterRecord, WithoutTutorialOrPlaylistTheirFieldsAreAbsentOnBothSides)
{
    std::string written;
    CPartGame& part = MakePart();
    AddMarkedState(part, written);
    part.GetWindows().SetTutorial(nullptr);
    const std::vector<uint8_t> bytes = Save(part);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 'I');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(bytes[2], 1) << "the map flag follows the map at once";
    std::string read;
    CPartGame& restored = MakePart();
    AddMarkedState(restored, read);
    restored.GetWindows().SetTutorial(nullptr);
    Load(restored, bytes);
    EXPECT_EQ(read, "IMoasmpnxy01N");
}

TEST_F(ChapterRecord, ARestoredLocationIsEnteredAtOnceAndACompleteOneMakesItsDialogDue)
{
    for (const bool bComplete : {false, true}) {
        SCOPED_TRACE(bComplete);
        CPartGame& part = MakePart();
        AddLocations(part);
        // The second location is entered, so the saved index is 1 and cannot be mistaken for a
        // default of 0.
        TestSupport::EnterAtOnce(part, part.GetChapter().GetLocations()[1]);
        if (bComplete)
            Complete(*part.GetChapter().GetLocations()[1]);
        const std::vector<uint8_t> bytes = Save(part);

        CPartGame& restored = MakePart();
        AddLocations(restored);
        Load(restored, bytes);
        EXPECT_EQ(restored.GetChapter().GetCurrentLocation(), restored.GetChapter().GetLocations()[1]);
        // The load puts the part straight into the location, with no transition left to run. The
        // dialog of a complete location is pending with no delay.
        EXPECT_FALSE(restored.IsTransitionRunning());
        EXPECT_EQ(restored.GetDialogs().IsLocationCompletePending(), bComplete);
        EXPECT_EQ(restored.GetDialogs().GetLocationCompleteDelay(), 0.0);
    }
}

TEST_F(ChapterRecord, AWaitingMessageOfTheChapterIsShownAgainAndOneOfAHiddenObjectSceneIsNotSaved)
{
    std::string written;
    CPartGame& part = MakePart();
    AddMarkedState(part, written);
    auto* pMessage = part.GetControllerTable().Create<CQuestMessageController>(&part, m_pMessageBlock);
    part.GetControllerTable().Register(m_pMessageBlock, pMessage);
    auto* pHOMessage = part.GetControllerTable().Create<CQuestMessageController>(&part, m_pHOMessageBlock);
    // The waiting message belongs to a block of the hidden-object document, which the saved index
    // cannot name, so the last field becomes -1 as if no message were waiting.
    part.GetMessages().SetController(pHOMessage);
    std::vector<uint8_t> bytes = Save(part);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), CByteWriter().I32(-1).Data());

    part.GetMessages().SetController(pMessage);
    bytes = Save(part);
    // "message" is the sixth block of the top layer.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), CByteWriter().I32(5).Data());
    // The controller is cleared first, so the person count and the reached flag checked below show
    // what the load itself has done.
    part.GetMessages().SetController(nullptr);
    Load(part, bytes);
    EXPECT_EQ(part.GetMessages().GetMessagePersons(), 1);
    EXPECT_TRUE((m_pMessageBlock->m_nFlags & CQuestLogicController::kReachedFlag) != 0);
}

TEST_F(ChapterRecord, ABadRecordIsRefusedWithTheArchiveOrTheIndexError)
{
    std::string written;
    CPartGame& part = MakePart();
    AddMarkedState(part, written, 5);
    part.GetWindows().SetTutorial(nullptr);
    const std::vector<uint8_t> good = Save(part);
    // The offsets of the scene count, the location index and the message index in the good record.
    const size_t nScenes = 2 + 1 + 8 + 48 + 40;
    // The last 20 bytes are five fields of 4 bytes: location index, two previous messages, hint
    // charge and message index.
    const size_t nLocation = good.size() - 20;

    struct SCase {
        const char* pName;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string error;
    };
    // Writes the number low byte first, as the archive stores it: -2 becomes FE FF FF FF. The
    // shift is done on the unsigned value so that negative numbers give plain bytes.
    const auto setI32 = [](std::vector<uint8_t>& bytes, size_t offset, int32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    };
    // Cut to 30 bytes, the record has 11 before the counts, leaving 19: four whole counts and 3
    // bytes of the fifth. A scene takes at least 3 bytes, so 1000 of them need 3000, and the load
    // stops at the count itself. For the location -1 means none, while -2 is an error. Message
    // index 6 is one past the six blocks, and index 0 is the memory block.
    const SCase cases[] = {
        {"cut in the counts", [](std::vector<uint8_t>& b) { b.resize(30); },
         "Archive serialization error: Cannot read 4 bytes, 3 readed"},
        {"scene count past the data", [&](std::vector<uint8_t>& b) { setI32(b, nScenes, 1000); },
         "Archive serialization error: Cannot read 3000 bytes, " + std::to_string(good.size() - nScenes - 4) +
             " readed"},
        {"location 7 of 5", [&](std::vector<uint8_t>& b) { setI32(b, nLocation, 7); },
         "CPartGame::SerializeState(...) : FAILED : Bad saved index 7"},
        {"location -2", [&](std::vector<uint8_t>& b) { setI32(b, nLocation, -2); },
         "CPartGame::SerializeState(...) : FAILED : Bad saved index -2"},
        {"message past the top layer", [&](std::vector<uint8_t>& b) { setI32(b, good.size() - 4, 6); },
         "CPartGame::SerializeState(...) : FAILED : Bad saved index 6"},
        {"a block that is no message", [&](std::vector<uint8_t>& b) { setI32(b, good.size() - 4, 0); },
         "CPartGame::SerializeState(...) : FAILED : Bad saved index 0"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.pName);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        std::string read;
        // A new part is built for each case, with the same five locations and no tutorial. Any
        // difference in setup would shift the fields and produce another error than the one under
        // test.
        CPartGame& restored = MakePart();
        AddMarkedState(restored, read, 5);
        restored.GetWindows().SetTutorial(nullptr);
        EXPECT_EQ(TestSupport::ErrorOf([&] { Load(restored, bytes); }), c.error);
        EXPECT_EQ(restored.GetChapter().GetCurrentLocation(), nullptr);
    }
}

TEST_F(ChapterRecord, APlaylistPositionOutsideThePlaylistIsRefused)
{
    CPartGame& part = MakePart();
    ReadPlaylist(part, "<sequence track1=\"one\" track2=\"two\"/><sequence/>");
    CByteWriter good;
    // This part has no windows, so the record starts with the playlist: the item at byte 0 and the
    // track at byte 4, which is where the loop below puts its values.
    good.U32(0).U32(1);
    StatisticsBytes(good, 1.0).U32(0).I32(-1).U32(0).U32(0).F32(0.0f).I32(-1);
    EXPECT_NO_THROW(Load(part, good.Data()));
    EXPECT_EQ(part.GetMusicPlaylist()->GetTrackIndex(), 1);
    // Each triple is item, track and the index the error must name. Track 3 is outside the
    // two-track sequence, item 2 is outside the two sequences, and track 1 is refused in item 1
    // because that sequence is empty.
    for (const auto& [nItem, nTrack, nBad] : {std::tuple{0u, 3u, 3}, std::tuple{2u, 0u, 2}, std::tuple{1u, 1u, 1}}) {
        std::vector<uint8_t> bytes = good.Data();
        bytes[0] = static_cast<uint8_t>(nItem);
        bytes[4] = static_cast<uint8_t>(nTrack);
        EXPECT_EQ(TestSupport::ErrorOf([&] { Load(part, bytes); }),
                  "CPartGame::SerializeState(...) : FAILED : Bad saved index " + std::to_string(nBad));
    }
}

TEST_F(ChapterRecord, AControllerMissingForABlockOfTheFourClassesIsRefused)
{
    CPartGame& part = MakePart();
    LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(*part.GetChapter().GetChapterDocument());
    TestSupport::AddBlock(*part.GetChapter().GetChapterDocument(), pLayer,
                          part.GetChapter().GetChapterDocument()->CreateSummatorBlock(), "lone");
    // The refusal comes while saving, so a record that lacks a controller's state is not produced.
    // The lone summator is block 0 of its layer, the index the error gives.
    EXPECT_EQ(TestSupport::ErrorOf([&] { Save(part); }), "CPartGame::SerializeState(...) : FAILED : Bad saved index 0");
}

TEST_F(ChapterRecord, TheAchievementsNotebookAndInventoryRecordsRoundTripAndRefuseWhatTheyCannotHold)
{
    CPartGame& part = MakePart();
    m_objects.push_back(std::make_unique<CMarkedObject>(&part, 'x', m_trace));
    m_objects.push_back(std::make_unique<CMarkedObject>(&part, 'y', m_trace));
    part.GetChapter().AddQuestObject(m_objects[0].get());
    part.GetChapter().AddQuestObject(m_objects[1].get());
    // These two run a single sub-record through an archive without the record of the part around
    // it, so its bytes can be compared on their own.
    const auto save = [](const std::function<void(CArchive&)>& serialize) {
        CMemFile file;
        CArchive archive(&file, true);
        serialize(archive);
        return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
    };
    const auto load = [](const std::vector<uint8_t>& bytes, const std::function<void(CArchive&)>& serialize) {
        CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive archive(&file, false);
        serialize(archive);
    };

    // The settings of a copy that plays with achievements, read by the application: only then do unlocks count.
    Content::WriteContentFile(m_dir.Path(), "Settings.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings enable_achievments=\"1\"/>\n");
    m_app.ReadSettings(m_dir.Path());
    ASSERT_TRUE(m_app.AreAchievementsEnabled());
    CAchievements achievements(&part, part.GetGameApplication(), nullptr, nullptr, nullptr, nullptr, nullptr);
    achievements.Unlock(601);
    achievements.Unlock(305);
    const std::vector<uint8_t> pending = save([&](CArchive& a) { achievements.Serialize(a); });
    // A count, then the ids in the order they were unlocked: 601 stays ahead of 305, so the list
    // is not sorted.
    EXPECT_EQ(pending, CByteWriter().U32(2).U32(601).U32(305).Data());
    CAchievements restored(&part, part.GetGameApplication(), nullptr, nullptr, nullptr, nullptr, nullptr);
    load(pending, [&](CArchive& a) { restored.Serialize(a); });
    EXPECT_EQ(restored.GetPending(), achievements.GetPending());
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  // A count of 1000 ids needs 4000 bytes and only 4 follow. The count is checked
                  // against the data before the ids are taken over, and the pending list stays as
                  // it was.
                  load(CByteWriter().U32(1000).U32(1).Data(), [&](CArchive& a) { restored.Serialize(a); });
              }),
              "Archive serialization error: Cannot read 4000 bytes, 4 readed");
    EXPECT_EQ(restored.GetPending(), achievements.GetPending());

    CNotebook notebook;
    notebook.AddSection("notes")->AddPage("p1");
    notebook.GetSectionAt(0)->AddPage("p22");
    notebook.SelectSection(0);
    const std::vector<uint8_t> pages = save([&](CArchive& a) { notebook.Serialize(a); });
    // The page names follow their count, each with a length byte. The name of the section is not
    // among the bytes, so the notebook that loads them must already have its section.
    EXPECT_EQ(pages, CByteWriter().I32(0).I32(0).U32(2).U8(2).Bytes("p1").U8(3).Bytes("p22").Data());
    CNotebook book;
    book.AddSection("notes");
    load(pages, [&](CArchive& a) { book.Serialize(a); });
    ASSERT_EQ(book.GetSectionAt(0)->GetPageCount(), 2);
    EXPECT_STREQ(book.GetSectionAt(0)->GetPageAt(1)->GetName().CStr(), "p22");
    // A page count past the saved bytes ends the load before a page changes.
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  load(CByteWriter().I32(0).I32(0).U32(1000).U8(1).Bytes("a").Data(),
                       [&](CArchive& a) { book.Serialize(a); });
              }),
              "Archive serialization error: Cannot read 1000 bytes, 2 readed");
    EXPECT_EQ(book.GetSectionAt(0)->GetPageCount(), 2);

    CInventoryPanel inventory(&part, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The items go in against the order of the chapter's objects, so the saved indexes are 1 and
    // then 0, and the check shows that the inventory keeps its own order.
    inventory.AddItem(m_objects[1].get(), false, true);
    inventory.AddItem(m_objects[0].get(), false, true);
    const std::vector<uint8_t> items = save([&](CArchive& a) { inventory.Serialize(a, 0); });
    EXPECT_EQ(items, CByteWriter().U32(2).I32(1).I32(0).Data());
    CInventoryPanel panel(&part, nullptr, nullptr, nullptr, nullptr, nullptr);
    load(items, [&](CArchive& a) { panel.Serialize(a, 0); });
    ASSERT_EQ(panel.GetItems().size(), 2u);
    EXPECT_EQ(panel.GetItems()[0].m_pObject, m_objects[1].get());
    EXPECT_EQ(panel.GetItems()[1].m_pObject, m_objects[0].get());
    EXPECT_EQ(TestSupport::ErrorOf([&] {
                  // The chapter has two objects, so index 2 is the first one out of range. The
                  // panel still holds its two items after the refusal.
                  load(CByteWriter().U32(1).I32(2).Data(), [&](CArchive& a) { panel.Serialize(a, 0); });
              }),
              "CInventoryPanel::Serialize(...) : FAILED : Bad saved index 2");
    EXPECT_EQ(panel.GetItems().size(), 2u);
    part.GetChapter().ClearLocationsAndObjects();
}

}  // namespace

namespace {

// Locations as the chapter load makes them, their own state in the record between the objects and the notebook.
TEST_F(ChapterRecord, TheLocationsOwnStateRoundTripsThroughTheRecordAndCutDataIsRefused)
{
    CPartGame& part = MakePart();
    AddLocations(part);
    CQuestLocationController& saved = *part.GetChapter().GetLocations()[1];
    // A connector with flag 0x01 opens the location without completing it, so open and won can be
    // told apart after the load.
    Activate(saved, 0x01);
    {
        // The text only ever comes from a save: the location's own bytes with it in place of the empty one (the
        // length byte after the open byte), loaded back.
        CMemFile out;
        {
            CArchive archive(&out, true);
            saved.Serialize(archive);
        }
        std::vector<uint8_t> bytes(out.GetData(), out.GetData() + out.GetSize());
        // Byte 0 is the open flag and byte 1 the length of the text. The text must be empty here,
        // or the insertion below would land in front of old characters.
        ASSERT_EQ(bytes.at(1), 0);
        const std::string text = "note";
        // With "note" the length becomes 4 and the four characters go in at offset 2, which moves
        // the remaining fields back unchanged.
        bytes[1] = static_cast<uint8_t>(text.size());
        bytes.insert(bytes.begin() + 2, text.begin(), text.end());
        CMemFile in(bytes.data(), static_cast<int>(bytes.size()));
        CArchive archive(&in, false);
        ASSERT_TRUE(saved.Serialize(archive));
        // Nothing may be left over: this shows that the edited bytes were split into fields as
        // intended.
        ASSERT_EQ(archive.GetBytesLeft(), 0);
    }
    // Set after the reload above, which would otherwise replace these values. The freezes and
    // hints used are passed back as they are.
    saved.SetHOStatistics(7.5, 3, saved.GetFreezes(), saved.GetHOHintsUsed());
    // One location is completed and the other entered, so a mix-up of their states would show in
    // the IsWon checks below.
    Complete(*part.GetChapter().GetLocations()[0]);
    TestSupport::EnterAtOnce(part, &saved);
    const std::vector<uint8_t> bytes = Save(part);

    CPartGame& restored = MakePart();
    AddLocations(restored);
    Load(restored, bytes);
    const CQuestLocationController& loaded = *restored.GetChapter().GetLocations()[1];
    EXPECT_TRUE(loaded.IsOpen());
    EXPECT_TRUE(loaded.IsNewlyOpened());
    EXPECT_STREQ(loaded.GetSavedText().CStr(), "note");
    EXPECT_EQ(loaded.GetHOPlayTime(), 7.5);
    EXPECT_EQ(loaded.GetEmptyClicks(), 3);
    EXPECT_FALSE(loaded.IsWon());
    EXPECT_TRUE(restored.GetChapter().GetLocations()[0]->IsWon());
    EXPECT_EQ(restored.GetChapter().GetCurrentLocation(), restored.GetChapter().GetLocations()[1]);
    // Saving the restored part again must give identical bytes, which also covers the fields that
    // have no check of their own here.
    EXPECT_EQ(Save(restored), bytes);

    // The location index begins 20 bytes before the end, so both cuts fall ahead of it. The load
    // fails before it knows which location to enter, and none is current afterwards.
    for (const size_t nCut : {bytes.size() - 30, bytes.size() - 60}) {
        CPartGame& cut = MakePart();
        AddLocations(cut);
        EXPECT_NE(TestSupport::ErrorOf([&] {
                      Load(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(nCut)));
                  }).find("Archive serialization error: Cannot read"),
                  std::string::npos)
            << nCut;
        EXPECT_EQ(cut.GetChapter().GetCurrentLocation(), nullptr);
    }
}

}  // namespace
