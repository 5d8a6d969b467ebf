/*
 * Owns a layer's objects and moves the layer to and from an archive. Objects enter and leave the
 * list through the document's factory, both when added by hand and while loading. Writing and
 * reading go through the same fields in the same order, so a change on one side needs its match on
 * the other.
 */
#include "sdk/place/PlaceLayer.h"

#include "engine/core/Archive.h"
#include "engine/core/PlaceException.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlaceObjectKinds.h"

namespace PlaceSDK {

CPlaceLayer::CPlaceLayer(CPlaceDocument& document) : m_properties(document.GetRegistry()), m_pDocument(&document) {}

CPlaceLayer::~CPlaceLayer()
{
    // Each object leaves the list as it is destroyed.
    while (!m_objects.empty()) {
        CPlaceObject* pObject = m_objects.back();
        m_pDocument->GetFactory().DestroyObject(pObject);
        // If the factory left the pointer at the back it is popped here; otherwise the loop would
        // destroy the same object again and never end.
        if (!m_objects.empty() && m_objects.back() == pObject)
            m_objects.pop_back();
    }
}

void CPlaceLayer::AddObject(CPlaceObject* pObject)
{
    if (pObject)
        m_pDocument->GetFactory().MoveToLayer(*this, pObject, -1);
}

namespace {

constexpr uint32_t kLayerChunk = 0x2222;
constexpr uint32_t kLayerVersion = 258;
// An object record holds at least its type word and its chunk header.
constexpr int64_t kMinObjectBytes = 4 + 12;

}  // namespace

void CPlaceLayer::Serialize(CArchive& ar, int32_t nPlaceVersion)
{
    if (ar.IsWriting()) {
        ar.BeginChunk(kLayerChunk, kLayerVersion);
        ar.WriteUInt32(m_pDocument->IdOf(this));
        ar.WriteString(m_sName);
        ar.WriteUInt32(1);
        ar.WriteUInt32(m_bFlagB ? 1 : 0);
        ar.WriteUInt32((m_bFlagC ? 2u : 0u) | (m_bBlend ? 4u : 0u));
        // Enabled is stored inverted: an enabled layer with flag A writes 1, a disabled one with
        // it writes 3.
        ar.WriteUInt32((m_bFlagA ? 1u : 0u) | (m_bEnabled ? 0u : 2u));
        ar.BeginChunk(0, 1);
        ar.WriteUInt32(0);
        ar.EndChunk();
        m_properties.Serialize(ar);
        ar.WriteUInt32(static_cast<uint32_t>(m_objects.size()));
        for (CPlaceObject* pObject : m_objects)
            WriteObjectRecord(ar, *pObject, nPlaceVersion);
        ar.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    if (header.id != kLayerChunk)
        throw CPlaceException(" Layer Serialize:Error Chunk ! ");
    // Records up to version 257 have no id word; reading one there would shift the fields after
    // it.
    if (header.version > 257)
        m_pDocument->AddLayerId(ar.ReadUInt32(), this);
    ar.ReadString(m_sName);
    ar.ReadUInt32();
    m_bFlagB = ar.ReadUInt32() != 0;
    const uint32_t nFirst = ar.ReadUInt32();
    m_bFlagC = (nFirst & 2u) != 0;
    m_bBlend = (nFirst & 4u) != 0;
    const uint32_t nSecond = ar.ReadUInt32();
    m_bFlagA = (nSecond & 1u) != 0;
    m_bEnabled = (nSecond & 2u) == 0;
    // Passes over the small inner chunk that writing puts here: its header and a single word.
    ar.ReadChunkHeader();
    ar.ReadUInt32();
    m_properties.Serialize(ar);
    const uint32_t nCount = ReadPlaceRecordCount(ar, kMinObjectBytes);
    m_objects.reserve(m_objects.size() + nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        CPlaceObject* pObject = CPlaceDocument::CreateObjectByType(*m_pDocument, ar.ReadUInt32());
        // The object joins the layer before its body is read, so if reading throws, the layer's
        // destructor still reaches it.
        m_pDocument->GetFactory().MoveToLayer(*this, pObject, -1);
        pObject->Serialize(ar, nPlaceVersion);
    }
}

}  // namespace PlaceSDK
