#pragma once

#include <QString>

// The common-dialog control: the help viewer and the printer dialog, with the
// properties that the program sets on it.
class CommonDialog {
public:
    // Print-dialog flags.
    static constexpr long PD_NOPAGENUMS = 0x8;
    static constexpr long PD_COLLATE = 0x10;
    // Help commands.
    static constexpr int HELP_CONTEXT = 1;
    static constexpr int HELP_FINDER = 15;

    QString HelpFile;
    int HelpCommand = 0;
    qint32 HelpContext = 0;

    bool CancelError = false;
    long Flags = 0;
    // The chosen printer goes straight to the printer device; the system's default
    // printer is never changed, so this setting has nothing to act on.
    bool PrinterDefault = true;

    // Opens the help viewer on HelpFile with HelpCommand (and HelpContext for a topic).
    void ShowHelp();
    // The modal printer dialog for the printer device. Cancel fails with 32755 when
    // CancelError is set. Printing to a file is always offered: the file is a PDF, the one
    // way to a proposal on a machine without a printer.
    void ShowPrinter();
};
