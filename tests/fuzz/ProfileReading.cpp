#include "ProfileReading.h"

#include "AppFiles.h"
#include "AppInfo.h"
#include "BusinessProfile.h"
#include "FileTable.h"

#include <QFile>
#include <stdexcept>

QStringList readProfileFileFrom(const QByteArray& bytes) {
    const QString name = QStringLiteral("\\BusinessInfo.txt");
    QFile file(App::AppPath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the profile file for the reader");
    file.close();

    if (!AppFileExists(name))
        throw std::runtime_error("the profile file just written is not found");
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
