/*
 * Builds logic graphs straight in a document for tests and fills custom properties from plain C++
 * values. The graph helpers create objects through the document, set names or pins on them, and
 * return the pointer that the next helper takes. A layer has to exist before a block goes into it,
 * and both blocks before a connector can join their lists. The property setters all end in one
 * template, which boxes the value and stores it under the property type chosen by id.
 */
#include "tests/support/LogicBuilder.h"

#include "engine/reflection/Holders.h"
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicObjects.h"
#include "sdk/place/PlacePropertyType.h"
#include "sdk/place/PlacePropertyValue.h"

namespace TestSupport {

namespace {

// The static type of the value goes into the box while nType picks the property type, and nothing
// here compares the two. Each caller must therefore pass a matching pair, such as PROPERTY_FLAGS
// with CPlaceFlagBits.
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

// The names keep the order given, so {"room", "door"} puts "room" before "door"; an empty list
// adds none.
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
    // Named before insertion, so the block already carries its name when the document takes it in.
    pBlock->m_sName = pName;
    // Position -1 appends, so blocks follow each other in the order of the calls.
    document.InsertBlock(pLayer, pBlock, -1);
    return pBlock;
}

LogicSDK::CLogicConnector* Connect(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pSource,
                                   int32_t nSourceList, int32_t nSourcePin, LogicSDK::CLogicBlock* pTarget,
                                   int32_t nTargetList, int32_t nTargetPin, int32_t nKind)
{
    // The list indices decide what is joined. Pins are not part of the creation call and are
    // stored on the finished connector.
    LogicSDK::CLogicConnector* pConnector =
        document.CreateConnector(pSource->GetList(nSourceList), pTarget->GetList(nTargetList), nKind, 0);
    pConnector->m_nSourcePin = nSourcePin;
    pConnector->m_nTargetPin = nTargetPin;
    return pConnector;
}

// The link gets no name here and FindBlock passes over links, so a test that needs it later should
// keep the returned pointer.
LogicSDK::CLogicBlock* AddLink(LogicSDK::CLogicDocument& document, LogicSDK::CLogicLayer* pLayer,
                               LogicSDK::CLogicBlock* pMaster)
{
    LogicSDK::CLogicBlock* pLink = document.CreateBlockLink(pMaster);
    document.InsertBlock(pLayer, pLink, -1);
    return pLink;
}

LogicSDK::CLogicConnector* Wire(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pSource,
                                int32_t nSourceList, LogicSDK::CLogicBlock* pTarget, int32_t nTargetList,
                                uint32_t nFlags)
{
    // Uses pin 0 at both ends and the default kind 0; call Connect directly when either matters.
    LogicSDK::CLogicConnector* pConnector = Connect(document, pSource, nSourceList, 0, pTarget, nTargetList, 0);
    // With 0 the property is not set at all, which differs from setting one that holds zero.
    if (nFlags != 0)
        SetFlags(pConnector->m_properties, "ConnectorFlags", nFlags);
    return pConnector;
}

LogicSDK::CLogicBlock* FindBlock(const LogicSDK::CLogicDocument& document, const char* pName)
{
    // The iterator wants a mutable document, hence the cast. Next has to succeed before GetCurrent
    // is read.
    LogicSDK::CLogicIterator it(const_cast<LogicSDK::CLogicDocument&>(document), false, false);
    while (it.Next()) {
        // When several masters share a name, the first one the iterator reaches wins.
        if (!it.GetCurrent()->IsLink() && it.GetCurrent()->m_sName.Equals(pName))
            return it.GetCurrent();
    }
    return nullptr;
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
    // Wrapped in a CString so that the box holds a string rather than the bare pointer.
    Set(properties, pName, PlaceSDK::PROPERTY_STRING, Engine::CString(pValue));
}

void SetSample(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pBank,
               const char* pSound)
{
    // The slot order matters: the bank is name 0 and the sound is name 1.
    PlaceSDK::CPlaceSampleName sample;
    sample.m_names[0] = pBank;
    sample.m_names[1] = pSound;
    Set(properties, pName, PlaceSDK::PROPERTY_SAMPLE, sample);
}

void SetFlags(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, uint32_t nBits)
{
    // The wrapper type sets the boxed value apart from a plain integer, as CPlaceEnumItem does for
    // enums.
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

void SetPlaceFile(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile)
{
    PlaceSDK::CPlaceFileName name;
    name.m_names[0] = pFile;
    Set(properties, pName, PlaceSDK::PROPERTY_PLACE_FILE, name);
}

void SetPlaceLayer(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile,
                   const char* pLayer)
{
    // File in slot 0, layer in slot 1; swapped arguments would still compile, since both are plain
    // strings.
    PlaceSDK::CPlaceLayerName name;
    name.m_names[0] = pFile;
    name.m_names[1] = pLayer;
    Set(properties, pName, PlaceSDK::PROPERTY_PLACE_LAYER, name);
}

void SetLocaleString(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pId)
{
    PlaceSDK::CPlaceLocaleString name;
    name.m_names[0] = pId;
    Set(properties, pName, PlaceSDK::PROPERTY_LOCALE_STRING, name);
}

void SetSceneInterval(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile,
                      const char* pSubScene, const char* pInterval)
{
    // Three slots from the outside in: "a", "b", "c" become file "a", sub-scene "b" and interval
    // "c".
    PlaceSDK::CPlaceSceneIntervalName name;
    name.m_names[0] = pFile;
    name.m_names[1] = pSubScene;
    name.m_names[2] = pInterval;
    Set(properties, pName, PlaceSDK::PROPERTY_PLACE_SCENE_INTERVAL, name);
}

}  // namespace TestSupport
