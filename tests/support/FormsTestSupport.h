#pragma once

#include "TestSupport.h"

// The forms' test support, linked into every test of the forms: it installs the program's
// navigation and adds the forms' own state to what resetProgram empties.

// Main, then the events that follow until start-up has loaded the forms it leaves for
// after the splash's first paint. False when Main refused to start or they did not come.
[[nodiscard]] bool startProgram();
