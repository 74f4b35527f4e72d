#include "BusinessProfile.h"

#include "AppFiles.h"
#include "FileTable.h"
#include "RuntimeError.h"
#include "frmSetup.h"

QString* businessField(int index) {
    static QString* const fields[BusinessFieldCount] = {&BusinessName,  &BusinessAddress1, &BusinessAddress2,
                                                        &BusinessCity,  &BusinessState,    &BusinessZip,
                                                        &BusinessPhone, &BusinessFax};
    return fields[index];
}

QStringList businessFields() {
    QStringList fields;
    for (int i = 0; i < BusinessFieldCount; ++i)
        fields << *businessField(i);
    return fields;
}

QStringList ReadBusinessRecord(int fileNumber) {
    QStringList fields;
    try {
        while (fields.size() < BusinessFieldCount && !FileTable::Eof(fileNumber))
            fields << FileTable::InputField(fileNumber);
    } catch (const RuntimeError& failure) {
        // Blank space at the end of a short file: the record ends there.
        if (failure.number() != RuntimeError::InputPastEndOfFile)
            throw;
    }
    while (fields.size() < BusinessFieldCount)
        fields << QString();
    return fields;
}

std::optional<QStringList> ReadBusinessInfoFile() {
    if (!AppFileExists(QStringLiteral("\\BusinessInfo.txt")))
        return std::nullopt;
    OpenAppFileForInput(QStringLiteral("\\BusinessInfo.txt"));
    QStringList fields;
    try {
        fields = ReadBusinessRecord(FileNum);
    } catch (...) {
        FileTable::Close(FileNum);
        throw;
    }
    FileTable::Close(FileNum);
    return fields;
}

void LoadBusinessInfo() {
    if (const std::optional<QStringList> fields = ReadBusinessInfoFile()) {
        for (int i = 0; i < BusinessFieldCount; ++i)
            *businessField(i) = (*fields)[i];
    }
    frmSetup.showProfile();
}
