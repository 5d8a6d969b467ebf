#pragma once
// The inventory panel, as far as the hint search uses it: the items with their quest objects, the tests of the
// hidden-object lists, and bringing items into view.

#include "engine/core/Referenced.h"

#include <cstdint>
#include <vector>

class CQuestObject;

class CInventoryPanel : public Engine::CReferenced {
public:
    struct SItem {
        CQuestObject* m_pObject = nullptr;
        // An item assembled from parts: how many it has and how many are collected; with partial use one is enough.
        int32_t m_nParts = 0;
        int32_t m_nPartsCollected = 0;
        bool m_bPartialUse = false;

        // The item can be used: it has no parts, all its parts, or one of them when it accepts partial use.
        bool IsUsable() const;
    };

    static Engine::ClassTypeNode* GetStaticType();
    Engine::ClassTypeNode* GetType() const override;

    // The object's entry of the location's own hidden-object list is on show.
    bool IsItemAnimating(const CQuestObject* pObject) const;
    // The object's group of the hidden-object list is the one on show.
    bool IsItemGroupMarked(const CQuestObject* pObject) const;
    // Lays the classic hidden-object list out again: found items leave it.
    virtual void RelayoutClassicHiddenList();
    // Scrolls the panel so that both items are on show.
    virtual void BringIntoView(const CQuestObject* pFirst, const CQuestObject* pSecond);
    // Selects the two items as the player combines them.
    virtual void SelectItems(CQuestObject* pFirst, CQuestObject* pSecond);
    // The index of the object's item, -1 when it is not in the inventory.
    int32_t IndexOf(const CQuestObject* pObject) const;

    std::vector<SItem> m_items;
    // How many items the panel shows at once, and the first one shown.
    int32_t m_nVisibleCount = 7;
    int32_t m_nFirstVisible = 0;
    std::vector<const CQuestObject*> m_animatingItems;
    std::vector<const CQuestObject*> m_markedGroupItems;
    std::vector<CQuestObject*> m_classicHiddenList;
    CQuestObject* m_pSelected = nullptr;
    CQuestObject* m_pSelected2 = nullptr;
};
