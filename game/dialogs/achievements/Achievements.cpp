#include "game/dialogs/achievements/Achievements.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/sprites/SprFile.h"
#include "engine/reflection/TypeNode.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/PlaceInstance.h"
#include "sdk/place/PlaceLayer.h"
#include "sdk/place/PlaceObject.h"

Engine::ClassTypeNode* CAchievements::GetStaticType()
{
    return Engine::Reflection::MakeClassNode<CAchievements, Engine::CReferenced>();
}
Engine::ClassTypeNode* CAchievements::GetType() const { return GetStaticType(); }

CAchievements::CAchievements(CPartGame* pOwner, Engine::Graphics::CSprFile* pAchievementsSprites,
                             PlaceSDK::CPlaceFile* pAchievementsPlace, Engine::Graphics::CSprFile* pGameSprites,
                             Engine::Graphics::CFont* pDialogFont, Engine::Graphics::CFont* pTextFont)
    : m_pOwner(pOwner),
      m_pGameSprites(pGameSprites),
      m_pAchievementsSprites(pAchievementsSprites),
      m_pAchievementsPlace(pAchievementsPlace),
      m_pDialogFont(pDialogFont),
      m_pTextFont(pTextFont)
{
}

CAchievements::~CAchievements() = default;

void CAchievements::Setup(const std::vector<int32_t>& knownIds)
{
    PlaceSDK::CPlaceFile* pPlace = m_pAchievementsPlace.Get();
    if (pPlace == nullptr)
        throw Engine::CException("CAchievements::Setup(...) : FAILED : No achievements place");
    const PlaceSDK::CPlaceLayer& layer = *pPlace->GetLayer("notify")->GetLayer();
    const PlaceSDK::CPlaceTransform& t = pPlace->GetObject(layer, "icon")->GetObject().GetTransform();
    m_nIconWidth = static_cast<int32_t>(t.size.x * t.scale.x);
    m_nIconHeight = static_cast<int32_t>(t.size.y * t.scale.y);
    m_known = knownIds;
}

void CAchievements::DropFirstPending()
{
    if (!m_pending.empty())
        m_pending.erase(m_pending.begin());
}

void CAchievements::ClearPending() { m_pending.clear(); }

void CAchievements::Serialize(CArchive& archive)
{
    if (archive.IsWriting()) {
        archive.WriteUInt32(static_cast<uint32_t>(m_pending.size()));
        for (int32_t nId : m_pending)
            archive.WriteUInt32(static_cast<uint32_t>(nId));
        return;
    }
    const int32_t nCount = archive.ReadCount(4);
    std::vector<int32_t> pending;
    pending.reserve(static_cast<size_t>(nCount));
    for (int32_t i = 0; i < nCount; ++i)
        pending.push_back(static_cast<int32_t>(archive.ReadUInt32()));
    m_pending.swap(pending);
}
