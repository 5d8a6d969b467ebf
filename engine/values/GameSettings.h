#pragma once
// The game's tuning values from "xml/game.xml": every attribute of the root's first child element becomes one typed
// value, its kind read from the way its text is written (a "." makes a float, a "," a colour of 0..255
// components, "0x" an unsigned hexadecimal number, anything else a signed integer).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/BlockList.h"
#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/values/SettingValue.h"
#include "engine/values/SortedNameMap.h"
#include "engine/reflection/Value.h"

// One defined setting: its name, its caption (the name again), the type of its value and its text (empty).
struct CSettingDefinition {
    Engine::CString name;
    Engine::CString caption;
    Engine::CSettingValueType* pType = nullptr;
    Engine::CString text;
};

class CGameSettings {
public:
    // Usable bytes per arena block: blocks of 8192 bytes with their link word.
    static constexpr std::size_t kArenaBlockSize = 8188;

    CGameSettings();
    // Destroys the values, empties the definitions, frees the map storage, then every arena block.
    ~CGameSettings();
    CGameSettings(const CGameSettings&) = delete;
    CGameSettings& operator=(const CGameSettings&) = delete;

    // Adds one value per attribute of the first child element of the file's root. Throws CException when the file
    // cannot be opened or holds no element, and "Setting named '%s' has been already added" for a name that is
    // there already (loading again without Clear).
    void Load(const char* pPath);
    // Destroys every value and empties the definitions, so that the file can be loaded again.
    void Clear();

    // The kind and value a setting's text stands for, boxed ("float", "Engine::CColor", "unsigned int" or "int").
    static void ParseText(const Engine::CString& text, Engine::Reflection::CValue& out);

    // The value of that name (names compare exactly), or null.
    const Engine::CSettingValue* Find(const char* pName) const { return m_values.Find(pName); }
    // The same; CException "Can't find setting named '%s'" when there is none, naming the file the settings were
    // loaded from (a setting it lacks is that file's fault).
    const Engine::CSettingValue& FindSafe(const char* pName) const;
    // Typed reads through FindSafe. A number written without "." is an integer, so float readers also take the
    // integer kinds; any other kind mismatch raises "Unable to convert".
    float GetFloat(const char* pName) const;
    std::int32_t GetInt(const char* pName) const;
    std::uint32_t GetUInt(const char* pName) const;
    Engine::CColor GetColor(const char* pName) const;

    const Engine::CSortedNameMap& GetValues() const { return m_values; }
    const std::vector<CSettingDefinition>& GetDefinitions() const { return m_definitions; }
    // The object whose definitions the values follow: this one.
    const CGameSettings* GetDefinitionsOwner() const { return m_pDefinitionsOwner; }
    const Engine::CBlockList& GetArena() const { return m_arena; }

private:
    // Enters the definition of a new name; throws when the name is defined already.
    const CSettingDefinition& Define(const Engine::CString& name, Engine::CSettingValueType* pType);
    // Creates the value of a defined name in the arena and enters it; throws when the name has a value already.
    void AddValue(const CSettingDefinition& definition, const Engine::Reflection::CValue& value);

    Engine::CBlockList m_arena;
    std::vector<CSettingDefinition> m_definitions;
    Engine::CSortedNameMap m_values;
    const CGameSettings* m_pDefinitionsOwner;
    // The file of the last Load, "" before any.
    Engine::CString m_sourcePath;
};
