#include "engine/scene/ObjectArena.h"

#include <utility>

namespace Engine::Scene {

CObjectArena::CObjectArena() : m_blocks(kChunkBytes) {}

CObjectArena::~CObjectArena()
{
    ClearObjects();
}

bool CObjectArena::AddObject(std::uint32_t nTag, CReferenceTarget* pObject)
{
    return m_objects.emplace(nTag, CRefPtr<CReferenceTarget>(pObject)).second;
}

CReferenceTarget* CObjectArena::FindObject(std::uint32_t nTag) const
{
    const auto it = m_objects.find(nTag);
    return it != m_objects.end() ? it->second.Get() : nullptr;
}

std::uint32_t CObjectArena::FindTag(const CReferenceTarget* pObject) const
{
    for (const auto& [nTag, object] : m_objects)
        if (object.Get() == pObject)
            return nTag;
    return 0;
}

void CObjectArena::ClearObjects()
{
    m_openTags.clear();
    // Moved out first: a destructor that the release runs may look the table up.
    std::map<std::uint32_t, CRefPtr<CReferenceTarget>> objects;
    objects.swap(m_objects);
}

}  // namespace Engine::Scene
