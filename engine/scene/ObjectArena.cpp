#include "engine/scene/ObjectArena.h"

#include <cassert>
#include <utility>

#include "engine/core/Exception.h"
#include "engine/core/Logger.h"

namespace Engine::Scene {

CObjectArena::CObjectArena() : m_pBlocks(std::make_unique<CBlockList>(kChunkBytes)) {}

CObjectArena::~CObjectArena()
{
    ClearObjects();
    const std::int32_t nLive = m_pBlocks->GetLiveCount();
    if (nLive == 0)
        return;
    // Freeing the chunks would free the memory of objects that are still held, to be released into it later.
    CLogger::GetInstance().Printf("Scene arena destroyed with %d objects still in use: its memory is kept",
                                  static_cast<int>(nLive));
    assert(nLive == 0 && "scene arena destroyed with objects still in use");
    static_cast<void>(m_pBlocks.release());
}

bool CObjectArena::AddObject(std::uint32_t nTag, CReferenceTarget* pObject)
{
    if (!m_objects.emplace(nTag, CRefPtr<CReferenceTarget>(pObject)).second)
        return false;
    m_tags.emplace(pObject, nTag);
    return true;
}

CReferenceTarget* CObjectArena::FindObject(std::uint32_t nTag) const
{
    const auto it = m_objects.find(nTag);
    return it != m_objects.end() ? it->second.Get() : nullptr;
}

std::uint32_t CObjectArena::FindTag(const CReferenceTarget* pObject) const
{
    const auto it = m_tags.find(pObject);
    return it != m_tags.end() ? it->second : 0;
}

void CObjectArena::ClearObjects()
{
    m_openTags.clear();
    m_tags.clear();
    // Moved out first: a destructor that the release runs may look the table up.
    std::map<std::uint32_t, CRefPtr<CReferenceTarget>> objects;
    objects.swap(m_objects);
}

void CObjectArena::EnterNested()
{
    if (m_nReadDepth >= kMaxReadDepth)
        throw CException("Scene serialization error: Objects nested too deep");
    ++m_nReadDepth;
}

}  // namespace Engine::Scene
