#pragma once
// Documents under the hidden-object controller for the controller and rewrite tests: a document whose message hooks
// record their calls, place-object references, and connectors made with their pin numbers.

#include "sdk/logic/LogicDocument.h"
#include "sdk/logic/LogicHOController.h"
#include "sdk/logic/tests/LogicTestSupport.h"
#include "sdk/place/PlacePropertyValue.h"
#include "tests/support/LogicBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LogicTests {

// Every hook call as "kind name: text", blocks and connectors named by the caller's labels.
class CRecordingDocument final : public LogicSDK::CLogicDocument {
public:
    CRecordingDocument() { SetControllerByName(Engine::CString("LogicSDK::CLogicHOController")); }

    void ReportBlockMessage(LogicSDK::CLogicBlock* pBlock, const Engine::CString& text) override
    {
        m_calls.push_back("report " + std::string(pBlock->m_sName.CStr()) + ": " + text.CStr());
    }
    void ReportConnectorMessage(LogicSDK::CLogicConnector* pConnector, const Engine::CString& text) override
    {
        m_calls.push_back("report " + Label(pConnector) + ": " + text.CStr());
    }
    void ClearConnectorMessage(LogicSDK::CLogicConnector* pConnector) override
    {
        m_calls.push_back("clear " + Label(pConnector));
    }
    void ClearBlockMessage(LogicSDK::CLogicBlock* pBlock) override
    {
        m_calls.push_back("clear " + std::string(pBlock->m_sName.CStr()));
    }

    LogicSDK::CLogicHOController& HO() { return static_cast<LogicSDK::CLogicHOController&>(GetController()); }

    // A connector is labelled "source>target" by its blocks' names.
    static std::string Label(const LogicSDK::CLogicConnector* pConnector)
    {
        return std::string(pConnector->m_pSource->GetBlock()->m_sName.CStr()) + ">" +
               pConnector->m_pTarget->GetBlock()->m_sName.CStr();
    }

    std::vector<std::string> m_calls;
};

using TestSupport::AddBlock;
using TestSupport::Connect;
using TestSupport::PlacePath;

}  // namespace LogicTests
