/*
 * Collects one page of text and boxes in memory and passes it on only when the document ends.
 * BeginDoc sets the target, Print and Line append to the lists, and EndDoc has the subclass's
 * releasePage put them on that target. Font, colour and position carry over to the next document,
 * since KillDoc resets only the lists and the target.
 */
#include "PrinterDevice.h"

#include "QtPrinterDevice.h"

#include <QPrinter>

namespace {
PrinterDevice* installedDevice = nullptr;
}

PrinterDevice& Printer() {
    static QtPrinterDevice real;
    return installedDevice ? *installedDevice : real;
}

void installPrinter(PrinterDevice* device) {
    installedDevice = device;
}

PrinterDevice::PrinterDevice() = default;

PrinterDevice::~PrinterDevice() = default;

QPrinter& PrinterDevice::dialogPrinter() {
    if (!m_dialogPrinter)
        m_dialogPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_dialogPrinter;
}

QPrinter& PrinterDevice::printer() {
    return m_documentPrinter ? *m_documentPrinter : dialogPrinter();
}

void PrinterDevice::BeginDoc(QPrinter& printer) {
    KillDoc();
    m_documentPrinter = &printer;
}

void PrinterDevice::Line(double x1, double y1, double x2, double y2, quint32 color) {
    m_boxes.append({x1, y1, x2, y2, color, m_drawWidth});
}

void PrinterDevice::Print(const QStringList& items, bool endLine) {
    for (const QString& item : items) {
        // With "a\nb" begun at X 100, both lines start at 100, and the next item follows b on the
        // lower line.
        const double itemX = m_x;
        const QStringList lines =
            QString(item).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                m_y += TextHeight(QStringLiteral("Ag"));
                m_x = itemX;
            }
            if (!lines[i].isEmpty())
                m_texts.append(
                    {lines[i], m_fontName, m_fontSize, m_bold, m_underline, m_color, m_x, m_y});
            m_x += TextWidth(lines[i]);
        }
    }
    if (endLine) {
        m_y += TextHeight(QStringLiteral("Ag"));
        m_x = 0;
    }
}

void PrinterDevice::EndDoc() {
    if (DocumentOpen()) {
        try {
            releasePage();
        } catch (...) {
            // A failed release drops the page too, so the next document starts empty.
            KillDoc();
            throw;
        }
    }
    KillDoc();
}

void PrinterDevice::KillDoc() {
    m_texts.clear();
    m_boxes.clear();
    m_documentPrinter = nullptr;
}
