#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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

// Reads the profile file into the fields (restoring it from Backup when needed) and
// the fields into the boxes of frmSetup.
void LoadBusinessInfo();
// The eight fields of the profile file, restoring it from Backup when only the mirror
// is there; nothing when there is no profile file.
std::optional<QStringList> ReadBusinessInfoFile();
// Reads up to eight fields from an open file; a damaged or short file gives what it
// holds, and the missing fields are empty.
QStringList ReadBusinessRecord(int fileNumber);
