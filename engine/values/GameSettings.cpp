/*
 * Reads game settings from the attributes of an XML element and serves them by name through typed
 * getters. Load passes each attribute through ParseText, which picks the type from how the text is
 * written, then Define, which records the definition, then AddValue, which creates the value in
 * the arena. Definitions and values are two separate lists, each kept in name order and each
 * refusing duplicates. The getters share FindSafe and convert only between some numeric types, so
 * the way a setting is written decides which getters accept it.
 */
#include "engine/values/GameSettings.h"

#include <cstring>
#include <memory>

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/XMLFile.h"
#include "engine/reflection/BuiltinTypes.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TextParsing.h"

using Engine::CString;
using Engine::Reflection::CValue;

namespace {

[[noreturn]] void ThrowAlreadyAdded(const CString& name)
{
    throw Engine::CException("Setting named '%s' has been already added", name.CStr());
}

// Components are written from 0 to 255 and stored from 0 to 1. For example, "255,0,51" gives 1, 0
// and 0.2, and the fourth component repeats 0.2.
Engine::CColor ParseColor(const char* pText)
{
    // Each component is the number after the next comma; with no comma left the last one repeats.
    float components[4];
    const char* pRest = pText;
    for (float& component : components) {
        component = static_cast<float>(Engine::Reflection::AtofCLocale(pRest) / 255.0);
        if (const char* pComma = std::strchr(pRest, ','))
            pRest = pComma + 1;
    }
    return Engine::CColor(components[0], components[1], components[2], components[3]);
}

// Builds the number digit by digit: "0x1F" gives 1, then 1 * 16 + 15 = 31. Text of two characters
// or fewer gives 0. Beyond eight digits the unsigned arithmetic wraps, so only the last eight
// count.
std::uint32_t ParseHex(const char* pText)
{
    // The text is expected to begin with "0x"; whatever its first two characters are, they are skipped. A
    // character that is no hexadecimal digit adds its own code, as content written against this rule expects.
    std::uint32_t nValue = 0;
    const std::size_t nLength = std::strlen(pText);
    for (std::size_t i = 2; i < nLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(pText[i]);
        std::uint32_t nDigit;
        if (c >= '0' && c <= '9')
            nDigit = c - '0';
        else if (c >= 'a' && c <= 'f')
            nDigit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            nDigit = c - 'A' + 10;
        else
            nDigit = c;
        nValue = nValue * 16u + nDigit;
    }
    return nValue;
}

// The value type of the kind ParseText chose.
Engine::CSettingValueType* ValueTypeOf(const CValue& value)
{
    // Types are told apart by comparing node pointers. Whatever matches none of the three tests is
    // treated as std::int32_t, so a new kind in ParseText needs its own branch here.
    const Engine::ClassTypeNode* pKey = value.GetType()->GetClassNode();
    if (pKey == Engine::Reflection::TypeNodeOf<float>())
        return Engine::SettingValueTypeOf<float>();
    if (pKey == Engine::Reflection::TypeNodeOf<Engine::CColor>())
        return Engine::SettingValueTypeOf<Engine::CColor>();
    if (pKey == Engine::Reflection::TypeNodeOf<std::uint32_t>())
        return Engine::SettingValueTypeOf<std::uint32_t>();
    return Engine::SettingValueTypeOf<std::int32_t>();
}

}  // namespace

CGameSettings::CGameSettings() : m_arena(kArenaBlockSize), m_values(m_arena), m_pDefinitionsOwner(this) {}

CGameSettings::~CGameSettings()
{
    // The values live in the arena, so they are deleted first, then the map's storage is freed,
    // and the arena's memory goes last.
    Clear();
    m_values.FreeStorage();
    m_arena.FreeAll();
}

// Afterwards the same names can be loaded again without a duplicate error. The source path is
// kept, so FindSafe goes on using the last one loaded.
void CGameSettings::Clear()
{
    m_values.DeleteValues();
    m_definitions.clear();
}

// The order of the tests matters, as the first match wins: "5.0" is a float, "10,20,30" a colour,
// "0xFF" an unsigned 255 and "5" an int. A dot is looked for before a comma, so colour components
// must be whole numbers.
void CGameSettings::ParseText(const CString& text, CValue& out)
{
    const char* pText = text.CStr();
    if (std::strchr(pText, '.') != nullptr)
        Engine::Reflection::Box(out, static_cast<float>(Engine::Reflection::AtofCLocale(pText)));
    else if (std::strchr(pText, ',') != nullptr)
        Engine::Reflection::Box(out, ParseColor(pText));
    else if (std::strstr(pText, "0x") != nullptr)
        Engine::Reflection::Box(out, static_cast<unsigned int>(ParseHex(pText)));
    else
        Engine::Reflection::Box(out, static_cast<int>(Engine::Reflection::AtoiCLocale(pText)));
}

