/*
 * Holds the one navigation object through which forms reach each other, and opens help through its
 * dialog. The program must install it before a form calls Navigate, which otherwise ends the
 * program; the help functions depend on it too.
 */
#include "Navigation.h"

#include "CommonDialog.h"
#include "Desktop.h"
#include "RuntimeError.h"

#include <QtGlobal>

namespace {
Navigation* installed = nullptr;
}

Navigation::~Navigation() = default;

Navigation& Navigate() {
    if (!installed)
        qFatal("The forms were used before the program installed its navigation.");
    return *installed;
}

void installNavigation(Navigation* navigation) {
    installed = navigation;
}

void ShowHelpTopic(const QString& topic) {
    CommonDialog& dialog = Navigate().dialog();
    bool isNumber = false;
    const qint32 context = topic.trimmed().toInt(&isNumber);
    // Thrown before the dialog is touched, so a bad topic leaves its settings alone.
    if (!isNumber)
        throw RuntimeError(RuntimeError::TypeMismatch);
    dialog.HelpContext = context;
    dialog.HelpCommand = CommonDialog::HELP_CONTEXT;
    dialog.ShowHelp();
}

void ShowHelpContents() {
    CommonDialog& dialog = Navigate().dialog();
    dialog.HelpCommand = CommonDialog::HELP_FINDER;
    dialog.ShowHelp();
}

void ShowInvalidDateMessage() {
    MsgBox(QStringLiteral("Your Calendar Selection is Invalid"));
}
