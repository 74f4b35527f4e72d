#pragma once

#include "Proposal.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class ProposalBook;
class ProposalFilter;
class ProposalTableModel;
class QComboBox;
class QLabel;
class QMenuBar;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

// The proposal book as a window over the main menu: every kept proposal in a table that
// sorts by any column, filters as the user types and shows proposals by where they stand,
// and what can be done with one: open it in the forms to print it again as a new proposal,
// reprint it, preview it, save it as a PDF file, delete it, mark it accepted, declined or
// open, and follow its payments. The File menu exports the book and shows the payments
// due. Esc closes the window; the main menu stays as it was.
class ProposalsWindow : public QDialog {
public:
    // Shows the window over `owner`, reading the book afresh; a window already open is
    // brought forward.
    static ProposalsWindow& showOver(QWidget* owner);
    // The open window, or nullptr.
    static ProposalsWindow* current();

    QLineEdit* txtSearch = nullptr;
    QTableView* table = nullptr;
    QLabel* lblCount = nullptr;
    QLabel* lblHistory = nullptr; // the current proposal's reprints and e-mails
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdReprint = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdSavePdf = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdClose = nullptr;
    QComboBox* cboShow = nullptr;
    QPushButton* cmdAccepted = nullptr;
    QPushButton* cmdDeclined = nullptr;
    QPushButton* cmdReopen = nullptr;
    QPushButton* cmdPayments = nullptr;
    QPushButton* cmdEmail = nullptr;
    QMenuBar* menuBar = nullptr;

    // Reads the book into the table, keeping the search text.
    void reload();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ProposalsWindow(QWidget* owner);
    void buildButtons();
    // The size, the column widths and the sort order the user left, kept in the settings.
    void restoreLayout();
    void rememberLayout();
    // Never larger than the screen's free area, and inside it.
    void fitOnScreen();

    void txtSearch_Change();
    void cmdOpen_Click();
    void cmdReprint_Click();
    void cmdPreview_Click();
    void cmdSavePdf_Click();
    void cmdDelete_Click();
    void cboShow_Change();
    void markCurrent(ProposalStatus status);
    void cmdPayments_Click();
    void cmdEmail_Click();
    void mnuExport_Click();
    void mnuPaymentsDue_Click();
    void mnuBookLocation_Click();
    // The book the list was read from, as TheBook(); nullptr, with the list read again and
    // the user told, when the book in use has changed since (the office book reached again,
    // or found away), as the list's numbers may be the other book's.
    ProposalBook* listedBook();
    // Reads the book again soon after another estimator changed the office book.
    void listenToOthers(ProposalBook& book);
    // Brings the list up to date with what the others changed: only their proposals where
    // the change named them, else the whole list.
    void readOthersChanges();
    bool readAgainOnly(const QList<int>& numbers);
    // The proposal of this number the current row, found again after the list changed; none
    // current when it is gone or hidden, rather than another under the user's keys.
    void makeCurrent(int number);
    void showContextMenu(const QPoint& at);
    void buildFollowUp();

    // The proposal of the current row, read whole from the book; told and nothing when
    // there is no current row or the book no longer holds it.
    std::optional<Proposal> currentProposal();
    int currentSourceRow() const;
    void showCount();
    // A search that goes on while the window waits found more, ended, or stopped.
    void searchWentOn();
    void selectFirstRowIfNone();
    void selectFirstMatch();
    void enableButtons();
    void showHistory();

    ProposalTableModel* m_model;
    ProposalFilter* m_filter;
    int m_listedGeneration = 0; // of the book the list was read from
    // The number of the row the search made current; -1 once the user took it with Down.
    int m_firstMatch = 0;
    QPointer<QObject> m_listeningTo; // the office book's driver, while it tells of changes
    QTimer* m_othersChanged = nullptr;
    // What the others changed since the list was last brought up to date: these proposals,
    // or anything.
    QList<int> m_othersChangedNumbers;
    bool m_othersChangedAnything = false;
};
