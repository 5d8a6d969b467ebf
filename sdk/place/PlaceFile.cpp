/*
 * Loads a place and ties its document to the sprite files, the particle system and the animation
 * scene, and makes and destroys the document's parts. AssignGeneratedClass may first choose a
 * compiled scene; Load then reads the document and the scene, and FinishLoad binds sprites, builds
 * the runtime lists, throws the collected errors and sets the time to zero. With a deferred start
 * the meshes wait for a separate StartMeshes call. Layers, objects, handles, transforms and
 * regions come from the file's arena, while modifiers and emitter runtimes do not, so each kind
 * has to go back by its own way.
 */
#include "sdk/place/PlaceFile.h"

#include "engine/app/Application.h"
#include "engine/app/ApplicationDrivers.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Logger.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "engine/reflection/Holders.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/particles/host/GlimFileManager.h"
#include "sdk/particles/host/GlimParticleSystem.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceMeshModifier.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "sdk/place/PlaceSprFileList.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace PlaceSDK {

using Engine::CRefPtr;
using Engine::CString;

// Load points this at its document while a scene is read from the archive, and sets it back to
// null afterwards.
CPlaceDocument* CAniCurrentPlace::s_pDocument = nullptr;

// The list is built on the first call, so a scene may register from a static initialiser without
// depending on the order in which source files are initialised.
std::vector<IGeneratedScene*>& GeneratedScenes()
{
    static std::vector<IGeneratedScene*> s_scenes;
    return s_scenes;
}

namespace {

// An empty record name matches only the null name; other names compare ignoring case.
bool NameMatches(const CString& recordName, const char* pName)
{
    if (recordName.IsEmpty())
        return pName == nullptr;
    // An empty string therefore finds nothing: unnamed records want null, and a named record
    // differs from it.
    return pName != nullptr && strcasecmp(recordName.CStr(), pName) == 0;
}

[[noreturn]] void LogAndThrow(const CString& message)
{
    // The text goes through "%s" because names and paths in it may hold percent signs, which would
    // otherwise be read as formats.
    Engine::CLogger::GetInstance().Printf("%s", message.CStr());
    throw Engine::CException("%s", message.CStr());
}

std::unique_ptr<CPlaceSpriteFileList> MakeSpriteFiles(Engine::Graphics::CGraphics* pGraphics,
                                                      IPlaceMessageSink* pSink)
{
    if (pGraphics) {
        if (CRefPtr<Engine::Graphics::CSprFileManager> pManager = pGraphics->GetSprFileManager())
            return std::make_unique<CPlaceSprFileList>(pManager.Get(), pSink);
    }
    // Without graphics or a sprite manager the plain list still lets the document be read, but it
    // is given no manager to load sprites with.
    return std::make_unique<CPlaceSpriteFileList>(pSink);
}

// Gives null when there is no graphics, no application or a particle driver of another class; the
// place then runs without a particle system.
Engine::CGlimFileManager* ParticleManagerOf(Engine::Graphics::CGraphics* pGraphics)
{
    Engine::CApplication* pApp = pGraphics ? pGraphics->GetApplication() : nullptr;
    return pApp ? dynamic_cast<Engine::CGlimFileManager*>(pApp->GetParticles()) : nullptr;
}

}  // namespace

CPlaceGlimLink::CPlaceGlimLink(const CString& name, CRefPtr<Engine::CGlimParticleFile> pFile)
    : CPlaceGlimFile(name), m_pFile(std::move(pFile))
{
}

CPlaceGlimLink::~CPlaceGlimLink() = default;

int32_t CPlaceGlimLink::GetEmitterCount() const
{
    // A link can outlive the data behind it, so the reference, the file's life and the library's
    // file are tested in turn before use.
    if (!m_pFile || !m_pFile->IsAlive() || !m_pFile->GetFile())
        return 0;
    return m_pFile->GetFile()->GetEmitterCount();
}

const char* CPlaceGlimLink::GetEmitterName(int32_t nIndex) const
{
    if (!m_pFile || !m_pFile->IsAlive() || !m_pFile->GetFile())
        return nullptr;
    GlimParticles::IGlimEmitter* pEmitter = m_pFile->GetFile()->GetEmitter(nIndex);
    return pEmitter ? pEmitter->GetName() : nullptr;
}

