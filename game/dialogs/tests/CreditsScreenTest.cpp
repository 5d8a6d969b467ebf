/*
 * Runs the credits screen over item lists written as raw markup and checks what the items become,
 * how the column moves and when the screen ends. A test opens content holding its items, has the
 * screen's state made and flagged, shows the screen and then steps Update by hand with 0.1 s
 * steps. Time and mouse buttons come from the test alone, so fade and scroll can be worked out
 * beforehand. GetResult() stays 0 while the credits run and turns 1 at their end.
 */
#include "game/dialogs/screens/CreditsScreen.h"
#include "game/dialogs/tests/ScreenFixture.h"

namespace {

class CreditsScreen : public CScreenFixture {
protected:
    // Content must be open already. The scroller file is read in here and not in Open, which is
    // why the broken-file cases at the end expect their errors from this call. The flag goes on
    // the state before Show, as the items have taken their form by the time it returns.
    CCreditsScreen& ShowCredits(bool bPictures) {
        Engine::CRefPtr<Engine::CGameState> pState = Engine::GetGameScreenMakers().pCreditsScreen(&m_app);
        Engine::ScreenView<Engine::ICreditsScreen>(pState.Get())->SetShownFromMenu(bPictures);
        return Show<CCreditsScreen>(pState);
    }
    CCreditsScreen& OpenWithItems(const std::string& items, bool bPictures) {
        Content::SScreensData data;
        data.scrollerItems = items;
        Open(data);
        return ShowCredits(bPictures);
    }
};

TEST_F(CreditsScreen, ItemsTakeTheirFormByThePicturesFlag) {
    const std::string items = "<i type=\"text_or_pic\" font=\"2\" text_id=\"2\" spr=\"logo\" file=\"a.png\" fps=\"12\"/>"
                              "<i type=\"space_text_or_pic\" height_pic=\"100\" height_text=\"40\"/>"
                              "<i type=\"unknown\" height=\"70\"/>";
    struct SCase {
        bool bPictures;
        int32_t nFirstKind;
        int32_t nSpace;
    };
    for (const SCase& c : {SCase{true, CCreditsItem::KIND_PICTURE, 100}, SCase{false, CCreditsItem::KIND_TEXT, 40}}) {
        SCOPED_TRACE(c.bPictures);
        CCreditsScreen& credits = OpenWithItems(items, c.bPictures);
        const std::vector<CCreditsItem>& list = credits.GetScroller().GetItems();
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0].m_nKind, c.nFirstKind);
        if (c.bPictures) {
            EXPECT_EQ(list[0].m_sSprName, "logo");
            EXPECT_EQ(list[0].m_sFile, "a.png");
            EXPECT_FLOAT_EQ(list[0].m_fFps, 12.0f);
            EXPECT_EQ(list[0].m_nHeight, 64);
            EXPECT_NE(list[0].m_pSprite, nullptr);
        } else {
            EXPECT_EQ(list[0].m_nFont, 2);
            // Text id 2 is looked up under the key SCROLLER_2, built like the SCROLLER_7 of the
            // error at the end.
            EXPECT_EQ(list[0].m_sText, "A");
            EXPECT_TRUE(list[0].m_pFont);
        }
        EXPECT_EQ(list[1].m_nKind, CCreditsItem::KIND_SPACE);
        EXPECT_EQ(list[1].m_nHeight, c.nSpace);
        // The third item's own height of 70 is ignored: an unknown type becomes a gap of 10.
        EXPECT_EQ(list[2].m_nKind, CCreditsItem::KIND_SPACE);
        EXPECT_EQ(list[2].m_nHeight, 10);
    }
}

TEST_F(CreditsScreen, TheColumnWaitsForTheFadeInThenScrollsAtSeventyFivePixelsASecond) {
    // 3020 pixels of gaps need over 40 s at 75 pixels a second, so the credits cannot end within
    // the 11 s run here.
    CCreditsScreen& credits = OpenWithItems("<i type=\"space\" height=\"20\"/><i type=\"space\" height=\"3000\"/>", true);
    const std::vector<CCreditsItem>& list = credits.GetScroller().GetItems();
    double t = 0.0;
    for (int i = 0; i < 10; ++i, t += 0.1) {
        credits.Update(t, 0.1);
        EXPECT_FLOAT_EQ(list[0].m_fY, 384.0f);
    }
    EXPECT_FLOAT_EQ(credits.GetScroller().GetFade(), 1.0f);
    // 100 steps of 0.1 s at 75 pixels a second move the column 750 pixels; the tolerance below
    // takes up float rounding.
    for (int i = 0; i < 100; ++i, t += 0.1)
        credits.Update(t, 0.1);
    EXPECT_NEAR(list[0].m_fY, 384.0f - 750.0f, 0.01f);
    EXPECT_NEAR(list[1].m_fY, 384.0f - 750.0f + 20.0f, 0.01f);
    EXPECT_EQ(credits.GetResult(), 0);
}

