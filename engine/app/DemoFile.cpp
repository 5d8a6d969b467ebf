/*
 * Stores one frame of input as a mask followed by only the parts that changed since the previous
 * record. CaptureFrom copies the live state, ComputeMask compares it with the previous snapshot,
 * and Write emits the marked parts in ascending mask order. Read starts from the previous snapshot
 * and overwrites the marked parts in that same order, so the two methods must change together.
 * Both sides must also hold the same previous record, or the unmarked parts come back wrong.
 */
#include "engine/app/DemoFile.h"

#include "engine/core/Archive.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace DemoFile {

// Version 0x1000 still writes four bytes and anything above it writes one. The single byte keeps
// only the low eight bits, which is enough for the kinds 1 to 8 and for a full mask of 63.
void WriteSmallWord(CArchive& archive, uint32_t nValue, uint32_t nVersion)
{
    if (nVersion > kLastWideVersion)
        archive.WriteInt8(static_cast<int8_t>(static_cast<uint8_t>(nValue)));
    else
        archive.WriteUInt32(nValue);
}

uint32_t ReadSmallWord(CArchive& archive, uint32_t nVersion)
{
    // The cast to an unsigned byte prevents sign extension: a stored 0xFF is read as -1 and must
    // become 255, not 0xFFFFFFFF.
    if (nVersion > kLastWideVersion)
        return static_cast<uint8_t>(archive.ReadInt8());
    return archive.ReadUInt32();
}

}  // namespace DemoFile

namespace {

// Smallest stored sizes of a key entry, a key event and a touch point: counts are checked against them.
constexpr int kKeyEntrySize = 4 + 1 + 1;
// Only the kind is certain to be stored; key and character events add four more bytes.
constexpr int kKeyEventSize = 4;
constexpr int kTouchPointSize = 4 * 6 + 1;

bool SameTouch(const CTouchPoint& a, const CTouchPoint& b)
{
    return a.m_x == b.m_x && a.m_y == b.m_y && a.m_prevX == b.m_prevX && a.m_prevY == b.m_prevY &&
           a.m_nValue == b.m_nValue && a.m_nPhase == b.m_nPhase && a.m_nId == b.m_nId;
}

// The product is taken in 64 bits. In 32 bits a count of 0x40000000 with 4-byte records would wrap
// to 0 and pass the check. Callers reserve memory from this count, so the check has to come first.
uint32_t ReadCount(CArchive& archive, int nRecordSize)
{
    const uint32_t nCount = archive.ReadUInt32();
    archive.RequireBytes(int64_t{nCount} * nRecordSize);
    return nCount;
}

}  // namespace

CDemoInputSnapshot::CDemoInputSnapshot()
{
    m_touches.reserve(8);
}

// The copy lengths come from this class's arrays, so the live arrays must hold at least 3 buttons
// and 256 keys.
void CDemoInputSnapshot::CaptureFrom(CInput& input)
{
    const CMouseState& mouse = input.GetMouse();
    m_nWidth = mouse.m_nWidth;
    m_nHeight = mouse.m_nHeight;
    m_x = mouse.m_x;
    m_y = mouse.m_y;
    m_nWheelTotal = mouse.m_nWheelTotal;
    m_dx = mouse.m_dx;
    m_dy = mouse.m_dy;
    m_nWheel = mouse.m_nWheel;
    m_bSpare = mouse.m_bSpare;
    m_bAbsolute = mouse.m_bAbsolute;
    std::memcpy(m_buttons, mouse.m_buttons, sizeof(m_buttons));
    std::memcpy(m_prevButtons, mouse.m_prevButtons, sizeof(m_prevButtons));
    const CKeyboardState& keyboard = input.GetKeyboard();
    m_events = keyboard.m_events;
    std::memcpy(m_keys, keyboard.m_keys, sizeof(m_keys));
    std::memcpy(m_prevKeys, keyboard.m_prevKeys, sizeof(m_prevKeys));
    // The new reports, not the merged points: playback merges them again the way a poll does.
    m_touches = input.GetTouch().m_newReports;
}

