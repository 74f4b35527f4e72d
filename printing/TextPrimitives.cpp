#include "PrintRoutines.h"

#include "Integers.h"
#include "PrinterDevice.h"
#include "RuntimeError.h"

void SetPrinterFont(int16_t size, bool bold, bool underline) {
    PrinterDevice& printer = Printer();
    if (size > 0)
        printer.setFontSize(size);
    printer.setFontBold(bold);
    printer.setFontUnderline(underline);
}

void MoveToInches(float x, float y) {
    PrinterDevice& printer = Printer();
    if (x > 0)
        printer.setCurrentX(x * 1440.0f);
    if (y > 0)
        printer.setCurrentY(y * 1440.0f);
}

void PrintWrapped(int16_t leftX, int16_t topY, int16_t width, const QString& text) {
    PrinterDevice& printer = Printer();
    QString rest = text;
    printer.setCurrentY(topY);
    do {
        // Take words while the line so far, the next word and its space fit.
        qsizetype accepted = 0;
        qsizetype spaceEnd = 0;
        for (;;) {
            const qsizetype space = rest.indexOf(u' ', accepted);
            spaceEnd = space < 0 ? 0 : space + 1;
            toInteger16(double(spaceEnd)); // a position past 16 bits is an overflow
            const int16_t measured = toInteger16(printer.TextWidth(rest.left(spaceEnd)));
            if (measured > width - 20 || spaceEnd == 0)
                break;
            accepted = spaceEnd;
        }

        QString line;
        if (spaceEnd == 0) {
            // No further space: the paragraph's last word joins the line unmeasured.
            line = rest;
            rest.clear();
        } else {
            // A first word too wide for the width stands alone on its line.
            const qsizetype cut = accepted > 0 ? accepted : spaceEnd;
            line = rest.left(cut);
            qsizetype next = cut;
            while (next < rest.size() && rest[next] == u' ')
                ++next;
            rest = rest.mid(next);
        }
        printer.setCurrentX(leftX);
        printer.Print({line});
    } while (!rest.isEmpty());
}