TEST_F(CreditsScreen, ARightClickInTheFadeInTurnsItAroundWhileALeftClickThereIsIgnored) {
    CCreditsScreen& credits = OpenWithItems("<i type=\"space\" height=\"3000\"/>", true);
    for (int i = 0; i < 5; ++i)
        credits.Update(0.1 * i, 0.1);
    m_app.SetButton(0, true, false);
    // The fade gains 0.1 a step: five steps gave 0.5 and this one gives 0.6, still rising after
    // the left click.
    credits.Update(0.5, 0.1);
    m_app.ReleaseButtons();
    EXPECT_FALSE(credits.GetScroller().IsLeaving());
    EXPECT_NEAR(credits.GetScroller().GetFade(), 0.6f, 1e-5f);
    m_app.SetButton(1, true, false);
    credits.Update(0.6, 0.1);
    m_app.ReleaseButtons();
    EXPECT_TRUE(credits.GetScroller().IsLeaving());
    // The press counts after this update's fade; from the next one the fade falls to 0, and then the credits end.
    EXPECT_NEAR(credits.GetScroller().GetFade(), 0.7f, 1e-5f);
    credits.Update(0.7, 0.1);
    EXPECT_NEAR(credits.GetScroller().GetFade(), 0.6f, 1e-5f);
    int nUpdates = 0;
    for (; nUpdates < 20 && credits.GetResult() == 0; ++nUpdates)
        credits.Update(0.8 + 0.1 * nUpdates, 0.1);
    EXPECT_EQ(credits.GetResult(), 1);
    // From 0.6 the fade needs six steps of 0.1; rounding may leave a tiny rest that takes a
    // seventh.
    EXPECT_GE(nUpdates, 6);
    EXPECT_LE(nUpdates, 7);
}

TEST_F(CreditsScreen, EndsOnceTheLastItemHasLeftTheTop) {
    // Started at 384, the 40-pixel gap's centre passes the top after (384 + 20) / 75 s of scrolling.
    CCreditsScreen& credits = OpenWithItems("<i type=\"space\" height=\"40\"/>", true);
    double t = 0.0;
    for (; t < 20.0 && credits.GetResult() == 0; t += 0.1)
        credits.Update(t, 0.1);
    // The end is due at 1 s of fade plus 404 / 75 = 5.39 s. The loop sees it at a whole step and t
    // has moved on once more by then, hence the 0.15.
    EXPECT_NEAR(t, 1.0 + 404.0 / 75.0, 0.15);
}

TEST_F(CreditsScreen, BrokenFilesAreRefusedAndMissingPartsReadAsNothing) {
    // Without items, or with a top element and no list, the credits end at their first update.
    for (const char* pItems : {"", "</items><items>"}) {
        SCOPED_TRACE(pItems);
        CCreditsScreen& credits = OpenWithItems(pItems, true);
        credits.Update(0.0, 0.1);
        EXPECT_EQ(credits.GetResult(), 1);
    }
    // A number that is missing reads 0; a font outside 0-2 is neither measured nor drawn.
    CCreditsScreen& credits = OpenWithItems("<i type=\"space\"/><i type=\"text\" text_id=\"1\"/>"
                                            "<i type=\"text\" font=\"3\" text_id=\"1\"/>",
                                            false);
    const std::vector<CCreditsItem>& list = credits.GetScroller().GetItems();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].m_nHeight, 0);
    EXPECT_EQ(list[1].m_nFont, 0);
    EXPECT_TRUE(list[1].m_pFont);
    // The item with font 3 stays in the list, without a font and with height 0.
    EXPECT_FALSE(list[2].m_pFont);
    EXPECT_EQ(list[2].m_nHeight, 0);

    EXPECT_EQ(ErrorOf([&] { OpenWithItems("<i type=\"text\" font=\"0\" text_id=\"7\"/>", false); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'SCROLLER_7'");
    Content::SScreensData data;
    data.folder = "without-file/";
    data.omit = {"xml/scroller.xml"};
    Open(data);
    EXPECT_EQ(ErrorOf([&] { ShowCredits(false); }),
              "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/scroller.xml'");
    data.folder = "broken-file/";
    // data.omit still names this file from the case before, so Open does not write a good one over
    // the broken one.
    Content::WriteContentFile(m_dir.Path(), "broken-file/xml/scroller.xml", "not xml");
    Open(data);
    EXPECT_EQ(ErrorOf([&] { ShowCredits(false); }), "CXMLFile::Parse(...) : FAILED : Can't parse xml file");
}

}  // namespace
