#pragma once
// A mesh placed in the scene with its list of modifiers, which write its geometry each update.

#include "sdk/place/PlaceObject.h"
#include "sdk/place/modifiers/PlaceMeshGeometry.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

class CPlaceBaseMeshModifier;
class CPlaceDocument;
class IPlaceMessageSink;

class CPlaceMeshObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceMeshObject, CPlaceObject)
public:
    explicit CPlaceMeshObject(CPlaceDocument& document);
    // Detaches and destroys the modifiers, last first, through the factory.
    ~CPlaceMeshObject() override;

    void CopyTo(CPlaceObject& target) const override;
    void DropReferences(CPlaceObject& dying) override;
    void RebuildShape() override;
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    void VisitReferences(IPlaceReferenceVisitor& visitor) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_MESH, pArena);
    }

    // The apply pass: clears the texture of every part and applies every modifier in list order, so a later
    // modifier replaces what an earlier one wrote.
    void Update(double dTime, double dDelta);
    // Each modifier's Reset, in list order.
    void ResetModifiers();
    // Each modifier reports its sprites that do not keep whole frames.
    void CheckSprites(IPlaceMessageSink& reporter);
    // The blend mode it is drawn with: the opaque flag counts as mode 4.
    int32_t GetDrawBlendMode() const;
    // Its colour's alpha is 0 and it is not drawn opaque: drawing shows nothing, so updating may skip it.
    bool IsClear() const;

    std::vector<CPlaceBaseMeshModifier*>& GetModifiers() { return m_modifiers; }
    const std::vector<CPlaceBaseMeshModifier*>& GetModifiers() const { return m_modifiers; }
    // What the modifiers wrote for drawing.
    CPlaceMeshGeometry& GetGeometry() { return m_geometry; }
    const CPlaceMeshGeometry& GetGeometry() const { return m_geometry; }
    std::vector<CPlaceMeshPart>& GetParts() { return m_parts; }
    const std::vector<CPlaceMeshPart>& GetParts() const { return m_parts; }

    bool m_bRenderFlag1 = false;
    bool m_bRenderFlag2 = false;
    int32_t m_nBlendMode = 0;

private:
    std::vector<CPlaceBaseMeshModifier*> m_modifiers;
    CPlaceMeshGeometry m_geometry;
    std::vector<CPlaceMeshPart> m_parts;
};

}  // namespace PlaceSDK