uint32_t CDemoInputSnapshot::ComputeMask(const CDemoInputSnapshot& previous) const
{
    const CDemoInputSnapshot& p = previous;
    uint32_t nMask = 0;
    if (m_x != p.m_x || m_y != p.m_y || m_nWheelTotal != p.m_nWheelTotal)
        nMask |= MASK_POSITION;
    if (m_dx != p.m_dx || m_dy != p.m_dy || m_nWheel != p.m_nWheel)
        nMask |= MASK_MOTION;
    if (std::memcmp(m_buttons, p.m_buttons, sizeof(m_buttons)) != 0 ||
        std::memcmp(m_prevButtons, p.m_prevButtons, sizeof(m_prevButtons)) != 0)
        nMask |= MASK_BUTTONS;
    if (m_nWidth != p.m_nWidth || m_nHeight != p.m_nHeight || m_bAbsolute != p.m_bAbsolute || m_bSpare != p.m_bSpare)
        nMask |= MASK_AREA;
    // Key events are not compared with the previous ones: they belong to one record, so having any
    // at all marks the part, even when the key tables are unchanged.
    if (!m_events.empty() || std::memcmp(m_keys, p.m_keys, sizeof(m_keys)) != 0 ||
        std::memcmp(m_prevKeys, p.m_prevKeys, sizeof(m_prevKeys)) != 0)
        nMask |= MASK_KEYS;
    // The size test comes first because std::equal would otherwise read past the end of a shorter
    // previous list. Going from some touches to none also sets the bit, and a count of 0 is then
    // written.
    if (m_touches.size() != p.m_touches.size() ||
        !std::equal(m_touches.begin(), m_touches.end(), p.m_touches.begin(), SameTouch))
        nMask |= MASK_TOUCHES;
    return nMask;
}

void CDemoInputSnapshot::Write(CArchive& archive, const CDemoInputSnapshot& previous, uint32_t nVersion) const
{
    const uint32_t nMask = ComputeMask(previous);
    DemoFile::WriteSmallWord(archive, nMask, nVersion);
    if (nMask & MASK_POSITION) {
        archive.WriteInt32(m_x);
        archive.WriteInt32(m_y);
        archive.WriteInt32(m_nWheelTotal);
    }
    if (nMask & MASK_MOTION) {
        archive.WriteInt32(m_dx);
        archive.WriteInt32(m_dy);
        archive.WriteInt32(m_nWheel);
    }
    if (nMask & MASK_BUTTONS) {
        for (int i = 0; i < 3; ++i) {
            archive.WriteBool(m_buttons[i] != 0);
            archive.WriteBool(m_prevButtons[i] != 0);
        }
    }
    if (nMask & MASK_AREA) {
        archive.WriteInt32(m_nWidth);
        archive.WriteInt32(m_nHeight);
        archive.WriteBool(m_bAbsolute != 0);
        archive.WriteBool(m_bSpare != 0);
    }
    if (nMask & MASK_KEYS) {
        std::vector<uint32_t> changed;
        // A key is listed when either table differs. If the previous table trails by one record,
        // pressing key 65 gives the entry (65, 0, 1), then (65, 1, 1), then nothing until it is
        // released.
        for (uint32_t nCode = 0; nCode < 256; ++nCode)
            if (m_keys[nCode] != previous.m_keys[nCode] || m_prevKeys[nCode] != previous.m_prevKeys[nCode])
                changed.push_back(nCode);
        archive.WriteUInt32(static_cast<uint32_t>(changed.size()));
        for (uint32_t nCode : changed) {
            archive.WriteUInt32(nCode);
            archive.WriteBool(m_prevKeys[nCode] != 0);
            archive.WriteBool(m_keys[nCode] != 0);
        }
        archive.WriteUInt32(static_cast<uint32_t>(m_events.size()));
        for (const CKeyEvent& event : m_events) {
            archive.WriteInt32(event.m_nKind);
            // Other kinds of event are stored as the kind alone, and Read makes the same
            // distinction.
            if (event.m_nKind == CKeyEvent::KEY_DOWN || event.m_nKind == CKeyEvent::KEY_UP)
                archive.WriteInt32(event.m_nScanCode);
            else if (event.m_nKind == CKeyEvent::CHARACTER)
                archive.WriteInt32(event.m_nCharacter);
        }
    }
    if (nMask & MASK_TOUCHES) {
        archive.WriteUInt32(static_cast<uint32_t>(m_touches.size()));
        for (const CTouchPoint& point : m_touches) {
            archive.WriteInt32(point.m_x);
            archive.WriteInt32(point.m_y);
            archive.WriteInt8(static_cast<int8_t>(static_cast<uint8_t>(point.m_nPhase)));
            archive.WriteInt32(point.m_nValue);
            archive.WriteInt32(point.m_prevX);
            archive.WriteInt32(point.m_prevY);
            archive.WriteInt32(point.m_nId);
        }
    }
}

