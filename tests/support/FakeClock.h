#pragma once
// A millisecond source that moves only when a test moves it, for the engine's timers.

#include <cstdint>
#include <functional>
#include <memory>

namespace TestSupport {

class CFakeClock {
public:
    explicit CFakeClock(uint64_t startMs = 1000)
        : m_ms(std::make_shared<uint64_t>(startMs)), m_step(std::make_shared<uint64_t>(0)) {}

    // A source to hand to a timer; it stays valid after the clock object is gone.
    std::function<uint64_t()> Source() const {
        std::shared_ptr<uint64_t> ms = m_ms;
        std::shared_ptr<uint64_t> step = m_step;
        return [ms, step] { return *ms += *step; };
    }
    void Advance(uint64_t ms) { *m_ms += ms; }
    void Set(uint64_t ms) { *m_ms = ms; }
    uint64_t Now() const { return *m_ms; }
    // Every read moves the clock on by this much first (0: it moves only when told), so that work that reads the
    // clock takes time.
    void SetStepPerRead(uint64_t ms) { *m_step = ms; }

private:
    std::shared_ptr<uint64_t> m_ms;
    std::shared_ptr<uint64_t> m_step;
};

}  // namespace TestSupport
