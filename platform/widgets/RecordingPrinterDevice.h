#pragma once

#include "PrinterDevice.h"

// A printer device for tests with simple fixed metrics: each character is as wide as
// ten times the point size, a line 24 times the point size, in twips. It keeps every
// finished page, and can be told to fail when a given text is printed.
class RecordingPrinterDevice : public PrinterDevice {
public:
    struct ReleasedPage {
        QList<PrintedText> texts;
        QList<PrintedBox> boxes;
    };

    RecordingPrinterDevice();
    ~RecordingPrinterDevice() override;

    double ScaleWidth() const override { return scaleWidth; }
    double ScaleHeight() const override { return scaleHeight; }
    double TextWidth(const QString& text) const override;
    double TextHeight(const QString& text) const override;
    int Page() const override { return page; }

    double scaleWidth = 12240;
    double scaleHeight = 15840;
    int page = 1;
    QList<ReleasedPage> releasedPages;
    // When set, measuring this text fails as a printer error.
    QString failOnText;

protected:
    void releasePage() override;
};
