#pragma once

#include "BusinessFields.h"

#include <QString>
#include <QStringList>
#include <optional>

// A profile file larger than this is not read: eight fields typed by hand never come near.
constexpr qint64 BusinessInfoSizeLimit = 1024 * 1024;

// Reads the profile file into the fields (restoring it from Backup when needed) and
// the fields into the boxes of frmSetup.
void LoadBusinessInfo();
// The first half of LoadBusinessInfo: the file into the fields only, leaving frmSetup as
// it is (start-up fills its boxes when it loads the form, after the splash is painted).
void ReadBusinessInfo();
// The eight fields of the profile file; nothing when there is no profile file. A profile
// whose first line holds eight quoted fields is read, any further fields passed over. A
// missing profile is restored from a whole Backup copy. One that is damaged (empty, not
// text, fewer than eight quoted fields) beside a whole Backup copy, or too large to read, is
// not used: it is set aside under a dated name, never overwritten, and the user is told
// which copy is in use (the Backup copy, restored, or an empty profile). A damaged one with
// no better copy is read as far as it goes.
std::optional<QStringList> ReadBusinessInfoFile();
// Reads up to eight fields from an open file; a damaged or short file gives what it
// holds, and the missing fields are empty.
QStringList ReadBusinessRecord(int fileNumber);
