#include "sdk/place/PlaceObject.h"

#include "engine/core/Exception.h"
#include "sdk/place/PlaceLayer.h"

namespace PlaceSDK {

Engine::ClassTypeNode* CPlaceObject::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceObject::GetType() const { return GetStaticType(); }

CPlaceObject::CPlaceObject(CPlacePropertyRegistry& registry) : m_properties(registry) {}
CPlaceObject::~CPlaceObject() = default;

bool CPlaceObject::HasProperty(const char* sName) const { return sName && m_properties.HasValue(sName); }

const CPlacePropertyValue& CPlaceObject::FindProperty(const char* sName, const char* sGetter) const {
    const CPlacePropertyValue* pValue = sName ? m_properties.FindValue(sName) : nullptr;
    if (!pValue)
        throw Engine::CException("PlaceSDK::CPlaceObject::%s(...) : FAILED : Can't find property '%s'", sGetter,
                                 sName ? sName : "");
    return *pValue;
}

double CPlaceObject::FindNumber(const char* sName, const char* sGetter) const {
    const CPlacePropertyValue& value = FindProperty(sName, sGetter);
    if (const CPlaceIntValue* pInt = ValueAs<CPlaceIntValue>(&value))
        return pInt->GetValue();
    if (const CPlaceFloatValue* pFloat = ValueAs<CPlaceFloatValue>(&value))
        return pFloat->GetValue();
    if (const CPlaceBoolValue* pBool = ValueAs<CPlaceBoolValue>(&value))
        return pBool->GetValue() ? 1.0 : 0.0;
    throw Engine::CException("PlaceSDK::CPlaceObject::%s(...) : FAILED : Property '%s' is not a number", sGetter,
                             sName);
}

bool CPlaceObject::GetBoolProperty(const char* sName) const { return FindNumber(sName, "GetBoolProperty") != 0.0; }

int32_t CPlaceObject::GetIntProperty(const char* sName) const {
    return static_cast<int32_t>(FindNumber(sName, "GetIntProperty"));
}

float CPlaceObject::GetFloatProperty(const char* sName) const {
    return static_cast<float>(FindNumber(sName, "GetFloatProperty"));
}

// Plain and locale strings are texts.
Engine::CString CPlaceObject::GetStringProperty(const char* sName) const {
    const CPlacePropertyValue& value = FindProperty(sName, "GetStringProperty");
    if (const CPlaceStringValue* pString = ValueAs<CPlaceStringValue>(&value))
        return pString->GetValue();
    if (const CPlaceLocaleStringValue* pLocale = ValueAs<CPlaceLocaleStringValue>(&value))
        return pLocale->GetValue().m_names[0];
    throw Engine::CException("PlaceSDK::CPlaceObject::GetStringProperty(...) : FAILED : Property '%s' is not a text",
                             sName);
}

namespace {

template <class TPayload>
void SetProperty(CPlaceCustomProperties& properties, const char* sName, const TPayload& value) {
    Engine::Reflection::CValue boxed;
    Engine::Reflection::Box(boxed, value);
    properties.SetValue(sName, GetPropertyTypeInstance<TPayload>(), boxed);
}

}  // namespace

void CPlaceObject::SetBoolProperty(const char* sName, bool bValue) { SetProperty(m_properties, sName, bValue); }

void CPlaceObject::SetIntProperty(const char* sName, int32_t nValue) { SetProperty(m_properties, sName, nValue); }

void CPlaceObject::SetFloatProperty(const char* sName, float fValue) { SetProperty(m_properties, sName, fValue); }

void CPlaceObject::SetStringProperty(const char* sName, const Engine::CString& sValue) {
    SetProperty(m_properties, sName, sValue);
}

CPlaceFile* CPlaceObject::GetPlaceFile() const { return m_pLayer ? m_pLayer->GetPlaceFile() : nullptr; }

void CPlaceObject::SetSpriteFrame(int32_t nFrame) {
    if (!HasSprite())
        return;
    const int32_t nCount = GetSpriteFrameCount();
    if (nCount <= 0)
        return;
    if (nFrame >= nCount)
        nFrame = nCount - 1;
    if (nFrame < 0)
        nFrame = 0;
    ShowSpriteFrame(nFrame);
}

void CPlaceObject::DrawAt(Engine::Graphics::CDrawContext& /*context*/, float /*x*/, float /*y*/, float /*fOpacity*/) {}

}  // namespace PlaceSDK
