/*
 * Creates, finds, copies, saves and loads property values that a registry defines by name. Lookups
 * and insertions share one lower-bound search, so the name order of the entries has to hold at all
 * times. SetValue picks between defining, inserting and replacing, while AddForDefinition is the
 * checked way in that reading uses. The registry supplies types, numeric keys and the arena, so it
 * has to be filled before the values are read and stay alive until they are gone.
 */
#include "sdk/place/PlaceCustomProperties.h"

#include "engine/core/Exception.h"
#include "engine/core/PlaceException.h"

namespace PlaceSDK {

namespace {

// Stored size of the smallest property record: a key and a one-byte value.
constexpr int64_t kMinPropertyBytes = 4 + 1;

[[noreturn]] void ThrowAlreadyAdded(const Engine::CString& name)
{
    throw Engine::CException("Setting named '%s' has been already added", name.CStr());
}

}  // namespace

CPlaceCustomProperties::CPlaceCustomProperties(CPlacePropertyRegistry& registry)
    : m_pRegistry(&registry), m_values(registry.GetArena())
{
}

CPlaceCustomProperties::~CPlaceCustomProperties() { m_values.DeleteValues(); }

void CPlaceCustomProperties::RemoveAll()
{
    m_values.DeleteValues();
    m_values.FreeStorage();
}

// LowerBound gives the first place whose name is not less than the wanted one. That may be past
// the end or hold another name, hence the range test before the entry is read and the exact
// comparison after it.
CPlacePropertyValue* CPlaceCustomProperties::FindValue(const Engine::CString& name) const
{
    const uint32_t nIndex = m_values.LowerBound(name);
    return nIndex < m_values.Size() && m_values[nIndex].name.Equals(name) ? m_values[nIndex].pValue : nullptr;
}

// Arena memory cannot go through delete, so the destructor is called by hand and the block then
// returns to the arena it came from.
void CPlaceCustomProperties::Destroy(CPlacePropertyValue* pValue)
{
    pValue->~CPlacePropertyValue();
    m_pRegistry->GetArena().Free(pValue);
}

// Makes no test for a name held already; callers must rule that out.
void CPlaceCustomProperties::Insert(const Engine::CString& name, CPlacePropertyValue* pValue)
{
    m_values.InsertAt(m_values.LowerBound(name), name, pValue);
}

CPlacePropertyValue* CPlaceCustomProperties::AddForDefinition(const Engine::CString& name)
{
    // Tested before the value is created, so a repeated name allocates nothing.
    if (HasValue(name))
        ThrowAlreadyAdded(name);
    CPlacePropertyValue* pValue = m_pRegistry->CreateValue(name);
    Insert(name, pValue);
    return pValue;
}

void CPlaceCustomProperties::InsertValue(const Engine::CString& name, const Engine::Reflection::CValue& initial)
{
    const CSettingDefinition& definition = m_pRegistry->FindSetting(name);
    Insert(name, definition.m_pType->CreateValue(m_pRegistry->GetArena(), initial));
}

// The name must be held, as the result of FindValue is used unchecked. The boxed value is built as
// a temporary of the defined type and then assigned, so the held value keeps its address, and the
// temporary is freed on both paths.
void CPlaceCustomProperties::ReplaceValue(const Engine::CString& name, const Engine::Reflection::CValue& initial)
{
    const CSettingDefinition& definition = m_pRegistry->FindSetting(name);
    CPlacePropertyValue* pTemporary = definition.m_pType->CreateValue(m_pRegistry->GetArena(), initial);
    try {
        FindValue(name)->Assign(*pTemporary);
    } catch (...) {
        Destroy(pTemporary);
        throw;
    }
    Destroy(pTemporary);
}

void CPlaceCustomProperties::SetValue(const Engine::CString& name, CPlacePropertyType* pType,
                                      const Engine::Reflection::CValue& initial)
{
    const CSettingDefinition* pDefinition = m_pRegistry->Find(name);
    if (pDefinition != nullptr && pDefinition->m_pType != pType)
        throw Engine::CException("Property types don't match");
    if (pDefinition == nullptr) {
        // Made before the definition is added, so that a refused initial value defines nothing.
        CPlacePropertyValue* pValue = pType->CreateValue(m_pRegistry->GetArena(), initial);
        m_pRegistry->AddSetting(name, pType);
        Insert(name, pValue);
        return;
    }
    if (HasValue(name))
        ReplaceValue(name, initial);
    else
        InsertValue(name, initial);
}

void CPlaceCustomProperties::AssignFrom(const CPlaceCustomProperties& source)
{
    // Copying from itself would empty the source in RemoveAll before the loop.
    if (&source == this)
        return;
    RemoveAll();
    const CPlacePropertyRegistry& sourceRegistry = source.GetRegistry();
    for (const CValueMap::CEntry& entry : source.GetValues()) {
        const CSettingDefinition& sourceDefinition = sourceRegistry.FindSetting(entry.name);
        const CSettingDefinition* pDefinition = m_pRegistry->Find(entry.name);
        if (pDefinition == nullptr) {
            m_pRegistry->AddSetting(entry.name, sourceDefinition.m_pType);
            m_pRegistry->SetEnumName(entry.name, sourceDefinition.m_sEnumName);
        } else {
            if (!pDefinition->m_sEnumName.Equals(sourceDefinition.m_sEnumName))
                throw Engine::CException("Property enum names are different: '%s' and '%s' for property '%s'",
                                         pDefinition->m_sEnumName.CStr(), sourceDefinition.m_sEnumName.CStr(),
                                         entry.name.CStr());
            if (pDefinition->m_pType != sourceDefinition.m_pType)
                throw Engine::CException("Property types are different for property '%s'", entry.name.CStr());
        }
        // Created through this set's registry, so that the copy's memory comes from its own arena
        // and not the source's.
        CPlacePropertyValue* pValue = m_pRegistry->CreateValue(entry.name);
        pValue->Assign(*entry.pValue);
        // The source is in name order, so each copy goes to the end.
        Insert(entry.name, pValue);
    }
}

void CPlaceCustomProperties::Serialize(CArchive& ar)
{
    if (ar.IsWriting())
        Write(ar);
    else
        Read(ar);
}

void CPlaceCustomProperties::Write(CArchive& ar) const
{
    ar.BeginChunk(kChunkId, kChunkVersion);
    ar.WriteUInt32(m_values.Size());
    for (const CValueMap::CEntry& entry : m_values) {
        ar.WriteUInt32(m_pRegistry->FindSetting(entry.name).m_nKey);
        entry.pValue->Serialize(ar);
    }
    ar.EndChunk();
}

void CPlaceCustomProperties::Read(CArchive& ar)
{
    ReadPlaceChunkHeader(ar, kChunkId);
    // At 5 bytes a record, a count of 10 needs 50 bytes left in the stream, which stops a damaged
    // count before Reserve allocates for it.
    const uint32_t nCount = ReadPlaceRecordCount(ar, kMinPropertyBytes);
    m_values.Reserve(m_values.Size() + nCount);
    for (uint32_t i = 0; i < nCount; ++i) {
        const Engine::CString* pName = m_pRegistry->FindKeyName(ar.ReadUInt32());
        if (pName == nullptr)
            throw CPlaceException();
        AddForDefinition(*pName)->Serialize(ar);
    }
}

}  // namespace PlaceSDK