CRefPtr<CPlaceGlimFile> CPlaceGlimProvider::CreateFile(const CString& name)
{
    Engine::CGlimParticleSystem* pSystem = m_pFile->GetParticleSystem();
    // Without a particle system the base class makes the entry. It is no CPlaceGlimLink, so
    // CPlaceEmitterRuntime::GetParticleFile answers null for it and its slots stay without
    // emitters.
    if (!pSystem)
        return CPlaceGlimFileList::CreateFile(name);
    CRefPtr<Engine::CGlimParticleFile> pFile =
        m_bDeferStart ? pSystem->LoadFileRef(name) : pSystem->LoadFile(name, false);
    // The link is made even when no file came back; it then reports 0 emitters and null names.
    return CRefPtr<CPlaceGlimFile>(new CPlaceGlimLink(name, pFile));
}

Engine::ClassTypeNode* CPlaceFile::GetStaticType()
{
    static Engine::ClassTypeNode s_node{Engine::CReferenced::GetStaticType()};
    return &s_node;
}

Engine::ClassTypeNode* CPlaceFile::GetType() const { return GetStaticType(); }

// The document is built from both file lists and the sprite list is dereferenced for it, so the
// class has to declare those members ahead of m_document: members are initialised in the order of
// declaration, not of this list.
CPlaceFile::CPlaceFile(const CString& path, Engine::Graphics::CGraphics* pGraphics, const CString& secondName)
    : m_path(path),
      m_secondName(secondName),
      m_pGraphics(pGraphics),
      m_glimFiles(*this),
      m_pSpriteFiles(MakeSpriteFiles(pGraphics, this)),
      m_document(*this, *m_pSpriteFiles, m_glimFiles, this)
{
    m_glimFiles.SetReporter(this);
    m_document.SetReporter(this);
    m_sceneHolder.CreateScene();
    if (Engine::CGlimFileManager* pManager = ParticleManagerOf(pGraphics))
        m_pParticles = std::make_unique<Engine::CGlimParticleSystem>(pManager);
}

CPlaceFile::~CPlaceFile()
{
    // The document is cleared while the file lists and the particle system still exist, so an
    // emitter runtime released by it can still find its particle file and take its emitters out.
    // The list then drops its pointer to the document, and the particle system goes after both.
    m_glimFiles.DetachEmittersOfFiles();
    m_document.Clear();
    m_glimFiles.SetDocument(nullptr);
    m_pParticles.reset();
}

void CPlaceFile::OnMessage(const CString& message)
{
    // The separator goes in only between messages: A and B become two lines, with no empty line in
    // front. FinishLoad throws the whole text.
    if (!m_errors.IsEmpty())
        m_errors += "\n";
    m_errors += message;
}

// Has to run before Load, which decides by m_pGenerated where the scene comes from. With scene
// code generation off it returns false and leaves an earlier choice in place.
bool CPlaceFile::AssignGeneratedClass(const CString& path)
{
    if (!Engine::g_bSceneCodeGeneration)
        return false;
    // An earlier choice is dropped first, so a path without a match uses the archive's scene.
    m_pGenerated = nullptr;
    for (IGeneratedScene* pScene : GeneratedScenes()) {
        if (pScene->GetName() && path.CompareNoCaseCStr(pScene->GetName()) == 0) {
            m_pGenerated = pScene;
            break;
        }
    }
    Engine::CLogger& logger = Engine::CLogger::GetInstance();
    logger.PrintfPartial("Assigning generated class for '%s' : ", path.CStr());
    logger.PrintfAppend("%s", m_pGenerated ? "OK" : "FAILED");
    return m_pGenerated != nullptr;
}

void CPlaceFile::Load(CArchive& ar, bool bDeferStart, bool bClearIds)
{
    if (ar.IsWriting())
        return;
    // Set before the document is read, because CreateFile looks at the flag when it chooses how to
    // load a particle file.
    m_glimFiles.SetDeferStart(bDeferStart);
    m_document.Serialize(ar);
    // Two values are read and dropped to bring the archive to the scene's chunk header.
    ar.ReadUInt32();
    ar.ReadUInt32();
    const CArchive::SChunkHeader header = ar.ReadChunkHeader();
    Engine::Scene::CScene& scene = *GetScene();
    // A generated scene of version 1 or lower does not build the scene: its data is still read
    // from the archive, though m_pGenerated goes on evaluating it later.
    if (m_pGenerated && m_pGenerated->GetVersion() > 1) {
        // Skipping the chunk leaves the archive behind the scene data that the generated code
        // replaces.
        ar.SkipChunk(header);
        m_pGenerated->BuildScene(scene);
    } else {
        // A guard object, so that the current document is reset also when reading the scene
        // throws; otherwise the pointer could outlast the document.
        struct SCurrentPlace {
            explicit SCurrentPlace(CPlaceDocument* pDocument) { CAniCurrentPlace::Set(pDocument); }
            ~SCurrentPlace() { CAniCurrentPlace::Set(nullptr); }
        } current(&m_document);
        Engine::Scene::SerializeScene(ar, scene);
    }
    m_document.FinishLoad(bClearIds);
}

