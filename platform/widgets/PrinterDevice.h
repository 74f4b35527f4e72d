#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

// Colours as the device takes them: red in the lowest byte, then green, then blue.
constexpr quint32 RGB(int red, int green, int blue) {
    return quint32(red) | (quint32(green) << 8) | (quint32(blue) << 16);
}

// One piece of text on the page, with the font and colour it was drawn in.
struct PrintedText {
    QString text;
    QString fontName;
    double fontSize;
    bool bold;
    bool underline;
    quint32 color;
    double x; // twips, top-left of the text
    double y;
};

// The outline of a box on the page.
struct PrintedBox {
    double x1, y1, x2, y2; // twips
    quint32 color;
    int drawWidth; // device dots
};

// The printer as the program draws on it: positions in twips from the top-left of the
// printable area. A document is begun on the printer it is for; drawing collects the page,
// and EndDoc hands it to that printer whole, so a job that fails half-way leaves nothing on
// a printer or in a file.
class PrinterDevice {
public:
    // Page settings as the device takes them.
    static constexpr int PaperLetter = 1;
    static constexpr int Portrait = 1;
    static constexpr int Landscape = 2;
    static constexpr int Monochrome = 1;
    static constexpr int Colour = 2;
    static constexpr int HighQuality = -4;   // 1200 dots per inch
    static constexpr int MediumQuality = -2; // 300 dots per inch

    virtual ~PrinterDevice();

    void setFontName(const QString& name) { m_fontName = name; }
    void setFontSize(double points) { m_fontSize = points; }
    void setFontBold(bool bold) { m_bold = bold; }
    void setFontUnderline(bool underline) { m_underline = underline; }
    void setForeColor(quint32 color) { m_color = color; }
    QString FontName() const { return m_fontName; }
    double FontSize() const { return m_fontSize; }
    bool FontBold() const { return m_bold; }
    bool FontUnderline() const { return m_underline; }
    quint32 ForeColor() const { return m_color; }

    double CurrentX() const { return m_x; }
    double CurrentY() const { return m_y; }
    void setCurrentX(double x) { m_x = x; }
    void setCurrentY(double y) { m_y = y; }

    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    void setDrawWidth(int dots) { m_drawWidth = dots; }
    int DrawWidth() const { return m_drawWidth; }
    virtual void setPaperSize(int paperSize) { m_paperSize = paperSize; }
    virtual void setOrientation(int orientation) { m_orientation = orientation; }
    void setColorMode(int mode) { m_colorMode = mode; }
    void setCopies(int copies) { m_copies = copies; }
    virtual void setPrintQuality(int quality) { m_printQuality = quality; }
    int PaperSize() const { return m_paperSize; }
    int Orientation() const { return m_orientation; }
    int ColorMode() const { return m_colorMode; }
    int Copies() const { return m_copies; }
    int PrintQuality() const { return m_printQuality; }
    // The page being drawn: the program draws one page per document.
    virtual int Page() const { return 1; }

    // The outline of the box with corners (x1, y1) and (x2, y2).
    void Line(double x1, double y1, double x2, double y2, quint32 color);
    // Prints the items one after another from the current position; an ended line
    // goes back to X 0 one line height lower. No items and an ended line: a blank line.
    // A line break inside an item goes on one line lower at the X where the item began.
    void Print(const QStringList& items = {}, bool endLine = true);
    virtual double TextWidth(const QString& text) const = 0;
    virtual double TextHeight(const QString& text) const = 0;

    // Begins a document on `printer`: the printer chosen in the printer dialog, a preview, a
    // PDF file, a sheet to measure on. Until the document ends the device measures with that
    // printer and sets its page up.
    void BeginDoc(QPrinter& printer);
    // Ends the document and releases the page to its printer.
    void EndDoc();
    // Drops what a failed job drew, and ends the document.
    void KillDoc();
    // True once something has been drawn on the current page.
    bool DocumentOpen() const { return !m_texts.isEmpty() || !m_boxes.isEmpty(); }

    const QList<PrintedText>& texts() const { return m_texts; }
    const QList<PrintedBox>& boxes() const { return m_boxes; }

    // The printer that the printer dialog configures; it keeps the user's choices from one
    // job to the next.
    QPrinter& dialogPrinter();
    // The printer of the document begun; between documents, the dialog's.
    QPrinter& printer();

protected:
    PrinterDevice();
    // Puts the finished page on the printer; a failure is thrown.
    virtual void releasePage() = 0;

private:
    QString m_fontName;
    double m_fontSize = 8.25;
    bool m_bold = false;
    bool m_underline = false;
    quint32 m_color = 0;
    double m_x = 0;
    double m_y = 0;
    int m_drawWidth = 1;
    int m_paperSize = PaperLetter;
    int m_orientation = Portrait;
    int m_colorMode = Colour;
    int m_copies = 1;
    int m_printQuality = HighQuality;
    QList<PrintedText> m_texts;
    QList<PrintedBox> m_boxes;
    std::unique_ptr<QPrinter> m_dialogPrinter;
    QPrinter* m_documentPrinter = nullptr;
};

// The printer device of the whole run; tests install a recording one.
PrinterDevice& Printer();
void installPrinter(PrinterDevice* device);
