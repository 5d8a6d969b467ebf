/*
 * Gives the payloads of custom properties their stored form and their equality. CPlaceValue and
 * CPlaceTypedValue call PropertyPayload's Serialize and Equals, and the payload's type picks the
 * overload at compile time, so a new payload type needs one of each. The archive's direction
 * decides whether a payload is read or written. No type tag is stored, so a reader must already
 * know which payload comes next.
 */
#include "sdk/place/PlacePropertyValue.h"

#include <unordered_set>

namespace PlaceSDK {

Engine::ClassTypeNode* CPlacePropertyValue::TypeRef()
{
    // Made on first use, so the nodes of derived value classes can take it as their base whatever
    // order static objects are initialised in.
    static Engine::ClassTypeNode s_node{Engine::CSettingValue::GetStaticType()};
    return &s_node;
}

void SerializeWord(CArchive& ar, uint32_t& nWord) { SerializeUInt32(ar, nWord); }

void SerializeIdSet(CArchive& ar, CPlaceLink& link)
{
    // The signed identifier travels as its bit pattern: the default -1 is stored as 0xFFFFFFFF and
    // comes back as -1.
    uint32_t nIdentifier = static_cast<uint32_t>(link.m_nIdentifier);
    SerializeWord(ar, nIdentifier);
    link.m_nIdentifier = static_cast<int32_t>(nIdentifier);
    if (ar.IsWriting()) {
        ar.WriteUInt32(static_cast<uint32_t>(link.m_entries.size()));
        for (const uint32_t nEntry : link.m_entries)
            ar.WriteUInt32(nEntry);
        return;
    }
    const int32_t nCount = ar.ReadCount(4);
    // Entries keep the order of their first appearance; a set finds the repeats of a large id set quickly.
    std::unordered_set<uint32_t> seen(link.m_entries.begin(), link.m_entries.end());
    // Merges into what the link holds: with 5 and 7 held, reading 7, 9, 9 leaves 5, 7, 9. The
    // identifier, in contrast, has been replaced.
    for (int32_t i = 0; i < nCount; ++i) {
        const uint32_t nEntry = ar.ReadUInt32();
        if (seen.insert(nEntry).second)
            link.m_entries.push_back(nEntry);
    }
}

void SerializeNameList(CArchive& ar, CPlaceObjectPath& path)
{
    if (ar.IsWriting()) {
        ar.WriteString(path.m_sFile);
        ar.WriteString(path.m_sLayer);
        ar.WriteUInt32(static_cast<uint32_t>(path.m_names.size()));
        for (const Engine::CString& name : path.m_names)
            ar.WriteString(name);
        return;
    }
    ar.ReadString(path.m_sFile);
    ar.ReadString(path.m_sLayer);
    const int32_t nCount = ar.ReadCount(1);
    // Names are appended although file and layer were overwritten, so reading a path afresh needs
    // an empty list to start with.
    path.m_names.reserve(path.m_names.size() + static_cast<std::size_t>(nCount));
    for (int32_t i = 0; i < nCount; ++i) {
        Engine::CString name;
        ar.ReadString(name);
        path.m_names.push_back(name);
    }
}

bool NameListEquals(const CPlaceObjectPath& a, const CPlaceObjectPath& b)
{
    // The counts are compared before the loop, which indexes both lists by the size of the first.
    if (!a.m_sFile.Equals(b.m_sFile) || !a.m_sLayer.Equals(b.m_sLayer) || a.m_names.size() != b.m_names.size())
        return false;
    for (std::size_t i = 0; i < a.m_names.size(); ++i) {
        if (!a.m_names[i].Equals(b.m_names[i]))
            return false;
    }
    return true;
}

namespace PropertyPayload {

void Serialize(CArchive& ar, Engine::CString& text) { ::SerializeString(ar, text); }

void Serialize(CArchive& ar, int32_t& nValue) { ::SerializeInt32(ar, nValue); }

void Serialize(CArchive& ar, float& fValue) { ::SerializeFloat(ar, fValue); }

void Serialize(CArchive& ar, bool& bValue) { ::SerializeBool(ar, bValue); }

void Serialize(CArchive& ar, Engine::Geometry::CVector2& point)
{
    if (ar.IsWriting())
        ar.WriteVector2(point.x, point.y);
    else
        ar.ReadPair32(point.x, point.y);
}

void Serialize(CArchive& ar, CPlaceLink& link) { SerializeIdSet(ar, link); }

void Serialize(CArchive& ar, Engine::CColor& color)
{
    // The packed word is input when writing and output when reading, so the 0 is just a start
    // value that the read replaces.
    uint32_t nPacked = ar.IsWriting() ? Engine::CColor::Pack(color) : 0;
    SerializeWord(ar, nPacked);
    if (!ar.IsWriting())
        color = Engine::CColor::Unpack(nPacked);
}

void Serialize(CArchive& ar, CPlaceEnumItem& item)
{
    // SerializeWord takes an unsigned reference, so the signed value passes through a local in
    // both directions.
    uint32_t nWord = static_cast<uint32_t>(item.m_nValue);
    SerializeWord(ar, nWord);
    item.m_nValue = static_cast<int32_t>(nWord);
}

void Serialize(CArchive& ar, CPlaceFlagBits& bits) { SerializeWord(ar, bits.m_nBits); }

void Serialize(CArchive& ar, CPlaceObjectPath& path) { SerializeNameList(ar, path); }

bool Equals(const Engine::CString& a, const Engine::CString& b) { return a.Equals(b); }
bool Equals(int32_t a, int32_t b) { return a == b; }
bool Equals(float a, float b) { return a == b; }
bool Equals(bool a, bool b) { return a == b; }
bool Equals(const Engine::Geometry::CVector2& a, const Engine::Geometry::CVector2& b)
{
    return a.x == b.x && a.y == b.y;
}
// CPlaceTypedValue::Equals therefore reports two links as different even when their identifiers
// and entries match.
bool Equals(const CPlaceLink& /*a*/, const CPlaceLink& /*b*/) { return false; }
bool Equals(const Engine::CColor& a, const Engine::CColor& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
bool Equals(const CPlaceEnumItem& a, const CPlaceEnumItem& b) { return a.m_nValue == b.m_nValue; }
bool Equals(const CPlaceFlagBits& a, const CPlaceFlagBits& b) { return a.m_nBits == b.m_nBits; }
bool Equals(const CPlaceObjectPath& a, const CPlaceObjectPath& b) { return NameListEquals(a, b); }

}  // namespace PropertyPayload

}  // namespace PlaceSDK
