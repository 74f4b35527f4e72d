/*
 * Reads file bytes as strict UTF-8 first and falls back to a single-byte table decoding, which
 * gives one character for every byte and so cannot fail.
 */
#include "TextDecoding.h"

#include <QStringDecoder>

QString decodeWindows1252(const QByteArray& bytes) {
    // 0x80..0x9F differ from Latin-1; the five undefined bytes map to the C1 controls.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        // Byte 0x80 takes high[0], the euro sign; 0xE9 is outside the table's range and becomes
        // U+00E9 unchanged.
        text.append(code >= 0x80 && code < 0xA0 ? QChar(high[code - 0x80]) : QChar(code));
    }
    return text;
}

QString decodeFileText(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}
