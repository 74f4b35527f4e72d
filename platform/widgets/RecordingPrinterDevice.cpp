/*
 * Replaces the real printer device while it lives, with text sizes that need no fonts.
 */
#include "RecordingPrinterDevice.h"

#include "RuntimeError.h"

RecordingPrinterDevice::RecordingPrinterDevice() {
    installPrinter(this);
}

RecordingPrinterDevice::~RecordingPrinterDevice() {
    installPrinter(nullptr);
}

double RecordingPrinterDevice::TextWidth(const QString& text) const {
    if (!failOnText.isEmpty() && text == failOnText)
        throw RuntimeError(RuntimeError::PrinterError);
    // Four characters at 8.25 points measure 330 twips.
    return double(text.size()) * FontSize() * 10.0;
}

double RecordingPrinterDevice::TextHeight(const QString&) const {
    return FontSize() * 24.0;
}

void RecordingPrinterDevice::releasePage() {
    // Copies the lists, because EndDoc clears them next.
    releasedPages.append({texts(), boxes()});
}
