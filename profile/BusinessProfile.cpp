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
const QString MirrorName = QStringLiteral("\\Backup\\BusinessInfo.txt");

// Whole: eight quoted fields on the first line, perhaps with more after them.
enum class ProfileCopy { Whole, Damaged, TooLarge };

bool isTextByte(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x20 ? value != 0x7F : (byte == '\t' || byte == '\r' || byte == '\n');
}

// One line that starts with eight quoted fields, as this program and the Windows program
// write it, and after them nothing but line ends and blanks, or a comma and further fields:
// the reader takes the first eight and, as the file format has it, passes over the rest.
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
    if (at < text.size() && text[at] == u',')
        return true;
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

QString sizeText(qint64 bytes, int precision) {
    return QLocale().formattedDataSize(bytes, precision, QLocale::DataSizeTraditionalFormat);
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

// A profile that the program will not use, a damaged one beside a whole Backup copy or one
// too large to read, is renamed beside itself, so that neither the restore nor a later save
// can overwrite it. The user is told which copy is in use and where the other went.
QStringList setAsideAndGoOn(const QString& name, ProfileCopy copy, bool backupServes) {
    const QString path = App::AppPath(name);
    const QString told =
        copy == ProfileCopy::TooLarge
            ? QStringLiteral("The business profile is too large to be read: %1, where a profile "
                             "takes at most %2.")
                  .arg(sizeText(QFileInfo(path).size(), 1), sizeText(BusinessInfoSizeLimit, 0))
            : QStringLiteral("The business profile cannot be read: it does not hold the eight "
                             "fields of a profile.");
    QString aside;
    QString asideTold;
    try {
        aside = SetAppFileAside(name, copy == ProfileCopy::TooLarge ? QStringLiteral("too large")
                                                                    : QStringLiteral("damaged"));
        asideTold = QStringLiteral("It has been set aside, unchanged, as\n%1").arg(aside);
    } catch (const RuntimeError& failure) {
        asideTold = QStringLiteral("It could not be set aside (%1). Keep a copy of it before you "
                                   "save the profile, which replaces it.")
                        .arg(failure.description());
    }
    QStringList fields(BusinessFieldCount);
    QString inUse = QStringLiteral("Larkspan goes on with an empty profile.");
    if (backupServes) {
        // Restored only when the unused file is out of the way; otherwise the whole Backup
        // copy is read in its place.
        const bool restored = !aside.isEmpty() && RestoreFromBackup(ProfileName);
        fields = readProfileFrom(restored ? ProfileName : MirrorName);
        inUse = QStringLiteral("Larkspan goes on with the copy in Backup:\n%1")
                    .arg(App::AppPath(MirrorName));
    }
    MsgBox(QStringLiteral("%1\n\n%2\n\n%3\n\n%4").arg(told, path, asideTold, inUse));
    return fields;
}

} // namespace

std::optional<QStringList> ReadBusinessInfoFile() {
    const QString path = App::AppPath(ProfileName);
    const QString mirror = App::AppPath(MirrorName);
    if (FileExists(path)) {
        const ProfileCopy copy = examineProfile(path);
        if (copy == ProfileCopy::Whole)
            return readProfileFrom(ProfileName);
        // A damaged profile gives way to a whole Backup copy, so that the next save does
        // not copy the damage over the good backup.
        const bool backupServes =
            FileExists(mirror) && examineProfile(mirror) == ProfileCopy::Whole;
        if (copy == ProfileCopy::Damaged && !backupServes)
            // No better copy anywhere: the damaged one is read as far as it goes.
            return readProfileFrom(ProfileName);
        return setAsideAndGoOn(ProfileName, copy, backupServes);
    }
    // Only the Backup copy: one too large to read is not restored either.
    if (FileExists(mirror) && examineProfile(mirror) == ProfileCopy::TooLarge)
        return setAsideAndGoOn(MirrorName, ProfileCopy::TooLarge, false);
    if (!AppFileExists(ProfileName))
        return std::nullopt;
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
