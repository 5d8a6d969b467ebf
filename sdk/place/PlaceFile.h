#pragma once
// One loaded ".place" file as the game holds it: the document of layers and objects, the scene that animates them,
// the sprite and particle files the objects use, and the object factory through which the document builds and frees
// its content. The place-file manager creates, loads and caches it.

#include "engine/core/BlockList.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlacePropertyRegistry.h"
#include "sdk/place/PlaceSceneHolder.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {
class CGlimParticleFile;
class CGlimParticleSystem;
namespace Graphics {
class CDrawContext;
class CGraphics;
class CTexture;
}
}  // namespace Engine

namespace PlaceSDK {

class CPlaceFile;

// A scene class generated ahead of time for one place; evaluates in place of the read scene. None is registered.
class IGeneratedScene {
public:
    virtual ~IGeneratedScene() = default;
    virtual void BuildScene(Engine::Scene::CScene& scene) = 0;
    virtual void Reserved() = 0;
    virtual void EvaluateSubScene(Engine::Scene::CScene& scene, double dMappedTime, int32_t nSubScene) = 0;
    // The place path it belongs to.
    virtual const char* GetName() const = 0;
    virtual int32_t GetVersion() const = 0;
};
// The process-wide list of generated scene classes, in registration order.
std::vector<IGeneratedScene*>& GeneratedScenes();

// While a place's scene is read: the document that scene objects linking to place objects by id resolve through.
class CAniCurrentPlace {
public:
    static CPlaceDocument* Get() { return s_pDocument; }
    static void Set(CPlaceDocument* pDocument) { s_pDocument = pDocument; }

private:
    static CPlaceDocument* s_pDocument;
};

// A particle file of the place loaded into the file's particle system; lists no emitters while it is dead.
class CPlaceGlimLink : public CPlaceGlimFile {
public:
    CPlaceGlimLink(const Engine::CString& name, Engine::CRefPtr<Engine::CGlimParticleFile> pFile);
    ~CPlaceGlimLink() override;
    int32_t GetEmitterCount() const override;
    const char* GetEmitterName(int32_t nIndex) const override;
    Engine::CGlimParticleFile* GetParticleFile() const { return m_pFile.Get(); }

private:
    Engine::CRefPtr<Engine::CGlimParticleFile> m_pFile;
};

// Marks the sprite files of every loaded particle file of the list for loading first.
void MarkAllListsDirty(CPlaceGlimFileList& list);

// Loads the particle files the document names into the place file's particle system.
class CPlaceGlimProvider : public CPlaceGlimFileList {
public:
    explicit CPlaceGlimProvider(CPlaceFile& file) : m_pFile(&file) {}
    // The particle file of the name from the particle system (prepared unless the load defers starting), or a
    // placeholder without emitters when the application has no particle files.
    Engine::CRefPtr<CPlaceGlimFile> CreateFile(const Engine::CString& name) override;
    void SetDeferStart(bool bDefer) { m_bDeferStart = bDefer; }

private:
    CPlaceFile* m_pFile;
    bool m_bDeferStart = false;
};

class CPlaceFile : public Engine::CReferenced,
                   public IPlacePropertyHolder,
                   public IPlaceObjectFactory,
                   public IPlaceMessageSink {
public:
    // Without graphics the sprite files are read but not opened through a sprite-file manager and there is no
    // particle system.
    explicit CPlaceFile(const Engine::CString& path = Engine::CString(), Engine::Graphics::CGraphics* pGraphics = nullptr,
                        const Engine::CString& secondName = Engine::CString());
    // The particle system goes first, then the document destroys its layers and objects through this factory.
    ~CPlaceFile() override;
    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // The place's own custom properties; the place does not move.
    CPlaceCustomProperties& GetCustomProperties() override { return m_document.GetCustomProperties(); }
    Engine::Geometry::CMatrix23 GetLocal2DTransform() const override { return {}; }
    Engine::Geometry::CMatrix23 GetWorld2DTransform() const override { return {}; }

    // Reads the document, the two words, the chunk header and the scene (or builds a generated scene), then
    // finishes the document's links. Nothing for a writing archive.
    void Load(CArchive& ar, bool bDeferStart, bool bClearIds);
    // The steps after a load, in order: missing emitters, the emitter table emptied, sprite binding, the objects'
    // after-load pass, the runtime lists, the sprite reference check, the collected errors (thrown as one
    // CException), the meshes started unless deferred, the scene reset.
    void FinishLoad(bool bDeferStart);
    // Resets the modifiers of every mesh, then applies each mesh of the runtime list once at minus its skipped time.
    void StartMeshes();
    // When "scenecodegen" is on: finds the generated class of the path and logs "Assigning generated class for
    // '%s' : " with "OK" or "FAILED". False when off or not found.
    bool AssignGeneratedClass(const Engine::CString& path);

    // Scene time: the time set, scaled and mapped, and the sub-scene at the index (-1: all) evaluated.
    void SetSubSceneTime(int32_t nIndex, double dTime);
    // Every sub-scene whose name is exactly the name; a null name sets all.
    void SetSubSceneTimeByName(const char* pName, double dTime);
    Engine::Scene::CScene* GetScene() const { return m_sceneHolder.GetScene(); }
    CPlaceSceneHolder& GetSceneHolder() { return m_sceneHolder; }
    Engine::Scene::CSceneTime& GetSceneTimeState() { return GetScene()->GetTime(); }
    Engine::CGlimParticleSystem* GetParticleSystem() const { return m_pParticles.get(); }

    // Layers and objects by name, ignoring case; an empty name matches only the null name. The Get forms log and
    // throw "Can't find layer '%s' in place file '%s'" and "Can't find object '%s' in place file '%s'".
    CPlaceLayerInstance* FindLayer(const char* pName) const;
    CPlaceLayerInstance* GetLayer(const char* pName) const;
    int32_t FindLayerIndex(const char* pName) const;
    CPlaceObjectInstance* FindObject(const char* pName) const;
    CPlaceObjectInstance* GetLogoCenterObject() const;
    // The top-level object of the layer by name; the Get form logs and throws "Can't find object '%s' in place layer
    // '%s' in place file '%s'".
    static CPlaceObjectInstance* FindObject(const CPlaceLayer& layer, const char* pName);
    CPlaceObjectInstance* GetObject(const CPlaceLayer& layer, const char* pName) const;
    // Logs and throws the Get form's message for the name.
    [[noreturn]] void ThrowMissingObject(const CPlaceLayer& layer, const char* pName) const;

    // Drawing: every object's position moves by (x, y) and its opacity is multiplied by fAlpha. A context made here
    // is drawn before the call returns, also when it throws. Each call is a matrix pass (CPlaceMatrixPass).
    void Render(float x, float y, float fAlpha);
    void RenderLayer(CPlaceLayer& layer, float x, float y, float fAlpha);
    // Commits the layer's items with the layer's blend flag as the sort setting, restoring the context's after.
    void RenderLayerTo(Engine::Graphics::CDrawContext& context, CPlaceLayer& layer, float x, float y, float fAlpha);
    // The file's layers that are in the list, in the file's order.
    void RenderLayers(Engine::Graphics::CDrawContext& context, const std::vector<CPlaceLayer*>& layers, float x,
                      float y, float fAlpha);
    // One object with its group's children; nothing when it or a group above it is hidden.
    void RenderObject(CPlaceObjectInstance& instance, Engine::Graphics::CDrawContext& context, float x, float y,
                      float fAlpha);
    // A mesh straight to the device from the shared mesh buffers, over what the context (when given) queued before
    // it. The texture replaces every part's while it is alive. Unless forced, nothing for a hidden mesh.
    void DrawMesh(CPlaceMeshInstance& instance, Engine::Graphics::CTexture* pTexture, float x, float y, bool bForce,
                  float fAlpha, Engine::Graphics::CDrawContext* pContext);
    // The layers a camera object shows (and those of the cameras they show), fitted to an area of the view size at
    // the view offset. The view transform, projection and view matrix are as before when it returns.
    void RenderObjectInView(CPlaceObjectInstance& camera, const Engine::Geometry::CVector2& viewSize,
                            const Engine::Geometry::CVector2& viewOffset, float fAlpha);

    // Updating: force skips every visibility and culling test; check visibility skips hidden and transparent
    // objects. A mesh culled off screen keeps still and counts the step as skipped time, so that it continues where
    // it stopped.
    void UpdateMeshes(bool bForce, float x, float y, bool bCheckVisibility, double dTime, double dDelta);
    // The emitters, then the particle files' finished effects are dropped. The first call after load starts the
    // effects the particle files already run at the time given.
    void UpdateEmitters(bool bForce, float x, float y, bool bCheckVisibility, double dTime, double dDelta);
    // Advances the runtime's clock (unless a scene drives it), keeps its slots and steps them. An emitter that
    // pauses off screen keeps still while culled and counts the step as skipped time.
    void UpdateEmitter(CPlaceEmitterInstance& instance, bool bForce, float x, float y, bool bCheckVisibility,
                       double dDelta);
    // False only for an emitter culled by its radius whose square lies wholly outside the visible area.
    bool IsEmitterVisible(CPlaceEmitterInstance& instance, float x, float y) const;
    // The particles of the emitter's slots, straight to the device; the context, when given, is drawn first so
    // that the particles land above it.
    void DrawEmitter(CPlaceEmitterInstance& instance, float x, float y, float fAlpha,
                     Engine::Graphics::CDrawContext* pContext);
    // The frames of the sprites whose frame follows the time.
    void UpdateSpriteFrames(double dTime);
    // Culling applies to a view that is the identity or axis-aligned while the renderer culls.
    bool IsCullingOn() const;

    const Engine::CString& GetPath() const { return m_path; }
    // The cache key: the path.
    const Engine::CString& GetFileName() const { return m_path; }
    const Engine::CString& GetSecondName() const { return m_secondName; }
    Engine::Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }
    CPlaceDocument& GetDocument() { return m_document; }
    const CPlaceDocument& GetDocument() const { return m_document; }
    int32_t GetLayerCount() const { return m_document.GetLayerCount(); }
    CPlaceLayer* GetLayer(int32_t nIndex) const { return m_document.GetLayer(nIndex); }
    CPlacePropertyRegistry& GetDefinitions() { return m_document.GetRegistry(); }
    const CPlacePropertyRegistry& GetDefinitions() const { return m_document.GetRegistry(); }
    CPlaceSpriteFileList& GetSpriteFiles() { return *m_pSpriteFiles; }
    CPlaceGlimFileList& GetGlimFiles() { return m_glimFiles; }
    IGeneratedScene* GetGeneratedClass() const { return m_pGenerated; }
    bool IsStarted() const { return m_bStarted; }
    bool IsMarked() const { return m_bMarked; }
    void SetMarked(bool bMarked) { m_bMarked = bMarked; }
    // The objects the per-frame updates walk: meshes with modifiers, sprites whose frame follows the time, emitters.
    const std::vector<CPlaceMeshObject*>& GetMeshes() const { return m_meshes; }
    const std::vector<CPlaceSpriteObject*>& GetAnimatedSprites() const { return m_animatedSprites; }
    const std::vector<CPlaceGlimObject*>& GetEmitters() const { return m_emitters; }
    const Engine::CString& GetErrors() const { return m_errors; }

