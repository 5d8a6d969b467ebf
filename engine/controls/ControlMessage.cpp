/*
 * Fills command and notification records on the stack and passes them to the target's
 * HandleMessage through one dispatcher. The two senders differ in the fields they set; the
 * dispatcher adds the check that the target is live and the temporary change of kind.
 */
#include "engine/controls/ControlMessage.h"

#include "engine/controls/BaseControl.h"

namespace Engine::Controls {

bool CControlMessage::Dispatch(CControlMessage& message, CRefPtr<CBaseControl> pTarget) {
    if (!pTarget.IsLive())
        return false;
    // Both values are taken before the handler runs, so the restore below follows the mode seen
    // here even when the handler starts or ends tracking.
    const int32_t nTrackMode = pTarget->m_nTrackMode;
    const int32_t nKind = message.m_nKind;
    if (nTrackMode != 0) {
        message.m_nSavedKind = nKind;
        message.m_nKind = nTrackMode;
    }
    const bool bResult = pTarget->HandleMessage(message);
    if (nTrackMode != 0) {
        message.m_nKind = nKind;
        message.m_nSavedKind = 0;
    }
    return bResult;
}

bool SendCommand(CBaseControl* pTarget, CBaseControl* pSender, int32_t nCode) {
    CControlMessage message{};
    message.m_nKind = CM_COMMAND;
    message.m_nCommandID = pSender ? pSender->m_nID : 0;
    message.m_nCommandCode = nCode;
    // A sender that is no longer alive still lends its id above, but the handler gets no pointer
    // to it.
    message.m_pControl = pSender && pSender->IsAlive() ? pSender : nullptr;
    message.m_pTarget = pTarget;
    return CControlMessage::Dispatch(message, CRefPtr<CBaseControl>(pTarget && pTarget->IsAlive() ? pTarget : nullptr));
}

bool SendNotify(CBaseControl* pTarget, CBaseControl* pSender, int32_t nCode, CReferenced* pObject) {
    CControlMessage message{};
    message.m_nKind = CM_NOTIFY;
    message.m_nNotifyID = pSender ? pSender->m_nID : 0;
    message.m_nNotifyCode = nCode;
    message.m_pControl = pSender && pSender->IsAlive() ? pSender : nullptr;
    message.m_pObject = pObject && pObject->IsAlive() ? pObject : nullptr;
    message.m_pTarget = pTarget;
    return CControlMessage::Dispatch(message, CRefPtr<CBaseControl>(pTarget && pTarget->IsAlive() ? pTarget : nullptr));
}

}  // namespace Engine::Controls