// Runs after Load. The order matters: sprites are bound before the after-load work and the
// reference check, and the runtime lists are built before StartMeshes walks them.
void CPlaceFile::FinishLoad(bool bDeferStart)
{
    // Without a particle system there are no loaded particle files to check the emitter names
    // against.
    if (m_pParticles)
        m_document.ReportMissingEmitters(m_glimFiles, m_path);
    m_glimFiles.GetReferences().clear();
    // BindSprites may have been called earlier; running it again would make a second instance for
    // each bound sprite.
    if (!m_bSpritesBound)
        BindSprites();
    m_document.RunAfterLoad();
    BuildRuntimeLists();
    try {
        m_pSpriteFiles->CheckReferences(m_path);
    } catch (const Engine::CException& e) {
        // A sprite file that could not be read is why its sprites are missing: its failure comes first.
        if (m_errors.IsEmpty())
            throw;
        throw Engine::CException("%s\n%s", m_errors.CStr(), e.GetMessage().CStr());
    }
    // Messages that came without an exception fail the load too, but only here, so that the text
    // holds those of the earlier steps as well.
    if (!m_errors.IsEmpty())
        throw Engine::CException("%s", m_errors.CStr());
    // A caller that defers the start has to call StartMeshes itself.
    if (!bDeferStart)
        StartMeshes();
    // Puts the scene into its state at time zero. The index -1, also used for a null name, picks
    // no single subscene.
    if (m_pGenerated)
        SetSubSceneTime(-1, 0.0);
    else
        GetScene()->SetTime(0.0);
}

void CPlaceFile::BindSprites()
{
    // Comes first, because the loop needs the loaded sprite files to create instances from.
    m_pSpriteFiles->LoadAll();
    CPlaceObjectIterator it(m_document);
    while (it.Next()) {
        auto* pSprite = Engine::DynamicCast<CPlaceSpriteObject>(it.GetCurrent());
        // The cast would also accept a class derived from the sprite object; the type id keeps
        // this to plain sprites.
        if (!pSprite || pSprite->GetTypeId() != CPlaceObject::TYPE_SPRITE || !pSprite->GetSprite())
            continue;
        auto* pFile = dynamic_cast<CPlaceSprFile*>(&pSprite->GetSprite()->GetFile());
        // A sprite whose file or data is missing is passed over here and keeps no instance from
        // this loop; the reference check in FinishLoad comes later.
        if (!pFile || !pFile->GetSprFile() || !pSprite->GetSprite()->m_pSprite)
            continue;
        SprSDK::CAnimSpriteData* pData = pSprite->GetSprite()->m_pSprite;
        Engine::Graphics::CSpriteInstance* pInstance =
            pFile->GetSprFile()->CreateInstance(static_cast<Engine::Graphics::SprFile::CAnimSprite*>(pData));
        // At least one frame is assumed, so the clamp's upper bound never falls below its lower
        // one. With 8 frames a stored frame 12 becomes 7; with none the frame is 0.
        const int32_t nFrames = std::max<int32_t>(1, static_cast<int32_t>(pData->m_Frames.size()));
        pInstance->m_Item.m_nFrame = std::clamp(pSprite->GetFrame(), 0, nFrames - 1);
        pSprite->SetSpriteInstance(pInstance);
    }
    m_bSpritesBound = true;
}

// Sorts out the objects that need work at run time, so that updates need not walk the whole
// document. The lists hold plain pointers in document order: they must be built again after such
// an object is added or destroyed.
void CPlaceFile::BuildRuntimeLists()
{
    m_meshes.clear();
    m_animatedSprites.clear();
    m_emitters.clear();
    CPlaceObjectIterator it(m_document);
    while (it.Next()) {
        CPlaceObject* pObject = it.GetCurrent();
        switch (pObject->GetTypeId()) {
        case CPlaceObject::TYPE_MESH:
            // A mesh without modifiers is left out, and AttachModifier does not add it: a mesh
            // that gets its first modifier later enters at the next rebuild.
            if (auto* pMesh = Engine::DynamicCast<CPlaceMeshObject>(pObject); pMesh && !pMesh->GetModifiers().empty())
                m_meshes.push_back(pMesh);
            break;
        case CPlaceObject::TYPE_SPRITE:
            if (auto* pSprite = Engine::DynamicCast<CPlaceSpriteObject>(pObject);
                pSprite && (pSprite->m_nSpriteFlags & CPlaceSpriteObject::SPRITE_ANIMATED))
                m_animatedSprites.push_back(pSprite);
            break;
        case CPlaceObject::TYPE_EMITTER:
            if (auto* pEmitter = Engine::DynamicCast<CPlaceGlimObject>(pObject))
                m_emitters.push_back(pEmitter);
            break;
        default: break;
        }
    }
}

