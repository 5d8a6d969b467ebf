#include "engine/core/XMLFile.h"

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/core/Stream.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtol and strtoul here are 64-bit; values saturate to the 32-bit range as they did where longs were 32-bit.
bool ParseInt32(const char* text, int32_t& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    out = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    return true;
}

bool ParseUInt32(const char* text, uint32_t& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0')
        return false;
    const char* sign = text;
    while (IsBlank(*sign))
        ++sign;
    if (*sign == '-') {
        // A negated magnitude wraps modulo 2^32 when the magnitude fits in 32 bits, else it saturates.
        const unsigned long long magnitude = errno == ERANGE ? ~0ull : 0ull - value;
        out = magnitude > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude));
    } else {
        out = value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
    }
    return true;
}

bool ParseDouble(const char* text, double& out)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0')
        return false;
    out = value;
    return true;
}

}  // namespace

bool CXMLAttr::TryGetIntValue(int32_t& out) const
{
    return ParseInt32(m_value.CStr(), out);
}

bool CXMLAttr::TryGetUIntValue(uint32_t& out) const
{
    return ParseUInt32(m_value.CStr(), out);
}

bool CXMLAttr::TryGetFloatValue(float& out) const
{
    double value = 0.0;
    if (!ParseDouble(m_value.CStr(), value))
        return false;
    out = static_cast<float>(value);
    return true;
}

bool CXMLAttr::TryGetDoubleValue(double& out) const
{
    return ParseDouble(m_value.CStr(), out);
}

bool CXMLAttr::TryGetBoolValue(bool& out) const
{
    static const char* const kTrue[] = {"yes", "on", "1", "true"};
    static const char* const kFalse[] = {"no", "off", "0", "false"};
    for (const char* word : kTrue) {
        if (m_value.CompareNoCaseCStr(word) == 0) {
            out = true;
            return true;
        }
    }
    for (const char* word : kFalse) {
        if (m_value.CompareNoCaseCStr(word) == 0) {
            out = false;
            return true;
        }
    }
    return false;
}

int32_t CXMLAttr::GetIntValue() const
{
    int32_t value = 0;
    if (!TryGetIntValue(value))
        throw Engine::CException("CXMLAttr : GetIntValue() : FAILED : Can't parse '%s' as int value", m_value.CStr());
    return value;
}

float CXMLAttr::GetFloatValue() const
{
    float value = 0.0f;
    if (!TryGetFloatValue(value))
        throw Engine::CException("CXMLAttr : GetFloatValue() : FAILED : Can't parse '%s' as float value", m_value.CStr());
    return value;
}

bool CXMLAttr::GetBoolValue() const
{
    bool value = false;
    if (!TryGetBoolValue(value))
        throw Engine::CException("CXMLAttr : GetBoolValue() : FAILED : Can't parse '%s' as bool value", m_value.CStr());
    return value;
}

int CXMLAttrList::FindIndex(const char* name) const
{
    for (size_t i = 0; i < m_attrs.size(); ++i) {
        const Engine::CString& attrName = m_attrs[i].GetName();
        const bool match = name ? (static_cast<size_t>(attrName.GetLength()) == std::strlen(name) &&
                                   std::memcmp(attrName.CStr(), name, std::strlen(name)) == 0)
                                : attrName.IsSharedEmpty();
        if (match)
            return static_cast<int>(i);
    }
    return -1;
}

int CXMLAttrList::FindSafe(const char* name) const
{
    const int index = FindIndex(name);
    if (index < 0)
        throw Engine::CException("CXMLAttrList : FAILED : Can't find attribute '%s'", name ? name : "");
    return index;
}

const Engine::CString& CXMLAttrList::GetValue(const char* name) const
{
    for (const CXMLAttr& attr : m_attrs) {
        if (attr.GetName().EqualsCStr(name))
            return attr.GetValue();
    }
    return Engine::CString::GetEmpty();
}

