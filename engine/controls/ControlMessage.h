#pragma once
// The record every event reaches a control as, the message kinds, and the one operation that delivers a message.

#include "engine/core/Referenced.h"

#include <cstdint>

namespace Engine::Controls {

class CBaseControl;
class CControlTimer;

// Message kinds; the numbers are fixed (2 to 6, 13 and 30 name no kind).
enum EControlMessage : int32_t {
    CM_TRACK = 1,
    CM_COMMAND = 7,
    CM_NOTIFY = 8,
    CM_TIMER = 9,
    CM_CREATE = 10,
    CM_DESTROY = 11,
    CM_CHILDADDED = 12,
    CM_MOUSEMOVE = 14,
    CM_NCMOUSEMOVE = 15,
    CM_MOUSEENTER = 16,
    CM_MOUSELEAVE = 17,
    CM_LBUTTONDOWN = 18,
    CM_LBUTTONUP = 19,
    CM_RBUTTONDOWN = 20,
    CM_RBUTTONUP = 21,
    CM_MBUTTONDOWN = 22,
    CM_MBUTTONUP = 23,
    CM_NCLBUTTONDOWN = 24,
    CM_NCLBUTTONUP = 25,
    CM_NCRBUTTONDOWN = 26,
    CM_NCRBUTTONUP = 27,
    CM_NCMBUTTONDOWN = 28,
    CM_NCMBUTTONUP = 29,
    CM_KEYDOWN = 31,
    CM_KEYUP = 32,
    CM_CHAR = 33,
    CM_CAPTURERELEASED = 34,
    CM_CAPTUREGAINED = 35,
    CM_CAPTURECANCELLED = 36,
    CM_KILLFOCUS = 37,
    CM_SETFOCUS = 38,
    CM_MENUCANCEL = 39,
    CM_SETCURSOR = 40,
};

// Modifier bits of mouse and key messages.
enum EModifier : int32_t { MOD_SHIFT = 1, MOD_ALT = 2, MOD_CONTROL = 4 };

// A sender zero-fills the record (value-initialises it), sets the kind and that kind's fields, and dispatches it.
struct CControlMessage {
    int32_t m_nKind = 0;
    // The sender's kind while the dispatcher substitutes CM_TRACK; 0 otherwise.
    int32_t m_nSavedKind = 0;
    // Mouse position relative to the target: its client origin for client kinds, its window origin otherwise.
    int32_t m_nX = 0;
    int32_t m_nY = 0;
    char16_t m_nChar = 0;
    // DirectInput key code of key kinds; 0 for CM_CHAR.
    int32_t m_nKey = 0;
    int32_t m_nModifiers = 0;
    int32_t m_nHitCode = 0;
    int32_t m_nNotifyCode = 0;
    int32_t m_nNotifyID = 0;
    int32_t m_nCommandID = 0;
    int32_t m_nCommandCode = 0;
    CControlTimer* m_pTimer = nullptr;
    // The other control of the message (child added, new hover, capture or focus, sender); null when absent or dead.
    CBaseControl* m_pControl = nullptr;
    // The payload of a notification; null when absent or dead.
    CReferenced* m_pObject = nullptr;
    // The control the message was built for.
    CBaseControl* m_pTarget = nullptr;

    // Delivers the message to the target's HandleMessage, substituting CM_TRACK for the kind while the target
    // tracks its frame; the kind is restored before it returns. A missing or dead target gets nothing (false).
    static bool Dispatch(CControlMessage& message, CRefPtr<CBaseControl> pTarget);
};

// CM_COMMAND from the sender (its id, the given code) to the target.
bool SendCommand(CBaseControl* pTarget, CBaseControl* pSender, int32_t nCode);
// CM_NOTIFY from the sender (its id, the given code and payload) to the target.
bool SendNotify(CBaseControl* pTarget, CBaseControl* pSender, int32_t nCode, CReferenced* pObject);

}  // namespace Engine::Controls