void CPlaceFile::StartMeshes()
{
    // The modifiers are started before the first update below runs them.
    m_document.StartMeshModifiers();
    for (CPlaceMeshObject* pMesh : m_meshes) {
        auto* pInstance = dynamic_cast<CPlaceMeshInstance*>(pMesh->GetInstance());
        // A mesh whose instance has 0.5 seconds of skipped time is updated at -0.5, one without an
        // instance at 0; no time passes in either case.
        pMesh->Update(0.0 - (pInstance ? pInstance->m_dSkippedTime : 0.0), 0.0);
    }
    m_bStarted = true;
}

void CPlaceFile::SetSubSceneTime(int32_t nIndex, double dTime)
{
    Engine::Scene::CScene& scene = *GetScene();
    Engine::Scene::CSceneTime& time = scene.GetTime();
    time.dTime = dTime;
    // The scale applies before the mapping: at scale 2, a time of 1.5 is mapped from 3.0. The time
    // as given stays in dTime, and only the mapped one is used for evaluation.
    time.dMappedTime = time.MapTime(dTime * time.fScale);
    if (m_pGenerated)
        m_pGenerated->EvaluateSubScene(scene, time.dMappedTime, nIndex);
    else
        scene.EvaluateSubScenes(time.dMappedTime, nIndex);
}

void CPlaceFile::SetSubSceneTimeByName(const char* pName, double dTime)
{
    if (!pName) {
        SetSubSceneTime(-1, dTime);
        return;
    }
    Engine::Scene::CScene& scene = *GetScene();
    // The loop does not stop at the first match, so subscenes that share a name are set together.
    // Unlike layer and object names, these compare with case, and a name that matches none changes
    // nothing.
    for (int32_t i = 0; i < scene.GetNumSubScenes(); ++i) {
        const Engine::Scene::CSubScene* pSubScene = scene.GetSubScene(i);
        const char* pSceneName = pSubScene ? pSubScene->GetSceneName() : nullptr;
        if (pSceneName && std::strcmp(pSceneName, pName) == 0)
            SetSubSceneTime(i, dTime);
    }
}

CPlaceLayerInstance* CPlaceFile::FindLayer(const char* pName) const
{
    const int32_t nIndex = FindLayerIndex(pName);
    return nIndex < 0 ? nullptr : m_document.GetLayer(nIndex)->GetInstance();
}

// Gives the first match in layer order, or -1; a later layer with the same name cannot be reached
// by name.
int32_t CPlaceFile::FindLayerIndex(const char* pName) const
{
    for (int32_t i = 0; i < m_document.GetLayerCount(); ++i) {
        if (NameMatches(m_document.GetLayer(i)->GetName(), pName))
            return i;
    }
    return -1;
}

// The strict form of FindLayer, for callers that cannot go on without the layer: a miss is logged
// and thrown, so the result is never null.
CPlaceLayerInstance* CPlaceFile::GetLayer(const char* pName) const
{
    if (CPlaceLayerInstance* pLayer = FindLayer(pName))
        return pLayer;
    LogAndThrow(CString::Format("Can't find layer '%s' in place file '%s'", pName ? pName : "", m_path.CStr()));
}

CPlaceObjectInstance* CPlaceFile::FindObject(const CPlaceLayer& layer, const char* pName)
{
    for (CPlaceObject* pObject : layer.GetObjects()) {
        // An object without an instance is passed over, and the search goes on to a later one of
        // the same name.
        if (NameMatches(pObject->GetName(), pName) && pObject->GetInstance())
            return pObject->GetInstance();
    }
    return nullptr;
}

CPlaceObjectInstance* CPlaceFile::GetObject(const CPlaceLayer& layer, const char* pName) const
{
    if (CPlaceObjectInstance* pObject = FindObject(layer, pName))
        return pObject;
    // Needs no return after it, as ThrowMissingObject ends in LogAndThrow, which does not come
    // back.
    ThrowMissingObject(layer, pName);
}

