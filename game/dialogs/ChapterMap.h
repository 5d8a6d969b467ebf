#pragma once
// The chapter map of the game part. The chapter loads no map place and never opens the map, so the object holds
// only what it was made with.

#include "engine/core/Referenced.h"

#include <vector>

class CArchive;

class CPartGame;

namespace PlaceSDK {
class CPlaceFile;
}

class CChapterMap : public Engine::CReferenced {
public:
    // pPlace may be null: the game part has no map place.
    CChapterMap(CPartGame* pPartGame, PlaceSDK::CPlaceFile* pPlace) : m_pPartGame(pPartGame), m_pPlace(pPlace) {}

    CPartGame* GetPartGame() const { return m_pPartGame; }
    PlaceSDK::CPlaceFile* GetPlace() const { return m_pPlace; }
    // Saves or loads one byte per map location, its complete flag, by the archive's direction.
    virtual void Serialize(CArchive& archive);

    // The complete flags of the map's locations; none while the chapter has no map place.
    std::vector<bool> m_locationsComplete;

private:
    CPartGame* m_pPartGame;
    PlaceSDK::CPlaceFile* m_pPlace;
};
