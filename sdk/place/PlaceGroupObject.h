#pragma once
// A group of place objects: it owns its children and writes them inside its own record.

#include "sdk/place/PlaceObject.h"

#include <cstdint>
#include <vector>

namespace PlaceSDK {

class CPlaceDocument;

class CPlaceGroupObject : public CPlaceObject {
    QV_CLASS_TYPE_NODE(CPlaceGroupObject, CPlaceObject)
public:
    explicit CPlaceGroupObject(CPlaceDocument& document) : CPlaceObject(document) {}
    // Destroys the children from the last to the first (clearing the active camera first when a child is it).
    ~CPlaceGroupObject() override;

    void DropReferences(CPlaceObject& dying) override;
    void Serialize(CArchive& ar, int32_t nPlaceVersion) override;
    void VisitReferences(IPlaceReferenceVisitor& visitor) override;
    Engine::CRefPtr<CPlaceAnimObject> CreateAnimObject(Engine::Scene::CObjectArena* pArena) override
    {
        return CreateAnimObjectOfKind(ANIM_GROUP, pArena);
    }

    int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
    CPlaceObject* GetChild(int32_t nIndex) const { return m_children[static_cast<size_t>(nIndex)]; }
    // The child of the name, ignoring case; throws "Can't find child '%s' in place group object".
    CPlaceObject* GetChild(const Engine::CString& name) const;
    // The first child of the name as layers match names (an empty name only the empty one), or null.
    CPlaceObject* FindChild(const Engine::CString& name) const;
    std::vector<CPlaceObject*>& GetChildren() { return m_children; }
    const std::vector<CPlaceObject*>& GetChildren() const { return m_children; }

private:
    std::vector<CPlaceObject*> m_children;
};

}  // namespace PlaceSDK
