#pragma once

#include <QByteArray>
#include <QString>

// File bytes as text: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252
// (files written by the Windows program).
QString decodeFileText(const QByteArray& bytes);
QString decodeWindows1252(const QByteArray& bytes);