void CPlaceFile::ThrowMissingObject(const CPlaceLayer& layer, const char* pName) const
{
    LogAndThrow(CString::Format("Can't find object '%s' in place layer '%s' in place file '%s'", pName ? pName : "",
                                layer.GetName().CStr(), m_path.CStr()));
}

// Searches layer by layer, so of two objects with the same name the one in the earlier layer wins.
CPlaceObjectInstance* CPlaceFile::FindObject(const char* pName) const
{
    for (int32_t i = 0; i < m_document.GetLayerCount(); ++i) {
        if (CPlaceObjectInstance* pObject = FindObject(*m_document.GetLayer(i), pName))
            return pObject;
    }
    return nullptr;
}

CPlaceObjectInstance* CPlaceFile::GetLogoCenterObject() const
{
    if (CPlaceObjectInstance* pObject = FindObject("logo-center"))
        return pObject;
    LogAndThrow(CString::Format("Can't find object '%s' in place file '%s'", "logo-center", m_path.CStr()));
}

void CPlaceFile::AttachEmitterCallbacks(CPlaceGlimObject& object)
{
    // The runtime keeps a plain pointer and only the last object set, so the object has to stay
    // alive for as long as the runtime may ask it for emission points.
    if (CPlaceEmitterRuntime* pRuntime = object.GetEmitter())
        pRuntime->SetCallbackObject(&object);
}

void CPlaceFile::AttachModifier(CPlaceMeshObject& mesh, CPlaceBaseMeshModifier* pModifier)
{
    mesh.GetModifiers().push_back(pModifier);
}

void CPlaceFile::DetachModifier(CPlaceMeshObject& mesh, CPlaceBaseMeshModifier* pModifier)
{
    RemovePointer(mesh.GetModifiers(), pModifier);
}

// The new layer has its handle but is not yet in the document; AddLayer puts it there.
CPlaceLayer* CPlaceFile::CreateLayer(CPlaceDocument& document)
{
    auto* pLayer = NewInArena<CPlaceLayer>(document);
    pLayer->SetInstance(NewInArena<CPlaceLayerInstance>(*this, pLayer));
    return pLayer;
}

CPlaceBaseMeshModifier* CPlaceFile::CreateModifier(Engine::Reflection::CType* pType, CPlaceMeshObject& mesh)
{
    Engine::Reflection::CType* pBase = Engine::Reflection::DescriptorOf(CPlaceBaseMeshModifier::GetStaticType());
    // The base class itself passes too, unless it is abstract. A null type fails here and is
    // reported with an empty name.
    const bool bModifier = pType && (pType == pBase || pType->IsDerivedFrom(pBase)) && !pType->IsAbstract();
    const CString name = pType ? pType->GetFullName() : CString();
    if (bModifier) {
        Engine::Reflection::CValueList args;
        Engine::Reflection::CValue meshArgument;
        // The mesh is passed as the only argument, so a modifier class needs a constructor that
        // takes a mesh pointer.
        Engine::Reflection::Box(meshArgument, &mesh);
        args.PushBack(meshArgument);
        try {
            Engine::Reflection::CValue instance;
            pType->CreateInstance(args, nullptr, instance);
            // A null result falls through to the exception below, as a failed construction does.
            if (auto* pModifier = Engine::Reflection::Unbox<CPlaceBaseMeshModifier*>(instance))
                return pModifier;
        } catch (int) {
            // No constructor that takes the mesh: reported below like any class that is no modifier.
        }
    }
    throw Engine::CException("Class '%s' must be derived from PlaceSDK::CPlaceBaseModifier", name.CStr());
}

// Modifiers are made through reflection and not in the arena, hence the plain delete.
void CPlaceFile::DestroyModifier(CPlaceBaseMeshModifier* pModifier) { delete pModifier; }

void CPlaceFile::DestroyLayer(CPlaceLayer* pLayer)
{
    if (!pLayer)
        return;
    // The handle was built on the layer, so it goes first.
    DeleteInArena(pLayer->GetInstance());
    DeleteInArena(pLayer);
}

// The handle destroys the object; both stay in the arena's memory until the file goes.
void CPlaceFile::DestroyObject(CPlaceObject* pObject)
{
    if (!pObject)
        return;
    CPlaceObjectInstance* pInstance = pObject->GetInstance();
    // With no handle to do it, the object has to be destroyed directly.
    if (!pInstance) {
        DeleteInArena(pObject);
        return;
    }
    // This also ends the object's life, so only Free follows for it: DeleteInArena would run its
    // destructor a second time.
    pInstance->~CPlaceObjectInstance();
    m_arena.Free(pObject);
    m_arena.Free(pInstance);
}

