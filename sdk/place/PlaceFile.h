#pragma once
// A place as the game holds it: its document of layers and objects, with the sprite and particle file lists the
// document uses, and the object factory through which the document builds and frees its content.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlacePropertyRegistry.h"

#include <cstdint>

namespace PlaceSDK {

class CPlaceFile : public Engine::CReferenced, public IPlaceObjectFactory {
public:
    CPlaceFile();
    // The document goes first, destroying its layers and objects through this factory.
    ~CPlaceFile() override;
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    CPlaceDocument& GetDocument() { return m_document; }
    const CPlaceDocument& GetDocument() const { return m_document; }
    int32_t GetLayerCount() const { return m_document.GetLayerCount(); }
    CPlaceLayer* GetLayer(int32_t nIndex) const { return m_document.GetLayer(nIndex); }
    CPlacePropertyRegistry& GetDefinitions() { return m_document.GetRegistry(); }
    const CPlacePropertyRegistry& GetDefinitions() const { return m_document.GetRegistry(); }
    CPlaceSpriteFileList& GetSpriteFiles() { return m_spriteFiles; }
    CPlaceGlimFileList& GetGlimFiles() { return m_glimFiles; }

    // The object factory.
    void AttachEmitterCallbacks(CPlaceGlimObject& object) override;
    void AttachModifier(CPlaceMeshObject& mesh, CPlaceBaseMeshModifier* pModifier) override;
    void DetachModifier(CPlaceMeshObject& mesh, CPlaceBaseMeshModifier* pModifier) override;
    CPlaceLayer* CreateLayer(CPlaceDocument& document) override;
    // Throws "Class '%s' must be derived from PlaceSDK::CPlaceBaseModifier" for a class that is not a modifier
    // class or cannot be made.
    CPlaceBaseMeshModifier* CreateModifier(Engine::Reflection::CType* pType, CPlaceMeshObject& mesh) override;
    void DestroyModifier(CPlaceBaseMeshModifier* pModifier) override;
    void DestroyLayer(CPlaceLayer* pLayer) override;
    void DestroyObject(CPlaceObject* pObject) override;
    void AddLayer(CPlaceDocument& document, CPlaceLayer* pLayer, int32_t nIndex) override;
    CPlaceObject* CreateSpriteObject(CPlaceDocument& document) override;
    CPlaceObject* CreateSplineObject(CPlaceDocument& document) override;
    CPlaceObject* CreateMeshObject(CPlaceDocument& document) override;
    CPlaceObject* CreatePointObject(CPlaceDocument& document) override;
    CPlaceObject* CreateCameraObject(CPlaceDocument& document) override;
    CPlaceObject* CreateGroupObject(CPlaceDocument& document) override;
    CPlaceObject* CreateEmitterObject(CPlaceDocument& document) override;
    void MoveToGroup(CPlaceGroupObject& group, CPlaceObject* pObject, int32_t nIndex) override;
    void MoveToLayer(CPlaceLayer& layer, CPlaceObject* pObject, int32_t nIndex) override;
    void RemoveFromParent(CPlaceObject* pObject) override;
    void RemoveFromLayer(CPlaceObject* pObject) override;
    CPlaceTransform* CreateTransform() override;
    void DestroyTransform(CPlaceTransform* pTransform) override;
    Engine::CRefPtr<CPlaceEmitterRuntime> CreateEmitterRuntime(CPlaceGlimFile* pFile,
                                                               const Engine::CString& emitterName) override;
    Engine::Geometry::CSpline* CreateRegion() override;
    void DestroyRegion(Engine::Geometry::CSpline* pSpline) override;

private:
    CPlaceSpriteFileList m_spriteFiles;
    CPlaceGlimFileList m_glimFiles;
    CPlaceDocument m_document;
};

}  // namespace PlaceSDK
