#pragma once
// The controller of a logic document: the rules by which its graph is edited and checked. The document stores only
// the controller's class name and recreates it by that name through the reflection registry, with the document as
// the constructor's one argument "pDoc".

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/reflection/TypeNode.h"

#include <cstdint>

namespace PlaceSDK {
struct CPlaceObjectPath;
}

namespace LogicSDK {

class CLogicDocument;
class CLogicBlock;
class CLogicConnector;
// The drawing style of a connector; defined by the controllers that give one.
struct CLogicConnectorStyle;

// Whether a connection may be made, between which lists, and why not.
struct CLogicConnectAnswer {
    bool bAllowed = false;
    int32_t nSourceList = 0;
    int32_t nTargetList = 0;
    Engine::CString message;
};

class CLogicBaseController {
    QV_CLASS_TYPE_NODE(CLogicBaseController)
public:
    explicit CLogicBaseController(CLogicDocument* pDocument) : m_pDocument(pDocument) {}

    // A new object block standing for the referenced place object.
    virtual CLogicBlock* CreateBlockForPlaceObject(const PlaceSDK::CPlaceObjectPath& object) = 0;
    virtual void CheckDocument() = 0;
    virtual void OnBlockCreated(CLogicBlock* pBlock) = 0;
    virtual void OnConnectorCreated(CLogicConnector* pConnector) = 0;
    virtual ~CLogicBaseController() = default;
    // Controller data of the file; nVersion is the file's.
    virtual void Serialize(CArchive& ar, uint32_t nVersion) = 0;
    virtual CLogicConnectAnswer CanConnect(CLogicBlock* pSource, int32_t nSourcePin, CLogicBlock* pTarget,
                                           int32_t nTargetPin) = 0;
    virtual int32_t FindOutputListOfPin(CLogicBlock* pBlock, int32_t nPin) = 0;
    virtual int32_t FindInputListOfPin(CLogicBlock* pBlock, int32_t nPin) = 0;
    // The context is the caller's drawing context; no controller reads it.
    virtual void GetBackgroundColor(void* pContext, Engine::CColor& color);
    virtual void GetConnectorStyle(CLogicConnector* pConnector, CLogicConnectorStyle& style);
    virtual Engine::CString GetBlockCaption(CLogicBlock* pBlock) = 0;

    CLogicDocument* GetDocument() const { return m_pDocument; }

protected:
    CLogicDocument* m_pDocument;
};

// The controller of a new document: allows nothing and checks nothing.
class CLogicNullController final : public CLogicBaseController {
    QV_CLASS_TYPE_NODE(CLogicNullController, CLogicBaseController)
public:
    explicit CLogicNullController(CLogicDocument* pDocument) : CLogicBaseController(pDocument) {}

    CLogicBlock* CreateBlockForPlaceObject(const PlaceSDK::CPlaceObjectPath& object) override;
    void CheckDocument() override;
    void OnBlockCreated(CLogicBlock* pBlock) override;
    void OnConnectorCreated(CLogicConnector* pConnector) override;
    void Serialize(CArchive& ar, uint32_t nVersion) override;
    CLogicConnectAnswer CanConnect(CLogicBlock* pSource, int32_t nSourcePin, CLogicBlock* pTarget,
                                   int32_t nTargetPin) override;
    int32_t FindOutputListOfPin(CLogicBlock* pBlock, int32_t nPin) override;
    int32_t FindInputListOfPin(CLogicBlock* pBlock, int32_t nPin) override;
    Engine::CString GetBlockCaption(CLogicBlock* pBlock) override;
};

}  // namespace LogicSDK
