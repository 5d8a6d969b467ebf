/*
 * Turns what happens to controls into comparable data: each journal control appends an entry to
 * one shared journal when it gets a message, an update, a draw or a size change. Messages use
 * their own kind and direct virtual calls use negative kinds, so both sit in one list in the order
 * they happened. The journal is held by raw pointer and must outlive the controls that write to
 * it. To send input, a test fills the mouse, button or key records first and then calls Route,
 * which runs one pass and prepares the button and movement fields for the next.
 */
#include "engine/controls/tests/JournalControl.h"

namespace ControlsTests {

namespace {
// One count for all journal controls, raised in the constructor and lowered in the destructor. It
// is a plain int, so controls must be made and destroyed on one thread.
int s_nLive = 0;
}

// Negative keys are not messages but marks written by the overrides below, such as -5 from
// OnTextChanged. A kind without a name comes back as its digits, so 13 gives "13".
std::string KindName(int32_t nKind) {
    static const std::map<int32_t, std::string> s_names = {
        {1, "CM_TRACK"},           {7, "CM_COMMAND"},          {8, "CM_NOTIFY"},          {9, "CM_TIMER"},
        {10, "CM_CREATE"},         {11, "CM_DESTROY"},         {12, "CM_CHILDADDED"},     {14, "CM_MOUSEMOVE"},
        {15, "CM_NCMOUSEMOVE"},    {16, "CM_MOUSEENTER"},      {17, "CM_MOUSELEAVE"},     {18, "CM_LBUTTONDOWN"},
        {19, "CM_LBUTTONUP"},      {20, "CM_RBUTTONDOWN"},     {21, "CM_RBUTTONUP"},      {22, "CM_MBUTTONDOWN"},
        {23, "CM_MBUTTONUP"},      {24, "CM_NCLBUTTONDOWN"},   {25, "CM_NCLBUTTONUP"},    {26, "CM_NCRBUTTONDOWN"},
        {27, "CM_NCRBUTTONUP"},    {28, "CM_NCMBUTTONDOWN"},   {29, "CM_NCMBUTTONUP"},    {31, "CM_KEYDOWN"},
        {32, "CM_KEYUP"},          {33, "CM_CHAR"},            {34, "CM_CAPTURERELEASED"}, {35, "CM_CAPTUREGAINED"},
        {36, "CM_CAPTURECANCELLED"}, {37, "CM_KILLFOCUS"},     {38, "CM_SETFOCUS"},       {39, "CM_MENUCANCEL"},
        {40, "CM_SETCURSOR"},      {-1, "update"},             {-2, "draw"},              {-3, "frame"},
        {-4, "size"},              {-5, "textchanged"},
    };
    const auto it = s_names.find(nKind);
    return it != s_names.end() ? it->second : std::to_string(nKind);
}

std::vector<std::string> CJournal::Lines(const std::string& who) const {
    std::vector<std::string> lines;
    for (const SEntry& entry : entries) {
        // An empty name means no filter, so the entries of a control that itself has an empty name
        // cannot be picked out alone.
        if (who.empty() || entry.who == who)
            lines.push_back(entry.who + " " + KindName(entry.kind));
    }
    return lines;
}

// Returns copies in journal order, so the result stays valid after Clear or after more entries are
// added.
std::vector<SEntry> CJournal::OfKind(int32_t nKind) const {
    std::vector<SEntry> found;
    for (const SEntry& entry : entries) {
        if (entry.kind == nKind)
            found.push_back(entry);
    }
    return found;
}

CJournalControl::CJournalControl(CJournal* pJournal, std::string sName)
    : m_sName(std::move(sName)), m_pJournal(pJournal) {
    ++s_nLive;
}

CJournalControl::~CJournalControl() { --s_nLive; }

int CJournalControl::LiveCount() { return s_nLive; }

// The entry is stored before the callback runs, so it keeps the fields as they arrived even if the
// callback changes them, and messages the callback causes are journaled after this one.
bool CJournalControl::HandleMessage(CControlMessage& m) {
    SEntry entry;
    entry.who = m_sName;
    entry.kind = m.m_nKind;
    entry.savedKind = m.m_nSavedKind;
    entry.x = m.m_nX;
    entry.y = m.m_nY;
    entry.character = m.m_nChar;
    entry.key = m.m_nKey;
    entry.modifiers = m.m_nModifiers;
    entry.hitCode = m.m_nHitCode;
    entry.commandID = m.m_nCommandID;
    // Only the address is kept, without a reference, so it is good for comparing but may outlive
    // the control it names.
    entry.control = m.m_pControl;
    m_pJournal->entries.push_back(entry);
    if (m_onMessage)
        m_onMessage(m);
    // Looked up after the callback, so an answer the callback adds, or a kind it changes, already
    // counts for this message.
    const auto it = m_answers.find(m.m_nKind);
    if (it != m_answers.end())
        return it->second;
    return CBaseControl::HandleMessage(m);
}

// A refusal skips the base class. In the other case the flag is left for the base class to deal
// with.
bool CJournalControl::OnSetFocus(bool* pRefuse) {
    if (m_bRefuseFocus) {
        *pRefuse = true;
        return true;
    }
    return CBaseControl::OnSetFocus(pRefuse);
}

// Fields not listed in the braces keep the defaults of SEntry, so this entry has zeros and a null
// control.
bool CJournalControl::OnTextChanged() {
    m_pJournal->entries.push_back({m_sName, -5});
    return false;
}

// The base class update is not run, and the two times are not recorded. The entry comes before the
// callback, as in HandleMessage.
void CJournalControl::Update(double, double) {
    m_pJournal->entries.push_back({m_sName, -1});
    if (m_onUpdate)
        m_onUpdate();
}

void CJournalControl::Draw(Engine::Controls::CPaintContext& context) {
    // Where the content is painted: x, y the origin, key the clip flag.
    SEntry entry{m_sName, -2};
    entry.x = context.m_state.m_ptOrigin.x;
    entry.y = context.m_state.m_ptOrigin.y;
    entry.key = context.m_state.m_bClip ? 1 : 0;
    // Written before the base class draws, so entries made during that call follow this one.
    m_pJournal->entries.push_back(entry);
    CBaseControl::Draw(context);
}

// Does not call the base class, so a frame leaves a journal entry but paints nothing here.
void CJournalControl::DrawFrame(Engine::Controls::CPaintContext&) { m_pJournal->entries.push_back({m_sName, -3}); }

// Reuses x and y for the width and height.
void CJournalControl::OnSize(int32_t nWidth, int32_t nHeight) {
    SEntry entry{m_sName, -4};
    entry.x = nWidth;
    entry.y = nHeight;
    m_pJournal->entries.push_back(entry);
}

CRefPtr<CJournalControl> MakeControl(CJournal& journal, const std::string& sName, CDesktopManager* pDesktop,
                                     CBaseControl* pParent, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                                     uint32_t nStyle, int32_t nID) {
    // Held by a counted pointer before Create runs, and already tied to the journal, so messages
    // that arrive during creation are recorded too.
    CRefPtr<CJournalControl> pControl(new CJournalControl(&journal, sName));
    pControl->Create(pDesktop, CRefPtr<CBaseControl>(pParent), x, y, nWidth, nHeight, Engine::CString(), nStyle,
                     nID);
    return pControl;
}

DesktopFixture::DesktopFixture() {
    // The mode is set first so that Create already finds a screen of 800 by 600.
    graphics.m_videoMode.m_nWidth = 800;
    graphics.m_videoMode.m_nHeight = 600;
    desktop.Create();
}

// Members go in reverse order of declaration: the desktop first, then the graphics, the input and
// the journal, so nothing is destroyed before the member that points to it.
DesktopFixture::~DesktopFixture() = default;

// The movement is stored as given and not worked out from the old position, so the caller must
// keep the two consistent.
void DesktopFixture::Mouse(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    Engine::CMouseState& mouse = input.GetMouse();
    mouse.m_x = x;
    mouse.m_y = y;
    mouse.m_dx = dx;
    mouse.m_dy = dy;
}

// Values fill the arrays from button 0 on, and buttons beyond the end of a list keep their old
// state: {0}, {1} presses button 0 and leaves the rest alone.
void DesktopFixture::Buttons(std::initializer_list<int> previous, std::initializer_list<int> current) {
    Engine::CMouseState& mouse = input.GetMouse();
    int i = 0;
    for (int b : previous)
        mouse.m_prevButtons[i++] = static_cast<uint8_t>(b);
    i = 0;
    for (int b : current)
        mouse.m_buttons[i++] = static_cast<uint8_t>(b);
}

void DesktopFixture::KeyEvent(int32_t nKind, int32_t nScanCode, char16_t nChar) {
    Engine::CKeyEvent event;
    event.m_nKind = nKind;
    event.m_nScanCode = nScanCode;
    event.m_nCharacter = nChar;
    input.GetKeyboard().m_events.push_back(event);
}

void DesktopFixture::Route() {
    // Routing goes first, so messages it posts are delivered before Route returns and a test can
    // check their effects at once.
    desktop.RouteInput(desktop.GetInputTransform());
    desktop.ProcessPostedMessages();
    // The next update starts from a mouse at rest with the buttons as they are now.
    Engine::CMouseState& mouse = input.GetMouse();
    // Without this copy a press would look new on every pass. After Buttons({0}, {1}) and Route,
    // the previous state is 1 as well, so another Route sees a held button.
    for (int i = 0; i < 3; ++i)
        mouse.m_prevButtons[i] = mouse.m_buttons[i];
    mouse.m_dx = mouse.m_dy = 0;
}

}  // namespace ControlsTests
