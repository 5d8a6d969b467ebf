// The notebook and the strategy guide: the notebook's sections, spreads, save and page layout from its place; the
// guide's pages from literal guide files, the thumbnails' grid, the text column and the table's spacing; and the two
// dialogs' page numbers, tabs and alphas.

#include "game/dialogs/GuideDlg.h"
#include "game/dialogs/NoteBookDlg.h"
#include "game/dialogs/Notebook.h"
#include "game/dialogs/StrategyGuide.h"

#include "engine/app/Input.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "engine/core/Archive.h"
#include "engine/core/FileManager.h"
#include "engine/core/MemFile.h"
#include "engine/core/XMLFile.h"
#include "engine/graphics/TextRenderer.h"
#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "game/dialogs/PuzzleButton.h"
#include "tests/support/ByteWriter.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/NullDesktop.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/PlaceBuilder.h"
#include "tests/support/SprWriter.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Engine::CRefPtr;
using Engine::CString;
using TestSupport::CByteWriter;
using TestSupport::ErrorOf;

// Writing and reading share CNotebook::Serialize; the flag given to the archive picks the
// direction, true here for writing. The bytes are copied out into the returned vector, because the
// memory file goes away with this function.
std::vector<uint8_t> Save(CNotebook& notebook)
{
    CMemFile file;
    CArchive archive(&file, true);
    notebook.Serialize(archive);
    return {file.GetData(), file.GetData() + file.GetSize()};
}

// The same Serialize call with the archive opened for reading. The notebook must already have its
// sections, since the save holds no section names. An exception from a short or broken save passes
// through to the caller, which the tests catch with ErrorOf.
void Load(CNotebook& notebook, const std::vector<uint8_t>& bytes)
{
    CMemFile file(bytes.data(), static_cast<int>(bytes.size()));
    CArchive archive(&file, false);
    notebook.Serialize(archive);
}

// --- The notebook ---

TEST(Notebook, SpreadsMoveByTwoWhileTheLeftPageStaysWithinThePages)
{
    // No section is selected here, so the test also relies on a new notebook having its first
    // section, index 0, open.
    CNotebook notebook;
    const CRefPtr<CNotebookSection> pSection = notebook.AddSection("notes");
    // Five pages make the last spread a half-filled one: the left pages are 0, 2 and 4, and page 4
    // has no right neighbour.
    for (const char* pName : {"a", "b", "c", "d", "e"})
        pSection->AddPage(pName);
    // The player turns to the second spread, then on.
    ASSERT_TRUE(notebook.NextSpread());
    // A spread is named by the index of its left page, not by its ordinal, so the second spread is
    // 2.
    ASSERT_EQ(pSection->GetSpread(), 2);
    EXPECT_TRUE(notebook.NextSpread());
    EXPECT_EQ(pSection->GetSpread(), 4);
    // From 4 the next left page would be 6, past the last index 4. The call returns false and the
    // spread stays where it was instead of being clamped.
    EXPECT_FALSE(notebook.NextSpread());
    EXPECT_EQ(pSection->GetSpread(), 4);
    // And back to the first spread, where there is no going further back.
    ASSERT_TRUE(notebook.PrevSpread());
    ASSERT_TRUE(notebook.PrevSpread());
    EXPECT_FALSE(notebook.PrevSpread());
    EXPECT_EQ(pSection->GetSpread(), 0);
    // No open section: nothing moves.
    notebook.SelectSection(3);
    // Only index 0 exists, so SelectSection(3) takes an index without a section and leaves none
    // open; turning the page then has to fail quietly rather than reach for a section.
    EXPECT_FALSE(notebook.NextSpread());
}

