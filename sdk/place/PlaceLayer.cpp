#include "sdk/place/PlaceLayer.h"

#include "sdk/place/PlaceDocument.h"
#include "sdk/place/PlaceObject.h"

namespace PlaceSDK {

CPlaceLayer::CPlaceLayer(CPlaceDocument& document) : m_properties(document.GetRegistry()), m_pDocument(&document) {}

CPlaceLayer::~CPlaceLayer()
{
    // Each object leaves the list as it is destroyed.
    while (!m_objects.empty()) {
        CPlaceObject* pObject = m_objects.back();
        m_pDocument->GetFactory().DestroyObject(pObject);
        if (!m_objects.empty() && m_objects.back() == pObject)
            m_objects.pop_back();
    }
}

void CPlaceLayer::AddObject(CPlaceObject* pObject)
{
    if (pObject)
        m_pDocument->GetFactory().MoveToLayer(*this, pObject, -1);
}

}  // namespace PlaceSDK
