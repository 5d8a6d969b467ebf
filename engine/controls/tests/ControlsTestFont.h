#pragma once
// What the widget tests share: the test font (tests/support), a click or change handler that writes into the
// journal, and the quads a paint pass drew.

#include "engine/controls/tests/JournalControl.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/QuadBatch.h"
#include "tests/support/TestFont.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ControlsTests {

using TestSupport::MakeTestFont;

// Writes "<name> handler" into the journal with the control it was given, answering true.
class CJournalHandler : public Engine::Controls::IControlHandler {
public:
    CJournalHandler(CJournal* pJournal, std::string sName) : m_pJournal(pJournal), m_sName(std::move(sName)) {}
    bool Invoke(Engine::CRefPtr<CBaseControl> pControl, void* pArgs) override {
        SEntry entry{m_sName, -20};
        entry.control = pControl.Get();
        entry.key = pArgs ? 1 : 0;
        m_pJournal->entries.push_back(entry);
        return true;
    }

private:
    CJournal* m_pJournal;
    std::string m_sName;
};

// Corners and colour of a drawn quad.
using TestSupport::SDrawnQuad;

inline std::vector<SDrawnQuad> QuadsDrawn(const TestSupport::CNullGraphics& graphics) { return graphics.DrawnQuads(); }

}  // namespace ControlsTests
