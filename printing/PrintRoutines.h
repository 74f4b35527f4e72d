#pragma once

#include <QString>
#include <cstdint>

// The print job: printer dialog, page set-up, the page drawn, the document ended.
// Returns on every path; a cancelled dialog is silent, any other failure is reported.
void PrintProposal();
void ChoosePrinter();
void SetupPrinterPage();

// Text primitives
void SetPrinterFont(int16_t size, bool bold, bool underline);
void MoveToInches(float x, float y);
void PrintWrapped(int16_t leftX, int16_t topY, int16_t width, const QString& text);

// The page
void PrintPageHeader();
void DrawPageBoxes();
void PrintTitleAndDate();
void PrintCustomerBlock();
void PrintProposalBody();
void PrintAcceptanceBlock();

// Colours of the page.
namespace PageColours {
constexpr quint32 DarkYellow = 0x008080;
constexpr quint32 DarkBlue = 0x800000;
constexpr quint32 PureBlue = 0xFF0000;
constexpr quint32 Black = 0;
} // namespace PageColours
