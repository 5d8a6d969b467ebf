#pragma once
// Places built in memory for tests: a place of layers (one unnamed layer to start with, named ones added), sprite
// objects with custom properties, transform (pivot 0 unless set), type and sprite frames, groups with members,
// spline objects and named sub-scenes of the place's scene; Bytes() gives the place as a file. A builder given a
// graphics object binds a run-time sprite of as many frames to each sprite object, so the objects draw through the
// place's own drawing path. An object written to a file needs its type (Sprite or Region).
//
//   TestSupport::CPlaceBuilder place;
//   place.Layer("bg").Object("door").Sprite(0).At(10, 20).Size(40, 80).String("class", "CPuzzleButton");
//   place.Group("chest").Object("lid").Sprite(0).InGroup(1);   // "lid" joins the group at layer index 1
//   place.Spline("path", {{0, 0}, {100, 0}, {100, 50}}, true);
//   place.SubScene("main", 2.5);
//   dir.Write("data/place/test.place", Content::Text(place.Bytes()));

#include "engine/graphics/sprites/RuntimeSprFile.h"
#include "engine/graphics/sprites/SpriteInstance.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObjectKinds.h"
#include "tools/content/PlaceFileWriter.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace TestSupport {

using Content::WritePlaceBytes;

// A sprite object whose sprite reference is stood in for by a frame count.
class CTestSpriteObject : public PlaceSDK::CPlaceSpriteObject {
public:
    explicit CTestSpriteObject(PlaceSDK::CPlaceDocument& document) : CPlaceSpriteObject(document) {}

    // A sprite of this many frames; 0 for none.
    int32_t m_nFrameCount = 0;

    bool HasSprite() const override { return m_nFrameCount > 0; }
    int32_t GetSpriteFrameCount() const override { return m_nFrameCount; }
};

class CPlaceBuilder {
public:
    // Without graphics the sprite objects have frames but nothing to draw.
    explicit CPlaceBuilder(Engine::Graphics::CGraphics* pGraphics = nullptr);
    // A place of that file name (as if loaded from it).
    CPlaceBuilder(Engine::Graphics::CGraphics* pGraphics, const char* pPath);
    ~CPlaceBuilder();
    CPlaceBuilder(const CPlaceBuilder&) = delete;
    CPlaceBuilder& operator=(const CPlaceBuilder&) = delete;

    // Appends a layer of the name; objects made from now on go into it.
    CPlaceBuilder& Layer(const char* sName);
    // Appends a new object to the layer; the calls below set the newest object.
    CPlaceBuilder& Object(const char* sName = "");
    // Appends a group object to the layer (the transform calls set it too).
    CPlaceBuilder& Group(const char* sName);
    // The newest object becomes the last member of the group at this index of the current layer.
    CPlaceBuilder& InGroup(int32_t nGroupIndex);
    // Appends a spline object through the points (x, y), closed or open.
    CPlaceBuilder& Spline(const char* sName, const std::vector<std::pair<float, float>>& points, bool bClosed);
    // Gives the newest object a closed mask spline (its outline) through the points, in its unit square.
    CPlaceBuilder& Mask(const std::vector<std::pair<float, float>>& points);
    // Appends a sub-scene of the name and length (seconds) to the place's scene.
    CPlaceBuilder& SubScene(const char* sName, double dLength);
    // The place as a ".place" file.
    std::vector<uint8_t> Bytes() const;
    // Position, size, scale and pivot of the transform.
    CPlaceBuilder& At(float x, float y);
    CPlaceBuilder& Size(float fWidth, float fHeight);
    CPlaceBuilder& Scale(float fScaleX, float fScaleY);
    CPlaceBuilder& Pivot(float fPivotX, float fPivotY);
    CPlaceBuilder& Region(int32_t nType);
    // A sprite object (region type 1) of this many frames.
    CPlaceBuilder& Sprite(int32_t nFrames);
    // Gives the object that many frames and, with graphics, binds a run-time sprite of that many frames of 10 x 10
    // pixels to it (none for 0).
    void BindSprite(CTestSpriteObject& object, int32_t nFrames);
    // The object at this layer index becomes the newest object's transform parent.
    CPlaceBuilder& Parent(int32_t nIndex);
    CPlaceBuilder& Bool(const char* sName, bool bValue);
    // The style words of a button that shows, is tabbed to and lights up under the pointer: "visible", "tabstop"
    // and "focus_on_hover", for a class whose own style leaves them out (a puzzle button is a bare hidden child).
    CPlaceBuilder& ShownButton() { return Bool("visible", true).Bool("tabstop", true).Bool("focus_on_hover", true); }
    CPlaceBuilder& Int(const char* sName, int32_t nValue);
    CPlaceBuilder& Float(const char* sName, float fValue);
    CPlaceBuilder& String(const char* sName, const char* sValue);
    CPlaceBuilder& LocaleString(const char* sName, const char* sKey);
    // Sets a property of the newest object to a boxed value of the type's payload (empty: the default), defining the
    // name when the place does not.
    CPlaceBuilder& Value(const char* sName, int32_t nTypeId, const Engine::Reflection::CValue& value);
    // Defines a custom property of the place (type ids as files store them).
    CPlaceBuilder& Define(const char* sName, int32_t nTypeId);

    // The newest object of the layer (any kind), and the newest as a sprite object (only after Object), or the one
    // at a layer index.
    PlaceSDK::CPlaceObject* LastObject() const;
    CTestSpriteObject* Last() const;
    CTestSpriteObject* ObjectAt(int32_t nIndex) const;
    PlaceSDK::CPlaceFile* File() const { return m_pFile.Get(); }
    PlaceSDK::CPlaceLayer* Layer() const { return m_pLayer; }
    PlaceSDK::CPlaceDocument& Document() const { return m_pFile->GetDocument(); }

private:
    struct SBoundSprite {
        explicit SBoundSprite(Engine::Graphics::CGraphics* pGraphics);
        Engine::Graphics::SprFile::CAnimSprite sprite;
        Engine::Graphics::CSpriteInstance instance;
    };

    Engine::Graphics::CGraphics* m_pGraphics;
    // Outlive the place, whose objects point to them.
    std::vector<std::unique_ptr<SBoundSprite>> m_sprites;
    Engine::CRefPtr<PlaceSDK::CPlaceFile> m_pFile;
    // Owned by the file's document.
    PlaceSDK::CPlaceLayer* m_pLayer;
};

// Appends a sub-scene of the name and length (in the scene's time units) to the place's scene.
void AddSubScene(PlaceSDK::CPlaceFile& place, const char* sName, double dLength);

}  // namespace TestSupport
