#pragma once

#include <QString>

// Settings built into the program.
namespace Settings {

// The help book: its map file, compiled into the program with its pages.
inline const QString HelpFile = QStringLiteral(":/help/book.txt");

// The pages behind the web-link entries of the main menu. The maker and its products
// are fictional, so they live under a reserved example domain.
inline const QString FerntidePurchasePage =
    QStringLiteral("https://store.quorvane.example/buy/ferntide");
inline const QString FerntideFeaturesPage =
    QStringLiteral("https://www.quorvane.example/ferntide/compare");
inline const QString CoinroostPurchasePage =
    QStringLiteral("https://store.quorvane.example/buy/coinroost");
inline const QString CoinroostFeaturesPage =
    QStringLiteral("https://www.quorvane.example/coinroost/compare");
inline const QString DayloomPurchasePage =
    QStringLiteral("https://store.quorvane.example/buy/dayloom");
inline const QString DayloomFeaturesPage =
    QStringLiteral("https://www.quorvane.example/dayloom/compare");
inline const QString MakerHomePage = QStringLiteral("https://www.quorvane.example/");
inline const QString SuppliesPage =
    QStringLiteral("https://paper.supplier.example/catalog/perforated-response-paper");

} // namespace Settings
