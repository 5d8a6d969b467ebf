/*
 * Lets callers number the connectors of a block's whole group, the master and its links, as one
 * sequence, with outputs and inputs counted apart. The work is done by GetGroupSize and
 * GetGroupConnector.
 */
#include "sdk/logic/LogicGraph.h"
#include "sdk/logic/LogicHOController.h"

namespace LogicSDK {

namespace {

CLogicConnector* GroupConnector(CLogicConnectorList* pList, int32_t nIndex, bool bOutputs)
{
    if (nIndex < 0)
        return nullptr;
    // Receive the link and the position within its list; callers here need only the connector.
    int32_t nLink = -1;
    int32_t nIndexInList = -1;
    return GetGroupConnector(pList, nIndex, nLink, nIndexInList, bOutputs);
}

}  // namespace

int32_t CLogicBlock::GetOutputConnectorCount(CLogicConnectorList* pList) { return GetGroupSize(pList, true); }

CLogicConnector* CLogicBlock::GetOutputConnector(CLogicConnectorList* pList, int32_t nIndex)
{
    return GroupConnector(pList, nIndex, true);
}

int32_t CLogicBlock::GetInputConnectorCount(CLogicConnectorList* pList) { return GetGroupSize(pList, false); }

CLogicConnector* CLogicBlock::GetInputConnector(CLogicConnectorList* pList, int32_t nIndex)
{
    return GroupConnector(pList, nIndex, false);
}

int32_t CLogicBlock::GetConnectorFlags(const CLogicConnector* pConnector)
{
    // A connector without the property reads as 0, that is, with no flags set.
    return GetIntegerProperty(pConnector->m_properties, "ConnectorFlags");
}

}  // namespace LogicSDK