TEST(Notebook, ARepeatedPageNameGivesOnePageAndFlipsTheParityOnce)
{
    CNotebook notebook;
    const CRefPtr<CNotebookSection> pSection = notebook.AddSection("notes");
    // A section without pages still counts as empty, so the notebook is empty although it has a
    // section. The static form takes any section list; the member form below asks the same of the
    // notebook's own.
    EXPECT_TRUE(CNotebook::IsEmpty(notebook.GetSections()));
    EXPECT_TRUE(pSection->AddPage("a"));
    EXPECT_EQ(pSection->GetAddParity(), 1);
    // AddPage hands back the new page, and null for a name the section already has. The parity
    // flips only on a real addition: it goes 0 to 1 for "a", stays 1 for the repeat, and would
    // return to 0 with a second page.
    EXPECT_FALSE(pSection->AddPage("a"));
    EXPECT_EQ(pSection->GetAddParity(), 1);
    EXPECT_EQ(pSection->GetPageCount(), 1);
    EXPECT_FALSE(notebook.IsEmpty());
    // The newest spread: the last one alone while the count is odd, the last two when even.
    pSection->ShowNewestSpread();
    // With one page the newest spread starts at that page, 0. With three pages, below, it starts
    // at 2 and shows "c" alone; with two it would start at 0 and show both.
    EXPECT_EQ(pSection->GetSpread(), 0);
    pSection->AddPage("b");
    pSection->AddPage("c");
    pSection->ShowNewestSpread();
    EXPECT_EQ(pSection->GetSpread(), 2);
    EXPECT_FALSE(notebook.FindSectionByName("spells"));
    // An index past the sections gives null, just as an unknown name does in the line before, so
    // callers test the result instead of catching an exception.
    EXPECT_EQ(notebook.GetSectionAt(1), nullptr);
}

// A notebook place: the dialog's layer, "spells" with the pages "ab" (a text with padding and a picture) and "cd"
// (a text), and "notes"; every other layer is a section.
class NotebookPlace : public ::testing::Test {
protected:
    // Objects go into the layer named last, and InGroup takes the index of a group within that
    // layer: 0 is "ab" and 1 is "cd". The object with a "Text" string becomes a text block of its
    // page; the one without becomes a graphic.
    NotebookPlace()
    {
        m_game.SetLocaleStrings({{"SPELL_AB", "Fire"}, {"SPELL_CD", "Ice"}});
        m_place.Layer()->SetName("dlg");
        m_place.Object("book");
        m_place.Layer("spells");
        m_place.Group("ab");
        m_place.Object("text").String("Text", "SPELL_AB").Int("Padding", 6).At(10, 20).Size(100, 40).InGroup(0);
        m_place.Object("picture").At(5, 5).Size(20, 20).InGroup(0);
        m_place.Group("cd");
        m_place.Object("text").String("Text", "SPELL_CD").At(200, 20).Size(90, 30).InGroup(1);
        m_place.Layer("notes");
    }
    // Each call builds a separate notebook from the place as it stands at that moment, so a test
    // can add objects first, or make a second notebook to load a save into.
    CRefPtr<CNotebook> Make()
    {
        return CRefPtr<CNotebook>(new CNotebook(m_place.File(), nullptr, &m_game.GetLocaleManager(), nullptr, nullptr));
    }

    TestSupport::CRecordingPartGame m_game;
    TestSupport::CPlaceBuilder m_place;
};

TEST_F(NotebookPlace, EveryLayerButTheDialogsIsASection)
{
    const CRefPtr<CNotebook> pNotebook = Make();
    // Three layers less the one named "dlg" leave two sections, numbered in layer order from 0.
    ASSERT_EQ(pNotebook->GetSections().size(), 2u);
    EXPECT_STREQ(pNotebook->GetSectionAt(0)->GetName().CStr(), "spells");
    EXPECT_STREQ(pNotebook->GetSectionAt(1)->GetName().CStr(), "notes");
    pNotebook->SelectSectionByName("notes");
    EXPECT_EQ(pNotebook->GetCurrentSectionIndex(), 1);
    // A name that is no section leaves the open section alone. This differs from SelectSection,
    // where an index out of range closes the current one.
    pNotebook->SelectSectionByName("dlg");
    EXPECT_EQ(pNotebook->GetCurrentSectionIndex(), 1);
}

