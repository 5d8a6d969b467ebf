#pragma once
// The custom property definitions of one document (settings: a name bound to a property type and, for the enum and
// flags types, the name of an enumeration), the keys by which a file's property records name them, and the arena in
// which the document's property values live. Stored as chunk 0xC0C0 before the document's custom properties.

#include "engine/core/Archive.h"
#include "engine/core/BlockList.h"
#include "engine/core/String.h"
#include "sdk/place/PlacePropertyType.h"
#include "sdk/place/PlacePropertyValue.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace PlaceSDK {

// One definition of a registry.
struct CSettingDefinition {
    Engine::CString m_sName;
    // Shared by every registry; not owned.
    CPlacePropertyType* m_pType = nullptr;
    // Empty unless the type is enum or flags.
    Engine::CString m_sEnumName;
    // The key that this registry's writers store for the definition: a serial given when it was added, unique
    // within the registry and never 0, except 0 for the empty name.
    uint32_t m_nKey = 0;
};

class CPlacePropertyRegistry {
public:
    static constexpr uint32_t kChunkId = 0xC0C0;
    static constexpr uint32_t kChunkVersion = 4099;
    // Usable bytes per arena block: blocks of 8192 bytes with their link word.
    static constexpr std::size_t kArenaBlockSize = 8188;

    // Empty, and numbers and names the 22 property types.
    CPlacePropertyRegistry();
    virtual ~CPlacePropertyRegistry();
    CPlacePropertyRegistry(const CPlacePropertyRegistry&) = delete;
    CPlacePropertyRegistry& operator=(const CPlacePropertyRegistry&) = delete;

    // Writes chunk 0xC0C0, or reads one and adds its definitions to those present. A wrong chunk id, a count the
    // rest of the stream cannot hold or an unknown type id throws CPlaceException; definitions read before a failure
    // stay.
    void Serialize(CArchive& ar);

    // Inserts {name, type, empty enum name} at its place in name order; CException
    // "Setting named '%s' has been already added" (nothing changed) when the name is defined.
    const CSettingDefinition& AddSetting(const Engine::CString& name, CPlacePropertyType* pType);
    // The definition of exactly that name, or null.
    const CSettingDefinition* Find(const Engine::CString& name) const;
    // The same; CException "Can't find setting named '%s'" when there is none.
    const CSettingDefinition& FindSetting(const Engine::CString& name) const;
    // Removes every definition and the keys a file gave them; the values made from them must be gone first.
    void RemoveAllSettings();
    // The definition's enum name, or assigns it; both throw FindSetting's message for an undefined name.
    const Engine::CString& GetEnumName(const Engine::CString& name) const;
    void SetEnumName(const Engine::CString& name, const Engine::CString& enumName);
    // The default value of the named definition, in the arena; CException "Can't find setting named '%s'" for an
    // undefined name.
    CPlacePropertyValue* CreateValue(const Engine::CString& name);

    // The definition name that a file read into this registry stored under the key, or null.
    const Engine::CString* FindKeyName(uint32_t nKey) const;

    // The definitions in name order.
    const std::vector<CSettingDefinition>& GetSettings() const { return m_settings; }
    Engine::CBlockList& GetArena() { return m_arena; }
    const Engine::CBlockList& GetArena() const { return m_arena; }
    // The two strings at the end of the chunk, carried unchanged (index 0 or 1).
    const Engine::CString& GetTrailingString(int nIndex) const { return m_trailing[nIndex]; }
    void SetTrailingString(int nIndex, const Engine::CString& text) { m_trailing[nIndex] = text; }

private:
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);
    std::vector<CSettingDefinition>::iterator LowerBound(const Engine::CString& name);
    CSettingDefinition& FindMutable(const Engine::CString& name);
    void SortKeys();

    std::vector<std::pair<uint32_t, Engine::CString>> m_keys;
    Engine::CBlockList m_arena;
    std::vector<CSettingDefinition> m_settings;
    Engine::CString m_trailing[2];
    uint32_t m_nLastKey = 0;
};

// The type of the named definition; CException "Can't find setting named '%s'" when there is none.
CPlacePropertyType* FindSettingDefinition(const CPlacePropertyRegistry& registry, const Engine::CString& name);

// uint32 count, then the strings, with no chunk header. Reading empties the list first.
void SerializeStringList(CArchive& ar, std::vector<Engine::CString>& strings);

}  // namespace PlaceSDK
