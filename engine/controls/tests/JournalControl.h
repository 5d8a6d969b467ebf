#pragma once
// Test controls that write every message they receive (with its fields as it arrived) into a shared journal,
// answer chosen kinds as the test says, and count how many of them are alive. The desktop fixture runs a desktop
// manager over a null renderer whose application input record the tests set directly.

#include "engine/app/Input.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/DesktopManager.h"
#include "tests/support/NullGraphics.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ControlsTests {

using Engine::CRefPtr;
using Engine::Controls::CBaseControl;
using Engine::Controls::CControlMessage;
using Engine::Controls::CDesktopManager;

// The name of a message kind, or its number.
std::string KindName(int32_t nKind);

struct SEntry {
    std::string who;
    int32_t kind = 0;
    int32_t savedKind = 0;
    int32_t x = 0;
    int32_t y = 0;
    char16_t character = 0;
    int32_t key = 0;
    int32_t modifiers = 0;
    int32_t hitCode = 0;
    int32_t commandID = 0;
    CBaseControl* control = nullptr;
};

class CJournal {
public:
    std::vector<SEntry> entries;

    // "who KIND" for every entry, optionally only those of one control.
    std::vector<std::string> Lines(const std::string& who = "") const;
    // The entries of one kind.
    std::vector<SEntry> OfKind(int32_t nKind) const;
    void Clear() { entries.clear(); }
};

class CJournalControl : public CBaseControl {
public:
    CJournalControl(CJournal* pJournal, std::string sName);
    ~CJournalControl() override;

    static int LiveCount();

    bool HandleMessage(CControlMessage& message) override;
    bool OnSetFocus(bool* pRefuse) override;
    bool OnTextChanged() override;
    void Update(double fNow, double fElapsed) override;
    void Draw(Engine::Controls::CPaintContext& context) override;
    void DrawFrame(Engine::Controls::CPaintContext& context) override;
    int32_t HitTestClient(int32_t, int32_t) override { return m_nHitClient; }
    void OnSize(int32_t nWidth, int32_t nHeight) override;

    std::string m_sName;
    CJournal* m_pJournal;
    // Kinds answered with this value, without the default processing.
    std::map<int32_t, bool> m_answers;
    // CM_SETFOCUS is answered true with the refuse flag set.
    bool m_bRefuseFocus = false;
    int32_t m_nHitClient = 0;
    // Runs after the message is written down, before it is answered.
    std::function<void(CControlMessage&)> m_onMessage;
    std::function<void()> m_onUpdate;
};

// A journal control made and created in one go; the pointer holds it.
CRefPtr<CJournalControl> MakeControl(CJournal& journal, const std::string& sName, CDesktopManager* pDesktop,
                                     CBaseControl* pParent, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                                     uint32_t nStyle, int32_t nID = 0);

constexpr uint32_t kChildVisible = Engine::Controls::STYLE_CHILD | Engine::Controls::STYLE_VISIBLE;

class DesktopFixture : public ::testing::Test {
protected:
    DesktopFixture();
    ~DesktopFixture() override;

    CBaseControl* Root() { return desktop.GetRoot(); }
    CRefPtr<CJournalControl> Make(const std::string& sName, CBaseControl* pParent, int32_t x, int32_t y,
                                  int32_t nWidth, int32_t nHeight, uint32_t nStyle = kChildVisible,
                                  int32_t nID = 0) {
        return MakeControl(journal, sName, &desktop, pParent, x, y, nWidth, nHeight, nStyle, nID);
    }
    // The mouse: where it is now, how far it moved since the last update, the buttons before and now.
    void Mouse(int32_t x, int32_t y, int32_t dx = 0, int32_t dy = 0);
    void Buttons(std::initializer_list<int> previous, std::initializer_list<int> current);
    void KeyEvent(int32_t nKind, int32_t nScanCode, char16_t nChar = 0);
    // One input update as the application runs it.
    void Route();

    CJournal journal;
    Engine::CInput input{nullptr};
    TestSupport::CNullGraphics graphics{&input};
    CDesktopManager desktop{&graphics};
};

}  // namespace ControlsTests