void CGameSettings::Load(const char* pPath)
{
    // Stored before reading starts because FindSafe later passes the same path along with its
    // lookups.
    m_sourcePath = pPath;
    Engine::ReadNamingFile(pPath, [&] {
        // The document is declared outside the inner block because its elements are read after the
        // file object has gone.
        std::unique_ptr<CXMLFile> document;
        {
            CFileManager::CFile file;
            file.OpenSafe(pPath);
            document = std::make_unique<CXMLFile>();
            document->Parse(file);
        }
        const CXMLElement* pRoot = document->GetRoot();
        // A document without a root, or with an empty one, adds no settings and raises no error
        // here.
        if (pRoot == nullptr || pRoot->GetChildCount() == 0)
            return;
        // Only the first child of the root is read; each of its attributes becomes one setting.
        const CXMLAttrList& attributes = pRoot->GetChild(0)->GetAttributes();
        // Loading adds to what is already held: with 5 values and 3 attributes, room is reserved
        // for 8.
        m_values.Reserve(m_values.Size() + static_cast<std::uint32_t>(attributes.GetCount()));
        for (int i = 0; i < attributes.GetCount(); ++i) {
            const CXMLAttr& attribute = attributes[i];
            CValue value;
            ParseText(attribute.GetValue(), value);
            // Define returns a reference into m_definitions, which a later insertion may
            // invalidate. It is used at once, and AddValue does not touch that list. A duplicate
            // name throws here, when the attributes before it have already been added.
            AddValue(Define(attribute.GetName(), ValueTypeOf(value)), value);
        }
    });
}

const CSettingDefinition& CGameSettings::Define(const CString& name, Engine::CSettingValueType* pType)
{
    // The one index serves twice: an equal name can only stand there, and inserting there keeps
    // the list sorted for the next search.
    const std::uint32_t nIndex = Engine::CSortedNameMap::LowerBound16(
        m_definitions.data(), static_cast<std::uint32_t>(m_definitions.size()), name);
    if (nIndex < m_definitions.size() && m_definitions[nIndex].name.Equals(name))
        ThrowAlreadyAdded(name);
    CSettingDefinition definition;
    definition.name = name;
    // The caption starts out as the setting's own name.
    definition.caption = name;
    definition.pType = pType;
    return *m_definitions.insert(m_definitions.begin() + nIndex, definition);
}

void CGameSettings::AddValue(const CSettingDefinition& definition, const CValue& value)
{
    // The values are checked apart from the definitions, and before Create, so a refused name
    // takes nothing from the arena.
    const std::uint32_t nIndex = m_values.LowerBound(definition.name);
    if (nIndex < m_values.Size() && m_values[nIndex].name.Equals(definition.name))
        ThrowAlreadyAdded(definition.name);
    Engine::CSettingValue* pValue = definition.pType->Create(m_arena, &value);
    m_values.InsertAt(nIndex, definition.name, pValue);
}

const Engine::CSettingValue& CGameSettings::FindSafe(const char* pName) const
{
    // The result is dereferenced without a check, so the map's lookup has to throw, not return
    // null, for an unknown name.
    return *Engine::ReadNamingFile(m_sourcePath, [&] { return m_values.FindSafe(pName); });
}

// Each static_cast is valid only because the type key was compared just before it. Integers are
// converted, and large ones may be rounded: 16777217 becomes 16777216. A colour ends in the throw.
float CGameSettings::GetFloat(const char* pName) const
{
    const Engine::CSettingValue& value = FindSafe(pName);
    const Engine::ClassTypeNode* pKey = value.GetTypeKey();
    if (pKey == Engine::Reflection::TypeNodeOf<float>())
        return static_cast<const Engine::CFloatSettingValue&>(value).GetValue();
    if (pKey == Engine::Reflection::TypeNodeOf<std::int32_t>())
        return static_cast<float>(static_cast<const Engine::CIntSettingValue&>(value).GetValue());
    if (pKey == Engine::Reflection::TypeNodeOf<std::uint32_t>())
        return static_cast<float>(static_cast<const Engine::CUIntSettingValue&>(value).GetValue());
    Engine::Reflection::ThrowUnableToConvert();
}

// A float is refused, not truncated, so a setting written as "5.0" cannot be read here. An
// unsigned value above the signed range turns negative: 0xFFFFFFFF is read as -1.
std::int32_t CGameSettings::GetInt(const char* pName) const
{
    const Engine::CSettingValue& value = FindSafe(pName);
    const Engine::ClassTypeNode* pKey = value.GetTypeKey();
    if (pKey == Engine::Reflection::TypeNodeOf<std::int32_t>())
        return static_cast<const Engine::CIntSettingValue&>(value).GetValue();
    if (pKey == Engine::Reflection::TypeNodeOf<std::uint32_t>())
        return static_cast<std::int32_t>(static_cast<const Engine::CUIntSettingValue&>(value).GetValue());
    Engine::Reflection::ThrowUnableToConvert();
}

// A negative int wraps modulo 2^32, so -1 is returned as 4294967295. Floats and colours throw.
std::uint32_t CGameSettings::GetUInt(const char* pName) const
{
    const Engine::CSettingValue& value = FindSafe(pName);
    const Engine::ClassTypeNode* pKey = value.GetTypeKey();
    if (pKey == Engine::Reflection::TypeNodeOf<std::uint32_t>())
        return static_cast<const Engine::CUIntSettingValue&>(value).GetValue();
    if (pKey == Engine::Reflection::TypeNodeOf<std::int32_t>())
        return static_cast<std::uint32_t>(static_cast<const Engine::CIntSettingValue&>(value).GetValue());
    Engine::Reflection::ThrowUnableToConvert();
}

Engine::CColor CGameSettings::GetColor(const char* pName) const
{
    const Engine::CSettingValue& value = FindSafe(pName);
    // No number is widened to a colour: the setting must have been written with commas and without
    // a dot.
    if (value.GetTypeKey() != Engine::Reflection::TypeNodeOf<Engine::CColor>())
        Engine::Reflection::ThrowUnableToConvert();
    return static_cast<const Engine::CColorSettingValue&>(value).GetValue();
}
