#include "Fonts.h"

#include "Twips.h"

#include <QFont>
#include <QFontDatabase>
#include <QResource>

QString sansFamily() {
    return QStringLiteral("Larkspan Sans");
}
QString serifFamily() {
    return QStringLiteral("Larkspan Serif");
}

namespace {

void registerCompiledInFaces() {
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Named one by one: listing the folder would match its names against a pattern.
    for (const char* file : {"LarkspanSans-Regular", "LarkspanSans-Bold", "LarkspanSans-BoldItalic",
                             "LarkspanSerif-Bold"}) {
        const QString path = QStringLiteral(":/fonts/%1.ttf").arg(QLatin1String(file));
        // Uncompressed faces are handed over where they lie in the executable, without
        // a copy on the heap.
        const QResource resource(path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
        else
            QFontDatabase::addApplicationFont(path);
    }
    // For any text that names a designed face itself.
    for (const char* face : {"MS Sans Serif", "Arial"})
        QFont::insertSubstitution(QString::fromLatin1(face), sansFamily());
    QFont::insertSubstitution(QStringLiteral("Rockwell"), serifFamily());
}

} // namespace

QFont designFont(const QString& family, double points, bool bold, bool italic, bool underline) {
    registerCompiledInFaces();
    QString face = family;
    if (family.compare(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
        family.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0)
        face = sansFamily();
    else if (family.compare(QStringLiteral("Rockwell"), Qt::CaseInsensitive) == 0)
        face = serifFamily();
    QFont font(face);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    // Latin text is laid out from the faces' kerning table without OpenType shaping, which
    // costs a shaping plan per face and size on the way to the first paint. Scripts that
    // need shaping (Arabic, the Indic scripts ...) are shaped all the same.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
