#include "QtPrinterDevice.h"

#include "RuntimeError.h"
#include "Twips.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>

namespace {
QColor toQColor(quint32 color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

bool printsToFile(const QPrinter& printer) {
    return !printer.outputFileName().isEmpty();
}

// Qt's CUPS engine keeps the options of the printer dialog's CUPS pages under this key,
// as a list of names and values.
const auto CupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The document is one page: a page range or an odd or even page set chosen in the
// dialog would send a blank sheet, or nothing, in its place.
void printEveryPage(QPrinter& printer) {
    printer.setPrintRange(QPrinter::AllPages);
    printer.setPageRanges(QPageRanges());
    QPrintEngine* engine = printer.printEngine();
    const QStringList options = engine->property(CupsOptions).toStringList();
    QStringList kept;
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] != QLatin1String("page-set") && options[i] != QLatin1String("page-ranges"))
            kept << options[i] << options[i + 1];
    }
    if (kept.size() != options.size())
        engine->setProperty(CupsOptions, kept);
}
} // namespace

int QtPrinterDevice::resolutionFor(int quality) {
    return quality == MediumQuality ? 300 : 1200;
}

QFont QtPrinterDevice::fontFor(const QString& name, double size, bool bold, bool underline) const {
    QFont font = designFont(name.isEmpty() ? QStringLiteral("MS Sans Serif") : name, size, bold,
                            false, underline);
    // The page is measured and drawn in the face's own metrics, never in those of the
    // hinting that a machine's font settings choose, so its lines break the same everywhere.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont QtPrinterDevice::currentFont() const {
    return fontFor(FontName(), FontSize(), FontBold(), FontUnderline());
}

double QtPrinterDevice::dotsPerTwip() const {
    return const_cast<QtPrinterDevice*>(this)->printer().resolution() / 1440.0;
}

double QtPrinterDevice::ScaleWidth() const {
    QPrinter& printer = const_cast<QtPrinterDevice*>(this)->printer();
    return printer.pageRect(QPrinter::Inch).width() * 1440.0;
}

double QtPrinterDevice::ScaleHeight() const {
    QPrinter& printer = const_cast<QtPrinterDevice*>(this)->printer();
    return printer.pageRect(QPrinter::Inch).height() * 1440.0;
}

double QtPrinterDevice::TextWidth(const QString& text) const {
    QPrinter& printer = const_cast<QtPrinterDevice*>(this)->printer();
    return QFontMetricsF(currentFont(), &printer).horizontalAdvance(text) / dotsPerTwip();
}

double QtPrinterDevice::TextHeight(const QString&) const {
    QPrinter& printer = const_cast<QtPrinterDevice*>(this)->printer();
    return QFontMetricsF(currentFont(), &printer).height() / dotsPerTwip();
}

void QtPrinterDevice::setPaperSize(int paperSize) {
    PrinterDevice::setPaperSize(paperSize);
    QPrinter& printer = this->printer();
    if (paperSize == PaperLetter)
        printer.setPageSize(QPageSize(QPageSize::Letter));
    fitPrintableArea();
}

void QtPrinterDevice::setOrientation(int orientation) {
    PrinterDevice::setOrientation(orientation);
    printer().setPageOrientation(orientation == Landscape ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait);
    fitPrintableArea();
}

void QtPrinterDevice::fitPrintableArea() {
    // The printable area is the sheet less what the printer cannot reach: all of it for a
    // PDF file. Margins that the dialog or an earlier job left on the printer do not count.
    QPrinter& printer = this->printer();
    const bool toFile = printsToFile(printer);
    printer.setFullPage(toFile);
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(toFile ? QMarginsF() : layout.minimumMargins(), layout.units());
}

void QtPrinterDevice::setPrintQuality(int quality) {
    PrinterDevice::setPrintQuality(quality);
    printer().setResolution(resolutionFor(quality));
}

void QtPrinterDevice::releasePage() {
    QPrinter& printer = this->printer();
    printer.setCopyCount(Copies());
    printEveryPage(printer);
    printer.setColorMode(ColorMode() == Monochrome ? QPrinter::GrayScale : QPrinter::Color);
    const double scale = dotsPerTwip();

    QPainter painter;
    if (!painter.begin(&printer))
        throw RuntimeError(RuntimeError::PrinterError);
    for (const PrintedBox& box : boxes()) {
        QPen pen(toQColor(box.color));
        pen.setWidthF(box.drawWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            QRectF(QPointF(box.x1 * scale, box.y1 * scale), QPointF(box.x2 * scale, box.y2 * scale))
                .normalized());
    }
    for (const PrintedText& item : texts()) {
        const QFont font = fontFor(item.fontName, item.fontSize, item.bold, item.underline);
        painter.setFont(font);
        painter.setPen(toQColor(item.color));
        const QFontMetricsF metrics(font, &printer);
        painter.drawText(QPointF(item.x * scale, item.y * scale + metrics.ascent()), item.text);
    }
    if (!painter.end()) {
        if (printsToFile(printer))
            QFile::remove(printer.outputFileName());
        throw RuntimeError(RuntimeError::PrinterError);
    }
}
