#pragma once

#include <cstdint>

// A value as a 16-bit whole number: nearest integer, halves to even; beyond
// -32768..32767 is an overflow failure.
int16_t toInteger16(double value);
