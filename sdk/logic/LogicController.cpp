/*
 * Supplies the controller that does nothing and registers the controller classes with reflection,
 * so that a document can create its controller from a class name. Registration runs during static
 * initialization, before a document looks up a name.
 */
#include "sdk/logic/LogicController.h"

#include "engine/reflection/Registrar.h"
#include "sdk/logic/LogicDocument.h"

namespace LogicSDK {

// Leaves the colour as the caller set it, so the caller must fill in a default first.
void CLogicBaseController::GetBackgroundColor(void*, Engine::CColor&) {}

void CLogicBaseController::GetConnectorStyle(CLogicConnector*, CLogicConnectorStyle&) {}

CLogicBlock* CLogicNullController::CreateBlockForPlaceObject(const PlaceSDK::CPlaceObjectPath&) { return nullptr; }

void CLogicNullController::CheckDocument() {}

void CLogicNullController::OnBlockCreated(CLogicBlock*) {}

void CLogicNullController::OnConnectorCreated(CLogicConnector*) {}

void CLogicNullController::Serialize(CArchive&, uint32_t) {}

CLogicConnectAnswer CLogicNullController::CanConnect(CLogicBlock*, int32_t, CLogicBlock*, int32_t)
{
    // A default answer has bAllowed false, both lists 0 and an empty message.
    return CLogicConnectAnswer{};
}

int32_t CLogicNullController::FindOutputListOfPin(CLogicBlock*, int32_t) { return 0; }

int32_t CLogicNullController::FindInputListOfPin(CLogicBlock*, int32_t) { return 0; }

Engine::CString CLogicNullController::GetBlockCaption(CLogicBlock*) { return Engine::CString(); }

namespace {

using Engine::Reflection::CClassRegistration;

const bool s_bRegistered = [] {
    // The document's pointer type carries the constructors' "pDoc" argument.
    CClassRegistration<ILogicObject>("LogicSDK::ILogicObject");
    CClassRegistration<CLogicDocument>("LogicSDK::CLogicDocument").Base<ILogicObject>();
    CClassRegistration<CLogicBaseController>("LogicSDK::CLogicBaseController");
    // CLogicDocument::SetControllerByName compares the parameter name "pDoc", so renaming it here
    // alone would make the class impossible to create by name.
    CClassRegistration<CLogicNullController>("LogicSDK::CLogicNullController")
        .Base<CLogicBaseController>()
        .Constructor<CLogicDocument*>({"pDoc"});
    return true;
}();

}  // namespace

}  // namespace LogicSDK
