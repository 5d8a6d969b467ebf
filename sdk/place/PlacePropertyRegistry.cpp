/*
 * Keeps a document's custom property definitions in one vector sorted by name, so lookup is a
 * binary search and adding inserts in place. Each definition points at a property type shared by
 * every registry; constructing a registry numbers those types and fills the id table that reading
 * a chunk depends on. Two sets of keys stand side by side: the serials this registry gives and
 * writes, and the keys of a file it has read, held in a separate list that is sorted once reading
 * ends or fails.
 */
#include "sdk/place/PlacePropertyRegistry.h"

#include "engine/core/Exception.h"
#include "engine/core/Vector.h"
#include "engine/core/PlaceException.h"

#include <algorithm>
#include <array>

namespace PlaceSDK {

namespace {

// Stored sizes of the smallest records: a definition is a key, a name of at least its length byte and a type id.
constexpr int64_t kMinDefinitionBytes = 4 + 1 + 4;

std::array<CPlacePropertyType*, PROPERTY_TYPE_COUNT>& TypesById()
{
    static std::array<CPlacePropertyType*, PROPERTY_TYPE_COUNT> s_types{};
    return s_types;
}

// Decides whether a stored definition carries a further string after its type id. Write and Read
// both ask here, which keeps the two record layouts the same.
bool HasEnumName(int32_t nTypeId) { return nTypeId == PROPERTY_ENUM || nTypeId == PROPERTY_FLAGS; }

// Runs again for each registry made. GetPropertyTypeInstance returns the same object per payload
// type, so a repeat sets the same id, name and table slot.
template <class TPayload>
void NumberType(int32_t nId, const char* pName)
{
    CPlacePropertyType* pType = GetPropertyTypeInstance<TPayload>();
    pType->SetId(nId);
    pType->SetName(pName);
    SetPropertyTypeById(nId, pType);
}

// A template over the iterator, so that const and mutable lookups share one ordering. The result
// is the first definition not less than the name; callers must still test for the end and for
// equality.
template <class TIterator>
TIterator LowerBoundByName(TIterator first, TIterator last, const Engine::CString& name)
{
    return std::lower_bound(first, last, name, [](const CSettingDefinition& definition, const Engine::CString& key) {
        return definition.m_sName.Less(key);
    });
}

[[noreturn]] void PropertyRegistryThrowNotFound(const Engine::CString& name)
{
    throw Engine::CException("Can't find setting named '%s'", name.CStr());
}

}  // namespace

CPlacePropertyType* GetPropertyTypeById(int32_t nId)
{
    // Checked while the id is still signed, as it may come straight from a file: -1 and 22 both
    // give null.
    if (nId < 0 || nId >= PROPERTY_TYPE_COUNT)
        return nullptr;
    return TypesById()[static_cast<std::size_t>(nId)];
}

void SetPropertyTypeById(int32_t nId, CPlacePropertyType* pType)
{
    if (nId >= 0 && nId < PROPERTY_TYPE_COUNT)
        TypesById()[static_cast<std::size_t>(nId)] = pType;
}

Engine::CSettingValue* CPlacePropertyType::Create(Engine::CBlockList& arena,
                                                  const Engine::Reflection::CValue* pValue) const
{
    return pValue != nullptr ? CreateValue(arena, *pValue) : CreateValue(arena, Engine::Reflection::CValue());
}

CPlacePropertyRegistry::CPlacePropertyRegistry() : m_arena(kArenaBlockSize)
{
    NumberType<int32_t>(PROPERTY_INT, "int");
    NumberType<float>(PROPERTY_FLOAT, "float");
    NumberType<Engine::Geometry::CVector2>(PROPERTY_CONTROL_POINT, "control point");
    NumberType<bool>(PROPERTY_BOOL, "bool");
    NumberType<Engine::CColor>(PROPERTY_COLOR, "color");
    NumberType<Engine::CString>(PROPERTY_STRING, "string");
    NumberType<CPlaceLink>(PROPERTY_LINK, "link");
    NumberType<CPlaceEnumItem>(PROPERTY_ENUM, "enum");
    NumberType<CPlaceFlagBits>(PROPERTY_FLAGS, "flags");
    NumberType<CPlaceFileName>(PROPERTY_PLACE_FILE, "place file");
    NumberType<CPlaceLayerName>(PROPERTY_PLACE_LAYER, "place layer");
    NumberType<CPlaceObjectPath>(PROPERTY_PLACE_OBJECT, "place object");
    NumberType<CPlaceSceneName>(PROPERTY_PLACE_SCENE, "place scene");
    NumberType<CPlaceSceneIntervalName>(PROPERTY_PLACE_SCENE_INTERVAL, "place scene interval");
    NumberType<CPlaceLocaleFont>(PROPERTY_LOCALE_FONT, "locale font");
    NumberType<CPlaceLocaleString>(PROPERTY_LOCALE_STRING, "locale string");
    NumberType<CPlaceMusicName>(PROPERTY_MUSIC, "music");
    NumberType<CPlaceSampleName>(PROPERTY_SAMPLE, "sample");
    NumberType<CPlaceSampleBankPart>(PROPERTY_SAMPLE_BANK_PART, "sample bank part");
    NumberType<CPlaceLogicFileName>(PROPERTY_LOGIC_FILE, "logic file");
    NumberType<CPlaceLogicLayerName>(PROPERTY_LOGIC_LAYER, "logic layer");
    NumberType<CPlaceLogicBlockName>(PROPERTY_LOGIC_BLOCK, "logic block");
}

CPlacePropertyRegistry::~CPlacePropertyRegistry() = default;

std::vector<CSettingDefinition>::iterator CPlacePropertyRegistry::LowerBound(const Engine::CString& name)
{
    return LowerBoundByName(m_settings.begin(), m_settings.end(), name);
}

// The returned reference points into the sorted vector, so a later AddSetting or RemoveAllSettings
// can invalidate it.
const CSettingDefinition& CPlacePropertyRegistry::AddSetting(const Engine::CString& name, CPlacePropertyType* pType)
{
    const auto it = LowerBound(name);
    if (it != m_settings.end() && it->m_sName.Equals(name))
        throw Engine::CException("Setting named '%s' has been already added", name.CStr());
    CSettingDefinition definition;
    definition.m_sName = name;
    definition.m_pType = pType;
    // Adding b, the empty name and a in turn gives the keys 1, 0 and 2: the empty name uses up no
    // serial, and keys follow the order of adding, not the name order.
    definition.m_nKey = name.IsEmpty() ? 0 : ++m_nLastKey;
    return *m_settings.insert(it, definition);
}

// m_nLastKey is not reset, so later definitions get fresh serials: after three named ones the next
// key is 4. The trailing strings and the arena stay as they are.
void CPlacePropertyRegistry::RemoveAllSettings()
{
    m_settings.clear();
    m_keys.clear();
}

const CSettingDefinition* CPlacePropertyRegistry::Find(const Engine::CString& name) const
{
    const auto it = LowerBoundByName(m_settings.begin(), m_settings.end(), name);
    return it != m_settings.end() && it->m_sName.Equals(name) ? &*it : nullptr;
}

const CSettingDefinition& CPlacePropertyRegistry::FindSetting(const Engine::CString& name) const
{
    const CSettingDefinition* pDefinition = Find(name);
    if (pDefinition == nullptr)
        PropertyRegistryThrowNotFound(name);
    return *pDefinition;
}

// Meant for changing fields other than m_sName: a changed name would break the order that the
// binary searches rely on.
CSettingDefinition& CPlacePropertyRegistry::FindMutable(const Engine::CString& name)
{
    const auto it = LowerBound(name);
    if (it == m_settings.end() || !it->m_sName.Equals(name))
        PropertyRegistryThrowNotFound(name);
    return *it;
}

const Engine::CString& CPlacePropertyRegistry::GetEnumName(const Engine::CString& name) const
{
    return FindSetting(name).m_sEnumName;
}

void CPlacePropertyRegistry::SetEnumName(const Engine::CString& name, const Engine::CString& enumName)
{
    FindMutable(name).m_sEnumName = enumName;
}

CPlacePropertyValue* CPlacePropertyRegistry::CreateValue(const Engine::CString& name)
{
    return FindSetting(name).m_pType->CreateValue(m_arena, Engine::Reflection::CValue());
}

// Needs m_keys sorted by key, which Read sees to whether it finishes or throws. These are the
// file's keys, not the m_nKey serials of the definitions.
const Engine::CString* CPlacePropertyRegistry::FindKeyName(uint32_t nKey) const
{
    const auto it = std::lower_bound(m_keys.begin(), m_keys.end(), nKey,
                                     [](const auto& entry, uint32_t key) { return entry.first < key; });
    return it != m_keys.end() && it->first == nKey ? &it->second : nullptr;
}

// Stable, so that entries with equal keys stay in the order they were read; FindKeyName's lower
// bound then finds the earliest of them.
void CPlacePropertyRegistry::SortKeys()
{
    std::stable_sort(m_keys.begin(), m_keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void CPlacePropertyRegistry::Serialize(CArchive& ar)
{
    if (ar.IsWriting())
        Write(ar);
    else
        Read(ar);
}

void CPlacePropertyRegistry::Write(CArchive& ar) const
{
    ar.BeginChunk(kChunkId, kChunkVersion);
    ar.WriteUInt32(static_cast<uint32_t>(m_settings.size()));
    for (const CSettingDefinition& definition : m_settings) {
        // The registry's own serial goes out, not a file's key: a named definition read under key
        // 7 as the first of a new registry is written under key 1.
        ar.WriteUInt32(definition.m_nKey);
        ar.WriteString(definition.m_sName);
        ar.WriteInt32(definition.m_pType->GetId());
        if (HasEnumName(definition.m_pType->GetId()))
            ar.WriteString(definition.m_sEnumName);
    }
    ar.WriteString(m_trailing[0]);
    ar.WriteString(m_trailing[1]);
    ar.EndChunk();
}

void CPlacePropertyRegistry::Read(CArchive& ar)
{
    const CArchive::SChunkHeader header = ReadPlaceChunkHeader(ar, kChunkId);
    // A definition takes at least 9 bytes, so a count too large for the rest of the stream is
    // refused before it can size the two reserves below.
    const uint32_t nCount = ReadPlaceRecordCount(ar, kMinDefinitionBytes);
    m_settings.reserve(m_settings.size() + nCount);
    m_keys.reserve(m_keys.size() + nCount);
    try {
        for (uint32_t i = 0; i < nCount; ++i) {
            const uint32_t nKey = ar.ReadUInt32();
            Engine::CString name;
            ar.ReadString(name);
            const int32_t nTypeId = ar.ReadInt32();
            CPlacePropertyType* pType = GetPropertyTypeById(nTypeId);
            if (pType == nullptr)
                throw CPlaceException();
            // Entered before AddSetting, so when that throws for a name already defined, the
            // file's key still leads to the name.
            m_keys.emplace_back(nKey, name);
            AddSetting(name, pType);
            if (HasEnumName(nTypeId)) {
                Engine::CString enumName;
                ar.ReadString(enumName);
                SetEnumName(name, enumName);
            }
        }
    } catch (...) {
        // The keys read so far stay usable.
        SortKeys();
        throw;
    }
    SortKeys();
    // Chunks of a lower version are read no further than the definitions; the trailing strings
    // then keep the values they had.
    if (header.version >= kChunkVersion) {
        ar.ReadString(m_trailing[0]);
        ar.ReadString(m_trailing[1]);
    }
}

CPlacePropertyType* FindSettingDefinition(const CPlacePropertyRegistry& registry, const Engine::CString& name)
{
    return registry.FindSetting(name).m_pType;
}

void SerializeStringList(CArchive& ar, std::vector<Engine::CString>& strings)
{
    if (ar.IsWriting()) {
        ar.WriteUInt32(static_cast<uint32_t>(strings.size()));
        for (const Engine::CString& text : strings)
            ar.WriteString(text);
        return;
    }
    strings.clear();
    // A stored string takes at least one byte, its length, hence the 1.
    const int32_t nCount = ar.ReadCount(1);
    strings.reserve(static_cast<std::size_t>(nCount));
    for (int32_t i = 0; i < nCount; ++i) {
        Engine::CString text;
        ar.ReadString(text);
        strings.push_back(text);
    }
}

}  // namespace PlaceSDK
