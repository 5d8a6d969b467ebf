#pragma once
// A logic block's custom properties seen as a place property holder, so that the place library resolves the links
// they hold (place objects, scene intervals) through a set of place files. Blocks do not move: both transforms are
// the identity.

#include "sdk/place/PlaceInstance.h"

class CLogicPropertyHolder final : public PlaceSDK::IPlacePropertyHolder {
public:
    explicit CLogicPropertyHolder(const PlaceSDK::CPlaceCustomProperties& properties)
        : m_pProperties(const_cast<PlaceSDK::CPlaceCustomProperties*>(&properties))
    {
    }

    PlaceSDK::CPlaceCustomProperties& GetCustomProperties() override { return *m_pProperties; }
    Engine::Geometry::CMatrix23 GetLocal2DTransform() const override { return {}; }
    Engine::Geometry::CMatrix23 GetWorld2DTransform() const override { return {}; }

private:
    // The place library reads through a non-const holder; nothing here writes.
    PlaceSDK::CPlaceCustomProperties* m_pProperties;
};
