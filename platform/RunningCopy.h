#pragma once

#include <QString>

// A second start of the program meets the copy that runs on the same data folder at its
// instance lock. So that the user finds the window they were looking for, the second copy
// then asks the running one to bring its window to the front, through a local socket on
// which the running copy listens: a plain Unix socket, which the event loop watches (Qt
// Network would add nine libraries to every start for it). Window-system messages from one
// program to another's window would need the window's id and a way per window system;
// here the running copy brings forward the window it knows to be the right one (its open
// message box, else the window last in use), on X11 and Wayland alike.
namespace RunningCopy {

// The socket of the copy that holds the lock file `lockPath`: in the user's runtime folder
// (private to the user), named after the lock.
QString socketPath(const QString& lockPath);

// In the copy that holds the lock: answers each call by bringing its window to the front.
// A socket file left by a copy that crashed is replaced. False when the socket cannot be
// made; the program runs on without it.
bool listen(const QString& socketPath);
// Stops listening and removes the socket (a test's end; the program's end does it too).
void stopListening();

// In a second copy: asks the copy listening at `socketPath` to come to the front, and waits
// at most `timeoutMs` for its answer. False when no copy answered.
bool callToFront(const QString& socketPath, int timeoutMs = 2000);

} // namespace RunningCopy