TEST_F(NotebookPlace, TheSaveHoldsTheOpenSectionAndEachSectionsPagesAndLoadingLaysThemOut)
{
    const CRefPtr<CNotebook> pNotebook = Make();
    pNotebook->GetSectionAt(0)->AddPage("ab");
    pNotebook->GetSectionAt(0)->AddPage("cd");
    pNotebook->SelectSection(1);
    const std::vector<uint8_t> bytes = Save(*pNotebook);
    // The layout, with little-endian integers: the open section (1); then for each section its
    // parity (0 after two additions), its page count (2) and each page name behind a one-byte
    // length ("ab", "cd"). "notes" adds parity 0 and count 0. Neither the number of sections nor
    // their names are stored, so sections are matched by order, and reordering the layers of the
    // place would put saved pages into the wrong section.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0x61, 0x62, 2, 0x63, 0x64,
                                           0, 0, 0, 0, 0, 0, 0, 0}));

    // The second notebook starts without pages, so everything checked below comes from the save
    // and from the place: the save gives the page names, the place their texts, rectangles and
    // pictures.
    const CRefPtr<CNotebook> pRestored = Make();
    Load(*pRestored, bytes);
    EXPECT_EQ(pRestored->GetCurrentSectionIndex(), 1);
    const CRefPtr<CNotebookSection> pSpells = pRestored->GetSectionAt(0);
    ASSERT_EQ(pSpells->GetPageCount(), 2);
    EXPECT_EQ(pSpells->GetAddParity(), 0);
    const CNotebookPage& ab = *pSpells->GetPageAt(0);
    // The save never held "Fire"; the load looked the page "ab" up in the place and its string
    // "SPELL_AB" up in the locale.
    EXPECT_EQ(ab.GetBlockTexts(), (std::vector<CString>{"Fire"}));
    EXPECT_EQ(ab.GetBlockPaddings(), (std::vector<int32_t>{6}));
    EXPECT_EQ(ab.GetBlockRects()[0].left, 10);
    // The block covers the object's rectangle: top 20 plus height 40 gives 60.
    EXPECT_EQ(ab.GetBlockRects()[0].bottom, 60);
    ASSERT_EQ(ab.GetGraphics().size(), 1u);
    EXPECT_STREQ(ab.GetGraphics()[0]->GetName().CStr(), "picture");
    const CNotebookPage& cd = *pSpells->GetPageAt(1);
    EXPECT_EQ(cd.GetBlockTexts(), (std::vector<CString>{"Ice"}));
    // The text of "cd" has no "Padding" property, which reads as 0.
    EXPECT_EQ(cd.GetBlockPaddings(), (std::vector<int32_t>{0}));

    // A repeated name in the save gives one page; a page count past the data ends the load with nothing changed.
    Load(*pRestored, CByteWriter().I32(0).I32(0).U32(2).U8(2).Bytes("ab").U8(2).Bytes("ab").I32(0).U32(0).Data());
    // Loading replaces the pages instead of adding to them: "cd" from the earlier load is gone.
    // The second "ab" is still read from the bytes, so the data of the next section stays aligned.
    EXPECT_EQ(pRestored->GetSectionAt(0)->GetPageCount(), 1);
    // Each page name takes at least its length byte, so a count of 1000 cannot fit in the single
    // byte left. The read fails on the count itself, before the section's pages are replaced.
    EXPECT_EQ(ErrorOf([&] { Load(*pRestored, CByteWriter().I32(0).I32(0).U32(1000).U8(1).Data()); }),
              "Archive serialization error: Cannot read 1000 bytes, 1 readed");
    EXPECT_EQ(pRestored->GetSectionAt(0)->GetPageCount(), 1);
}

TEST_F(NotebookPlace, APageWhoseObjectIsNoGroupCannotBeLaidOut)
{
    m_place.Layer("notes");
    m_place.Object("loose");
    const CRefPtr<CNotebook> pNotebook = Make();
    // AddPage accepts the name without looking at what kind of object it is; the type is checked
    // only when the layout is built, so the error appears there.
    pNotebook->GetSectionAt(1)->AddPage("loose");
    EXPECT_EQ(ErrorOf([&] { pNotebook->BuildTextLayout(); }),
              "Incompatible region type in 'loose', GroupObject requested");
}

// --- The strategy guide ---

// A guide over a place whose text area is 400 x 300 at (100, 50) and whose visible page is the area "clip", with
// thumbnails of 100 x 80 (the guide's sprites "tmb"); each test gives its guide file.
class StrategyGuide : public ::testing::Test {
protected:
    // The guide reads its file through the one global file manager. The manager is reset, switched
    // to loose files and pointed at the temporary folder, so that "xml/guide.xml" resolves to the
    // file Make writes.
    StrategyGuide()
    {
        m_game.SetLocaleStrings({});
        m_place.Layer("dlg");
        m_place.Object("text_rect").At(100, 50).Size(400, 300);
        m_place.Object("clip").At(90, 40).Size(420, 320);
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(m_dir.Path().c_str());
    }
    // This body runs before the members are destroyed, so the global manager drops the temporary
    // folder from its list while the folder still exists, and later tests do not inherit it.
    ~StrategyGuide() override { CFileManager::GetInstance().Reset(); }

