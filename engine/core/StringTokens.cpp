/*
 * Number parsing at a cursor within a CString. Each function reads from the cursor and on success
 * stores the value and moves the cursor behind the characters it used; on failure both stay as
 * they were. White space is not skipped, and a plus sign or an exponent is not understood.
 * ParseNumberTokenWithDigits runs ParseNumberToken on a copy of the cursor and adds the demand for
 * a digit.
 */
#include "engine/core/String.h"

namespace Engine {

bool ParseIntToken(const CString& text, int32_t& cursor, int32_t& value)
{
    int32_t length = text.GetLength();
    if (cursor < 0 || cursor >= length) {
        return false;
    }
    const char* chars = text.CStr();
    int32_t pos = cursor;
    bool negative = false;
    if (chars[pos] == '-') {
        negative = true;
        ++pos;
    }
    if (pos >= length || chars[pos] < '0' || chars[pos] > '9') {
        return false;
    }
    // Unsigned arithmetic wraps like the 32-bit original instead of overflowing.
    uint32_t digits = 0;
    while (pos < length && chars[pos] >= '0' && chars[pos] <= '9') {
        digits = digits * 10u + static_cast<uint32_t>(chars[pos] - '0');
        ++pos;
    }
    // Negated while still unsigned, so "-2147483648" comes out right without signed overflow.
    value = static_cast<int32_t>(negative ? 0u - digits : digits);
    cursor = pos;
    return true;
}

bool ParseNumberToken(const CString& text, int32_t& cursor, float& value)
{
    int32_t length = text.GetLength();
    if (cursor < 0 || cursor >= length) {
        return false;
    }
    const char* chars = text.CStr();
    auto isDigit = [&](int32_t i) { return i < length && chars[i] >= '0' && chars[i] <= '9'; };
    int32_t pos = cursor;
    float sign = 1.0f;
    if (chars[pos] == '-') {
        sign = -1.0f;
        ++pos;
    }
    float result = 0.0f;
    bool anyDigit = false;
    while (isDigit(pos)) {
        result = result * 10.0f + static_cast<float>(chars[pos] - '0');
        anyDigit = true;
        ++pos;
    }
    if (pos < length && chars[pos] == '.') {
        // A point needs a digit on at least one side: "1." and ".5" pass, "." fails. Text with
        // neither digits nor point is not refused but gives zero, with the cursor moved only past
        // a '-'.
        if (!anyDigit && !isDigit(pos + 1)) {
            return false;
        }
        ++pos;
        float weight = 1.0f;
        while (isDigit(pos)) {
            weight = weight * 0.1f;
            result = result + static_cast<float>(chars[pos] - '0') * weight;
            ++pos;
        }
    }
    value = sign * result;
    cursor = pos;
    return true;
}

bool ParseNumberTokenWithDigits(const CString& text, int32_t& cursor, float& value)
{
    int32_t pos = cursor;
    float result = 0.0f;
    if (!ParseNumberToken(text, pos, result))
        return false;
    const char* chars = text.CStr();
    // ParseNumberToken accepts a lone "-" or no characters at all; looking for a digit among those
    // it consumed turns both away.
    for (int32_t i = cursor; i < pos; ++i) {
        if (chars[i] >= '0' && chars[i] <= '9') {
            value = result;
            cursor = pos;
            return true;
        }
    }
    return false;
}

}  // namespace Engine
