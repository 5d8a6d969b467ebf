#include "engine/core/XMLFile.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Stream.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Longer texts take the one-string path, which refuses what no string may hold.
constexpr int32_t kMaxBatchedLength = INT32_MAX / 4;

bool XMLFileIsBlank(char c)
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
    while (XMLFileIsBlank(*sign))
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

CXMLAttrList::CXMLAttrList(const CXMLAttrList& other)
{
    Reserve(other.m_count);
    for (int i = 0; i < other.m_count; ++i)
        Add(other[i]);
}

CXMLAttrList& CXMLAttrList::operator=(const CXMLAttrList& other)
{
    if (this != &other) {
        Clear();
        Reserve(other.m_count);
        for (int i = 0; i < other.m_count; ++i)
            Add(other[i]);
    }
    return *this;
}

CXMLAttrList::~CXMLAttrList()
{
    Clear();
    ::operator delete(m_heap);
}

void CXMLAttrList::Add(const CXMLAttr& attr)
{
    if (m_count == m_capacity) {
        // The attribute may be one of ours: keep a copy while the room moves.
        CXMLAttr copy(attr);
        Grow(m_capacity * 2);
        new (Data() + m_count) CXMLAttr(std::move(copy));
    } else {
        new (Data() + m_count) CXMLAttr(attr);
    }
    ++m_count;
}

void CXMLAttrList::Add(const char* name, const char* value)
{
    if (m_count == m_capacity)
        Grow(m_capacity * 2);
    new (Data() + m_count) CXMLAttr(name, value);
    ++m_count;
}

void CXMLAttrList::AddAdopted(Engine::CStringHeader* name, Engine::CStringHeader* value)
{
    if (m_count == m_capacity)
        Grow(m_capacity * 2);
    new (Data() + m_count) CXMLAttr(name, value);
    ++m_count;
}

void CXMLAttrList::AddAdopted(const Engine::CString& name, Engine::CStringHeader* value)
{
    if (m_count == m_capacity)
        Grow(m_capacity * 2);
    new (Data() + m_count) CXMLAttr(name, value);
    ++m_count;
}

void CXMLAttrList::Reserve(int count)
{
    if (count > m_capacity)
        Grow(count);
}

void CXMLAttrList::Grow(int capacity)
{
    auto* fresh = static_cast<CXMLAttr*>(::operator new(static_cast<size_t>(capacity) * sizeof(CXMLAttr)));
    CXMLAttr* old = Data();
    for (int i = 0; i < m_count; ++i) {
        new (fresh + i) CXMLAttr(std::move(old[i]));
        old[i].~CXMLAttr();
    }
    ::operator delete(m_heap);
    m_heap = fresh;
    m_capacity = capacity;
}

void CXMLAttrList::Clear()
{
    CXMLAttr* attrs = Data();
    for (int i = 0; i < m_count; ++i)
        attrs[i].~CXMLAttr();
    m_count = 0;
}

