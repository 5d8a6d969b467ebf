/*
 * Builds a place in memory through chained calls that share one cursor: the current layer and,
 * within it, the object at the highest index. Calls that create something append to that layer,
 * and the setters that follow look the newest object up again each time, so the order of the chain
 * decides what they change. The transform calls and masks accept an object of any kind, while
 * type, sprite, parent and property calls treat the newest one as a test sprite object. Sprites
 * bound for drawing belong to the builder, not to the place.
 */
#include "tests/support/PlaceBuilder.h"

#include "tests/support/SprWriter.h"

#include "engine/scene/ArenaAllocator.h"
#include "engine/scene/Scene.h"

namespace TestSupport {

// The instance is given the address of its sibling sprite, so the sprite is declared first and the
// pair must stay at one address.
CPlaceBuilder::SBoundSprite::SBoundSprite(Engine::Graphics::CGraphics* pGraphics)
    : sprite(nullptr), instance(nullptr, &sprite, pGraphics) {}

CPlaceBuilder::CPlaceBuilder(Engine::Graphics::CGraphics* pGraphics) : CPlaceBuilder(pGraphics, "") {}

CPlaceBuilder::CPlaceBuilder(Engine::Graphics::CGraphics* pGraphics, const char* pPath)
    : m_pGraphics(pGraphics), m_pFile(new PlaceSDK::CPlaceFile(Engine::CString(pPath))) {
    m_pLayer = m_pFile->CreateLayer(Document());
    m_pFile->AddLayer(Document(), m_pLayer, -1);
}

CPlaceBuilder::~CPlaceBuilder() {
    // The place goes first: its objects point to the bound sprites.
    m_pFile = nullptr;
}

CPlaceBuilder& CPlaceBuilder::Object(const char* sName) {
    CTestSpriteObject* pObject = m_pFile->NewObjectInArena<CTestSpriteObject>(Document());
    pObject->SetName(Engine::CString(sName));
    pObject->GetTransform().pivot = {0.0f, 0.0f, 0.0f};
    m_pLayer->AddObject(pObject);
    return *this;
}

// A new layer starts empty, so an object has to be added before any setter is called again.
CPlaceBuilder& CPlaceBuilder::Layer(const char* sName) {
    m_pLayer = m_pFile->CreateLayer(Document());
    m_pLayer->SetName(Engine::CString(sName));
    m_pFile->AddLayer(Document(), m_pLayer, -1);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Group(const char* sName) {
    PlaceSDK::CPlaceObject* pGroup = m_pFile->CreateGroupObject(Document());
    pGroup->SetTypeId(PlaceSDK::CPlaceObject::TYPE_GROUP);
    pGroup->SetName(Engine::CString(sName));
    pGroup->GetTransform().pivot = {0.0f, 0.0f, 0.0f};
    m_pLayer->AddObject(pGroup);
    return *this;
}

// The index must name a group, as the cast result is dereferenced at once, and the object to move
// must be added after that group.
CPlaceBuilder& CPlaceBuilder::InGroup(int32_t nGroupIndex) {
    auto* pGroup = Engine::DynamicCast<PlaceSDK::CPlaceGroupObject>(m_pLayer->GetObject(nGroupIndex));
    m_pFile->MoveToGroup(*pGroup, LastObject(), -1);
    return *this;
}

namespace {

void FillSpline(Engine::Geometry::CSpline& spline, const std::vector<std::pair<float, float>>& points, bool bClosed) {
    for (const auto& [x, y] : points) {
        Engine::Geometry::CSpline::CKeyPoint key;
        key.position = {x, y, 0.0f};
        spline.AddKey(key);
    }
    // The handles are worked out last, when all the keys and the closed flag are in place.
    spline.SetClosed(bClosed);
    spline.UpdateHandles();
}

}  // namespace

// Unlike Object and Group, this leaves the pivot as the new spline object has it; call Pivot if a
// test depends on it.
CPlaceBuilder& CPlaceBuilder::Spline(const char* sName, const std::vector<std::pair<float, float>>& points,
                                     bool bClosed) {
    auto* pSpline = static_cast<PlaceSDK::CPlaceSplineObject*>(m_pFile->CreateSplineObject(Document()));
    pSpline->SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPLINE);
    pSpline->SetName(Engine::CString(sName));
    FillSpline(pSpline->GetSpline(), points, bClosed);
    m_pLayer->AddObject(pSpline);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Mask(const std::vector<std::pair<float, float>>& points) {
    FillSpline(LastObject()->EnsureMask(), points, true);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::SubScene(const char* sName, double dLength) {
    AddSubScene(*m_pFile, sName, dLength);
    return *this;
}

void AddSubScene(PlaceSDK::CPlaceFile& place, const char* sName, double dLength) {
    Engine::Scene::CObjectArena& arena = place.GetSceneHolder().GetArena();
    Engine::Scene::CArenaAllocator allocator(&arena);
    // Placement new puts the sub-scene in the scene holder's own arena rather than in a separate
    // heap block; the pointer holds a reference while it is set up and added.
    Engine::CRefPtr<Engine::Scene::CSubScene> pSubScene(new (allocator.Allocate(sizeof(Engine::Scene::CSubScene)))
                                                            Engine::Scene::CSubScene({&arena, nullptr}));
    pSubScene->SetSceneName(sName);
    pSubScene->SetLength(dLength);
    place.GetScene()->AddSubScene(pSubScene.Get());
}

// Layers and objects come from the document but sub-scenes from the scene, so the writer needs
// both.
std::vector<uint8_t> CPlaceBuilder::Bytes() const { return WritePlaceBytes(Document(), *m_pFile->GetScene()); }

CPlaceBuilder& CPlaceBuilder::At(float x, float y) {
    LastObject()->GetTransform().position.x = x;
    LastObject()->GetTransform().position.y = y;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Size(float fWidth, float fHeight) {
    LastObject()->GetTransform().size.x = fWidth;
    LastObject()->GetTransform().size.y = fHeight;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Scale(float fScaleX, float fScaleY) {
    LastObject()->GetTransform().scale.x = fScaleX;
    LastObject()->GetTransform().scale.y = fScaleY;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Pivot(float fPivotX, float fPivotY) {
    LastObject()->GetTransform().pivot.x = fPivotX;
    LastObject()->GetTransform().pivot.y = fPivotY;
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Region(int32_t nType) {
    Last()->SetTypeId(nType);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Sprite(int32_t nFrames) {
    Last()->SetTypeId(PlaceSDK::CPlaceObject::TYPE_SPRITE);
    BindSprite(*Last(), nFrames);
    return *this;
}

void CPlaceBuilder::BindSprite(CTestSpriteObject& object, int32_t nFrames) {
    object.m_nFrameCount = nFrames;
    // The frame count is stored before this test, so without graphics Sprite(3) still reports
    // three frames but has no instance; Sprite(0) reports no sprite at all.
    if (!m_pGraphics || nFrames <= 0) {
        object.SetSpriteInstance(nullptr);
        return;
    }
    // Each pair is allocated on its own, so growth of the vector doesn't move it. Binding an
    // object again adds another pair, and the earlier one stays until the builder goes.
    SBoundSprite& bound = *m_sprites.emplace_back(std::make_unique<SBoundSprite>(m_pGraphics));
    for (int32_t i = 0; i < nFrames; ++i)
        AddWholeFrame(bound.sprite, 10, 10);
    object.SetSpriteInstance(&bound.instance);
}

CPlaceBuilder& CPlaceBuilder::Parent(int32_t nIndex) {
    // The parent is the first argument and the child the second: after Object("a").Object("b") in
    // an empty layer, Parent(0) puts "b" under "a".
    PlaceSDK::CPlaceObject::SetTransformParent(ObjectAt(nIndex), Last(), true);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Bool(const char* sName, bool bValue) {
    Last()->SetBoolProperty(sName, bValue);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Int(const char* sName, int32_t nValue) {
    Last()->SetIntProperty(sName, nValue);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Float(const char* sName, float fValue) {
    Last()->SetFloatProperty(sName, fValue);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::String(const char* sName, const char* sValue) {
    Last()->SetStringProperty(sName, Engine::CString(sValue));
    return *this;
}

CPlaceBuilder& CPlaceBuilder::LocaleString(const char* sName, const char* sKey) {
    PlaceSDK::CPlaceLocaleString key;
    // Only the first name slot is filled; the key is then boxed, because Value takes its payload
    // in that form.
    key.m_names[0] = sKey;
    Engine::Reflection::CValue boxed;
    return Value(sName, PlaceSDK::PROPERTY_LOCALE_STRING, Engine::Reflection::Box(boxed, key));
}

CPlaceBuilder& CPlaceBuilder::Value(const char* sName, int32_t nTypeId, const Engine::Reflection::CValue& value) {
    Last()->GetCustomProperties().SetValue(sName, PlaceSDK::GetPropertyTypeById(nTypeId), value);
    return *this;
}

CPlaceBuilder& CPlaceBuilder::Define(const char* sName, int32_t nTypeId) {
    // The definition goes to the place itself, so this needs no object and can come before the
    // first one.
    m_pFile->GetDefinitions().AddSetting(sName, PlaceSDK::GetPropertyTypeById(nTypeId));
    return *this;
}

PlaceSDK::CPlaceObject* CPlaceBuilder::LastObject() const {
    // Counts in the current layer only; with no objects the index would be -1, so one must exist
    // first.
    return m_pLayer->GetObject(m_pLayer->GetObjectCount() - 1);
}

CTestSpriteObject* CPlaceBuilder::Last() const {
    // The cast is unchecked: it holds for what Object creates, not for groups or splines.
    return static_cast<CTestSpriteObject*>(m_pLayer->GetObject(m_pLayer->GetObjectCount() - 1));
}

CTestSpriteObject* CPlaceBuilder::ObjectAt(int32_t nIndex) const {
    return static_cast<CTestSpriteObject*>(m_pLayer->GetObject(nIndex));
}

}  // namespace TestSupport
