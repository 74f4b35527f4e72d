#pragma once

#include "PrinterDevice.h"

#include <QFont>

// The printer device on a QPrinter chosen in the printer dialog: any CUPS printer, or
// a PDF file. Measurements are the real metrics of the faces the program carries.
class QtPrinterDevice : public PrinterDevice {
public:
    double ScaleWidth() const override;
    double ScaleHeight() const override;
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    void setPaperSize(int paperSize) override;
    void setOrientation(int orientation) override;
    void setPrintQuality(int quality) override;

    // Dots per inch for a PrintQuality value.
    static int resolutionFor(int quality);

protected:
    void releasePage() override;

private:
    // Margins of the sheet: none for a file, the printer's unprintable border otherwise.
    void fitPrintableArea();
    QFont currentFont() const;
    QFont fontFor(const QString& name, double size, bool bold, bool underline) const;
    double dotsPerTwip() const;
};
