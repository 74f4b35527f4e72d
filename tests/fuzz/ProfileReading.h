#pragma once

#include <QByteArray>
#include <QStringList>

// Puts `bytes` in the AppFolder as the profile file and reads it back the way start-up
// does. Returns the fields read. Shared by the fuzz target and the bounded random-input test.
QStringList readProfileFileFrom(const QByteArray& bytes);