void CDemoInputSnapshot::Read(CArchive& archive, const CDemoInputSnapshot& previous, uint32_t nVersion)
{
    // Unmarked parts keep the previous values. The test allows a snapshot to be read on top of
    // itself.
    if (this != &previous)
        *this = previous;
    // Events are not inherited, or an idle record would repeat the previous key presses.
    m_events.clear();
    const uint32_t nMask = DemoFile::ReadSmallWord(archive, nVersion);
    if (nMask & MASK_POSITION) {
        m_x = archive.ReadInt32();
        m_y = archive.ReadInt32();
        m_nWheelTotal = archive.ReadInt32();
    }
    if (nMask & MASK_MOTION) {
        m_dx = archive.ReadInt32();
        m_dy = archive.ReadInt32();
        m_nWheel = archive.ReadInt32();
    }
    if (nMask & MASK_BUTTONS) {
        for (int i = 0; i < 3; ++i) {
            m_buttons[i] = archive.ReadBool() ? 1 : 0;
            m_prevButtons[i] = archive.ReadBool() ? 1 : 0;
        }
    }
    if (nMask & MASK_AREA) {
        m_nWidth = archive.ReadInt32();
        m_nHeight = archive.ReadInt32();
        m_bAbsolute = archive.ReadBool() ? 1 : 0;
        m_bSpare = archive.ReadBool() ? 1 : 0;
    }
    if (nMask & MASK_KEYS) {
        const uint32_t nEntries = ReadCount(archive, kKeyEntrySize);
        for (uint32_t i = 0; i < nEntries; ++i) {
            const uint32_t nCode = archive.ReadUInt32();
            // The code indexes the 256-byte key tables.
            if (nCode > 255)
                CArchive::ThrowReadError(kKeyEntrySize, archive.GetBytesLeft());
            // The previous state is stored before the current one, as Write emits them.
            m_prevKeys[nCode] = archive.ReadBool() ? 1 : 0;
            m_keys[nCode] = archive.ReadBool() ? 1 : 0;
        }
        const uint32_t nEvents = ReadCount(archive, kKeyEventSize);
        m_events.reserve(nEvents);
        for (uint32_t i = 0; i < nEvents; ++i) {
            CKeyEvent event;
            event.m_nKind = archive.ReadInt32();
            if (event.m_nKind == CKeyEvent::KEY_DOWN || event.m_nKind == CKeyEvent::KEY_UP)
                event.m_nScanCode = archive.ReadInt32();
            else if (event.m_nKind == CKeyEvent::CHARACTER)
                event.m_nCharacter = static_cast<uint16_t>(archive.ReadInt32());
            m_events.push_back(event);
        }
    }
    if (nMask & MASK_TOUCHES) {
        const uint32_t nTouches = ReadCount(archive, kTouchPointSize);
        // Drops the inherited list, so a stored count of 0 leaves no touches.
        m_touches.clear();
        m_touches.reserve(nTouches);
        for (uint32_t i = 0; i < nTouches; ++i) {
            CTouchPoint point;
            point.m_x = archive.ReadInt32();
            point.m_y = archive.ReadInt32();
            point.m_nPhase = static_cast<uint8_t>(archive.ReadInt8());
            point.m_nValue = archive.ReadInt32();
            point.m_prevX = archive.ReadInt32();
            point.m_prevY = archive.ReadInt32();
            point.m_nId = archive.ReadInt32();
            m_touches.push_back(point);
        }
    }
}

}  // namespace Engine
