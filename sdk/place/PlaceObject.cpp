#include "sdk/place/PlaceObject.h"

#include "engine/core/Exception.h"
#include "sdk/place/PlaceLayer.h"

namespace PlaceSDK {

Engine::ClassTypeNode* CPlaceObject::GetStaticType() {
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceObject::GetType() const { return GetStaticType(); }

CPlaceObject::CPlaceObject() = default;
CPlaceObject::~CPlaceObject() = default;

bool CPlaceObject::HasProperty(const char* sName) const { return sName && m_properties.count(sName) != 0; }

const CPlaceObject::SProperty& CPlaceObject::FindProperty(const char* sName, const char* sGetter) const {
    const auto it = sName ? m_properties.find(sName) : m_properties.end();
    if (it == m_properties.end())
        throw Engine::CException("PlaceSDK::CPlaceObject::%s(...) : FAILED : Can't find property '%s'", sGetter,
                                 sName ? sName : "");
    return it->second;
}

const CPlaceObject::SProperty& CPlaceObject::FindNumber(const char* sName, const char* sGetter) const {
    const SProperty& property = FindProperty(sName, sGetter);
    if (property.m_eKind == SProperty::KIND_STRING)
        throw Engine::CException("PlaceSDK::CPlaceObject::%s(...) : FAILED : Property '%s' is not a number", sGetter,
                                 sName);
    return property;
}

bool CPlaceObject::GetBoolProperty(const char* sName) const {
    const SProperty& p = FindNumber(sName, "GetBoolProperty");
    switch (p.m_eKind) {
    case SProperty::KIND_INT: return p.m_nValue != 0;
    case SProperty::KIND_FLOAT: return p.m_fValue != 0.0f;
    default: return p.m_bValue;
    }
}

int32_t CPlaceObject::GetIntProperty(const char* sName) const {
    const SProperty& p = FindNumber(sName, "GetIntProperty");
    switch (p.m_eKind) {
    case SProperty::KIND_BOOL: return p.m_bValue ? 1 : 0;
    case SProperty::KIND_FLOAT: return static_cast<int32_t>(p.m_fValue);
    default: return p.m_nValue;
    }
}

float CPlaceObject::GetFloatProperty(const char* sName) const {
    const SProperty& p = FindNumber(sName, "GetFloatProperty");
    switch (p.m_eKind) {
    case SProperty::KIND_BOOL: return p.m_bValue ? 1.0f : 0.0f;
    case SProperty::KIND_INT: return static_cast<float>(p.m_nValue);
    default: return p.m_fValue;
    }
}

Engine::CString CPlaceObject::GetStringProperty(const char* sName) const {
    const SProperty& p = FindProperty(sName, "GetStringProperty");
    if (p.m_eKind != SProperty::KIND_STRING)
        throw Engine::CException("PlaceSDK::CPlaceObject::GetStringProperty(...) : FAILED : Property '%s' is not a text",
                                 sName);
    return p.m_sValue;
}

void CPlaceObject::SetBoolProperty(const char* sName, bool bValue) {
    SProperty& p = m_properties[sName];
    p = SProperty{};
    p.m_eKind = SProperty::KIND_BOOL;
    p.m_bValue = bValue;
}

void CPlaceObject::SetIntProperty(const char* sName, int32_t nValue) {
    SProperty& p = m_properties[sName];
    p = SProperty{};
    p.m_eKind = SProperty::KIND_INT;
    p.m_nValue = nValue;
}

void CPlaceObject::SetFloatProperty(const char* sName, float fValue) {
    SProperty& p = m_properties[sName];
    p = SProperty{};
    p.m_eKind = SProperty::KIND_FLOAT;
    p.m_fValue = fValue;
}

void CPlaceObject::SetStringProperty(const char* sName, const Engine::CString& sValue) {
    SProperty& p = m_properties[sName];
    p = SProperty{};
    p.m_eKind = SProperty::KIND_STRING;
    p.m_sValue = sValue;
}

void CPlaceObject::RemoveProperty(const char* sName) { m_properties.erase(sName); }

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
