/*
 * Checks a text field from three sides: its key logic called directly, the messages that reach it
 * through dispatch, and the quads it draws. Tests read the caret index and the selection ends
 * straight from the edit's fields, and also write them to set up a state. The clipboard and the
 * text-input flag live in a fake application, which the edit reaches by way of the desktop and its
 * renderer. Letter widths come from the test font, so caret and glyph positions are multiples of
 * 10 from the text's left edge.
 */
#include "engine/controls/Edit.h"
#include "engine/controls/tests/ControlsTestFont.h"
#include "engine/controls/tests/JournalControl.h"
#include "tests/support/FakeAppContext.h"
#include "tests/support/FakeSystemServices.h"
#include "tests/support/PlaceBuilder.h"

#include <string>
#include <tuple>
#include <vector>

namespace ControlsTests {
namespace {

using namespace Engine::Controls;
using Engine::CRefPtr;

// Key numbers as they arrive in m_nKey; typed characters travel apart from them, in m_nChar.
constexpr int32_t kBackspace = 14;
constexpr int32_t kEnter = 28;
constexpr int32_t kHome = 199;
constexpr int32_t kLeft = 203;
constexpr int32_t kRight = 205;
constexpr int32_t kEnd = 207;
constexpr int32_t kDelete = 211;

// Passes the stored length explicitly, so the copy does not depend on a terminating zero.
std::u16string Text(CEdit& edit) {
    const Engine::CWString& text = edit.GetEditText();
    return std::u16string(text.CStr(), static_cast<size_t>(text.GetLength()));
}

std::string Utf8(const std::u16string& text) {
    Engine::CWString wide;
    wide.AssignBuffer(text.data(), static_cast<int32_t>(text.size()));
    return Engine::WideToUtf8(wide).CStr();
}

// An edit of 100 x 30 at (10, 10) in a dialog at (100, 100), in a desktop whose renderer belongs to a fake
// application (the clipboard and the text-input flag). The test font has 10-pixel letters, no digits and 20-pixel
// lines, so the text line starts 5 pixels down.
class EditTest : public ::testing::Test {
protected:
    EditTest() : graphics(app.Graphics()), desktop(&graphics) {
        // The screen size has to be set before Create, which lays the root over it.
        graphics.m_videoMode.m_nWidth = 800;
        graphics.m_videoMode.m_nHeight = 600;
        desktop.Create();
        pDialog = MakeControl(journal, "dialog", &desktop, desktop.GetRoot(), 100, 100, 400, 400, STYLE_VISIBLE);
        pFont = MakeTestFont(&graphics);
        // Edits made later under the dialog find their font through it, which is why MakeEdit sets
        // none.
        pDialog->SetFontRecursive(pFont.Get(), false);
    }

    // With a place object, position and size come from that object and the fixed rectangle is not
    // used. Style and id are the same on both paths.
    CRefPtr<CEdit> MakeEdit(const char* sText = "", PlaceSDK::CPlaceObject* pObject = nullptr) {
        CRefPtr<CEdit> pEdit(new CEdit());
        if (pObject)
            pEdit->CreateFromPlaceObject(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), pObject, nullptr,
                                         Engine::CString(sText), CEdit::kDefaultStyle, 5);
        else
            pEdit->Create(&desktop, CRefPtr<CBaseControl>(pDialog.Get()), 10, 10, 100, 30, Engine::CString(sText),
                          CEdit::kDefaultStyle, 5);
        return pEdit;
    }
    static bool Send(CEdit& edit, int32_t nKind, char16_t nChar = 0, int32_t nKey = 0, int32_t x = 0) {
        CControlMessage message{};
        message.m_nKind = nKind;
        message.m_nChar = nChar;
        message.m_nKey = nKey;
        message.m_nX = x;
        // Half way down the text line, which runs from 5 to 25, so mouse tests need to vary x
        // alone.
        message.m_nY = 15;
        message.m_pTarget = &edit;
        return CControlMessage::Dispatch(message, CRefPtr<CBaseControl>(&edit));
    }
    static std::tuple<int32_t, int32_t, int32_t, int32_t> Caret(const CEdit& edit) {
        return {edit.m_rcCaret.left, edit.m_rcCaret.top, edit.m_rcCaret.right, edit.m_rcCaret.bottom};
    }
    std::string& Clipboard() { return app.Services().m_clipboard; }

