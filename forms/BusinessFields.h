#pragma once

#include <QString>
#include <QStringList>

// The business profile: eight fields, empty when the program starts.
inline QString BusinessName;
inline QString BusinessAddress1;
inline QString BusinessAddress2;
inline QString BusinessCity;
inline QString BusinessState;
inline QString BusinessZip;
inline QString BusinessPhone;
inline QString BusinessFax;

constexpr int BusinessFieldCount = 8;
// The fields in their file order, BusinessName first and BusinessFax last.
QString* businessField(int index);
QStringList businessFields();
