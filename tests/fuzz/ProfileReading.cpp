#include "ProfileReading.h"

#include "AppInfo.h"
#include "BusinessProfile.h"

#include <QFile>
#include <stdexcept>

QStringList readProfileFileFrom(const QByteArray& bytes) {
    const QString name = QStringLiteral("\\BusinessInfo.txt");
    QFile file(App::AppPath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the profile file for the reader");
    file.close();

    const std::optional<QStringList> fields = ReadBusinessInfoFile();
    if (!fields)
        throw std::runtime_error("the profile file just written is not found");
    return *fields;
}
