#pragma once
// Read-only XML documents: CXMLFile parses a stream with Expat into a tree of CXMLElement nodes, each with its name,
// attributes, character data and children. Attribute values convert to numbers and booleans with fixed spellings.

#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class CStream;

class CXMLAttr {
public:
    CXMLAttr() = default;
    CXMLAttr(const Engine::CString& name, const Engine::CString& value) : m_name(name), m_value(value) {}
    // Builds both strings straight from the texts, without a temporary to share and release.
    CXMLAttr(const char* name, const char* value) : m_name(name), m_value(value) {}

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
    friend class CXMLElement;
    friend class CXMLAttrList;

    // Takes over the one share of each fresh buffer; the strings are made in place, with no temporary to move.
    CXMLAttr(Engine::CStringHeader* name, Engine::CStringHeader* value)
        : m_name(Engine::CString::AdoptHeader(name)), m_value(Engine::CString::AdoptHeader(value))
    {
    }
    // Shares the name, takes over the value's fresh buffer.
    CXMLAttr(const Engine::CString& name, Engine::CStringHeader* value)
        : m_name(name), m_value(Engine::CString::AdoptHeader(value))
    {
    }

    Engine::CString m_name;
    Engine::CString m_value;
};

class CXMLAttrList {
public:
    CXMLAttrList() = default;
    CXMLAttrList(const CXMLAttrList& other);
    CXMLAttrList& operator=(const CXMLAttrList& other);
    ~CXMLAttrList();

    int GetCount() const { return m_count; }
    const CXMLAttr& operator[](int index) const { return Data()[index]; }
    void Add(const CXMLAttr& attr);
    // Appends an attribute built in place from its name and value.
    void Add(const char* name, const char* value);
    // Room for count attributes, so a parse grows the list at most once.
    void Reserve(int count);

    // Index of the attribute with exactly this name, or -1.
    int FindIndex(const char* name) const;
    // The same index; throws Engine::CException when there is none.
    int FindSafe(const char* name) const;
    // The attribute's value, or the shared empty string.
    const Engine::CString& GetValue(const char* name) const;

private:
    friend class CXMLElement;

    // Most elements carry a few attributes; those live inside the list, so a node costs one allocation less.
    static constexpr int kInlineCount = 4;

    CXMLAttr* Data() { return m_heap ? m_heap : std::launder(reinterpret_cast<CXMLAttr*>(m_inline)); }
    const CXMLAttr* Data() const
    {
        return m_heap ? m_heap : std::launder(reinterpret_cast<const CXMLAttr*>(m_inline));
    }
    friend class CXMLFile;

    // Appends an attribute that takes over one share of each fresh buffer.
    void AddAdopted(Engine::CStringHeader* name, Engine::CStringHeader* value);
    // Appends an attribute that shares name and takes over value's fresh buffer.
    void AddAdopted(const Engine::CString& name, Engine::CStringHeader* value);
    // Moves the attributes into room for capacity of them (capacity above the count).
    void Grow(int capacity);
    // Destroys every attribute; the room stays.
    void Clear();

    CXMLAttr* m_heap = nullptr;
    int m_count = 0;
    int m_capacity = kInlineCount;
    alignas(CXMLAttr) unsigned char m_inline[kInlineCount * sizeof(CXMLAttr)];
};

class CXMLElement {
public:
    CXMLElement() = default;
    // Frees the whole subtree without recursion, handing its strings back in batches.
    ~CXMLElement();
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

    // A parsed tree's elements live in their file's storage: owning one means destroying it, not freeing it.
    struct SDestroy {
        void operator()(CXMLElement* element) const { element->~CXMLElement(); }
    };
    using OwnedElement = std::unique_ptr<CXMLElement, SDestroy>;

    // Hands this element's name, text and attributes to releaser, leaving them empty.
    void ReleaseStrings(Engine::CStringReleaser& releaser);

    std::vector<OwnedElement> m_children;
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
    // Elements nested deeper than this end the document as a syntax error would: readers walk the tree
    // recursively, so a small file of nothing but opening tags must not exhaust the stack. Real documents nest a
    // few levels.
    static constexpr int kMaxDepth = 1024;

    CXMLFile() = default;
    ~CXMLFile() override;
    CXMLFile(const CXMLFile&) = delete;
    CXMLFile& operator=(const CXMLFile&) = delete;

    // Replaces the tree with the one parsed from the rest of the stream. A malformed document, or one nested deeper
    // than kMaxDepth, keeps the elements read before the error, which is logged naming the file (GetMalformation);
    // throws Engine::CException when not even a root element was read. The name is the file's for the log when the
    // stream is no file of the file manager.
    void Parse(CStream& stream, const Engine::CString& name = Engine::CString());
    // The document element, or null before a successful parse.
    CXMLElement* GetRoot() const { return m_root.get(); }
    // The line logged when the last parse kept only the part of the document before an error (malformed, cut short
    // or nested too deep), naming the file and what the parser found; "" when the whole document was read. Readers
    // whose later failure follows from what the part lacks say so with it.
    const Engine::CString& GetMalformation() const { return m_malformation; }

    // Feeds the rest of the stream to Expat in pieces of kBufferSize; false only when the buffer cannot be had. A
    // syntax error is logged naming the stream's file (or the name given) and, when a line is wanted, kept there.
    static bool ParseStream(CStream& stream, CXMLHandler& handler, const Engine::CString& name = Engine::CString(),
                            Engine::CString* pMalformation = nullptr);

private:
    void OnStartElement(const char* name, const char** attributes) override;
    void OnEndElement(const char* name) override;
    void OnCharacterData(const char* data, int length) override;

    // Room for one more element of the tree, taken from the current block of m_storage.
    void* TakeElementRoom();
    // Destroys the tree, then frees the storage its elements lived in.
    void DestroyTree();

    // Elements are carved from blocks of this many, one allocation per block instead of one per element.
    static constexpr int kElementsPerBlock = 256;
    // Element and attribute names repeat through a document: recent ones are kept here by a hash of their text,
    // and an element whose name is found shares that buffer instead of making its own. Emptied after each parse.
    static constexpr int kNameCacheSize = 64;
    static constexpr int32_t kMaxCachedNameLength = 64;

    // The cache slot for a name's text.
    static int NameSlot(const char* text, int32_t length);

    std::vector<CXMLElement*> m_stack;
    std::vector<std::unique_ptr<unsigned char[]>> m_storage;
    int m_storageUsed = kElementsPerBlock;
    // Declared after the storage, so that it goes first.
    CXMLElement::OwnedElement m_root;
    Engine::CString m_names[kNameCacheSize];
    // Set when an element went past kMaxDepth: the rest of the document is ignored.
    bool m_tooDeep = false;
    Engine::CString m_malformation;
};
