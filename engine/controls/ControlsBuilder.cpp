/*
 * Creates controls by class name from the objects of a place layer. CreateControls makes the first
 * object the root, checks that it is a dialog, hangs the remaining objects under it and finally
 * tells it that they exist. Each control goes through CreateControlFromPlaceObject, which finds
 * the type, settles text, style and id, and then creates and attaches the instance. The locale
 * manager must be set before an object with "text_id" is built.
 */
#include "engine/controls/ControlsBuilder.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlPointers.h"
#include "engine/controls/DesktopManager.h"
#include "engine/controls/Dialog.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"

namespace Engine::Controls {

namespace {

// The trailing blank belongs to the prefix and is counted in the length of 6; the two constants
// must change together.
const char kClassPrefix[] = "class ";
constexpr int32_t kClassPrefixLength = 6;

// The key of "text_id": a locale-string property keeps it in the object's own record, any other kind is the
// property's text.
CString TextKey(const PlaceSDK::CPlaceObject& object)
{
    const PlaceSDK::CPlacePropertyType* pType =
        PlaceSDK::FindSettingDefinition(object.GetDocument().GetRegistry(), "text_id");
    if (pType->GetId() == PlaceSDK::PROPERTY_LOCALE_STRING)
        return object.GetStringProperty("text_id");
    return object.GetStringProperty("text_id");
}

}  // namespace

CControlsBuilder::~CControlsBuilder() = default;

CRefPtr<CBaseControl> CControlsBuilder::CreateControlFromPlaceObject(PlaceSDK::CPlaceObject* pObject,
                                                                     PlaceSDK::CPlaceObject* pReference,
                                                                     CRefPtr<CBaseControl> pParent)
{
    // Names are accepted with or without the keyword: "class Game::CMyDialog" is looked up as
    // "Game::CMyDialog".
    CString className = pObject->GetStringProperty("class");
    if (className.GetLength() >= kClassPrefixLength && className.Mid(0, kClassPrefixLength) == CString(kClassPrefix))
        className = className.Mid(kClassPrefixLength, className.GetLength() - kClassPrefixLength);

    Reflection::CType* pType = Reflection::Registry().FindType(className);
    if (pType == nullptr)
        throw CException("Can't find reflector for class '%s'", className.CStr());
    // CBaseControl itself is compared separately from the classes derived from it. This check must
    // come before the instance is created, since the cast to CBaseControl further down relies on
    // it.
    Reflection::CType* pControlType = Reflection::DescriptorOf(CBaseControl::GetStaticType());
    if (pType->GetClassNode() != pControlType->GetClassNode() && !pType->IsDerivedFrom(pControlType))
        throw CException("Class '%s' must be derived from Controls::CBaseControl", className.CStr());

    const int32_t nID = pObject->HasProperty("id") ? pObject->GetIntProperty("id") : 0;

    CString text;
    if (pObject->HasProperty("text_id")) {
        if (m_pLocale == nullptr)
            throw CException("Controls::CControlsBuilder::CreateControlFromPlaceObject(...) : LocaleManager wasn't "
                             "found (text_id = %s)",
                             pObject->GetStringProperty("text_id").CStr());
        // Resolved even when "text" wins below, so a stale key is still reported.
        text = m_pLocale->FindString(TextKey(*pObject));
    }
    // Presence decides, not content: an empty "text" still replaces the localized string.
    if (pObject->HasProperty("text"))
        text = pObject->GetStringProperty("text");

    const uint32_t nStyle = GetDefaultStyle(pType);

    Reflection::CValue instance;
    pType->CreateInstance(Reflection::CValueList(), nullptr, instance);
    CRefPtr<CBaseControl> pControl(static_cast<CBaseControl*>(instance.GetHolder()->GetPointer()));
    // This call attaches the control to its parent, so an exception thrown later does not take it
    // back out of the tree.
    pControl->CreateFromPlaceObject(m_pDesktop, pParent, pObject, pReference, text, nStyle, nID);
    return pControl;
}

CRefPtr<CBaseControl> CControlsBuilder::CreateControls(CRefPtr<CBaseControl> pParent, PlaceSDK::CPlaceLayer* pLayer,
                                                       PlaceSDK::CPlaceObject* pReference)
{
    if (pLayer == nullptr || pLayer->GetObjectCount() == 0)
        throw CException("Controls::CControlsBuilder::CreateControls(...) : the layer has no root object");
    PlaceSDK::CPlaceObject* pFirst = pLayer->GetObject(0);
    // The root is placed relative to the caller's reference object, while the controls below it
    // use the root's own place object.
    CRefPtr<CBaseControl> pRoot = CreateControlFromPlaceObject(pFirst, pReference, pParent);
    // Checked before any child exists: the root is told when its layer is complete, which only dialogs hear.
    if (!Contains(pRoot->GetType(), CDialog::GetStaticType())) {
        const CString name = Reflection::DescriptorOf(pRoot->GetType())->GetFullName();
        throw CException("Class '%s' must be derived from Controls::CDialog", name.CStr());
    }
    auto* pDialog = static_cast<CDialog*>(
        TypeNodeCast(pRoot.Get(), pRoot->GetType(), CBaseControl::GetStaticType(), CDialog::GetStaticType()));

    for (int32_t nIndex = 1; nIndex < pLayer->GetObjectCount(); ++nIndex) {
        PlaceSDK::CPlaceObject* pObject = pLayer->GetObject(nIndex);
        // Without "clone" one control is made; a count of zero or less makes none.
        const int32_t nCount = pObject->HasProperty("clone") ? pObject->GetIntProperty("clone") : 1;
        for (int32_t nCopy = 0; nCopy < nCount; ++nCopy) {
            CRefPtr<CBaseControl> pControl = CreateControlFromPlaceObject(pObject, pFirst, pRoot);
            // Copies get consecutive ids: id 40 with "clone" 3 gives 40, 41 and 42. An id of 0
            // stays 0 on each copy. The shift follows creation, so while being created every copy
            // sees the id from the place object.
            if (pControl->m_nID != 0 && nCopy != 0)
                pControl->m_nID += nCopy;
        }
    }
    // Runs after the last child is attached, so the dialog can look up its controls here.
    pDialog->OnControlsCreated();
    return pRoot;
}

// The builder is returned as a bare new pointer and has no locale manager yet. A null desktop
// fails the cast too and gives null.
IControlsBuilder* CControlsBuilder::CreateForApplication(IControlsDesktop* pDesktop)
{
    auto* pManager = dynamic_cast<CDesktopManager*>(pDesktop);
    if (pManager == nullptr)
        return nullptr;
    return new CControlsBuilder(pManager);
}

}  // namespace Engine::Controls
