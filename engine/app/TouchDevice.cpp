/*
 * Turns the finger readings of a shared input source into touch points in pixels of the mouse
 * area. The constructor takes the event service and opens the source, Poll converts what the
 * source hands over, and the destructor gives both back.
 */
#include "engine/app/TouchDevice.h"

#include "engine/platform/KeyMouseSource.h"
#include "engine/platform/Subsystems.h"

#include <cmath>

namespace Engine {

CPolledTouchDevice::CPolledTouchDevice(const CMouseState* pArea, std::shared_ptr<Platform::IKeyMouseSource> source)
    : m_pArea(pArea), m_source(std::move(source)) {
    // The event service is taken before opening and given back at once if opening fails, so
    // m_bOpened means that both are held.
    if (m_source && Platform::AcquireEvents()) {
        m_bOpened = m_source->Open();
        if (!m_bOpened)
            Platform::ReleaseEvents();
    }
}

CPolledTouchDevice::~CPolledTouchDevice() {
    if (!m_bOpened)
        return;
    // Undone in reverse order: the source closes while the event service it relies on is still
    // held.
    m_source->Close();
    Platform::ReleaseEvents();
}

void CPolledTouchDevice::Poll(std::vector<CTouchPoint>& reports) {
    if (!m_source)
        return;
    std::vector<Platform::STouchReading> readings;
    m_source->ReadTouches(readings);
    const float width = m_pArea ? static_cast<float>(m_pArea->m_nWidth) : 0.0f;
    const float height = m_pArea ? static_cast<float>(m_pArea->m_nHeight) : 0.0f;
    for (const Platform::STouchReading& reading : readings) {
        // Rounding a NaN or an infinity to an integer has no defined result, so such a reading is
        // dropped whole.
        if (!std::isfinite(reading.x) || !std::isfinite(reading.y) || !std::isfinite(reading.dx) ||
            !std::isfinite(reading.dy))
            continue;
        CTouchPoint point;
        point.m_x = static_cast<int32_t>(std::lround(reading.x * width));
        point.m_y = static_cast<int32_t>(std::lround(reading.y * height));
        // The previous position is the current one less the movement: at width 800, x 0.5 and dx
        // 0.1 give 400 now and 320 before.
        point.m_prevX = static_cast<int32_t>(std::lround((reading.x - reading.dx) * width));
        point.m_prevY = static_cast<int32_t>(std::lround((reading.y - reading.dy) * height));
        point.m_nPhase = reading.action == Platform::ETouchAction::Down ? CTouchPoint::PHASE_BEGAN
                         : reading.action == Platform::ETouchAction::Up ? CTouchPoint::PHASE_ENDED
                                                                        : CTouchPoint::PHASE_MOVED;
        point.m_nId = static_cast<int32_t>(reading.id);
        reports.push_back(point);
    }
}

}  // namespace Engine
