/*
 * Rounds a double to a 16-bit integer, refusing what does not fit before the cast.
 */
#include "Integers.h"

#include "RuntimeError.h"

#include <cmath>

int16_t toInteger16(double value) {
    const double rounded = std::nearbyint(value);
    // Tested after rounding: 32767.4 passes as 32767, while 32767.5 becomes 32768 and fails.
    if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0)
        throw RuntimeError(RuntimeError::Overflow);
    return static_cast<int16_t>(rounded);
}