    // Each call overwrites the same guide file, and the guide reads it while being constructed, so
    // guides made earlier are not affected. The size check confirms that the thumbnail size comes
    // from the "tmb" sprite, on which the grid numbers in the tests depend.
    CRefPtr<CStrategyGuide> Make(const std::string& xml)
    {
        m_dir.Write("xml/guide.xml", xml);
        CRefPtr<CStrategyGuide> pGuide(new CStrategyGuide(nullptr, nullptr, nullptr, nullptr, m_place.File(), nullptr,
                                                          m_pSprites.Get(), &m_game.GetLocaleManager()));
        EXPECT_FLOAT_EQ(pGuide->GetThumbSize().x, 100.0f);
        EXPECT_FLOAT_EQ(pGuide->GetThumbSize().y, 80.0f);
        return pGuide;
    }
    // A guide of one chapter with one page of these images, laid out as on a small or a large device.
    CGuideBulletElement& Page(const std::string& images, bool bSmall)
    {
        // The guide is kept in the member because the returned reference points to a page it owns.
        // The next call of Page replaces the guide, so a reference from an earlier call must not
        // be used after it.
        m_pGuide = Make("<g><toc><h2>T</h2><ul><li>One</li></ul></toc><guide><chapter><h2>C</h2><page>" + images +
                        "<ul><li>Text</li></ul></page></chapter></guide></g>");
        // Page 0 is the table of contents; the only content page is 1.
        auto& page = static_cast<CGuideBulletElement&>(*m_pGuide->GetPageAt(1));
        CXMLFile document;
        const std::string xml = "<page>" + images + "</page>";
        CMemFile file(xml.data(), static_cast<int>(xml.size()));
        document.Parse(file);
        // The images are read again from a document of their own, because this is the call that
        // takes the device size. The grids the tests expect list each image once.
        page.ReadImages(*document.GetRoot(), bSmall);
        Engine::Graphics::CTextRenderer renderer(static_cast<Engine::Graphics::CGraphics*>(nullptr));
        page.Layout(renderer);
        return page;
    }
    // "screenshot@(column,row)" of every image, in order.
    static std::vector<std::string> Grid(const CGuideBulletElement& page)
    {
        // Screenshots are counted from 0 while file names count from 1, so "shot01.jpg" at the
        // right column's top reads "0@0,0".
        std::vector<std::string> grid;
        for (const CRefPtr<CGuideImage>& pImage : page.GetImages())
            grid.push_back(std::to_string(pImage->GetScreenshot()) + "@" + std::to_string(pImage->GetColumn()) + "," +
                           std::to_string(pImage->GetRow()));
        return grid;
    }
    static std::string Images(const std::vector<int>& positions)
    {
        // The image at list index i is named with i + 1 and so comes back as screenshot i; Grid
        // output can be compared with the position list directly.
        std::string images;
        for (size_t i = 0; i < positions.size(); ++i)
            images += "<img position=\"" + std::to_string(positions[i]) + "\" src=\"shot0" + std::to_string(i + 1) +
                      ".jpg\"/>";
        return images;
    }

    TestSupport::CTempDir m_dir;
    TestSupport::CRecordingPartGame m_game;
    TestSupport::CPlaceBuilder m_place;
    CRefPtr<Engine::Graphics::CSprFile> m_pSprites = TestSupport::LoadSprFile(
        nullptr, "memory", {{"screens", {Content::SImage(640, 480)}}, {"tmb", {Content::SImage(100, 80)}}});
    // Members are destroyed in reverse order, so the guide, declared last, is released before the
    // sprites, the place and the locale manager it was built from.
    CRefPtr<CStrategyGuide> m_pGuide;
};

