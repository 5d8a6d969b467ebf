#pragma once
// The custom properties of a place object, a layer or a document: named values typed by the definitions of the
// document's property registry, in name order (names compare exactly). Stored as chunk 0xCDCD.

#include "engine/core/Archive.h"
#include "engine/core/String.h"
#include "engine/reflection/Value.h"
#include "engine/values/SortedNameMap.h"
#include "sdk/place/PlacePropertyRegistry.h"
#include "sdk/place/PlacePropertyValue.h"

#include <cstdint>

namespace PlaceSDK {

class CPlaceCustomProperties {
public:
    static constexpr uint32_t kChunkId = 0xCDCD;
    static constexpr uint32_t kChunkVersion = 257;

    using CValueMap = Engine::CSortedNameMapT<CPlacePropertyValue>;

    // Values and entries come from the registry's arena; the registry must outlive the set.
    explicit CPlaceCustomProperties(CPlacePropertyRegistry& registry);
    // Destroys every value, giving its allocation back to the arena.
    ~CPlaceCustomProperties();
    CPlaceCustomProperties(const CPlaceCustomProperties&) = delete;
    CPlaceCustomProperties& operator=(const CPlaceCustomProperties&) = delete;

    // Writes chunk 0xCDCD, each value after its definition's key, or reads one into the values present. Reading
    // needs the registry chunk of the same file read first. A wrong chunk id, a count the rest of the stream cannot
    // hold or a key the registry did not read throws CPlaceException; a name held already throws
    // "Setting named '%s' has been already added"; the values read before a failure stay.
    void Serialize(CArchive& ar);

    // Sets the named value from a boxed one (empty: the type's default), defining the name with the type first when
    // the registry does not define it. CException "Property types don't match", before anything changes, when the
    // registry defines the name with another type.
    void SetValue(const Engine::CString& name, CPlacePropertyType* pType, const Engine::Reflection::CValue& initial);
    // The two halves of SetValue for a defined name: a new value inserted in name order, or the held one assigned.
    void InsertValue(const Engine::CString& name, const Engine::Reflection::CValue& initial);
    void ReplaceValue(const Engine::CString& name, const Engine::Reflection::CValue& initial);
    // Replaces the values by copies of the source's, whose registry may be another: missing definitions are added
    // with their enum names; CException "Property enum names are different: '%s' and '%s' for property '%s'" or
    // "Property types are different for property '%s'" when a definition clashes, keeping the copies made so far.
    void AssignFrom(const CPlaceCustomProperties& source);
    // A new default value of the named definition inserted under the name; CException
    // "Setting named '%s' has been already added" when the set holds the name.
    CPlacePropertyValue* AddForDefinition(const Engine::CString& name);
    // Destroys every value and gives the entries' storage back; the set is empty.
    void RemoveAll();

    bool HasValue(const Engine::CString& name) const { return m_values.Contains(name); }
    // The named value, or null.
    CPlacePropertyValue* FindValue(const Engine::CString& name) const;
    const CValueMap& GetValues() const { return m_values; }
    CPlacePropertyRegistry& GetRegistry() const { return *m_pRegistry; }

private:
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);
    // Inserts a new value under a name the set does not hold.
    void Insert(const Engine::CString& name, CPlacePropertyValue* pValue);
    void Destroy(CPlacePropertyValue* pValue);

    CPlacePropertyRegistry* m_pRegistry;
    CValueMap m_values;
};

}  // namespace PlaceSDK
