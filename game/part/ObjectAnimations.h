#pragma once
// The object fades the game part runs on its game clock: objects shown, hidden or waiting for their particles, each
// over its time, and the fades an action block's flags start. Quest objects add theirs; the game part's pending
// work steps them and ends them.

#include <cstddef>
#include <cstdint>
#include <vector>

class CQuestObject;

struct SObjectAnimation {
    double fRemaining = 0.0;
    double fTotal = 0.0;
    uint8_t nKind = 0;
    int32_t nKindFlags = 0;
    bool bParticleWait = false;
    bool bColorFade = false;
    bool bFromActionFlags = false;
    int32_t nActionFlags = 0;
    CQuestObject* pObject = nullptr;
};

class CObjectAnimations {
public:
    void Add(const SObjectAnimation& animation) { m_entries.push_back(animation); }
    bool IsEmpty() const { return m_entries.empty(); }
    size_t GetCount() const { return m_entries.size(); }
    SObjectAnimation& At(size_t nIndex) { return m_entries.at(nIndex); }
    const SObjectAnimation& At(size_t nIndex) const { return m_entries.at(nIndex); }
    const std::vector<SObjectAnimation>& GetEntries() const { return m_entries; }
    void EraseAt(size_t nIndex) { m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(nIndex)); }
    // The object's first fade ends without its finish; false when it has none.
    bool Remove(const CQuestObject* pObject)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->pObject == pObject) {
                m_entries.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() { m_entries.clear(); }

private:
    std::vector<SObjectAnimation> m_entries;
};