TEST_F(StrategyGuide, ChaptersLinkTheTableToTheirFirstPagesAndEntriesPastTheChaptersStayUnlinked)
{
    const CRefPtr<CStrategyGuide> pGuide =
        Make("<guide_file><toc><h2 short=\"TOC\">Contents</h2><ul><li>One</li><li>Two</li><li>Three</li></ul></toc>"
             "<guide><chapter><h2 short=\"C1\">Chapter one</h2><page><ul><li>a</li><li>b</li></ul></page>"
             "<page><ul/></page></chapter><chapter><h2>Two</h2></chapter></guide></guide_file>");
    // One table page and the two pages of the first chapter; the second chapter has none and adds
    // nothing.
    EXPECT_EQ(pGuide->GetPageCount(), 3);
    const auto& toc = static_cast<const CGuideTocPage&>(*pGuide->GetPageAt(0));
    ASSERT_EQ(toc.GetEntries().size(), 3u);
    EXPECT_EQ(toc.GetEntries()[0].GetFirstPage(), 1);
    // The second chapter links to 3, the index where its pages would begin, although it has no
    // page and GetPageAt(3) is null. A link other than -1 therefore does not promise a page.
    EXPECT_EQ(toc.GetEntries()[1].GetFirstPage(), 3);
    EXPECT_EQ(toc.GetEntries()[2].GetFirstPage(), -1);
    EXPECT_STREQ(toc.GetShortTitle().CStr(), "TOC");
    const CRefPtr<CGuidePageElement> pFirst = pGuide->GetPageAt(1);
    EXPECT_STREQ(pFirst->GetTitle().CStr(), "Chapter one");
    EXPECT_STREQ(pFirst->GetShortTitle().CStr(), "C1");
    EXPECT_EQ(pFirst->GetTexts(), (std::vector<CString>{"a", "b"}));
    EXPECT_FALSE(pGuide->GetPageAt(3));

    // More chapters than entries: the extra chapter is not linked and nothing is written past the entries.
    const CRefPtr<CStrategyGuide> pMore = Make("<g><toc><h2>T</h2><ul><li>One</li></ul></toc><guide>"
                                               "<chapter><h2>A</h2><page><ul/></page></chapter>"
                                               "<chapter><h2>B</h2><page><ul/></page></chapter></guide></g>");
    EXPECT_EQ(static_cast<const CGuideTocPage&>(*pMore->GetPageAt(0)).GetEntries().size(), 1u);
    // The extra chapter lacks only its link: its page is still counted, 1 + 1 + 1.
    EXPECT_EQ(pMore->GetPageCount(), 3);
}

TEST_F(StrategyGuide, MissingElementsAndBadImageNamesThrow)
{
    EXPECT_EQ(ErrorOf([&] { Make("<g><guide/></g>"); }), "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'toc'");
    // The list element itself is required. An empty one, as in the test above, is accepted and
    // gives a page without texts.
    EXPECT_EQ(ErrorOf([&] { Make("<g><toc><h2>T</h2><ul/></toc><guide><chapter><h2>A</h2><page/></chapter></guide></g>"); }),
              "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'ul'");
    EXPECT_EQ(Grid(Page("<img position=\"0\" src=\"shot07.jpg\"/>", false)), (std::vector<std::string>{"6@0,0"}));
    // "shot" has neither number nor extension and throws. "a.png" in the hit test further down has
    // an extension but no number, and gives index -1 instead.
    EXPECT_EQ(ErrorOf([&] { Page("<img position=\"0\" src=\"shot\"/>", false); }),
              "Unable to parse guide image file name 'shot'");
    // The largest number a frame index holds is still read; one digit more is no screenshot.
    EXPECT_EQ(Grid(Page("<img position=\"0\" src=\"shot2147483647.jpg\"/>", false)),
              (std::vector<std::string>{"2147483646@0,0"}));
    EXPECT_EQ(ErrorOf([&] { Page("<img position=\"0\" src=\"shot21474836470.jpg\"/>", false); }),
              "Unable to parse guide image file name 'shot21474836470.jpg'");
}