CXMLElement* CXMLElement::FindChild(const char* name, const CXMLElement* after) const
{
    size_t first = 0;
    if (after) {
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (m_children[i].get() == after) {
                first = i + 1;
                break;
            }
        }
    }
    for (size_t i = first; i < m_children.size(); ++i) {
        if (m_children[i]->m_name.EqualsCStr(name))
            return m_children[i].get();
    }
    return nullptr;
}

CXMLElement* CXMLElement::FindChildSafe(const char* name) const
{
    CXMLElement* child = FindChild(name);
    if (!child)
        throw Engine::CException("CXMLElement : FindChildSafe(...) : FAILED : Can't find child '%s'", name ? name : "");
    return child;
}

CXMLFile::~CXMLFile() = default;

void CXMLFile::Parse(CStream& stream)
{
    m_root.reset();
    m_stack.clear();
    m_tooDeep = false;
    const bool ran = ParseStream(stream, *this);
    m_stack.clear();
    if (m_tooDeep)
        Engine::CLogger::GetInstance().Printf("CXMLFile::Parse(...) : elements nested deeper than %d, the rest is "
                                              "ignored", kMaxDepth);
    if (!ran || !m_root)
        throw Engine::CException("CXMLFile::Parse(...) : FAILED : Can't parse xml file");
}

namespace {

void XMLCALL StartElement(void* userData, const XML_Char* name, const XML_Char** attributes)
{
    static_cast<CXMLHandler*>(userData)->OnStartElement(name, attributes);
}

void XMLCALL EndElement(void* userData, const XML_Char* name)
{
    static_cast<CXMLHandler*>(userData)->OnEndElement(name);
}

void XMLCALL CharacterData(void* userData, const XML_Char* data, int length)
{
    static_cast<CXMLHandler*>(userData)->OnCharacterData(data, length);
}

}  // namespace

bool CXMLFile::ParseStream(CStream& stream, CXMLHandler& handler)
{
    int remaining = stream.GetSize() - stream.Tell();
    if (remaining <= 0)
        return true;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kBufferSize]);
    if (!buffer)
        return false;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return false;
    XML_SetElementHandler(parser, StartElement, EndElement);
    XML_SetCharacterDataHandler(parser, CharacterData);
    XML_SetUserData(parser, &handler);
    for (;;) {
        const int wanted = std::min(kBufferSize, remaining);
        const int got = std::max(stream.Read(buffer.get(), wanted), 0);
        // A stream that ends early is treated as the end of the document.
        const bool final = got < wanted || kBufferSize >= remaining;
        // After the first error Expat delivers no more events; the elements read so far stay as they are.
        if (XML_Parse(parser, buffer.get(), got, final ? 1 : 0) == XML_STATUS_ERROR || final)
            break;
        remaining -= got;
    }
    XML_ParserFree(parser);
    return true;
}

void CXMLFile::OnStartElement(const char* name, const char** attributes)
{
    if (m_tooDeep || static_cast<int>(m_stack.size()) >= kMaxDepth) {
        m_tooDeep = true;
        return;
    }
    auto element = std::make_unique<CXMLElement>();
    CXMLElement* raw = element.get();
    if (m_stack.empty()) {
        // Expat reports only one document element; anything after it is an error, so this replaces nothing.
        if (m_root)
            return;
        m_root = std::move(element);
    } else {
        m_stack.back()->m_children.push_back(std::move(element));
    }
    m_stack.push_back(raw);
    raw->m_name = name;
    for (const char** attr = attributes; attr && attr[0]; attr += 2)
        raw->m_attributes.Add(CXMLAttr(attr[0], attr[1]));
}

void CXMLFile::OnEndElement(const char*)
{
    if (!m_tooDeep && !m_stack.empty())
        m_stack.pop_back();
}

void CXMLFile::OnCharacterData(const char* data, int length)
{
    if (!m_tooDeep && !m_stack.empty() && length > 0)
        m_stack.back()->m_text.AppendBuffer(data, length);
}
