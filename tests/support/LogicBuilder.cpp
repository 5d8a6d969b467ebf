#include "tests/support/LogicBuilder.h"

#include "engine/reflection/Holders.h"
#include "sdk/place/PlacePropertyType.h"
#include "sdk/place/PlacePropertyValue.h"

namespace TestSupport {

namespace {

template <class TValue>
void Set(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, PlaceSDK::EPropertyTypeId nType,
         const TValue& value)
{
    Engine::Reflection::CValue boxed;
    Engine::Reflection::Box(boxed, value);
    properties.SetValue(Engine::CString(pName), PlaceSDK::GetPropertyTypeById(nType), boxed);
}

}  // namespace

LogicSDK::CLogicLayer* AddLayer(LogicSDK::CLogicDocument& document)
{
    LogicSDK::CLogicLayer* pLayer = document.CreateLayer();
    document.m_layers.push_back(pLayer);
    return pLayer;
}

PlaceSDK::CPlaceObjectPath PlacePath(const char* pFile, const char* pLayer, std::initializer_list<const char*> names)
{
    PlaceSDK::CPlaceObjectPath path;
    path.m_sFile = pFile;
    path.m_sLayer = pLayer;
    for (const char* pName : names)
        path.m_names.emplace_back(pName);
    return path;
}

LogicSDK::CLogicBlock* AddBlock(LogicSDK::CLogicDocument& document, LogicSDK::CLogicLayer* pLayer,
                                LogicSDK::CLogicBlock* pBlock, const char* pName)
{
    pBlock->m_sName = pName;
    document.InsertBlock(pLayer, pBlock, -1);
    return pBlock;
}

LogicSDK::CLogicConnector* Connect(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pSource,
                                   int32_t nSourceList, int32_t nSourcePin, LogicSDK::CLogicBlock* pTarget,
                                   int32_t nTargetList, int32_t nTargetPin, int32_t nKind)
{
    LogicSDK::CLogicConnector* pConnector =
        document.CreateConnector(pSource->GetList(nSourceList), pTarget->GetList(nTargetList), nKind, 0);
    pConnector->m_nSourcePin = nSourcePin;
    pConnector->m_nTargetPin = nTargetPin;
    return pConnector;
}

void SetInt(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, int32_t nValue)
{
    Set(properties, pName, PlaceSDK::PROPERTY_INT, nValue);
}

void SetFloat(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, float fValue)
{
    Set(properties, pName, PlaceSDK::PROPERTY_FLOAT, fValue);
}

void SetBool(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, bool bValue)
{
    Set(properties, pName, PlaceSDK::PROPERTY_BOOL, bValue);
}

void SetString(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pValue)
{
    Set(properties, pName, PlaceSDK::PROPERTY_STRING, Engine::CString(pValue));
}

void SetFlags(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, uint32_t nBits)
{
    Set(properties, pName, PlaceSDK::PROPERTY_FLAGS, PlaceSDK::CPlaceFlagBits{nBits});
}

void SetEnum(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, int32_t nValue)
{
    Set(properties, pName, PlaceSDK::PROPERTY_ENUM, PlaceSDK::CPlaceEnumItem{nValue});
}

void SetObject(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const PlaceSDK::CPlaceObjectPath& path)
{
    Set(properties, pName, PlaceSDK::PROPERTY_PLACE_OBJECT, path);
}

void SetLogicFile(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile)
{
    PlaceSDK::CPlaceLogicFileName name;
    name.m_names[0] = pFile;
    Set(properties, pName, PlaceSDK::PROPERTY_LOGIC_FILE, name);
}

void SetSceneInterval(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile,
                      const char* pSubScene, const char* pInterval)
{
    PlaceSDK::CPlaceSceneIntervalName name;
    name.m_names[0] = pFile;
    name.m_names[1] = pSubScene;
    name.m_names[2] = pInterval;
    Set(properties, pName, PlaceSDK::PROPERTY_PLACE_SCENE_INTERVAL, name);
}

}  // namespace TestSupport