void CPlaceFile::AttachInstance(CPlaceObject& object)
{
    // The special kinds are tried first, and whatever is left, such as splines, points, cameras
    // and groups, gets the plain handle. The new handle is not stored here; its constructor is
    // given the object to tie the two together.
    if (Engine::DynamicCast<CPlaceSpriteObject>(&object))
        NewInArena<CPlaceSpriteInstance>(object);
    else if (Engine::DynamicCast<CPlaceMeshObject>(&object))
        NewInArena<CPlaceMeshInstance>(object);
    else if (auto* pEmitter = Engine::DynamicCast<CPlaceGlimObject>(&object)) {
        NewInArena<CPlaceEmitterInstance>(object);
        // A runtime the object already has must learn which object to ask for emission points.
        if (pEmitter->GetEmitter())
            AttachEmitterCallbacks(*pEmitter);
    } else
        NewInArena<CPlaceObjectInstance>(object);
}

void CPlaceFile::AddLayer(CPlaceDocument& document, CPlaceLayer* pLayer, int32_t nIndex)
{
    document.InsertLayer(pLayer, nIndex);
}

// Objects made by this and the following methods live in the arena and go back through
// DestroyObject, never through delete.
CPlaceObject* CPlaceFile::CreateSpriteObject(CPlaceDocument& document) { return NewObjectInArena<CPlaceSpriteObject>(document); }
CPlaceObject* CPlaceFile::CreateSplineObject(CPlaceDocument& document) { return NewObjectInArena<CPlaceSplineObject>(document); }
CPlaceObject* CPlaceFile::CreateMeshObject(CPlaceDocument& document) { return NewObjectInArena<CPlaceMeshObject>(document); }
CPlaceObject* CPlaceFile::CreatePointObject(CPlaceDocument& document) { return NewObjectInArena<CPlacePointObject>(document); }
CPlaceObject* CPlaceFile::CreateCameraObject(CPlaceDocument& document) { return NewObjectInArena<CPlaceCameraObject>(document); }
CPlaceObject* CPlaceFile::CreateGroupObject(CPlaceDocument& document) { return NewObjectInArena<CPlaceGroupObject>(document); }
CPlaceObject* CPlaceFile::CreateEmitterObject(CPlaceDocument& document) { return NewObjectInArena<CPlaceGlimObject>(document); }

void CPlaceFile::MoveToGroup(CPlaceGroupObject& group, CPlaceObject* pObject, int32_t nIndex)
{
    AddObjectToGroup(pObject, group, nIndex);
}

void CPlaceFile::MoveToLayer(CPlaceLayer& layer, CPlaceObject* pObject, int32_t nIndex)
{
    AddObjectToLayer(layer, pObject, nIndex);
}

void CPlaceFile::RemoveFromParent(CPlaceObject* pObject) { RemoveObjectFromGroup(pObject); }

void CPlaceFile::RemoveFromLayer(CPlaceObject* pObject)
{
    // An object that is in no layer is left as it is.
    if (CPlaceLayer* pLayer = pObject->GetOwnerLayer())
        RemoveObjectFromLayer(*pLayer, pObject);
}

CPlaceTransform* CPlaceFile::CreateTransform() { return NewInArena<CPlaceTransform>(); }

void CPlaceFile::DestroyTransform(CPlaceTransform* pTransform) { DeleteInArena(pTransform); }

// Runtimes are counted and live outside the arena: the last reference deletes the runtime, and its
// destructor then releases the slots.
CRefPtr<CPlaceEmitterRuntime> CPlaceFile::CreateEmitterRuntime(CPlaceGlimFile* pFile, const CString& emitterName)
{
    return CRefPtr<CPlaceEmitterRuntime>(new CPlaceEmitterRuntime(pFile, emitterName));
}

Engine::Geometry::CSpline* CPlaceFile::CreateRegion()
{
    auto* pSpline = NewInArena<Engine::Geometry::CSpline>();
    // A region bounds an area, so its outline has to run from the last point back to the first.
    pSpline->SetClosed(true);
    return pSpline;
}

void CPlaceFile::DestroyRegion(Engine::Geometry::CSpline* pSpline) { DeleteInArena(pSpline); }

}  // namespace PlaceSDK
