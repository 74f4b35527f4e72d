#pragma once

// For --check-start. watchForFirstWindow() goes before Main and notes the first window
// that is painted; quitOnceStarted() goes after Main has returned. From then on, as soon
// as a window has been painted (at once when that happened during Main), it prints
// "Larkspan started: " and that window's title on standard output, lets start-up load the
// forms it leaves for after the splash's paint, and ends the program as File / Exit would.
// With LARKSPAN_CHECK_START_CONTINUE set in the environment (the start-up benchmark uses
// it), it then presses Continue on the splash instead, prints "Larkspan continued: " and
// the title of the next window once that is painted, and ends there.
// When start-up has not got that far within a minute (a message waiting for an answer, no
// window at all) it says so on standard error and ends with exit code 1.
void watchForFirstWindow();
void quitOnceStarted();