TEST_F(StrategyGuide, ThumbnailsFillTwoColumnsFromTheRightOrOneColumnInReadingOrderOnSmallDevices)
{
    struct SCase {
        std::vector<int> positions;
        bool bSmall;
        std::vector<std::string> grid;
    };
    // In two columns a position is a cell: column is position % 2 and row is position / 2, with
    // column 0 on the right. In one column the left cell of a pair comes before the right one, so
    // positions 0, 1, 2, 3 land in rows 1, 0, 3, 2. Positions 0, 2, 4 have no left partners and
    // close up to rows 0, 1, 2 with no gaps.
    const std::vector<SCase> cases = {
        {{0, 1, 2, 3}, false, {"0@0,0", "1@1,0", "2@0,1", "3@1,1"}},
        {{0, 1, 2, 3}, true, {"0@0,1", "1@0,0", "2@0,3", "3@0,2"}},
        {{0, 1, 2}, true, {"0@0,1", "1@0,0", "2@0,2"}},
        {{0, 2, 4}, true, {"0@0,0", "1@0,1", "2@0,2"}},
        {{0, 2, 4}, false, {"0@0,0", "1@0,1", "2@0,2"}},
        // Equal or falling positions step by one, never by zero.
        {{3, 3}, true, {"0@0,2", "1@0,2"}},
        {{4, 2}, true, {"0@0,5", "1@0,3"}},
    };
    for (const SCase& c : cases) {
        const CGuideBulletElement& page = Page(Images(c.positions), c.bSmall);
        EXPECT_EQ(Grid(page), c.grid) << c.positions.size() << " small " << c.bSmall;
    }
    // Column 0 stands at the right edge of the text area, rows 110 apart.
    const CGuideBulletElement& page = Page(Images({0, 1, 2}), false);
    EXPECT_EQ(page.GetColumnCount(), 2);
    // The area ends at 100 + 400 = 500, less the thumbnail's width of 100 gives 400. The second
    // column stands 130 further left, and row 1 lies at the area's top 50 plus 110.
    EXPECT_FLOAT_EQ(page.GetImages()[0]->GetX(), 400.0f);
    EXPECT_FLOAT_EQ(page.GetImages()[1]->GetX(), 270.0f);
    EXPECT_FLOAT_EQ(page.GetImages()[2]->GetY(), 160.0f);
}

TEST_F(StrategyGuide, ParagraphsBesideTheThumbnailsAreNarrowedAndThoseBelowUseTheFullWidth)
{
    const CGuideBulletElement& page = Page(Images({0, 1, 2}), false);
    // Two columns: 400 - 2 * 120 - 10.
    EXPECT_FLOAT_EQ(page.GetColumnWidth(50.0f), 150.0f);
    // The lowest thumbnail's top is 160: its bottom with the margin 250.
    EXPECT_FLOAT_EQ(page.GetImagesBottom(), 250.0f);
    // The limit itself belongs to the full width: 249 is still beside the thumbnails, while 250,
    // which is 160 + 80 + 10, is below them.
    EXPECT_FLOAT_EQ(page.GetColumnWidth(249.0f), 150.0f);
    EXPECT_FLOAT_EQ(page.GetColumnWidth(250.0f), 400.0f);
    // Without images nothing narrows the text, even at the top of the area. This call replaces the
    // guide, so the page reference from above is no longer used.
    EXPECT_FLOAT_EQ(Page("", false).GetColumnWidth(50.0f), 400.0f);
}

TEST_F(StrategyGuide, ThumbnailsAnswerHitTestsAtTheirScrolledPlaceUnlessTheyHaveNoPicture)
{
    CGuideBulletElement& page = Page("<img position=\"0\" src=\"a3.png\"/><img position=\"1\" src=\"a.png\"/>", false);
    // A start value that is neither a screenshot nor the "no number" index -1, so the 2 below can
    // only come from the hit test.
    int32_t nShot = -5;
    EXPECT_TRUE(page.HitTest({450.0f, 60.0f}, nShot));
    EXPECT_EQ(nShot, 2);
    // The second has no number: index -1, neither hit nor drawn.
    EXPECT_FALSE(page.HitTest({300.0f, 60.0f}, nShot));
    // Scrolling by -100 moves the first thumbnail from y 50..130 to -50..30. The old point at 60
    // now misses, and 30 hits on the bottom edge.
    page.ScrollTo(-100.0f);
    EXPECT_FALSE(page.HitTest({450.0f, 60.0f}, nShot));
    EXPECT_TRUE(page.HitTest({450.0f, 30.0f}, nShot));
}

TEST_F(StrategyGuide, TheTablesSpacingLeavesATenthOfTheAreaWithinItsLimits)
{
    // A tenth of the height 300 stays free, which leaves 270; less the 200 of text, 70 is shared
    // over ten entries, 7 whole pixels each. Text taller than the area gives a negative spacing,
    // held at -2, and a short table is held at 12. A single entry has nothing to be spaced from
    // and gets 0.
    EXPECT_EQ(CGuideTocPage::GetSpacing(300.0f, 200.0f, 10), 7);
    EXPECT_EQ(CGuideTocPage::GetSpacing(300.0f, 500.0f, 25), -2);
    EXPECT_EQ(CGuideTocPage::GetSpacing(300.0f, 20.0f, 2), 12);
    EXPECT_EQ(CGuideTocPage::GetSpacing(300.0f, 20.0f, 1), 0);
}