int CXMLAttrList::FindIndex(const char* name) const
{
    const CXMLAttr* attrs = Data();
    for (int i = 0; i < m_count; ++i) {
        const Engine::CString& attrName = attrs[i].GetName();
        const bool match = name ? (static_cast<size_t>(attrName.GetLength()) == std::strlen(name) &&
                                   std::memcmp(attrName.CStr(), name, std::strlen(name)) == 0)
                                : attrName.IsSharedEmpty();
        if (match)
            return i;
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
    const CXMLAttr* attrs = Data();
    for (int i = 0; i < m_count; ++i) {
        if (attrs[i].GetName().EqualsCStr(name))
            return attrs[i].GetValue();
    }
    return Engine::CString::GetEmpty();
}

CXMLElement::~CXMLElement()
{
    // Elements stripped by an ancestor's destructor have nothing left to free.
    if (m_children.empty() && m_attributes.m_count == 0 && m_name.IsSharedEmpty() && m_text.IsSharedEmpty())
        return;
    Engine::CStringReleaser releaser;
    ReleaseStrings(releaser);
    // Depth first with a stack of its own, so a deep tree cannot exhaust the call stack. Each element's children
    // are stripped of their strings first and deleted together once their own subtrees are gone.
    struct SFrame {
        CXMLElement* element;
        size_t next;
    };
    std::vector<SFrame> stack;
    stack.push_back({this, 0});
    while (!stack.empty()) {
        SFrame& frame = stack.back();
        if (frame.next < frame.element->m_children.size()) {
            CXMLElement* child = frame.element->m_children[frame.next++].get();
            child->ReleaseStrings(releaser);
            if (!child->m_children.empty())
                stack.push_back({child, 0});
        } else {
            frame.element->m_children.clear();
            stack.pop_back();
        }
    }
}

void CXMLElement::ReleaseStrings(Engine::CStringReleaser& releaser)
{
    releaser.Release(m_name);
    releaser.Release(m_text);
    CXMLAttr* attrs = m_attributes.Data();
    for (int i = 0; i < m_attributes.m_count; ++i) {
        releaser.Release(attrs[i].m_name);
        releaser.Release(attrs[i].m_value);
    }
    m_attributes.Clear();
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

CXMLFile::~CXMLFile()
{
    DestroyTree();
}

void CXMLFile::DestroyTree()
{
    m_root.reset();
    m_storage.clear();
    m_storageUsed = kElementsPerBlock;
}

void* CXMLFile::TakeElementRoom()
{
    static_assert(alignof(CXMLElement) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "element blocks are plainly aligned");
    if (m_storageUsed == kElementsPerBlock) {
        m_storage.push_back(std::make_unique_for_overwrite<unsigned char[]>(kElementsPerBlock * sizeof(CXMLElement)));
        m_storageUsed = 0;
    }
    return m_storage.back().get() + static_cast<size_t>(m_storageUsed++) * sizeof(CXMLElement);
}

namespace {

// The file a stream reads: the file manager's path, else the name the reader gave.
Engine::CString XmlStreamName(CStream& stream, const Engine::CString& name)
{
    if (const auto* pFile = dynamic_cast<const CFileManager::CFile*>(&stream))
        return pFile->GetPath();
    return name;
}

// Into the log; while no log file is written yet (the start-up settings are read before the log opens), also on
// standard error, so that a document read only in part is never taken for whole without a word.
void ReportMalformedXml(const Engine::CString& line)
{
    Engine::CLogger& log = Engine::CLogger::GetInstance();
    if (!log.WritesToFile())
        std::fprintf(stderr, "%s\n", line.CStr());
    log.Printf("%s", line.CStr());
}

}  // namespace

void CXMLFile::Parse(CStream& stream, const Engine::CString& name)
{
    DestroyTree();
    m_stack.clear();
    m_tooDeep = false;
    m_malformation.Clear();
    const bool ran = ParseStream(stream, *this, name, &m_malformation);
    m_stack.clear();
    for (Engine::CString& cached : m_names)
        cached.Clear();
    if (m_tooDeep) {
        const Engine::CString file = XmlStreamName(stream, name);
        m_malformation = Engine::CString::Format("CXMLFile::Parse(...) : elements nested deeper than %d%s%s%s, the "
                                                 "rest is ignored", kMaxDepth, file.IsEmpty() ? "" : " in '",
                                                 file.CStr(), file.IsEmpty() ? "" : "'");
        ReportMalformedXml(m_malformation);
    }
    if (!ran || !m_root) {
        Engine::CException error("CXMLFile::Parse(...) : FAILED : Can't parse xml file");
        if (const auto* pFile = dynamic_cast<const CFileManager::CFile*>(&stream))
            error.NameFile(pFile->GetPath());
        throw error;
    }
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

bool CXMLFile::ParseStream(CStream& stream, CXMLHandler& handler, const Engine::CString& name,
                           Engine::CString* pMalformation)
{
    int remaining = stream.GetSize() - stream.Tell();
    if (remaining <= 0)
        return true;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return false;
    XML_SetElementHandler(parser, StartElement, EndElement);
    XML_SetCharacterDataHandler(parser, CharacterData);
    XML_SetUserData(parser, &handler);
    bool ran = true;
    for (bool first = true;; first = false) {
        // The stream reads straight into the parser's own buffer, which saves copying every piece a second time.
        void* buffer = XML_GetBuffer(parser, kBufferSize);
        if (!buffer) {
            // No read buffer at all fails the parse; one refused later (a piece that would not fit beside a
            // token left open) ends the document as any other parse error does.
            ran = !first;
            break;
        }
        const int wanted = std::min(kBufferSize, remaining);
        const int got = std::max(stream.Read(buffer, wanted), 0);
        // A stream that ends early is treated as the end of the document.
        const bool final = got < wanted || kBufferSize >= remaining;
        // After the first error Expat delivers no more events; the elements read so far stay as they are.
        if (XML_ParseBuffer(parser, got, final ? 1 : 0) == XML_STATUS_ERROR) {
            const Engine::CString line = Engine::CString::Format(
                "CXMLFile::Parse(...) : malformed xml file '%s' : %s at line %lu, column %lu",
                XmlStreamName(stream, name).CStr(), XML_ErrorString(XML_GetErrorCode(parser)),
                static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser)));
            ReportMalformedXml(line);
            if (pMalformation)
                *pMalformation = line;
            break;
        }
        if (final)
            break;
        remaining -= got;
    }
    XML_ParserFree(parser);
    return ran;
}

void CXMLFile::OnStartElement(const char* name, const char** attributes)
{
    if (m_tooDeep || static_cast<int>(m_stack.size()) >= kMaxDepth) {
        m_tooDeep = true;
        return;
    }
    // Expat reports only one document element; anything after it is an error, so this replaces nothing.
    if (m_stack.empty() && m_root)
        return;
    if (!m_stack.empty()) {
        // Child lists start with room for 8 and double, as a hand-grown array would.
        auto& children = m_stack.back()->m_children;
        if (children.size() == children.capacity())
            children.reserve(children.empty() ? 8 : children.capacity() * 2);
    }
    CXMLElement::OwnedElement element(new (TakeElementRoom()) CXMLElement());
    CXMLElement* raw = element.get();
    if (m_stack.empty())
        m_root = std::move(element);
    else
        m_stack.back()->m_children.push_back(std::move(element));
    m_stack.push_back(raw);

    int count = 0;
    while (attributes && attributes[2 * count])
        ++count;
    raw->m_attributes.Reserve(count);
    // The name and the attributes' names and values are made together, so that each string pool is locked once
    // per element rather than once per string.
    constexpr int kBatchAttributes = 16;
    const int strings = 1 + 2 * count;
    int32_t lengths[1 + 2 * kBatchAttributes];
    bool batch = count <= kBatchAttributes;
    for (int i = 0; batch && i < strings; ++i) {
        const size_t length = std::strlen(i == 0 ? name : attributes[i - 1]);
        batch = length <= static_cast<size_t>(kMaxBatchedLength);
        lengths[i] = static_cast<int32_t>(length);
    }
    if (!batch) {
        raw->m_name = name;
        for (int i = 0; i < count; ++i)
            raw->m_attributes.Add(attributes[2 * i], attributes[2 * i + 1]);
        return;
    }
    // Names already in the cache are shared; every other string gets a fresh buffer.
    const Engine::CString* shared[1 + 2 * kBatchAttributes];
    int32_t wanted[1 + 2 * kBatchAttributes];
    int32_t fresh = 0;
    for (int i = 0; i < strings; ++i) {
        shared[i] = nullptr;
        // Index 0 is the element's name, odd indexes the attributes' names.
        const bool isName = i == 0 || i % 2 == 1;
        if (isName && lengths[i] > 0 && lengths[i] <= kMaxCachedNameLength) {
            const Engine::CString& cached = m_names[NameSlot(i == 0 ? name : attributes[i - 1], lengths[i])];
            if (cached.GetLength() == lengths[i] &&
                std::memcmp(cached.CStr(), i == 0 ? name : attributes[i - 1], static_cast<size_t>(lengths[i])) == 0)
                shared[i] = &cached;
        }
        if (!shared[i])
            wanted[fresh++] = lengths[i];
    }
    Engine::CStringHeader* made[1 + 2 * kBatchAttributes];
    Engine::CString::AllocBuffers(wanted, fresh, made);
    Engine::CStringHeader* headers[1 + 2 * kBatchAttributes];
    for (int i = 0, next = 0; i < strings; ++i) {
        if (shared[i])
            continue;
        headers[i] = made[next++];
        if (lengths[i] > 0)
            std::memcpy(reinterpret_cast<char*>(headers[i] + 1), i == 0 ? name : attributes[i - 1],
                        static_cast<size_t>(lengths[i]));
    }
    raw->m_name = shared[0] ? *shared[0] : Engine::CString::AdoptHeader(headers[0]);
    for (int i = 0; i < count; ++i) {
        const int n = 1 + 2 * i;
        if (shared[n])
            raw->m_attributes.AddAdopted(*shared[n], headers[n + 1]);
        else
            raw->m_attributes.AddAdopted(headers[n], headers[n + 1]);
    }
    // Only now are new names remembered: a slot overwritten earlier could have been one still to be shared.
    if (!shared[0] && lengths[0] > 0 && lengths[0] <= kMaxCachedNameLength)
        m_names[NameSlot(name, lengths[0])] = raw->m_name;
    for (int i = 0; i < count; ++i) {
        const int n = 1 + 2 * i;
        if (!shared[n] && lengths[n] > 0 && lengths[n] <= kMaxCachedNameLength)
            m_names[NameSlot(attributes[n - 1], lengths[n])] = raw->m_attributes[i].GetName();
    }
}

int CXMLFile::NameSlot(const char* text, int32_t length)
{
    // FNV-1a over the text; names are short.
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < length; ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return static_cast<int>(hash % kNameCacheSize);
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
