#pragma once

#include "TestSupport.h"

// The forms' test support, linked into every test of the forms: it installs the program's
// navigation and adds the forms' own state to what resetProgram empties.

// Main, then the events that follow it. False when Main refused to start.
[[nodiscard]] bool startProgram();