TEST_F(StrategyGuide, MeasuringAContentPageNeedsTheBullet)
{
    const CGuideBulletElement& page = Page("", false);
    Engine::Graphics::CTextRenderer renderer(static_cast<Engine::Graphics::CGraphics*>(nullptr));
    // Only Measure looks the bullet text up, and the fixture's locale is empty, so the layout done
    // in Page passed without it. The cast is allowed because the page itself is not const; only
    // this reference is.
    EXPECT_EQ(ErrorOf([&] { const_cast<CGuideBulletElement&>(page).Measure(renderer); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'STRATEGY_GUIDE_BULLET'");
}

// --- The dialogs ---

class BookDialogs : public ::testing::Test, protected TestSupport::CNullDesktop {
protected:
    BookDialogs()
    {
        graphics.m_videoMode.m_nWidth = 1024;
        graphics.m_videoMode.m_nHeight = 768;
        desktop.Create();
    }
    // Each object's "class" string tells the builder which control to create, and "id" is what
    // FindChild later searches for. The cast to T yields null if the control built is of another
    // class, so the tests assert the result before using it.
    template <class T>
    CRefPtr<T> Build(const char* pClass, const std::vector<std::pair<int32_t, const char*>>& children)
    {
        place.Layer(pClass);
        place.Object("dlg").Sprite(1).At(100, 100).Size(400, 200).String("class", pClass);
        for (const auto& [nId, pChildClass] : children)
            place.Object().Sprite(4).At(120, 150).Size(30, 30).String("class", pChildClass).Int("id", nId);
        CRefPtr<Engine::Controls::CBaseControl> pDialog =
            builder.CreateControls(CRefPtr<Engine::Controls::CBaseControl>(desktop.GetRoot()), place.Layer(), nullptr);
        return CRefPtr<T>(Engine::DynamicCast<T>(pDialog.Get()));
    }
};

TEST_F(BookDialogs, TheNotebookNumbersItsSpreadAndBlocksTheOpenTabOnly)
{
    const CRefPtr<CQuestNoteBookDlg> pDialog =
        Build<CQuestNoteBookDlg>("CQuestNoteBookDlg", {{1005, "CPuzzleAnimatedButton"},
                                                       {1006, "CPuzzleAnimatedButton"},
                                                       {1007, "CPuzzleAnimatedButton"},
                                                       {1008, "CPuzzleAnimatedButton"},
                                                       {1013, "CPuzzleStatic"},
                                                       {1014, "CPuzzleStatic"}});
    ASSERT_TRUE(pDialog);
    CRefPtr<CNotebook> pNotebook(new CNotebook);
    for (const char* pName : {"a", "b", "c"})
        pNotebook->AddSection(pName);
    const CRefPtr<CNotebookPage> pPage = pNotebook->GetSectionAt(2)->AddPage("p");
    pPage->AddTextBlock("Hello", {1, 2, 3, 4}, 5);
    pNotebook->SelectSection(2);
    pDialog->SetNotebook(pNotebook);
    pDialog->Refresh();
    // Page numbers count from 1, so spread 0 shows 1 and 2; the right number appears although the
    // section has a single page.
    EXPECT_STREQ(pDialog->FindChild(1013)->GetText().CStr(), "1");
    EXPECT_STREQ(pDialog->FindChild(1014)->GetText().CStr(), "2");
    EXPECT_EQ(pDialog->GetTexts(), (std::vector<CString>{"Hello"}));
    // The padding given to AddTextBlock arrives in the dialog as the step of that text.
    EXPECT_EQ(pDialog->GetTextSteps(), (std::vector<int32_t>{5}));
    // Collects those of the four tabs that refuse input. Comparing the whole list checks both that
    // the open tab is blocked and that the other three are free.
    const auto blocked = [&] {
        std::vector<int32_t> ids;
        for (const int32_t nId : {1005, 1006, 1007, 1008})
            if ((pDialog->FindChild(nId)->m_nStyle & Engine::Controls::STYLE_INPUT_BLOCKED) != 0)
                ids.push_back(nId);
        return ids;
    };
    // The open tab is the dialog's own state: section 2 is selected in the notebook, yet the
    // blocked tab is 1005 until SelectTab moves it.
    EXPECT_EQ(blocked(), (std::vector<int32_t>{1005}));
    auto* pButton = Engine::DynamicCast<CPuzzleAnimatedButton>(pDialog->FindChild(1005).Get());
    EXPECT_EQ(pButton->GetPhase(), 1);
    pDialog->SelectTab(1008);
    EXPECT_EQ(blocked(), (std::vector<int32_t>{1008}));

    // Half way in alpha through its show, which eases out (1 - (1 - t)^2 over its second).
    pDialog->Show();
    pDialog->Update(0.0, 0.0);
    // Solving 1 - (1 - t)^2 = 0.5 gives t = 1 - sqrt(0.5), about 0.293 seconds.
    const double dHalf = 1.0 - std::sqrt(0.5);
    pDialog->Update(dHalf, dHalf);
    ASSERT_FLOAT_EQ(pDialog->GetAlpha(), 0.5f);
    // At alpha 0.5 the content is at 0.5^4 = 0.0625, so it appears well after the frame. The
    // bookmark's alpha is on a scale of 255: 127.5, cut to 127.
    EXPECT_FLOAT_EQ(pDialog->GetContentAlpha(), 0.0625f);
    EXPECT_EQ(pDialog->GetBookmarkAlpha(), 127);
    // Answers go to the notebook's own result.
    pDialog->FindChild(1006)->SetFocus();
    EXPECT_TRUE(pDialog->OnCommand(1006, 0));
    EXPECT_EQ(pDialog->GetAnswer(), 1006);
    EXPECT_EQ(pDialog->GetResult(), 0);
}

TEST_F(BookDialogs, TheGuideNumbersItsPageThroughTheLocaleText)
{
    const CRefPtr<CQuestGuideDlg> pDialog =
        Build<CQuestGuideDlg>("CQuestGuideDlg", {{1015, "CPuzzleStatic"}, {1102, "CPuzzleStatic"}});
    ASSERT_TRUE(pDialog);
    TestSupport::CRecordingPartGame game;
    game.SetLocaleStrings({});
    TestSupport::CRecordingPartGame numbered;
    numbered.SetLocaleStrings({{"STRATEGY_GUIDE_PAGE", "- %d -"}});
    TestSupport::CRecordingPartGame odd;
    odd.SetLocaleStrings({{"STRATEGY_GUIDE_PAGE", "%s %d"}});
    // The same guide file read under each of the three locales.
    std::vector<CRefPtr<CStrategyGuide>> guides;
    {
        // The guides read their file while being constructed, so the folder and the file manager's
        // settings are needed only inside this block.
        TestSupport::CTempDir dir;
        dir.Write("xml/guide.xml", "<g><toc><h2>T</h2><ul/></toc><guide/></g>");
        CFileManager& files = CFileManager::GetInstance();
        files.Reset();
        files.SetLooseFiles(true);
        files.GetFolders().push_back(dir.Path().c_str());
        for (TestSupport::CRecordingPartGame* pLocale : {&game, &numbered, &odd})
            guides.emplace_back(new CStrategyGuide(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   &pLocale->GetLocaleManager()));
        files.Reset();
    }
    pDialog->SetGuide(guides[0]);
    // SetGuide takes a guide whose locale lacks the text; the lookup happens in Open, which
    // throws. The dialog can still be given another guide and opened afterwards, as the next lines
    // do.
    EXPECT_EQ(ErrorOf([&] { pDialog->Open(); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'STRATEGY_GUIDE_PAGE'");
    pDialog->SetGuide(guides[1]);
    pDialog->Open();
    EXPECT_STREQ(pDialog->FindChild(1015)->GetText().CStr(), "- 1 -");
    // The text is data: a conversion of another kind stays as written.
    pDialog->SetGuide(guides[2]);
    // Rewrites the number under the new guide's locale without opening the dialog again.
    pDialog->SetPageNumberText();
    EXPECT_STREQ(pDialog->FindChild(1015)->GetText().CStr(), "%s 1");
    // No place: no visible page and no page size.
    const Engine::Geometry::CRect clip = pDialog->GetClipRect();
    EXPECT_FLOAT_EQ(clip.right - clip.left, 0.0f);
}

}  // namespace