    // Objects, layers, transforms and splines live in the file's arena; each allocation counts one live object until
    // its destroy operation. An object of a class of the caller's own is made here too, so that the factory can free
    // it.
    template <class T, class... TArgs>
    T* NewInArena(TArgs&&... args)
    {
        return new (m_arena.Allocate(sizeof(T))) T(std::forward<TArgs>(args)...);
    }
    // An object of the class with its handle behind it: the handle kind follows the object's class.
    template <class T>
    T* NewObjectInArena(CPlaceDocument& document)
    {
        T* pObject = NewInArena<T>(document);
        AttachInstance(*pObject);
        return pObject;
    }
    static constexpr std::size_t kArenaBlockSize = 16380;
    int32_t GetArenaLiveCount() const { return m_arena.GetLiveCount(); }

    // The error sink: texts collected while loading, one a line.
    void OnMessage(const Engine::CString& message) override;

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
    // RenderObject inside a matrix pass that the caller opened.
    void RenderObjectInPass(CPlaceObjectInstance& instance, Engine::Graphics::CDrawContext& context, float x, float y,
                            float fAlpha);
    // Makes the handle of the object's kind right after it in the arena.
    void AttachInstance(CPlaceObject& object);
    void BindSprites();
    void BuildRuntimeLists();

    template <class T>
    void DeleteInArena(T* pObject)
    {
        if (!pObject)
            return;
        pObject->~T();
        m_arena.Free(pObject);
    }

    Engine::CString m_path;
    Engine::CString m_secondName;
    // Declared before everything it holds, so that its blocks go last.
    Engine::CBlockList m_arena{kArenaBlockSize};
    Engine::Graphics::CGraphics* m_pGraphics;
    IGeneratedScene* m_pGenerated = nullptr;
    CPlaceGlimProvider m_glimFiles;
    std::unique_ptr<CPlaceSpriteFileList> m_pSpriteFiles;
    CPlaceSceneHolder m_sceneHolder;
    CPlaceDocument m_document;
    std::unique_ptr<Engine::CGlimParticleSystem> m_pParticles;
    std::vector<CPlaceMeshObject*> m_meshes;
    std::vector<CPlaceSpriteObject*> m_animatedSprites;
    std::vector<CPlaceGlimObject*> m_emitters;
    Engine::CString m_errors;
    bool m_bSpritesBound = false;
    bool m_bStarted = false;
    bool m_bMarked = false;
    bool m_bFirstUpdate = true;
};

}  // namespace PlaceSDK
