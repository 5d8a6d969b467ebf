#pragma once
// A place for the wrapper tests: objects of every kind made through the document's factory, sprites of a chosen
// frame count, wrappers made through the objects' creators in a scene arena, and properties set and read through
// the registry by name, as scene evaluation does.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/AniGlimObject.h"
#include "engine/anim/AniPlaceObjects.h"
#include "engine/anim/AniSpriteObject.h"
#include "engine/graphics/sprites/AnimSpriteData.h"
#include "engine/reflection/Holders.h"
#include "engine/scene/ObjectArena.h"
#include "engine/scene/SceneSerialize.h"
#include "sdk/place/tests/PlaceTestPlace.h"
#include "tests/support/ByteWriter.h"

namespace AniTests {

using Engine::Reflection::CValue;
using PlaceSDK::CPlaceObject;

class CAniPlace {
public:
    PlaceSDK::CPlaceDocument& Document() const { return m_place.Document(); }
    Engine::Scene::CObjectArena& Arena() { return m_arena; }

    template <class T = CPlaceObject>
    T* Add(uint32_t nType, const char* pName = "")
    {
        return m_place.Add<T>(nType, pName);
    }

    // A sprite object with a sprite of nFrames frames; a negative count gives one without a sprite (kind 3).
    PlaceSDK::CPlaceSpriteObject* Sprite(int32_t nFrames, const char* pName = "")
    {
        auto* pSprite = Add<PlaceSDK::CPlaceSpriteObject>(CPlaceObject::TYPE_SPRITE_WITHOUT_SPRITE, pName);
        if (nFrames < 0)
            return pSprite;
        PlaceSDK::CPlaceSpriteFileList& list = Document().GetSpriteFiles();
        m_files.emplace_back(list.CreateSpriteFile());
        PlaceSDK::CPlaceSpriteRef* pReference = list.CreateSpriteRef(*m_files.back());
        m_files.back()->GetReferences().push_back(pReference);
        m_sprites.push_back(std::make_unique<SprSDK::CAnimSpriteData>(nullptr));
        for (int32_t i = 0; i < nFrames; ++i)
            m_sprites.back()->m_Frames.emplace_back(m_sprites.back().get());
        pReference->m_pSprite = m_sprites.back().get();
        pSprite->SetSprite(pReference);
        return pSprite;
    }

    // A new modifier of class T at the end of the mesh's list, attached through the document's factory.
    template <class T>
    T* AddModifier(PlaceSDK::CPlaceMeshObject* pMesh)
    {
        auto* pModifier = new T(pMesh);
        m_place.File().AttachModifier(*pMesh, pModifier);
        return pModifier;
    }

    // The id a stored record names the object by.
    uint32_t IdOf(CPlaceObject* pObject)
    {
        const uint32_t nId = Document().IdOf(pObject);
        Document().AddObjectId(nId, pObject);
        Document().SortIdMaps();
        return nId;
    }

    // A detached wrapper of the class made by name in the arena, as scene reading does.
    template <class T>
    Engine::CRefPtr<T> MakeByName()
    {
        return Engine::CRefPtr<T>(static_cast<T*>(Engine::Scene::CreateObjectOfType(
            Engine::Reflection::DescriptorOf<T>(), Engine::Scene::CCreationParams{&m_arena, nullptr})));
    }

    // A wrapper made by name that reads the record (the data after its class name and tag) with this place's
    // document installed.
    template <class T>
    Engine::CRefPtr<T> ReadWrapper(const PlaceTests::CBytes& record, uint32_t nVersion = 260)
    {
        Engine::CRefPtr<T> wrapper = MakeByName<T>();
        PlaceSDK::CAniCurrentPlace::Set(&Document());
        try {
            PlaceTests::ReadBytes(record, [&](CArchive& ar) { wrapper->Serialize(ar, nVersion); });
        } catch (...) {
            PlaceSDK::CAniCurrentPlace::Set(nullptr);
            throw;
        }
        PlaceSDK::CAniCurrentPlace::Set(nullptr);
        return wrapper;
    }

    // The object's wrapper, made by the creator of its kind in the arena.
    template <class T>
    T* Wrap(CPlaceObject* pObject)
    {
        return Engine::DynamicCast<T>(pObject->EnsureAnimObject(&m_arena).Get());
    }

private:
    // The arena outlives the place, whose objects release their wrappers when they go; the sprite files go first,
    // while the document that clears their holders is there.
    Engine::Scene::CObjectArena m_arena;
    PlaceTests::CTestPlace m_place;
    std::vector<std::unique_ptr<SprSDK::CAnimSpriteData>> m_sprites;
    std::vector<std::unique_ptr<PlaceSDK::CPlaceSpriteFile>> m_files;
};

inline Engine::Reflection::CProperty* PropertyOf(const Engine::Scene::CAnimatable& wrapper, const char* pName)
{
    const int nIndex = wrapper.FindParamIndex(pName);
    EXPECT_GE(nIndex, 0) << pName;
    return nIndex >= 0 ? wrapper.GetParamProperty(nIndex) : nullptr;
}

template <class T>
void Set(const Engine::Scene::CAnimatable& wrapper, const char* pName, const T& value)
{
    CValue boxed;
    Engine::Reflection::Box(boxed, value);
    if (Engine::Reflection::CProperty* pProperty = PropertyOf(wrapper, pName))
        pProperty->SetValue(wrapper.GetTarget(), boxed);
}

template <class T>
T Get(const Engine::Scene::CAnimatable& wrapper, const char* pName)
{
    CValue value;
    if (Engine::Reflection::CProperty* pProperty = PropertyOf(wrapper, pName))
        pProperty->GetValue(value, wrapper.GetTarget());
    return Engine::Reflection::Unbox<T>(value);
}

// The wrapper records: 0x4545 with the object's id, then the sprite's 0x5050 with its flags or the emitter's empty
// 0xACDC.
inline PlaceTests::CBytes PlaceRecord(uint32_t nId)
{
    TestSupport::CByteWriter w;
    w.U32(kChunkAniPlaceObject).U32(257).U32(4).U32(nId);
    return w.Data();
}

inline PlaceTests::CBytes SpriteRecord(uint32_t nId, uint32_t nFlags)
{
    TestSupport::CByteWriter w;
    w.U32(kChunkAniPlaceObject).U32(257).U32(4).U32(nId).U32(kChunkAniSpriteObject).U32(258).U32(4).U32(nFlags);
    return w.Data();
}

}  // namespace AniTests
