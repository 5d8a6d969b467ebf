/*
 * Writes the bytes of a logic file piece by piece, in the layout of the builder's version, so that
 * tests can produce files of different versions. Strings, registries and property sets are
 * serialized by the engine's own code into memory and spliced in, while plain numbers go straight
 * to the writer. Calls must follow file order, from Start through layers, blocks and lists to End.
 * Counts are written as passed and not checked against the calls that follow.
 */
#include "tests/support/LogicFileBuilder.h"

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlacePropertyRegistry.h"

#include <functional>

namespace TestSupport {
namespace {

// Runs the callback on an archive over a memory file and copies the result out, because the file
// is gone on return.
std::vector<uint8_t> Written(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    CArchive ar(&file, true);
    write(ar);
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

// Floats after the base integer and flag byte, per kind.
constexpr int kParamFloats[8] = {0, 1, 1, 3, 3, 0, 2, 2};

}  // namespace

std::vector<uint8_t> CLogicFileBuilder::EmptyPropertiesChunk()
{
    return Written([](CArchive& ar) {
        PlaceSDK::CPlacePropertyRegistry registry;
        PlaceSDK::CPlaceCustomProperties properties(registry);
        properties.Serialize(ar);
    });
}

// The text passes through c_str(), so anything after an embedded zero byte is dropped.
std::vector<uint8_t> CLogicFileBuilder::ArchiveString(const std::string& text)
{
    return Written([&text](CArchive& ar) { ar.WriteString(Engine::CString(text.c_str())); });
}

void CLogicFileBuilder::View(const SView& view)
{
    m_writer.F32(view.fZoom).F32(view.fX).F32(view.fY);
    if (m_nVersion >= 0x4001)
        m_writer.I32(view.nLayer);
}

CLogicFileBuilder& CLogicFileBuilder::Start(uint32_t nLayers, const std::string& controller, const SView& view)
{
    m_writer.Tag("LOGC").U32(m_nVersion);
    // The view sits here before 0x5000 and in End from then on, never in both. Version 0x4001
    // writes 16 bytes here, 0x3000 writes 12 without the layer, and 0x5000 none.
    if (m_nVersion < 0x5000)
        View(view);
    Bytes(Written([](CArchive& ar) {
        PlaceSDK::CPlacePropertyRegistry registry;
        registry.Serialize(ar);
    }));
    Bytes(EmptyPropertiesChunk());
    m_writer.U32(nLayers);
    Bytes(ArchiveString(controller));
    return *this;
}

CLogicFileBuilder& CLogicFileBuilder::Layer(const std::string& name, uint32_t nBlocks, uint32_t nFlag)
{
    Bytes(EmptyPropertiesChunk());
    m_writer.U32(nFlag);
    Bytes(ArchiveString(name));
    if (m_nVersion >= 0x9000)
        m_writer.U32(0);
    m_writer.U32(nBlocks);
    return *this;
}

CLogicFileBuilder& CLogicFileBuilder::Block(const SBlock& block)
{
    m_writer.I32(block.nClassId);
    // Both bounds are included, so version 0x8000 writes this word as well as the link count
    // below.
    if (m_nVersion >= 0x3000 && m_nVersion <= 0x8000)
        m_writer.U32(0xDEADBEEF);
    Bytes(ArchiveString(block.name));
    m_writer.F32(block.fX).F32(block.fY).U32(block.nPacked).U32(block.nBit1).U32(block.nBit2).I32(block.nValue);
    Bytes(EmptyPropertiesChunk());
    if (m_nVersion >= 0x7000)
        m_writer.U32(block.nColor);
    if (m_nVersion >= 0x4001)
        m_writer.U32(block.nSelected);
    if (m_nVersion >= 0x8000)
        m_writer.U32(block.nLinks);
    return *this;
}

CLogicFileBuilder& CLogicFileBuilder::Link(float fX, float fY, uint32_t nSelected, uint32_t nSpare)
{
    // The same six fields as in Block, with nSpare in the place of nPacked; class id, name and
    // properties are left out.
    m_writer.F32(fX).F32(fY).U32(nSpare).U32(0).U32(0).I32(0);
    if (m_nVersion >= 0x4001)
        m_writer.U32(nSelected);
    return *this;
}

CLogicFileBuilder& CLogicFileBuilder::List(uint32_t nConnectors, uint32_t nInputs, uint32_t nOutputs)
{
    // Versions between the two tests, such as 0x9000, write neither and go straight to the
    // connector count.
    if (m_nVersion >= 0xA000)
        m_writer.U32(nInputs).U32(nOutputs);
    else if (m_nVersion <= 0x8000)
        Bytes(EmptyPropertiesChunk());
    m_writer.U32(nConnectors);
    return *this;
}

CLogicFileBuilder& CLogicFileBuilder::Connector(const SConnector& connector)
{
    if (m_nVersion >= 0x8000)
        m_writer.I32(connector.nSourceLink);
    m_writer.U32(connector.nTargetBlock);
    if (m_nVersion >= 0x8000)
        m_writer.I32(connector.nTargetLink);
    m_writer.U32(connector.nTargetList).U32(connector.nKind).I32(connector.nValue);
    // The target pin comes first. Swapping the two would keep the file's length but exchange the
    // pins.
    m_writer.I32(connector.nTargetPin).I32(connector.nSourcePin);
    // The bounds also keep the table index valid. Kind 0 adds nothing; kind 4 adds an integer, a
    // byte and three floats, 17 bytes.
    if (connector.nKind >= 1 && connector.nKind <= 7) {
        m_writer.I32(0).U8(0);
        for (int i = 0; i < kParamFloats[connector.nKind]; ++i)
            m_writer.F32(0.0f);
    }
    if (m_nVersion >= 0x7000)
        m_writer.U32(connector.nColor).U32(connector.nFlags);
    Bytes(EmptyPropertiesChunk());
    return *this;
}

// Makes a chain of blocks whose lists all claim huge pin counts. With three blocks there are 12
// lists and two connectors, 0 to 1 and 1 to 2.
std::vector<uint8_t> CLogicFileBuilder::ListsClaimingTheRest(uint32_t nBlocks)
{
    constexpr uint32_t kLists = 4;
    constexpr uint32_t kClaim = 0x7FFFFFFF;
    CLogicFileBuilder file(0xC000);
    file.Start(1).Layer("L", nBlocks);
    for (uint32_t i = 0; i < nBlocks; ++i)
        file.Block(SBlock());
    for (uint32_t i = 0; i < nBlocks; ++i)
        for (uint32_t nList = 0; nList < kLists; ++nList) {
            // The last block leads nowhere, so no connector names a block past the end.
            const bool bLeads = nList == 2 && i + 1 < nBlocks;
            file.List(bLeads ? 1 : 0, kClaim, kClaim);
            if (bLeads) {
                SConnector next;
                next.nTargetBlock = i + 1;
                file.Connector(next);
            }
        }
    file.End();
    return file.Data();
}

CLogicFileBuilder& CLogicFileBuilder::End(const std::vector<std::string>& strings, const SView& view)
{
    // Strings passed for version 0x3000 or older are left out without notice.
    if (m_nVersion > 0x3000) {
        m_writer.U32(static_cast<uint32_t>(strings.size()));
        for (const std::string& text : strings)
            Bytes(ArchiveString(text));
    }
    if (m_nVersion >= 0x5000)
        View(view);
    return *this;
}

}  // namespace TestSupport
