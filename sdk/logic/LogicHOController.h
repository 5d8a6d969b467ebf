#pragma once
// The controller that the game's chapter logic names: default properties of new blocks and connectors, the document
// checks, object blocks for place objects, the rules of which connection points join, and captions and connector
// styles for an editing view.

#include "engine/core/Color.h"
#include "sdk/logic/LogicBlockProperties.h"
#include "sdk/logic/LogicController.h"

#include <cstdint>

namespace LogicSDK {

struct CLogicConnectorStyle {
    Engine::CColor m_color;
    float m_fWidth = 1.0f;
};

// What a connection point carries and which way: link kind (1 the flow between blocks; 0 action to object, 2 object
// to action, 6 condition to object; 4 no such point) and direction.
struct CLogicPinKind {
    static constexpr int32_t kNone = 4;
    static constexpr int32_t kInput = 1;
    static constexpr int32_t kOutput = 2;

    int32_t m_nKind = kNone;
    int32_t m_nDirection = kInput;

    bool operator==(const CLogicPinKind& other) const
    {
        return m_nKind == other.m_nKind && m_nDirection == other.m_nDirection;
    }
};

class CLogicHOController final : public CLogicBaseController {
    QV_CLASS_TYPE_NODE(CLogicHOController, CLogicBaseController)
public:
    explicit CLogicHOController(CLogicDocument* pDocument) : CLogicBaseController(pDocument) {}

    // CLogicException "Block with PlaceObject = '%s:%s:%s' already exists with name '%s'" when an object block of
    // the document's layers stands for the object already. The new block is in no layer.
    CLogicBlock* CreateBlockForPlaceObject(const PlaceSDK::CPlaceObjectPath& object) override;
    // Reports through the document's message hooks; never throws.
    void CheckDocument() override;
    // The default property of the block's class; "Property types don't match" when the registry types the name
    // otherwise.
    void OnBlockCreated(CLogicBlock* pBlock) override;
    void OnConnectorCreated(CLogicConnector* pConnector) override;
    // The controller keeps nothing in the file.
    void Serialize(CArchive& ar, uint32_t nVersion) override;
    CLogicConnectAnswer CanConnect(CLogicBlock* pSource, int32_t nSourcePin, CLogicBlock* pTarget,
                                   int32_t nTargetPin) override;
    // The last list of the block whose outputs (inputs) hold a connector with that source (target) pin, or -1.
    int32_t FindOutputListOfPin(CLogicBlock* pBlock, int32_t nPin) override;
    int32_t FindInputListOfPin(CLogicBlock* pBlock, int32_t nPin) override;
    void GetBackgroundColor(void* pContext, Engine::CColor& color) override;
    void GetConnectorStyle(CLogicConnector* pConnector, CLogicConnectorStyle& style) override;
    // The last name of the block's "PlaceObject" path; empty without one.
    Engine::CString GetBlockCaption(CLogicBlock* pBlock) override;

    // The first object block, over every layer, whose "PlaceObject" is the object; null when none is.
    CLogicBlock* FindBlockByPlaceObject(const PlaceSDK::CPlaceObjectPath& object) const;
    // Reports the connector messages of the block's outputs.
    void CheckConnectors(CLogicBlock* pBlock);

    static CLogicPinKind GetPinKind(const CLogicBlock* pBlock, int32_t nList);
    // The list that a pin names, -1 when the block has no such list.
    static int32_t FindPinList(int32_t nPin, const CLogicBlock* pBlock, int32_t nKind, int32_t nDirection);
    // The kind of a pin that carries no connector yet.
    static CLogicPinKind GetDefaultPinKind(const CLogicBlock* pBlock, int32_t nPin, int32_t nKind,
                                           int32_t nDirection);
    static CLogicConnectAnswer MakeConnectResult(const CLogicPinKind& source, int32_t nSourceList,
                                                 const CLogicPinKind& target, int32_t nTargetList);
};

}  // namespace LogicSDK
