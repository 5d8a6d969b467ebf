#pragma once
// A subscription of a counted object's member handler to one of a control's events. The binding holds the object
// weakly, so a control's handler list never keeps its owner alive; once the object is gone the binding does nothing
// and answers false.
//
//   SubscribeControlEvent(this, pSlider->m_changeHandlers, &CMyDialog::OnVolumeChanged);
//   // bool CMyDialog::OnVolumeChanged(Engine::Controls::CSlider& slider);

#include "engine/controls/BaseControl.h"
#include "engine/core/Referenced.h"

#include <functional>
#include <memory>
#include <utility>

namespace Engine::Controls {

class CControlEventBinding final : public IControlHandler {
public:
    // The call of the handler on the live object with the control; false when the control is not of the
    // handler's class.
    using Call = std::function<bool(CReferenced& object, CBaseControl& control)>;

    CControlEventBinding(CReferenced* pObject, Call call) : m_pObject(pObject), m_call(std::move(call)) {}

    bool Invoke(CRefPtr<CBaseControl> pControl, void* /*pArgs*/) override
    {
        CRefPtr<CReferenced> pObject = m_pObject.Lock();
        if (!pObject || !pControl)
            return false;
        return m_call(*pObject, *pControl);
    }

private:
    CWeakPtr<CReferenced> m_pObject;
    Call m_call;
};

// Appends a binding of the object's handler to the event's handler list.
template <class TObject, class TControl>
void SubscribeControlEvent(TObject* pObject, CHandlerList& handlers, bool (TObject::*pHandler)(TControl&))
{
    handlers.Add(std::make_unique<CControlEventBinding>(
        pObject, [pHandler](CReferenced& object, CBaseControl& control) {
            auto* pControl = dynamic_cast<TControl*>(&control);
            return pControl != nullptr && (static_cast<TObject&>(object).*pHandler)(*pControl);
        }));
}

}  // namespace Engine::Controls
