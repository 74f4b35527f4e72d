/*
 * Gives forms their common closing and help behaviour, and supplies the logo and icon from pixel
 * resources.
 */
#include "LarkspanForm.h"

#include "ImageBox.h"
#include "Navigation.h"
#include "PixelIcon.h"
#include "PixelPicture.h"

void LarkspanForm::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(cancel);
    // Other reasons for unloading pass without quitting the program, and cancel is left as it
    // came.
    if (unloadMode == FromControlMenu)
        Navigate().quit();
}

void LarkspanForm::showHelp() {
    if (HelpContextID != 0)
        ShowHelpTopic(QString::number(HelpContextID));
    else
        ShowHelpContents();
}

QPixmap LogoPicture() {
    // Read once for the four forms that show it, one of them twice.
    static const QImage logo = ReadPixelResource(QStringLiteral(":/images/logo.pixels"));
    // The image is what is kept; each call converts it to a pixmap.
    return QPixmap::fromImage(logo);
}

ImageBox* NewLogo(QWidget* parent) {
    auto* logo = new ImageBox(parent, LogoPicture());
    logo->setAccessibleName(QStringLiteral("Larkspan logo"));
    return logo;
}

QIcon ProgramIcon() {
    QMap<int, QString> pictures;
    // Each picture is keyed by its side, so 16 maps to ":/images/icon-16.pixels".
    for (int side : {16, 24, 32, 48, 256})
        pictures.insert(side, QStringLiteral(":/images/icon-%1.pixels").arg(side));
    return PixelIcon(pictures);
}
