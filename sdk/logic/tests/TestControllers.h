/*
 * Supplies controller classes with fixed, empty behaviour that are created from a document pointer
 * and described by type nodes, so that class lookups can be tried on a concrete, an abstract and
 * an unrelated class.
 */
#pragma once
// Controller classes registered by the test program: one derived from the base, an abstract one, and a class that is
// no controller but has the same constructor.

#include "sdk/logic/LogicController.h"

namespace LogicTests {

class CTestController final : public LogicSDK::CLogicBaseController {
    QV_CLASS_TYPE_NODE(CTestController, LogicSDK::CLogicBaseController)
public:
    explicit CTestController(LogicSDK::CLogicDocument* pDocument) : CLogicBaseController(pDocument) {}

    LogicSDK::CLogicBlock* CreateBlockForPlaceObject(const PlaceSDK::CPlaceObjectPath&) override { return nullptr; }
    void CheckDocument() override {}
    void OnBlockCreated(LogicSDK::CLogicBlock*) override {}
    void OnConnectorCreated(LogicSDK::CLogicConnector*) override {}
    void Serialize(CArchive&, uint32_t) override {}
    LogicSDK::CLogicConnectAnswer CanConnect(LogicSDK::CLogicBlock*, int32_t, LogicSDK::CLogicBlock*,
                                             int32_t) override
    {
        // The arguments are ignored, so any pair of blocks and pins gets this same answer.
        return {true, 1, 2, Engine::CString("test")};
    }
    int32_t FindOutputListOfPin(LogicSDK::CLogicBlock*, int32_t) override { return 0; }
    int32_t FindInputListOfPin(LogicSDK::CLogicBlock*, int32_t) override { return 0; }
    Engine::CString GetBlockCaption(LogicSDK::CLogicBlock*) override { return Engine::CString(); }
};

// Overrides nothing, so it stays as abstract as its base; the constructor can run only for a
// derived class.
class CAbstractTestController : public LogicSDK::CLogicBaseController {
    QV_CLASS_TYPE_NODE(CAbstractTestController, LogicSDK::CLogicBaseController)
public:
    explicit CAbstractTestController(LogicSDK::CLogicDocument* pDocument) : CLogicBaseController(pDocument) {}
};

// Has no base in its type node, so the class chain, not the constructor, tells it from a
// controller.
class CUnrelatedClass {
    QV_CLASS_TYPE_NODE(CUnrelatedClass)
public:
    explicit CUnrelatedClass(LogicSDK::CLogicDocument* pDocument) : m_pDocument(pDocument) {}
    virtual ~CUnrelatedClass() = default;

    // Not owned: the defaulted destructor leaves the document alone.
    LogicSDK::CLogicDocument* m_pDocument;
};

}  // namespace LogicTests
