#pragma once

// For --check-start: once the program's first window has been painted, prints
// "Larkspan started: " and the window's title on standard output, lets start-up load the
// forms it leaves for after that paint, and ends the program as File / Exit would. When no window
// is painted within a minute it says so on standard error and ends with exit code 1.
void quitAfterFirstWindow();
