#include "frmSetup.h"

#include "AppFiles.h"
#include "AppInfo.h"
#include "BusinessProfile.h"
#include "Controls.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "FileSystem.h"
#include "FileTable.h"
#include "FormWindow.h"
#include "ImageBox.h"
#include "Navigation.h"
#include "RuntimeError.h"
#include "TextBox.h"

#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <limits>

FrmSetup frmSetup;

FrmSetup::FrmSetup() : LarkspanForm(QStringLiteral("frmSetup")) {}

void FrmSetup::build(FormWindow& window) {
    window.setWindowTitle(QStringLiteral("Proposal Setup Form"));
    window.setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));
    QWidget* form = window.client();

    struct BoxPlace {
        int left, top, width;
    };
    static constexpr BoxPlace boxes[8] = {{1320, 360, 3675},  {1320, 864, 3675}, {1320, 1368, 3675},
                                          {1320, 1872, 1815}, {3240, 1872, 435}, {3780, 1872, 1215},
                                          {1320, 2376, 1815}, {1320, 2880, 1815}};
    // What a screen reader calls each box; the one caption "City, St, Zip" covers three.
    static const char* const spokenNames[8] = {"Name",  "Address 1", "Address 2", "City",
                                               "State", "Zip",       "Telephone", "Fax"};
    for (int i = 0; i < 8; ++i) {
        txtBusiness[i] = place(new TextBox(form), QStringLiteral("txtBusiness(%1)").arg(i),
                               boxes[i].left, boxes[i].top, boxes[i].width, 315);
        txtBusiness[i]->setAccessibleName(QString::fromLatin1(spokenNames[i]));
        txtBusiness[i]->setKeyPress(&FrmSetup::txtBusiness_KeyPress);
        // The boxes have no length limit; a line edit would stop at 32767 characters and
        // a save would then cut a longer field short.
        txtBusiness[i]->setMaxLength(std::numeric_limits<int>::max());
        // Loaded when first shown, the form shows the profile as it was read at the start
        // or saved since.
        txtBusiness[i]->setText(*businessField(i));
    }

    struct Caption {
        const char* text;
        int top, width;
    };
    static constexpr Caption captions[6] = {{"Name", 420, 420},       {"Address 1 ", 924, 840},
                                            {"Address 2", 1428, 960}, {"City, St, Zip", 1932, 900},
                                            {"Telephone", 2436, 900}, {"Fax", 2940, 420}};
    for (int i = 0; i < 6; ++i)
        place(new Label(form, QString::fromLatin1(captions[i].text), true),
              QStringLiteral("Label1(%1)").arg(i), 300, captions[i].top, captions[i].width, 195);

    auto* saveHint = new Label(form, QStringLiteral("Click on Our LOGO to Save changes"), false);
    saveHint->setFont(designFont(QStringLiteral("Arial"), 7.5, true));
    saveHint->setCaptionColour(QPalette::Text);
    place(saveHint, QStringLiteral("Label5(0)"), 240, 3720, 3030, 270);

    Image1 = place(NewLogo(form), QStringLiteral("Image1"), 3480, 3600, 675, 570);
    Image1->setToolTip(QStringLiteral("Store Settings"));
    Image1->setAccessibleName(QStringLiteral("Larkspan logo, click to save"));
    Image1->setCursor(Qt::PointingHandCursor);
    QObject::connect(Image1, &ImageBox::Click, Dispatch::handler(this, &FrmSetup::Image1_Click));
    // Saving from the keyboard, wherever the focus is on the form: the logo's Click.
    QObject::connect(new QShortcut(QKeySequence::Save, &window), &QShortcut::activated,
                     Dispatch::handler(this, &FrmSetup::Image1_Click));

    cmdMenu = place(new QPushButton(QStringLiteral("&Menu"), form), QStringLiteral("cmdMenu"), 4620,
                    3780, 1065, 330);
    cmdMenu->setToolTip(QStringLiteral("Returns to Main Menu"));
    QObject::connect(cmdMenu, &QPushButton::clicked,
                     Dispatch::handler(this, &FrmSetup::cmdMenu_Click));

    window.setDesignSize(5910, 4245, FormWindow::Border::Sizable);
}

// The file format cannot carry a double quote, and a field is one line: both are
// refused as they are typed or pasted, so nothing typed changes on its way to the file.
void FrmSetup::txtBusiness_KeyPress(int& keyAscii) {
    if (keyAscii == '"' || (keyAscii < 32 && keyAscii != 8))
        keyAscii = 0;
}

void FrmSetup::Form_Activate() {
    txtBusiness[0]->setFocus(Qt::OtherFocusReason);
}

void FrmSetup::showProfile() {
    window();
    for (int i = 0; i < BusinessFieldCount; ++i)
        txtBusiness[i]->setText(*businessField(i));
}

void FrmSetup::SaveBusiness() {
    window();
    for (int i = 0; i < BusinessFieldCount; ++i)
        *businessField(i) = txtBusiness[i]->text();

    // The new profile is written beside the old one and replaces it only when it is
    // complete, so a failure leaves the previous profile whole.
    OpenAppFileForOutput(QStringLiteral("\\BusinessInfo.txt"));
    FileTable::WriteFields(FileNum, businessFields());
    FileTable::Close(FileNum);

    const QString backupFolder = App::AppPath(QStringLiteral("\\Backup"));
    if (!PathExists(backupFolder))
        MakeFolder(backupFolder);
    FileTable::CloseAll();
    CopyFile(App::AppPath(QStringLiteral("\\BusinessInfo.txt")),
             App::AppPath(QStringLiteral("\\Backup\\BusinessInfo.txt")));
}

void FrmSetup::Image1_Click() {
    SaveBusiness();
    LoadBusinessInfo();
}

void FrmSetup::cmdMenu_Click() {
    // A save that fails never holds the user here: the entries stay in the boxes, the
    // next save from this form writes them, and the way to the main menu stays open.
    try {
        SaveBusiness();
    } catch (const RuntimeError& failure) {
        const bool profileSaved =
            failure.path() == App::AppPath(QStringLiteral("\\Backup\\BusinessInfo.txt"));
        MsgBox(failure.message() +
               (profileSaved ? QStringLiteral("\n\nThe business profile was saved, but not its "
                                              "copy in the Backup folder.")
                             : QStringLiteral("\n\nThe business profile was not saved.")) +
               QStringLiteral(" Your entries are kept: open File, Create/Modify on the main menu "
                              "to save them again."));
        Hide();
        Navigate().showMainMenu();
        return;
    }
    LoadBusinessInfo();
    Hide();
    Navigate().showMainMenu();
}
