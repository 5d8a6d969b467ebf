#pragma once
// Logic graphs built in memory for the tests of the logic library and of the game's block controllers: named blocks
// on a layer, links, connectors with their pin numbers, and typed custom properties of blocks and connectors.
//
//   LogicSDK::CLogicDocument document;
//   LogicSDK::CLogicLayer* pLayer = TestSupport::AddLayer(document);
//   auto* pMemory = TestSupport::AddBlock(document, pLayer, document.CreateMemoryBlock(), "memory");
//   auto* pAction = TestSupport::AddBlock(document, pLayer, document.CreateActionBlock(), "action");
//   auto* pConnector = TestSupport::Connect(document, pMemory, 1, 0, pAction, 0, 0);
//   TestSupport::SetInt(pMemory->m_properties, "MaxCounter", 3);
//   TestSupport::SetFlags(pConnector->m_properties, "ConnectorFlags", 0x10);

#include "sdk/logic/LogicDocument.h"
#include "sdk/place/PlaceCustomProperties.h"

#include <cstdint>
#include <initializer_list>

namespace TestSupport {

// A new empty layer appended to the document's layers.
LogicSDK::CLogicLayer* AddLayer(LogicSDK::CLogicDocument& document);

PlaceSDK::CPlaceObjectPath PlacePath(const char* pFile, const char* pLayer, std::initializer_list<const char*> names);

// A named block appended to the layer.
LogicSDK::CLogicBlock* AddBlock(LogicSDK::CLogicDocument& document, LogicSDK::CLogicLayer* pLayer,
                                LogicSDK::CLogicBlock* pBlock, const char* pName);

// A connector from a list of the source to a list of the target, with the pins it was drawn between.
LogicSDK::CLogicConnector* Connect(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pSource,
                                   int32_t nSourceList, int32_t nSourcePin, LogicSDK::CLogicBlock* pTarget,
                                   int32_t nTargetList, int32_t nTargetPin, int32_t nKind = 0);

// A further appearance of the master on the layer: the block and its links form one group.
LogicSDK::CLogicBlock* AddLink(LogicSDK::CLogicDocument& document, LogicSDK::CLogicLayer* pLayer,
                               LogicSDK::CLogicBlock* pMaster);
// A connector from list nSourceList to list nTargetList with its "ConnectorFlags" (none when 0).
LogicSDK::CLogicConnector* Wire(LogicSDK::CLogicDocument& document, LogicSDK::CLogicBlock* pSource,
                                int32_t nSourceList, LogicSDK::CLogicBlock* pTarget, int32_t nTargetList,
                                uint32_t nFlags = 0);
// The first master block of the name, null when none.
LogicSDK::CLogicBlock* FindBlock(const LogicSDK::CLogicDocument& document, const char* pName);

// Typed custom properties, defined in the set's registry on first use.
void SetInt(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, int32_t nValue);
void SetFloat(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, float fValue);
void SetBool(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, bool bValue);
void SetString(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pValue);
// A sound of a bank (for example "PlaySoundFX" naming the effect of the chapter's bank "chapter1").
void SetSample(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pBank,
               const char* pSound);
void SetFlags(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, uint32_t nBits);
void SetEnum(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, int32_t nValue);
void SetObject(PlaceSDK::CPlaceCustomProperties& properties, const char* pName,
               const PlaceSDK::CPlaceObjectPath& path);
void SetLogicFile(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile);
void SetPlaceFile(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile);
// "Place layer" kind: the place file and the layer.
void SetPlaceLayer(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile,
                   const char* pLayer);
void SetLocaleString(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pId);
// "Scene" kind: the place file, the sub-scene and the interval.
void SetSceneInterval(PlaceSDK::CPlaceCustomProperties& properties, const char* pName, const char* pFile,
                      const char* pSubScene, const char* pInterval);

}  // namespace TestSupport
