#pragma once
// The demo file: the header {magic "DEMO", version, seed}, then commands until the end of the file, each a kind
// and its payload. Input records are coded against the previous input record of the same file, so an idle frame
// costs one mask byte. Files of version 0x1000 or less carry four-byte kinds and masks; below 0x5000 the step
// command has no last-step flag.

#include "engine/app/Input.h"

#include <cstdint>
#include <vector>

class CArchive;

namespace Engine {

namespace DemoFile {
// The bytes "DEMO" read as a little-endian word.
constexpr uint32_t kMagic = 0x4F4D4544u;
// Written by this build; readers accept every version up to it.
constexpr uint32_t kVersion = 0x6000u;
// Versions up to this one store kinds and masks as four-byte words.
constexpr uint32_t kLastWideVersion = 0x1000u;
// The first version whose step commands carry the last-step flag.
constexpr uint32_t kFirstLastStepVersion = 0x5000u;

enum EKind : uint32_t {
    KIND_STEP = 1,
    KIND_UPDATE = 2,
    KIND_END_STEPS = 3,
    KIND_INPUT = 4,
    KIND_DRAW = 5,
    KIND_FRAME = 6,
    KIND_VIDEO_MODE = 7,
    KIND_SYNC_RANDOM = 8,
};

// A kind, or an input record's mask: one byte in current files, a word in old ones.
void WriteSmallWord(CArchive& archive, uint32_t nValue, uint32_t nVersion);
uint32_t ReadSmallWord(CArchive& archive, uint32_t nVersion);
}  // namespace DemoFile

// One frame's input record as the demo file carries it.
class CDemoInputSnapshot {
public:
    // Mask bits of a coded record.
    enum EMask : uint32_t {
        MASK_POSITION = 1,
        MASK_MOTION = 2,
        MASK_BUTTONS = 4,
        MASK_AREA = 8,
        MASK_KEYS = 16,
        MASK_TOUCHES = 32,
    };

    CDemoInputSnapshot();

    // Takes the live record: the mouse, the key events, both key tables and this poll's new touch reports.
    void CaptureFrom(CInput& input);
    // The mask of the parts that differ from the previous record.
    uint32_t ComputeMask(const CDemoInputSnapshot& previous) const;
    // Writes this record coded against the previous one.
    void Write(CArchive& archive, const CDemoInputSnapshot& previous, uint32_t nVersion) const;
    // Reads a record coded against the previous one. A count the rest of the file cannot hold, or a scan code
    // outside the key tables, throws the archive's read error.
    void Read(CArchive& archive, const CDemoInputSnapshot& previous, uint32_t nVersion);

    // Mouse part.
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_nWheelTotal = 0;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    int32_t m_nWheel = 0;
    uint8_t m_bSpare = 0;
    uint8_t m_bAbsolute = 0;
    uint8_t m_buttons[3] = {};
    uint8_t m_prevButtons[3] = {};
    std::vector<CTouchPoint> m_touches;
    std::vector<CKeyEvent> m_events;
    uint8_t m_keys[256] = {};
    uint8_t m_prevKeys[256] = {};
};

}  // namespace Engine
