#pragma once
// Touch input: the device reports touch changes once a poll; the touch state merges them by id.

#include "engine/app/Input.h"

#include <memory>
#include <vector>

namespace Engine {

class CTouchDevice {
public:
    virtual ~CTouchDevice() = default;
    // Appends the touch reports that arrived since the last poll.
    virtual void Poll(std::vector<CTouchPoint>& reports) = 0;
};

// Touches of the system's finger events, placed in the mouse area. The source collects them once it is open: the
// device opens it, holding the event service it needs, for as long as it lives.
class CPolledTouchDevice : public CTouchDevice {
public:
    CPolledTouchDevice(const CMouseState* pArea, std::shared_ptr<Platform::IKeyMouseSource> source);
    ~CPolledTouchDevice() override;
    CPolledTouchDevice(const CPolledTouchDevice&) = delete;
    CPolledTouchDevice& operator=(const CPolledTouchDevice&) = delete;
    void Poll(std::vector<CTouchPoint>& reports) override;

private:
    const CMouseState* m_pArea;
    std::shared_ptr<Platform::IKeyMouseSource> m_source;
    bool m_bOpened = false;
};

}  // namespace Engine
