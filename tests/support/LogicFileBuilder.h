#pragma once
// Builds ".logic" files of any version record by record, as the file tables lay them out, so tests can make old,
// broken and hostile files. The registry and property chunks come from the place library's own writers; fields a
// version does not store are left out by the builder.

#include "tests/support/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

struct SLogicView {
    float fZoom = 1.0f;
    float fX = 0.0f;
    float fY = 0.0f;
    int32_t nLayer = -1;
};
struct SLogicBlock {
    int32_t nClassId = 2;
    std::string name;
    float fX = 0.0f;
    float fY = 0.0f;
    uint32_t nPacked = 1;
    uint32_t nBit1 = 0;
    uint32_t nBit2 = 0;
    int32_t nValue = 0;
    uint32_t nColor = 0xFFFFFFFF;
    uint32_t nSelected = 0;
    // Written from 0x8000 only.
    uint32_t nLinks = 0;
};
struct SLogicConnector {
    int32_t nSourceLink = -1;
    uint32_t nTargetBlock = 0;
    int32_t nTargetLink = -1;
    uint32_t nTargetList = 0;
    uint32_t nKind = 0;
    int32_t nValue = 0;
    int32_t nTargetPin = -1;
    int32_t nSourcePin = -1;
    uint32_t nColor = 0xFFFFFFFF;
    uint32_t nFlags = 0;
};

class CLogicFileBuilder {
public:
    using SView = SLogicView;
    using SBlock = SLogicBlock;
    using SConnector = SLogicConnector;

    explicit CLogicFileBuilder(uint32_t nVersion) : m_nVersion(nVersion) {}

    // File id, version, the early view state (below 0x5000), an empty registry chunk, an empty settings chunk, the
    // layer count and the controller's class name.
    CLogicFileBuilder& Start(uint32_t nLayers, const std::string& controller = "LogicSDK::CLogicNullController",
                             const SView& view = SView());
    // An empty property chunk, the flag, the name and (from 0x9000) an annotation count of 0, then the block count.
    CLogicFileBuilder& Layer(const std::string& name, uint32_t nBlocks, uint32_t nFlag = 1);
    // The block entry: class id, the spare word (0x3000 to 0x8000), the record and (from 0x8000) the link count.
    CLogicFileBuilder& Block(const SBlock& block);
    // The link record; the reader ignores the spare word.
    CLogicFileBuilder& Link(float fX, float fY, uint32_t nSelected = 0, uint32_t nSpare = 0);
    // The list record as the version stores it, then the connector count.
    CLogicFileBuilder& List(uint32_t nConnectors, uint32_t nInputs = 0, uint32_t nOutputs = 0);
    // A connector record with the kind's initial parameters.
    CLogicFileBuilder& Connector(const SConnector& connector);
    // The string list (above 0x3000) and the late view state (from 0x5000).
    CLogicFileBuilder& End(const std::vector<std::string>& strings = {}, const SView& view = SView());

    // A 0xC000 file of one layer of action blocks (four lists each) whose every list claims, in its two counts,
    // more connectors than the whole file holds; list 2 of each block but the last leads to list 0 of the next.
    static std::vector<uint8_t> ListsClaimingTheRest(uint32_t nBlocks);
    // An empty custom property chunk as the place library writes it.
    static std::vector<uint8_t> EmptyPropertiesChunk();
    // A string in the archive's layout.
    static std::vector<uint8_t> ArchiveString(const std::string& text);

    CByteWriter& Writer() { return m_writer; }
    const std::vector<uint8_t>& Data() const { return m_writer.Data(); }

private:
    void Bytes(const std::vector<uint8_t>& bytes) { m_writer.Bytes(bytes.data(), bytes.size()); }
    void View(const SView& view);

    uint32_t m_nVersion;
    CByteWriter m_writer;
};

}  // namespace TestSupport
