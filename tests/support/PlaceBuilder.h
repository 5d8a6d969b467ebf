#pragma once
// Places built in memory for tests: one place with one layer, sprite objects with custom properties, transform (pivot
// 0 unless set), type and sprite frames. Every object records the sprite frames it was asked to show and the draws it
// received.

#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"

#include <cstdint>
#include <vector>

namespace Engine::Scene {
class CScene;
}

namespace TestSupport {

// A whole ".place" file as the place-file manager reads it: the document, two words, a chunk header, the scene and
// the chunk's end.
std::vector<uint8_t> WritePlaceBytes(PlaceSDK::CPlaceDocument& document, Engine::Scene::CScene& scene);

class CRecordingPlaceObject : public PlaceSDK::CPlaceSpriteObject {
public:
    explicit CRecordingPlaceObject(PlaceSDK::CPlaceDocument& document) : CPlaceSpriteObject(document) {}

    struct SDraw {
        const Engine::Graphics::CDrawContext* m_pContext;
        float m_fX;
        float m_fY;
        float m_fOpacity;
    };

    // A sprite of this many frames; 0 for none.
    int32_t m_nFrameCount = 0;
    std::vector<int32_t> m_framesShown;
    std::vector<SDraw> m_draws;

    bool HasSprite() const override { return m_nFrameCount > 0; }
    int32_t GetSpriteFrameCount() const override { return m_nFrameCount; }
    void DrawAt(Engine::Graphics::CDrawContext& context, float x, float y, float fOpacity) override {
        m_draws.push_back({&context, x, y, fOpacity});
    }

protected:
    void ShowSpriteFrame(int32_t nFrame) override { m_framesShown.push_back(nFrame); }
};

class CPlaceBuilder {
public:
    CPlaceBuilder();

    // Appends a new object to the layer; the calls below set the newest object.
    CPlaceBuilder& Object(const char* sName = "");
    // Position, size, scale and pivot of the transform.
    CPlaceBuilder& At(float x, float y);
    CPlaceBuilder& Size(float fWidth, float fHeight);
    CPlaceBuilder& Scale(float fScaleX, float fScaleY);
    CPlaceBuilder& Pivot(float fPivotX, float fPivotY);
    CPlaceBuilder& Region(int32_t nType);
    // A sprite object (region type 1) of this many frames.
    CPlaceBuilder& Sprite(int32_t nFrames);
    // The object at this layer index becomes the newest object's transform parent.
    CPlaceBuilder& Parent(int32_t nIndex);
    CPlaceBuilder& Bool(const char* sName, bool bValue);
    CPlaceBuilder& Int(const char* sName, int32_t nValue);
    CPlaceBuilder& Float(const char* sName, float fValue);
    CPlaceBuilder& String(const char* sName, const char* sValue);
    CPlaceBuilder& LocaleString(const char* sName, const char* sKey);
    // Sets a property of the newest object to a boxed value of the type's payload (empty: the default), defining the
    // name when the place does not.
    CPlaceBuilder& Value(const char* sName, int32_t nTypeId, const Engine::Reflection::CValue& value);
    // Defines a custom property of the place (type ids as files store them).
    CPlaceBuilder& Define(const char* sName, int32_t nTypeId);

    // The newest object, or the one at a layer index.
    CRecordingPlaceObject* Last() const;
    CRecordingPlaceObject* ObjectAt(int32_t nIndex) const;
    PlaceSDK::CPlaceFile* File() const { return m_pFile.Get(); }
    PlaceSDK::CPlaceLayer* Layer() const { return m_pLayer; }
    PlaceSDK::CPlaceDocument& Document() const { return m_pFile->GetDocument(); }

private:
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pFile;
    // Owned by the file's document.
    PlaceSDK::CPlaceLayer* m_pLayer;
};

}  // namespace TestSupport
