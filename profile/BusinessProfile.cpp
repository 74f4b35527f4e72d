#include "BusinessProfile.h"

#include "AppFiles.h"
#include "AppInfo.h"
#include "Desktop.h"
#include "FileSystem.h"
#include "FileTable.h"
#include "RuntimeError.h"
#include "TextDecoding.h"
#include "frmSetup.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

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

namespace {

const QString ProfileName = QStringLiteral("\\BusinessInfo.txt");

enum class ProfileCopy { Whole, Damaged, TooLarge };

bool isTextByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x20 ? value != 0x7F : (byte == '\t' || byte == '\r' || byte == '\n');
}

// One line of eight quoted fields, as this program and the Windows program write it, and
// nothing after it but line ends and blanks.
bool isWholeRecord(const QString& text) {
    qsizetype at = 0;
    for (int field = 0; field < BusinessFieldCount; ++field) {
        if (field > 0 && (at >= text.size() || text[at++] != u','))
            return false;
        if (at >= text.size() || text[at] != u'"')
            return false;
        const qsizetype close = text.indexOf(u'"', at + 1);
        if (close < 0)
            return false;
        for (qsizetype i = at + 1; i < close; ++i)
            if (text[i] == u'\r' || text[i] == u'\n')
                return false;
        at = close + 1;
    }
    for (; at < text.size(); ++at)
        if (text[at] != u'\r' && text[at] != u'\n' && text[at] != u' ' && text[at] != u'\t')
            return false;
    return true;
}

// What a profile file holds, without reading a file larger than any profile can be.
ProfileCopy examineProfile(const QString& path) {
    if (QFileInfo(path).size() > BusinessInfoSizeLimit)
        return ProfileCopy::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ProfileCopy::Damaged;
    const QByteArray bytes = file.read(BusinessInfoSizeLimit + 1);
    if (bytes.size() > BusinessInfoSizeLimit)
        return ProfileCopy::TooLarge;
    if (!std::all_of(bytes.begin(), bytes.end(), isTextByte))
        return ProfileCopy::Damaged;
    return isWholeRecord(decodeFileText(bytes)) ? ProfileCopy::Whole : ProfileCopy::Damaged;
}

void tellTooLarge(const QString& path, bool backupServes) {
    MsgBox(QStringLiteral("The business profile is too large to be read: %1, where a profile "
                          "takes at most %2.\n\n%3\n\n%4")
               .arg(QLocale().formattedDataSize(QFileInfo(path).size(), 1,
                                                QLocale::DataSizeTraditionalFormat),
                    QLocale().formattedDataSize(BusinessInfoSizeLimit, 0,
                                                QLocale::DataSizeTraditionalFormat),
                    path,
                    backupServes ? QStringLiteral("Larkspan goes on with the copy in Backup.")
                                 : QStringLiteral("Larkspan goes on with an empty profile; saving "
                                                  "the profile replaces the file.")));
}

QStringList readProfileFrom(const QString& name) {
    OpenAppFileForInput(name);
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

} // namespace

std::optional<QStringList> ReadBusinessInfoFile() {
    const QString path = App::AppPath(ProfileName);
    const QString mirror = App::AppPath(QStringLiteral("\\Backup") + ProfileName);
    if (FileExists(path)) {
        const ProfileCopy copy = examineProfile(path);
        if (copy == ProfileCopy::Whole)
            return readProfileFrom(ProfileName);
        // A damaged or oversized profile counts as missing when Backup holds a whole one,
        // so that the next save does not copy the damage over the good backup.
        const bool backupServes =
            FileExists(mirror) && examineProfile(mirror) == ProfileCopy::Whole;
        if (copy == ProfileCopy::TooLarge)
            tellTooLarge(path, backupServes);
        if (backupServes) {
            if (RestoreFromBackup(ProfileName))
                return readProfileFrom(ProfileName);
            // Not restored: the whole Backup copy is read in its place.
            return readProfileFrom(QStringLiteral("\\Backup") + ProfileName);
        }
        if (copy == ProfileCopy::TooLarge)
            return QStringList(BusinessFieldCount);
        // No better copy anywhere: the damaged one is read as far as it goes.
        return readProfileFrom(ProfileName);
    }
    if (!AppFileExists(ProfileName))
        return std::nullopt;
    const QString readPath = AppFileReadPath(ProfileName);
    if (examineProfile(readPath) == ProfileCopy::TooLarge) {
        tellTooLarge(readPath, false);
        return QStringList(BusinessFieldCount);
    }
    return readProfileFrom(ProfileName);
}

void ReadBusinessInfo() {
    if (const std::optional<QStringList> fields = ReadBusinessInfoFile()) {
        for (int i = 0; i < BusinessFieldCount; ++i)
            *businessField(i) = (*fields)[i];
    }
}

void LoadBusinessInfo() {
    ReadBusinessInfo();
    frmSetup.showProfile();
}
