/*
 * Ends the program when a form is closed from its control menu, and supplies shared help and the
 * logo.
 */
#include "LarkspanForm.h"

#include "Master.h"

// Other unload modes pass, and cancel stays untouched.
void LarkspanForm::Form_QueryUnload(int& cancel, int unloadMode) {
    Q_UNUSED(cancel);
    if (unloadMode == FromControlMenu)
        QuitApplication();
}

void LarkspanForm::showHelp() {
    if (HelpContextID != 0)
        ShowHelpTopic(QString::number(HelpContextID));
    else
        ShowHelpContents();
}

QPixmap LogoPicture() {
    return QPixmap(QStringLiteral(":/images/logo.png"));
}