    // The desktop's controls write into the journal until the desktop is gone.
    CJournal journal;
    // Declared before graphics and desktop, because members are initialised in declaration order
    // and both depend on it. Destruction runs the other way, so the desktop is gone before the
    // application.
    TestSupport::CFakeAppContext app;
    TestSupport::CGraphics_Null& graphics;
    CDesktopManager desktop;
    TestSupport::CPlaceBuilder place;
    CRefPtr<Engine::Graphics::CFont> pFont;
    CRefPtr<CJournalControl> pDialog;
};

TEST_F(EditTest, EditKeysChangeTextCaretAndSelection) {
    struct SStep {
        char16_t ch;
        // Holds -1 for a step that types a character and has no key.
        int32_t key;
        int32_t modifiers;
    };
    struct SCase {
        const char* name;
        const char* text;
        // The selection runs from selStart up to but not including selEnd. A maxLength of -1 sets
        // no limit.
        int32_t caret, selStart, selEnd, maxLength;
        std::vector<SStep> steps;
        std::u16string expText;
        // A selection of (-1, -1) stands for none, wherever its equal ends are.
        int32_t expCaret, expSelStart, expSelEnd;
        // What the last step returned; the results of earlier steps are not checked.
        bool handled;
    };
    const SStep kShiftLeft{0, kLeft, MOD_SHIFT};
    // While shift is held, the end away from the caret stays put. From caret 4 in abcd, two steps
    // left give caret 2 and selection 2 to 4; a step right then moves the caret to 3 and shrinks
    // the selection to 3 to 4.
    const std::vector<SCase> cases = {
        {"full field keeps its text", "abc", 3, 3, 3, 3, {{u'x', -1, 0}}, u"abc", 3, -1, -1, true},
        {"typing replaces the selection", "abc", 2, 1, 2, 3, {{u'x', -1, 0}}, u"axc", 2, -1, -1, true},
        {"typing inserts at the caret", "ab", 1, 1, 1, -1, {{u'x', -1, 0}}, u"axb", 2, -1, -1, true},
        {"a rejected character still removes the selection", "ab", 1, 0, 1, -1, {{u'#', -1, 0}}, u"b", 0, -1, -1,
         true},
        {"shift+left twice selects two", "abcd", 4, 4, 4, -1, {kShiftLeft, kShiftLeft}, u"abcd", 2, 2, 4, true},
        {"shift+right then shrinks it", "abcd", 4, 4, 4, -1, {kShiftLeft, kShiftLeft, {0, kRight, MOD_SHIFT}},
         u"abcd", 3, 3, 4, true},
        {"shift+right from the start grows forward", "abcd", 0, 0, 0, -1,
         {{0, kRight, MOD_SHIFT}, {0, kRight, MOD_SHIFT}}, u"abcd", 2, 0, 2, true},
        {"left without shift drops the selection", "abc", 1, 1, 3, -1, {{0, kLeft, 0}}, u"abc", 0, -1, -1, true},
        {"right at the end is handled", "abc", 3, 3, 3, -1, {{0, kRight, 0}}, u"abc", 3, -1, -1, true},
        {"backspace at 0 changes nothing", "abc", 0, 0, 0, -1, {{0, kBackspace, 0}}, u"abc", 0, -1, -1, true},
        {"backspace deletes before the caret", "abc", 2, 2, 2, -1, {{0, kBackspace, 0}}, u"ac", 1, -1, -1, true},
        {"backspace deletes the selection", "abcd", 3, 1, 3, -1, {{0, kBackspace, 0}}, u"ad", 1, -1, -1, true},
        {"delete at the caret", "abc", 1, 1, 1, -1, {{0, kDelete, 0}}, u"ac", 1, -1, -1, true},
        {"delete at the end", "abc", 3, 3, 3, -1, {{0, kDelete, 0}}, u"abc", 3, -1, -1, true},
        {"delete removes the selection", "abc", 3, 1, 3, -1, {{0, kDelete, 0}}, u"a", 1, -1, -1, true},
        {"home clears the selection", "abc", 3, 1, 3, -1, {{0, kHome, 0}}, u"abc", 0, -1, -1, true},
        {"end clears the selection", "abc", 1, 0, 2, -1, {{0, kEnd, 0}}, u"abc", 3, -1, -1, true},
        {"other keys are left alone", "abc", 1, 0, 2, -1, {{0, kEnter, 0}}, u"abc", 1, 0, 2, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRefPtr<CEdit> pEdit = MakeEdit(c.text);
        // Creation puts the caret at the end of the text, so the case's own state is written over
        // it.
        pEdit->m_nCaret = c.caret;
        pEdit->m_nSelStart = c.selStart;
        pEdit->m_nSelEnd = c.selEnd;
        pEdit->m_nMaxLength = c.maxLength;
        bool bHandled = false;
        for (const SStep& step : c.steps)
            bHandled = pEdit->EditKey(step.ch, step.key, step.modifiers);
        EXPECT_EQ(Utf8(Text(*pEdit)), Utf8(c.expText));
        EXPECT_EQ(pEdit->m_nCaret, c.expCaret);
        if (c.expSelStart < 0)
            EXPECT_EQ(pEdit->m_nSelStart, pEdit->m_nSelEnd);
        else
            EXPECT_EQ(std::make_pair(pEdit->m_nSelStart, pEdit->m_nSelEnd),
                      std::make_pair(c.expSelStart, c.expSelEnd));
        EXPECT_EQ(bHandled, c.handled);
        // The caret rectangle follows the caret.
        if (c.handled) {
            EXPECT_EQ(pEdit->m_rcCaret.left, c.expCaret * 10);
        }
        // Takes the edit out of the dialog, so that the cases do not pile up in it.
        pEdit->Destroy();
    }
}

TEST_F(EditTest, KeysAndCharactersArriveAsMessagesAndTheUtf8TextIsDropped) {
    CRefPtr<CEdit> pEdit = MakeEdit("ab");
    EXPECT_EQ(pEdit->m_nCaret, 2);
    // Two letters of 10 pixels put the caret at x 20; it is 2 wide and as tall as the line.
    EXPECT_EQ(Caret(*pEdit), std::make_tuple(20, 5, 22, 25));
    EXPECT_TRUE(Send(*pEdit, CM_CHAR, u'c'));
    EXPECT_TRUE(Send(*pEdit, CM_KEYDOWN, 0, kLeft));
    // The arrow has moved the caret between b and c, so x goes in before the c.
    EXPECT_TRUE(Send(*pEdit, CM_CHAR, u'x'));
    EXPECT_EQ(Utf8(Text(*pEdit)), "abxc");
    EXPECT_TRUE(pEdit->GetText().IsEmpty());
    // SetText starts over at the end of the new text.
    pEdit->m_nSelStart = 0;
    // A selection left over from the old text, which SetText must not carry into the new one.
    pEdit->m_nSelEnd = 1;
    pEdit->SetText(Engine::CString("hello"));
    EXPECT_EQ(Utf8(Text(*pEdit)), "hello");
    EXPECT_EQ(std::make_tuple(pEdit->m_nCaret, pEdit->m_nSelStart == pEdit->m_nSelEnd), std::make_tuple(5, true));
    pEdit->Clear();
    EXPECT_EQ(std::make_tuple(Text(*pEdit), pEdit->m_nCaret), std::make_tuple(std::u16string(), 0));
}

TEST_F(EditTest, FilterRejectsControlCodesMissingGlyphsAndCharactersOutsideTheAllowedSet) {
    CRefPtr<CEdit> pEdit = MakeEdit();
    const std::vector<std::tuple<const char*, char16_t, char16_t>> everything = {
        {"letter", u'a', u'a'}, {"tab", u'\t', 0}, {"code 31", char16_t{31}, 0}, {"no glyph", u'#', 0}};
    for (const auto& [name, in, out] : everything) {
        SCOPED_TRACE(name);
        EXPECT_EQ(pEdit->FilterChar(in), out);
    }
    desktop.SetAllowedChars(Engine::CString("abc"));
    EXPECT_TRUE(desktop.IsCharAllowed(u'b'));
    EXPECT_EQ(pEdit->FilterChar(u'b'), u'b');
    // The test font covers letters, so here it is the allowed set that turns d away. EditKey
    // applies the same filter, which leaves the text empty below.
    EXPECT_EQ(pEdit->FilterChar(u'd'), 0);
    pEdit->EditKey(u'd', -1, 0);
    EXPECT_TRUE(Text(*pEdit).empty());
    desktop.SetAllowedChars(Engine::CString(""));
    EXPECT_EQ(pEdit->FilterChar(u'd'), u'd');

    // Without any font nothing is measured and nothing passes.
    pDialog->SetFontRecursive(nullptr, true);
    EXPECT_EQ(pEdit->FilterChar(u'a'), 0);
    EXPECT_EQ(pEdit->TextWidth(3), 0.0f);
}

TEST_F(EditTest, ClipboardCopyCutAndPasteThroughTheApplication) {
    CRefPtr<CEdit> pEdit = MakeEdit("hello");
    pEdit->m_nSelStart = 1;
    pEdit->m_nSelEnd = 3;
    // The codes 3, 24 and 22 are what Ctrl+C, Ctrl+X and Ctrl+V produce as characters, so these
    // commands come in as CM_CHAR and not as keys.
    EXPECT_TRUE(Send(*pEdit, CM_CHAR, 3));
    EXPECT_EQ(Clipboard(), "el");
    EXPECT_EQ(Utf8(Text(*pEdit)), "hello");
    EXPECT_TRUE(Send(*pEdit, CM_CHAR, 24));
    EXPECT_EQ(Clipboard(), "el");
    EXPECT_EQ(Utf8(Text(*pEdit)), "hlo");
    // After a cut the caret falls back to where the selection began.
    EXPECT_EQ(pEdit->m_nCaret, 1);

    // The tab is dropped.
    Clipboard() = "a\tb";
    EXPECT_TRUE(Send(*pEdit, CM_CHAR, 22));
    EXPECT_EQ(Utf8(Text(*pEdit)), "hablo");
    // The paste went in at caret 1, and its two remaining letters move the caret to 3. Both
    // selection ends follow it, so nothing stays selected.
    EXPECT_EQ(std::make_tuple(pEdit->m_nCaret, pEdit->m_nSelStart, pEdit->m_nSelEnd), std::make_tuple(3, 3, 3));

    // The selection makes room, and the paste stops at the limit.
    pEdit->SetText(Engine::CString("abcd"));
    // Removing bc leaves two letters, so a limit of 5 has room for three of the four: x, y and z
    // go in after the a and the w is lost. The caret ends behind the z, at 4.
    pEdit->m_nMaxLength = 5;
    pEdit->m_nCaret = 3;
    pEdit->m_nSelStart = 1;
    pEdit->m_nSelEnd = 3;
    Clipboard() = "xyzw";
    pEdit->OnPaste();
    EXPECT_EQ(Utf8(Text(*pEdit)), "axyzd");
    EXPECT_EQ(pEdit->m_nCaret, 4);
    EXPECT_EQ(Caret(*pEdit), std::make_tuple(40, 5, 42, 25));
}

TEST_F(EditTest, FocusShowsTheTextInputAndLosingItDropsTheSelection) {
    CRefPtr<CEdit> pEdit = MakeEdit("abc");
    auto pOther = MakeControl(journal, "other", &desktop, pDialog.Get(), 200, 0, 50, 50, kChildVisible);
    ASSERT_TRUE(pEdit->SetFocus());
    EXPECT_TRUE(app.IsTextInputShown());
    EXPECT_EQ(desktop.GetCaretOwner(), pEdit.Get());
    pEdit->m_nSelStart = 0;
    pEdit->m_nSelEnd = 2;
    ASSERT_TRUE(pOther->SetFocus());
    EXPECT_FALSE(app.IsTextInputShown());
    EXPECT_EQ(pEdit->m_nSelStart, pEdit->m_nSelEnd);
    EXPECT_NE(desktop.GetCaretOwner(), pEdit.Get());

    // Update keeps the text input in step with the focused edit's visibility.
    ASSERT_TRUE(pEdit->SetFocus());
    // Here the parent is hidden and the edit's own style is untouched, so the edit has to take its
    // parents into account. The bit is changed directly, and the next Update picks it up.
    pDialog->m_nStyle &= ~STYLE_VISIBLE;
    pEdit->Update(1.0, 0.1);
    EXPECT_FALSE(app.IsTextInputShown());
    pDialog->m_nStyle |= STYLE_VISIBLE;
    pEdit->Update(1.1, 0.1);
    EXPECT_TRUE(app.IsTextInputShown());
}

TEST_F(EditTest, ClicksPlaceTheCaretAndDraggingSelectsFromTheAnchor) {
    CRefPtr<CEdit> pEdit = MakeEdit("abcdef");
    // A click goes to the nearest gap between letters. The middle of the second letter is at x 15,
    // so 14 gives 1 and 16 gives 2. Points beyond the text are held to its ends: -5 gives 0 and 95
    // gives 6.
    for (const auto& [x, caret] : {std::pair{16, 2}, std::pair{14, 1}, std::pair{-5, 0}, std::pair{95, 6}}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Send(*pEdit, CM_LBUTTONDOWN, 0, 0, x));
        EXPECT_EQ(pEdit->m_nCaret, caret);
        EXPECT_EQ(Caret(*pEdit), std::make_tuple(caret * 10, 5, caret * 10 + 2, 25));
        EXPECT_EQ(desktop.GetCapture(), pEdit.Get());
    }
    // The press at 14 fixes the anchor at 1. Dragging to 36 lands on 4 and selects 1 to 4.
    // Dragging back past the anchor to 3 lands on 0 and selects 0 to 1: the ends stay in rising
    // order while the caret sits on the left.
    Send(*pEdit, CM_LBUTTONDOWN, 0, 0, 14);
    Send(*pEdit, CM_MOUSEMOVE, 0, 0, 36);
    EXPECT_EQ(std::make_tuple(pEdit->m_nSelStart, pEdit->m_nSelEnd, pEdit->m_nCaret), std::make_tuple(1, 4, 4));
    Send(*pEdit, CM_MOUSEMOVE, 0, 0, 3);
    EXPECT_EQ(std::make_tuple(pEdit->m_nSelStart, pEdit->m_nSelEnd, pEdit->m_nCaret), std::make_tuple(0, 1, 0));
    // Keys wait while the mouse drags.
    Send(*pEdit, CM_CHAR, u'z');
    EXPECT_EQ(Utf8(Text(*pEdit)), "abcdef");
    Send(*pEdit, CM_LBUTTONUP, 0, 0, 3);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
    EXPECT_EQ(pEdit->m_nDragAnchor, 0);
    // Without the capture the pointer no longer selects.
    Send(*pEdit, CM_MOUSEMOVE, 0, 0, 50);
    // Releasing the button ended the drag but kept the selection as it was.
    EXPECT_EQ(std::make_tuple(pEdit->m_nSelStart, pEdit->m_nSelEnd), std::make_tuple(0, 1));

    EXPECT_TRUE(Send(*pEdit, CM_SETCURSOR));
    EXPECT_EQ(desktop.GetCursorId(), CEdit::kCursorText);
}

TEST_F(EditTest, DrawingFillsTheBackgroundThenTheSelectionThenTheText) {
    ASSERT_TRUE(graphics.CreateQuadBatch());
    CRefPtr<CEdit> pEdit = MakeEdit("abcd");
    pEdit->m_nSelStart = 1;
    pEdit->m_nSelEnd = 3;
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    using Q = std::tuple<float, float, float, float, uint32_t>;
    std::vector<Q> quads;
    for (const SDrawnQuad& quad : QuadsDrawn(graphics))
        quads.emplace_back(quad.left, quad.top, quad.right, quad.bottom, quad.color);
    // The edit's client area covers (110, 110) to (210, 140); the line runs from y 115 to 135.
    ASSERT_GE(quads.size(), 6u);
    EXPECT_EQ(quads[0], (Q{110, 110, 210, 140, 0xFFFFFFFFu}));
    // The selection from 1 to 3 starts at 110 + 10 = 120 and ends at 110 + 30 = 140.
    EXPECT_EQ(quads[1], (Q{120, 115, 140, 135, 0xFFC56A31u}));
    std::vector<Q> text;
    for (const Q& quad : quads) {
        // The letters are picked out by their colour, so other quads drawn among them do not
        // disturb the list.
        if (std::get<4>(quad) == 0xFF000000u)
            text.push_back(quad);
    }
    EXPECT_EQ(text, (std::vector<Q>{Q{110, 115, 120, 135, 0xFF000000u}, Q{120, 115, 130, 135, 0xFF000000u},
                                   Q{130, 115, 140, 135, 0xFF000000u}, Q{140, 115, 150, 135, 0xFF000000u}}));
    // Without this the first edit would be drawn again below, and its white background would fail
    // the check there.
    pEdit->Destroy();

    // An edit made from a place object has no background of its own.
    place.Object().At(10, 10).Size(100, 30);
    CRefPtr<CEdit> pPlaced = MakeEdit("ab", place.Last());
    graphics.ClearCalls();
    desktop.DrawWindow(nullptr, nullptr);
    for (const SDrawnQuad& quad : QuadsDrawn(graphics))
        EXPECT_NE(quad.color, 0xFFFFFFFFu);
}

TEST_F(EditTest, ADisabledEditLeavesMessagesToTheBase) {
    CRefPtr<CEdit> pEdit = MakeEdit("abc");
    pEdit->m_nStyle |= STYLE_DISABLED;
    // The results of both sends are ignored, as the base decides them. What counts is that text,
    // caret and capture stay untouched.
    Send(*pEdit, CM_CHAR, u'x');
    Send(*pEdit, CM_LBUTTONDOWN, 0, 0, 5);
    EXPECT_EQ(Utf8(Text(*pEdit)), "abc");
    EXPECT_EQ(pEdit->m_nCaret, 3);
    EXPECT_EQ(desktop.GetCapture(), nullptr);
}

}  // namespace
}  // namespace ControlsTests
