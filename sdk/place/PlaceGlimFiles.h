#pragma once
// The particle files a place uses, by name, and the emitter references its emitter objects store by id.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceSpriteFiles.h"

#include <cstdint>
#include <map>
#include <vector>

namespace PlaceSDK {

class CPlaceDocument;

// One particle file of a place, by name; the base is a placeholder without emitters, the runtime's files are loaded.
class CPlaceGlimFile : public Engine::CReferenced {
public:
    explicit CPlaceGlimFile(const Engine::CString& name) : m_name(name) {}
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    const Engine::CString& GetName() const { return m_name; }
    virtual int32_t GetEmitterCount() const { return 0; }
    // The name of the emitter at the index, or null.
    virtual const char* GetEmitterName(int32_t /*nIndex*/) const { return nullptr; }

private:
    Engine::CString m_name;
};

// The place's particle files and the emitter references that emitter objects store by id.
class CPlaceGlimFileList {
public:
    struct SEmitterEntry {
        Engine::CString emitterName;
        CPlaceGlimFile* pFile = nullptr;
        bool bUsed = false;
    };

    CPlaceGlimFileList() = default;
    // Objects whose runtimes come from the list's files lose them.
    virtual ~CPlaceGlimFileList();
    CPlaceGlimFileList(const CPlaceGlimFileList&) = delete;
    CPlaceGlimFileList& operator=(const CPlaceGlimFileList&) = delete;

    // A file of the name for the list: the base makes a placeholder that lists no emitters.
    virtual Engine::CRefPtr<CPlaceGlimFile> CreateFile(const Engine::CString& name);
    // The file of the name, ignoring case (an empty name matches only an empty name), or null.
    CPlaceGlimFile* FindFile(const Engine::CString& name) const;
    void AddFile(const Engine::CRefPtr<CPlaceGlimFile>& pFile) { m_files.push_back(pFile); }
    // Takes the file out of the list; the list's reference goes with it.
    void RemoveFile(CPlaceGlimFile* pFile);
    int32_t GetFileCount() const { return static_cast<int32_t>(m_files.size()); }
    CPlaceGlimFile* GetFile(int32_t nIndex) const { return m_files[static_cast<size_t>(nIndex)].Get(); }

    // Emitter references by id.
    std::map<uint32_t, SEmitterEntry>& GetReferences() { return m_references; }
    CPlaceDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CPlaceDocument* pDocument) { m_pDocument = pDocument; }
    // Receives the text of emitters the place names and its files lack.
    IPlaceMessageSink* GetReporter() const { return m_pReporter; }
    void SetReporter(IPlaceMessageSink* pReporter) { m_pReporter = pReporter; }
    // The emitter objects of the document whose runtimes come from a file of this list release them.
    void DetachEmittersOfFiles();

protected:
    std::vector<Engine::CRefPtr<CPlaceGlimFile>> m_files;

private:
    std::map<uint32_t, SEmitterEntry> m_references;
    CPlaceDocument* m_pDocument = nullptr;
    IPlaceMessageSink* m_pReporter = nullptr;
};

}  // namespace PlaceSDK
