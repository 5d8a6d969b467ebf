#pragma once
// The cursor kind the objects of a step ask for: cleared at the start of every update step, the last request wins.

#include <cstdint>

class CPartPointer {
public:
    void Request(int32_t nKind) { m_nKind = nKind; }
    void Clear() { m_nKind = -1; }
    // -1 when nothing asked.
    int32_t GetKind() const { return m_nKind; }

private:
    int32_t m_nKind = -1;
};
