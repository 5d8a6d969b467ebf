#pragma once
// The rewrites a chapter's logic document gets in memory while the chapter loads: counter blocks become pairs of
// summators, and message blocks that name a speaking person are wired to that person's object block.

#include <cstdint>

namespace LogicSDK {

class CLogicDocument;
class CLogicBlock;
class CLogicConnector;
class CLogicHOController;

// Replaces every counter by an "_OR" summator (its inputs and the outputs of its list 2) and an "_AND" summator (its
// inputs and the outputs of its list 1), asking the document's controller which connectors may be made.
void ExpandCounterBlocks(CLogicDocument& document);
// Links the dialog's first message blocks' predecessors and its last message blocks to the object blocks of the
// persons they name. A person that no object block of the controller's document stands for is skipped.
void ExpandPersonDialogs(CLogicHOController& controller, CLogicDocument& document);
void SetSummatorType(CLogicBlock* pSummator, int32_t nValue);
// "ConnectorFlags" 8 on a link into a dialog's start, 4 out of its end; "Delay" when delay is not 0.
void SetPersonLinkProperties(CLogicConnector* pConnector, bool bDialogStart, float fDelay);

}  // namespace LogicSDK
