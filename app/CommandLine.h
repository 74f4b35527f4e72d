#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program. The console answers (--help, --version,
// --data-folder, --list, --pdf, a refused option) run before any window and without the
// single-instance lock; anything else starts the program's windows. Qt's own options (-platform,
// -style ...) pass through to QApplication.
struct CommandLine {
    enum class Action {
        Start,            // the windows, as without options
        ShowHelp,         // the usage text on standard output
        ShowVersion,      // "Larkspan 1.0.0" on standard output
        ShowDataFolder,   // the data folder this copy uses, on standard output
        ListProposals,    // the proposal book as tab-separated lines on standard output
        WriteProposalPdf, // proposal `proposalNumber` as the PDF file `pdfPath`
        MarkProposal,     // proposal `proposalNumber` marked `statusWord`
        ListPaymentsDue,  // the payments due, tab-separated on standard output
        ExportBook,       // the book as a CSV file at `filePath`
        ImportBook,       // the proposals of the CSV file at `filePath` into the book
        SetUpOffice,      // the office book set up, or brought up to date, on its server
        Refuse,           // an unknown, repeated or conflicting option or a bad value: `error` on
                          // standard error
    };
    Action action = Action::Start;
    // Start to the first window, report it on standard output, and quit.
    bool checkStart = false;
    int proposalNumber = 0;
    QString pdfPath;
    QString statusWord; // accepted, declined or open
    QString filePath;
    QString error;
};

CommandLine parseCommandLine(const QStringList& arguments);
CommandLine parseCommandLine(int argc, char* argv[]);

// Carries out a console answer with a QCoreApplication of its own and returns the exit
// code: 0 when done, 1 when what it asks for fails, 2 when the command line is refused.
int runConsoleAction(const CommandLine& commandLine, int argc, char* argv[]);
