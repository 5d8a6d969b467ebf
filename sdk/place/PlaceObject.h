#pragma once
// The base of every object of a place: its transform, its custom properties, its parent and layer, and the sprite
// that sprite objects show.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "sdk/place/PlaceCustomProperties.h"

#include <cstdint>

namespace Engine::Graphics {
class CDrawContext;
}

namespace PlaceSDK {

class CPlaceFile;
class CPlaceLayer;
class CPlacePropertyRegistry;

class CPlaceObject : public Engine::CReferenced {
public:
    // Region types; sprite objects carry a sprite instance.
    enum ERegionType : int32_t { REGION_NONE = 0, REGION_SPRITE = 1 };

    // The custom properties are bound to the registry of the object's document, which must outlive them.
    explicit CPlaceObject(CPlacePropertyRegistry& registry);
    ~CPlaceObject() override;

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // Custom properties. Readers test HasProperty first; reading a missing property, or a text property as a number
    // (and the reverse), throws. The setters define an undefined name with the setter's type and throw
    // "Property types don't match" for a name defined with another.
    bool HasProperty(const char* sName) const;
    bool GetBoolProperty(const char* sName) const;
    int32_t GetIntProperty(const char* sName) const;
    float GetFloatProperty(const char* sName) const;
    Engine::CString GetStringProperty(const char* sName) const;
    void SetBoolProperty(const char* sName, bool bValue);
    void SetIntProperty(const char* sName, int32_t nValue);
    void SetFloatProperty(const char* sName, float fValue);
    void SetStringProperty(const char* sName, const Engine::CString& sValue);
    CPlaceCustomProperties& GetCustomProperties() { return m_properties; }
    const CPlaceCustomProperties& GetCustomProperties() const { return m_properties; }

    // Transform: position, size and scale per axis, and the pivot as fractions of the size.
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    float m_fPivotX = 0.0f;
    float m_fPivotY = 0.0f;

    const Engine::CString& GetName() const { return m_sName; }
    void SetName(const Engine::CString& sName) { m_sName = sName; }
    int32_t GetRegionType() const { return m_nRegionType; }
    void SetRegionType(int32_t nType) { m_nRegionType = nType; }
    // The parent object and the owning layer (not owned); null when there is none.
    CPlaceObject* GetParent() const { return m_pParent; }
    void SetParent(CPlaceObject* pParent) { m_pParent = pParent; }
    CPlaceLayer* GetLayer() const { return m_pLayer; }
    void SetLayer(CPlaceLayer* pLayer) { m_pLayer = pLayer; }
    // The place of the owning layer; null while detached.
    CPlaceFile* GetPlaceFile() const;

    // Whether the object has a sprite to show.
    virtual bool HasSprite() const { return false; }
    // The number of frames of the sprite (0 without one).
    virtual int32_t GetSpriteFrameCount() const { return 0; }
    // Shows a frame of the sprite; one beyond the end shows the last, a negative one the first. Nothing without a
    // sprite.
    void SetSpriteFrame(int32_t nFrame);
    // Draws the object with its bounding box's top-left corner at (x, y) and the given opacity (0..1).
    virtual void DrawAt(Engine::Graphics::CDrawContext& context, float x, float y, float fOpacity);

protected:
    // Shows a frame already checked against the frame count.
    virtual void ShowSpriteFrame(int32_t /*nFrame*/) {}

private:
    const CPlacePropertyValue& FindProperty(const char* sName, const char* sGetter) const;
    // The property as a number (int, float or bool); throws for a missing one and for any other kind.
    double FindNumber(const char* sName, const char* sGetter) const;

    CPlaceCustomProperties m_properties;
    Engine::CString m_sName;
    int32_t m_nRegionType = REGION_NONE;
    CPlaceObject* m_pParent = nullptr;
    CPlaceLayer* m_pLayer = nullptr;
};

}  // namespace PlaceSDK
