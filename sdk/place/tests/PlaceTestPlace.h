#pragma once
// A place file with one layer for the object tests, objects made by type through its factory, and object records
// written and read back as a layer's container would.

#include "engine/core/Archive.h"
#include "engine/core/MemFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/tests/ArchiveBytes.h"

#include <functional>

namespace PlaceTests {

constexpr int32_t kPlaceVersion = 4153;

// The factory records the emitter objects whose callbacks it attached.
class CRecordingPlaceFile : public PlaceSDK::CPlaceFile {
public:
    explicit CRecordingPlaceFile(Engine::Graphics::CGraphics* pGraphics = nullptr)
        : CPlaceFile(Engine::CString(), pGraphics)
    {
    }
    void AttachEmitterCallbacks(PlaceSDK::CPlaceGlimObject& object) override
    {
        m_attached.push_back(&object);
        CPlaceFile::AttachEmitterCallbacks(object);
    }
    std::vector<PlaceSDK::CPlaceGlimObject*> m_attached;
};

class CTestPlace {
public:
    // Drawing goes to the graphics when given.
    explicit CTestPlace(Engine::Graphics::CGraphics* pGraphics = nullptr) : m_pFile(new CRecordingPlaceFile(pGraphics))
    {
        m_pLayer = m_pFile->CreateLayer(Document());
        m_pFile->AddLayer(Document(), m_pLayer, -1);
    }

    PlaceSDK::CPlaceDocument& Document() const { return m_pFile->GetDocument(); }
    CRecordingPlaceFile& File() const { return *m_pFile; }
    PlaceSDK::CPlaceLayer* Layer() const { return m_pLayer; }

    // A new object of the type at the end of the layer.
    template <class T = PlaceSDK::CPlaceObject>
    T* Add(uint32_t nType, const char* sName = "")
    {
        PlaceSDK::CPlaceObject* pObject = PlaceSDK::CPlaceDocument::CreateObjectByType(Document(), nType);
        pObject->SetName(sName);
        m_pLayer->AddObject(pObject);
        return Engine::DynamicCast<T>(pObject);
    }

    // Reads one object record (type word and record) onto the end of the layer, then sorts the id maps and sets the
    // deferred parents as the document's reader does.
    template <class T = PlaceSDK::CPlaceObject>
    T* Read(const CBytes& bytes, int32_t nPlaceVersion = kPlaceVersion)
    {
        PlaceSDK::CPlaceObject* pObject = nullptr;
        ReadBytes(bytes, [&](CArchive& ar) {
            pObject = PlaceSDK::CPlaceDocument::CreateObjectByType(Document(), ar.ReadUInt32());
            m_pLayer->AddObject(pObject);
            pObject->Serialize(ar, nPlaceVersion);
        });
        Document().SortIdMaps();
        Document().ResolveDeferredParents();
        return Engine::DynamicCast<T>(pObject);
    }

private:
    Engine::CRefPtr<CRecordingPlaceFile> m_pFile;
    PlaceSDK::CPlaceLayer* m_pLayer;
};

// The record of a property set without values.
inline CBytes EmptyProperties()
{
    CTestPlace place;
    PlaceSDK::CPlaceObject* pObject = place.Add(PlaceSDK::CPlaceObject::TYPE_POINT);
    return WrittenBytes([&](CArchive& ar) { pObject->GetCustomProperties().Serialize(ar); });
}

inline CBytes WriteObject(PlaceSDK::CPlaceObject& object, int32_t nPlaceVersion = kPlaceVersion)
{
    return WrittenBytes([&](CArchive& ar) { PlaceSDK::WriteObjectRecord(ar, object, nPlaceVersion); });
}

}  // namespace PlaceTests
