#include "ProfileReading.h"

#include "AppInfo.h"
#include "BusinessProfile.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

QStringList readProfileFileFrom(const QByteArray& bytes) {
    const QString name = QStringLiteral("\\BusinessInfo.txt");
    QFile file(App::AppPath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the profile file for the reader");
    file.close();

    const std::optional<QStringList> fields = ReadBusinessInfoFile();
    // A profile too large to read is set aside under a dated name: gone before the next input.
    const QDir folder(App::AppFolder());
    for (const QString& aside :
         folder.entryList({QStringLiteral("BusinessInfo *.txt")}, QDir::Files))
        QFile::remove(folder.filePath(aside));
    if (!fields)
        throw std::runtime_error("the profile file just written is not found");
    return *fields;
}
