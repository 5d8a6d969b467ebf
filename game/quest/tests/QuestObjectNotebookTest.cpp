// A notebook object's activation: its group becomes a page of the section of its layer, a show opens that section at
// its newest pages and a hide closes the notebook; and a puzzle's hint that points at a notebook page.

#include "game/dialogs/Notebook.h"
#include "game/logic/QuestHintList.h"
#include "game/quest/QuestObject.h"
#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlaceInstance.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/LogicBuilder.h"
#include "tests/support/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::CString;

class NotebookObject : public ::testing::Test {
protected:
    NotebookObject()
    {
        m_game.SetLocaleStrings({{"NOTE", "A note"}});
        m_place.Layer()->SetName("notes");
        m_place.Group("letter");
        m_place.Object("text").String("Text", "NOTE").At(10, 10).Size(50, 20).InGroup(0);
        m_place.Object("stamp").InGroup(0);
        m_place.Object("loose");
        m_place.Layer("attic");
        m_place.Group("box");
        m_pNotebook = CRefPtr<CNotebook>(new CNotebook);
        m_pNotebook->AddSection("spells");
        m_pNotebook->AddSection("notes");
        m_game.GetWindows().SetNotebook(m_pNotebook);
        m_pLayer = TestSupport::AddLayer(m_document);
        m_pSource = TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), "source");
    }

    // An object of a "NoteBook" block bound to the place object of the layer, its block read by the loader.
    std::unique_ptr<CQuestObject> Object(const char* pName, PlaceSDK::CPlaceLayer* pLayer)
    {
        LogicSDK::CLogicBlock* pBlock =
            TestSupport::AddBlock(m_document, m_pLayer, m_document.CreateObjectBlock(), pName);
        TestSupport::SetBool(pBlock->m_properties, "NoteBook", true);
        auto pObject = std::make_unique<CQuestObject>(&m_game, pBlock, m_place.File()->FindObject(*pLayer, pName));
        Read(*pObject);
        return pObject;
    }
    // The object's block read again, as the chapter load reads it.
    void Read(CQuestObject& object) { m_game.GetLoader().ReadObjectSettings(object); }
    // The game part fires a connector of the flags into the object's block, whose controller the object is.
    void Activate(CQuestObject& object, uint32_t nFlags)
    {
        LogicSDK::CLogicConnector* pConnector =
            TestSupport::Connect(m_document, m_pSource, 0, 0, object.GetObjectBlock(), 0, 0);
        TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", nFlags);
        if (m_game.FindControllerByBlock(object.GetObjectBlock()) != &object)
            m_game.GetControllerTable().Register(object.GetObjectBlock(), &object);
        m_game.GetConnectors().ExecuteActionBlock(pConnector, false, -1, true, false, false, 0.0, 0.0);
    }
    PlaceSDK::CPlaceLayer* PlaceLayer(int32_t nIndex) const { return m_place.File()->GetLayer(nIndex); }

    TestSupport::CRecordingPartGame m_game;
    TestSupport::CPlaceBuilder m_place;
    CRefPtr<CNotebook> m_pNotebook;
    LogicSDK::CLogicDocument m_document;
    LogicSDK::CLogicLayer* m_pLayer = nullptr;
    LogicSDK::CLogicBlock* m_pSource = nullptr;
};

TEST_F(NotebookObject, AShownObjectAddsItsGroupToItsLayersSectionAndOpensItAtTheNewestPages)
{
    const CRefPtr<CNotebookSection> pNotes = m_pNotebook->GetSectionAt(1);
    pNotes->AddPage("older");
    pNotes->AddPage("old");
    auto pLetter = Object("letter", PlaceLayer(0));
    Activate(*pLetter, 0x08);
    ASSERT_EQ(pNotes->GetPageCount(), 3);
    const CNotebookPage& page = *pNotes->GetPageAt(2);
    EXPECT_STREQ(page.GetName().CStr(), "letter");
    EXPECT_EQ(page.GetBlockTexts(), (std::vector<CString>{"A note"}));
    ASSERT_EQ(page.GetGraphics().size(), 1u);
    EXPECT_EQ(m_pNotebook->GetCurrentSectionIndex(), 1);
    EXPECT_EQ(pNotes->GetSpread(), 2);
    EXPECT_TRUE(m_pNotebook->IsOpenRequested());

    // Activated again: the page is there already and gets nothing more; a hide closes the notebook.
    Activate(*pLetter, 0x04);
    EXPECT_EQ(pNotes->GetPageCount(), 3);
    EXPECT_EQ(pNotes->GetPageAt(2)->GetBlockTexts().size(), 1u);
    EXPECT_FALSE(m_pNotebook->IsOpenRequested());
}

TEST_F(NotebookObject, ItsPropertiesChooseThePageTheSectionAndTheSpreadAndMayKeepTheNotebookShut)
{
    const CRefPtr<CNotebookSection> pNotes = m_pNotebook->GetSectionAt(1);
    pNotes->AddPage("first");
    auto pLetter = Object("letter", PlaceLayer(0));
    TestSupport::SetInt(pLetter->GetObjectBlock()->m_properties, "AddPlaceObjectToPage", 0);
    TestSupport::SetInt(pLetter->GetObjectBlock()->m_properties, "SetNoteBookLayer", 0);
    TestSupport::SetInt(pLetter->GetObjectBlock()->m_properties, "SetNoteBookPage", 4);
    TestSupport::SetBool(pLetter->GetObjectBlock()->m_properties, "DontShowNotebook", true);
    Read(*pLetter);
    Activate(*pLetter, 0x08);
    EXPECT_EQ(pNotes->GetPageCount(), 1);
    EXPECT_EQ(pNotes->GetPageAt(0)->GetBlockTexts(), (std::vector<CString>{"A note"}));
    EXPECT_FALSE(m_pNotebook->IsOpenRequested());
    EXPECT_EQ(m_pNotebook->GetCurrentSectionIndex(), 0);
    EXPECT_EQ(m_pNotebook->GetSectionAt(0)->GetSpread(), 4);
}

TEST_F(NotebookObject, ALayerWithoutASectionGivesNoPageAndAnObjectThatIsNoGroupThrows)
{
    auto pBox = Object("box", PlaceLayer(1));
    Activate(*pBox, 0x08);
    EXPECT_TRUE(m_pNotebook->IsEmpty());
    EXPECT_TRUE(m_pNotebook->IsOpenRequested());
    auto pLoose = Object("loose", PlaceLayer(0));
    EXPECT_EQ(TestSupport::ErrorOf([&] { Activate(*pLoose, 0x08); }),
              "Incompatible region type in 'loose', GroupObject requested");
    // An object without the NoteBook flag leaves the notebook alone.
    auto pPlain = Object("letter", PlaceLayer(0));
    TestSupport::SetBool(pPlain->GetObjectBlock()->m_properties, "NoteBook", false);
    Read(*pPlain);
    m_pNotebook->DropOpenRequest();
    Activate(*pPlain, 0x08);
    EXPECT_FALSE(m_pNotebook->IsOpenRequested());
    EXPECT_TRUE(m_pNotebook->IsEmpty());
}

}  // namespace
