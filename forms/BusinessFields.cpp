/*
 * Maps positions 0 to 7, which callers must not exceed, to the global profile strings:
 * businessField gives writable pointers, businessFields a copy of the values.
 */
#include "BusinessFields.h"

QString* businessField(int index) {
    static QString* const fields[BusinessFieldCount] = {
        &BusinessName,  &BusinessAddress1, &BusinessAddress2, &BusinessCity,
        &BusinessState, &BusinessZip,      &BusinessPhone,    &BusinessFax};
    return fields[index];
}

QStringList businessFields() {
    QStringList fields;
    for (int i = 0; i < BusinessFieldCount; ++i)
        fields << *businessField(i);
    return fields;
}
