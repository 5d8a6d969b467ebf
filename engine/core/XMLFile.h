#pragma once
// Read-only XML documents: CXMLFile parses a stream with Expat into a tree of CXMLElement nodes, each with its name,
// attributes, character data and children. Attribute values convert to numbers and booleans with fixed spellings.

#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class CStream;

class CXMLAttr {
public:
    CXMLAttr() = default;
    CXMLAttr(const Engine::CString& name, const Engine::CString& value) : m_name(name), m_value(value) {}

    const Engine::CString& GetName() const { return m_name; }
    const Engine::CString& GetValue() const { return m_value; }

    // Decimal conversions that must consume the whole value (leading blanks allowed, nothing after); an empty
    // value fails. Out-of-range integers saturate to the 32-bit range.
    bool TryGetIntValue(int32_t& out) const;
    bool TryGetUIntValue(uint32_t& out) const;
    bool TryGetFloatValue(float& out) const;
    bool TryGetDoubleValue(double& out) const;
    // yes/on/1/true and no/off/0/false, letters in any case.
    bool TryGetBoolValue(bool& out) const;
    // The same conversions, throwing Engine::CException when they fail.
    int32_t GetIntValue() const;
    float GetFloatValue() const;
    bool GetBoolValue() const;

private:
    Engine::CString m_name;
    Engine::CString m_value;
};

class CXMLAttrList {
public:
    int GetCount() const { return static_cast<int>(m_attrs.size()); }
    const CXMLAttr& operator[](int index) const { return m_attrs[static_cast<size_t>(index)]; }
    void Add(const CXMLAttr& attr) { m_attrs.push_back(attr); }

    // Index of the attribute with exactly this name, or -1.
    int FindIndex(const char* name) const;
    // The same index; throws Engine::CException when there is none.
    int FindSafe(const char* name) const;
    // The attribute's value, or the shared empty string.
    const Engine::CString& GetValue(const char* name) const;

private:
    std::vector<CXMLAttr> m_attrs;
};

class CXMLElement {
public:
    CXMLElement() = default;
    CXMLElement(const CXMLElement&) = delete;
    CXMLElement& operator=(const CXMLElement&) = delete;

    const Engine::CString& GetName() const { return m_name; }
    // Every piece of character data directly inside the element, concatenated as it came (blanks included).
    const Engine::CString& GetText() const { return m_text; }
    const CXMLAttrList& GetAttributes() const { return m_attributes; }
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CXMLElement* GetChild(int index) const { return m_children[static_cast<size_t>(index)].get(); }

    // The first child with this name after the child after (from the first when after is null or not a child).
    CXMLElement* FindChild(const char* name, const CXMLElement* after = nullptr) const;
    // The first child with this name; throws Engine::CException when there is none.
    CXMLElement* FindChildSafe(const char* name) const;

private:
    friend class CXMLFile;

    std::vector<std::unique_ptr<CXMLElement>> m_children;
    CXMLAttrList m_attributes;
    Engine::CString m_name;
    Engine::CString m_text;
};

// Receives a parse's events, in document order.
class CXMLHandler {
public:
    virtual ~CXMLHandler() = default;
    // An element opens; attributes is a null-terminated list of name, value pairs.
    virtual void OnStartElement(const char* name, const char** attributes) = 0;
    // The innermost open element closes.
    virtual void OnEndElement(const char* name) = 0;
    // A piece of character data; one run of text may come in several pieces.
    virtual void OnCharacterData(const char* data, int length) = 0;
};

class CXMLFile : private CXMLHandler {
public:
    static constexpr int kBufferSize = 0x10000;
    // Elements nested deeper than this end the document as a syntax error would: the tree is freed and walked
    // recursively, so a small file of nothing but opening tags must not exhaust the stack. Real documents nest a
    // few levels.
    static constexpr int kMaxDepth = 1024;

    CXMLFile() = default;
    ~CXMLFile() override;
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    // Replaces the tree with the one parsed from the rest of the stream. A malformed document, or one nested deeper
    // than kMaxDepth, keeps the elements read before the error; throws Engine::CException when not even a root
    // element was read.
    void Parse(CStream& stream);
    // The document element, or null before a successful parse.
    CXMLElement* GetRoot() const { return m_root.get(); }

    // Feeds the rest of the stream to Expat in pieces of kBufferSize; false only when the buffer cannot be had.
    static bool ParseStream(CStream& stream, CXMLHandler& handler);

private:
    void OnStartElement(const char* name, const char** attributes) override;
    void OnEndElement(const char* name) override;
    void OnCharacterData(const char* data, int length) override;

    std::vector<CXMLElement*> m_stack;
    std::unique_ptr<CXMLElement> m_root;
    // Set when an element went past kMaxDepth: the rest of the document is ignored.
    bool m_tooDeep = false;
};
