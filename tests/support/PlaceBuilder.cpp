#include "tests/support/PlaceBuilder.h"

namespace TestSupport {

CPlaceBuilder::CPlaceBuilder()
    : m_pFile(new PlaceSDK::CPlaceFile()), m_pLayer(new PlaceSDK::CPlaceLayer()) {
    m_pFile->AddLayer(m_pLayer.Get());
}

CPlaceBuilder& CPlaceBuilder::Object(const char* sName) {
    CRecordingPlaceObject* pObject = new CRecordingPlaceObject(m_pFile->GetDefinitions());
    pObject->SetName(Engine::CString(sName));
    m_pLayer->AddObject(pObject);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::At(float x, float y) {
    Last()->m_fX = x;
    Last()->m_fY = y;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Size(float fWidth, float fHeight) {
    Last()->m_fWidth = fWidth;
    Last()->m_fHeight = fHeight;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Scale(float fScaleX, float fScaleY) {
    Last()->m_fScaleX = fScaleX;
    Last()->m_fScaleY = fScaleY;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Pivot(float fPivotX, float fPivotY) {
    Last()->m_fPivotX = fPivotX;
    Last()->m_fPivotY = fPivotY;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Region(int32_t nType) {
    Last()->SetRegionType(nType);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Sprite(int32_t nFrames) {
    Last()->SetRegionType(PlaceSDK::CPlaceObject::REGION_SPRITE);
    Last()->m_nFrameCount = nFrames;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Parent(int32_t nIndex) {
    Last()->SetParent(ObjectAt(nIndex));
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Bool(const char* sName, bool bValue) {
    Last()->SetBoolProperty(sName, bValue);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Int(const char* sName, int32_t nValue) {
    Last()->SetIntProperty(sName, nValue);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Float(const char* sName, float fValue) {
    Last()->SetFloatProperty(sName, fValue);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::String(const char* sName, const char* sValue) {
    Last()->SetStringProperty(sName, Engine::CString(sValue));
    return *this;
}

CPlaceBuilder& CPlaceBuilder::LocaleString(const char* sName, const char* sKey) {
    PlaceSDK::CPlaceLocaleString key;
    key.m_names[0] = sKey;
    Engine::Reflection::CValue boxed;
    return Value(sName, PlaceSDK::PROPERTY_LOCALE_STRING, Engine::Reflection::Box(boxed, key));
}

CPlaceBuilder& CPlaceBuilder::Value(const char* sName, int32_t nTypeId, const Engine::Reflection::CValue& value) {
    Last()->GetCustomProperties().SetValue(sName, PlaceSDK::GetPropertyTypeById(nTypeId), value);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Define(const char* sName, int32_t nTypeId) {
    m_pFile->GetDefinitions().AddSetting(sName, PlaceSDK::GetPropertyTypeById(nTypeId));
    return *this;
}

CRecordingPlaceObject* CPlaceBuilder::Last() const {
    return static_cast<CRecordingPlaceObject*>(m_pLayer->GetObject(m_pLayer->GetObjectCount() - 1));
}

CRecordingPlaceObject* CPlaceBuilder::ObjectAt(int32_t nIndex) const {
    return static_cast<CRecordingPlaceObject*>(m_pLayer->GetObject(nIndex));
}

}  // namespace TestSupport
