/*
 * Shows the proposal book as a list that can be searched, filtered and sorted, and carries out
 * commands on its current row: open, reprint, preview, save, mail, mark, delete. Rows flow from
 * the book into m_model, through m_filter and on to the table, so a table row must be mapped back
 * before the model is asked about it. Proposal numbers mean something only within one book, so
 * m_listedGeneration remembers which book the list came from, and commands that write to a
 * proposal ask listedBook for that same book first. Changes go to the book first and to the list
 * after, followed by the count and the buttons. Changes heard from other users are gathered for a
 * moment, then read for the named proposals alone or, where that does not do, by a full reload.
 */
#include "ProposalsWindow.h"

#include "AppInfo.h"
#include "BookCsv.h"
#include "BookInUse.h"
#include "BookLocationDialog.h"
#include "DateText.h"
#include "Desktop.h"
#include "Dispatch.h"
#include "FileReplacement.h"
#include "Navigation.h"
#include "PageOutput.h"
#include "PaymentsDialog.h"
#include "PaymentsDueDialog.h"
#include "PrintRoutines.h"
#include "ProgramSettings.h"
#include "ProposalBook.h"
#include "ProposalMail.h"
#include "ProposalTableModel.h"
#include "ReprintDialog.h"
#include "RuntimeError.h"
#include "Twips.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <malloc.h>

namespace {
// The single window, shared by showOver and current. The pointer turns null by itself when the
// closed window is deleted, so the next showOver builds a new one.
QPointer<ProposalsWindow> openWindow;
const QString BookTitle = QStringLiteral("Proposal Book");
const QString SizeSetting = QStringLiteral("ProposalsWindow/size");
// The placeholder takes the title of the column, so a width is kept under that title and not under
// its position.
const QString ColumnSetting = QStringLiteral("ProposalsWindow/columns/%1");
const QString SortColumnSetting = QStringLiteral("ProposalsWindow/sortColumn");
const QString SortOrderSetting = QStringLiteral("ProposalsWindow/sortOrder");
const int HelpTopic = 430;
} // namespace

// Opens the window or brings the one already open to the front, with the list read again either
// way. The owner counts only when the window is built; an open window keeps the parent it has.
ProposalsWindow& ProposalsWindow::showOver(QWidget* owner) {
    if (!openWindow)
        openWindow = new ProposalsWindow(owner);
    // The list is read before the window shows, so its first appearance already has rows, a
    // current row and the right title.
    openWindow->reload();
    openWindow->fitOnScreen();
    openWindow->show();
    // The window manager's frame is known once the window is shown.
    openWindow->fitOnScreen();
    openWindow->raise();
    openWindow->activateWindow();
    openWindow->txtSearch->setFocus(Qt::OtherFocusReason);
    return *openWindow;
}

// Null while no window exists; a caller has to test it before use.
ProposalsWindow* ProposalsWindow::current() {
    return openWindow.data();
}

ProposalsWindow::ProposalsWindow(QWidget* owner)
    : QDialog(owner),
      m_model(new ProposalTableModel(
          [this]() -> ProposalBook* {
              // The model asks here when it needs the book for more rows. Once another book has
              // taken the place of the listed one the answer is null, since rows of two books must
              // not mix in one list.
              ProposalBook* book = TheBookAsItIs();
              return book && book->generation() == m_listedGeneration ? book : nullptr;
          },
          this)),
      m_filter(new ProposalFilter(m_model, this)) {
    setObjectName(QStringLiteral("ProposalsWindow"));
    setWindowTitle(QStringLiteral("Proposals"));
    // The object is deleted after closing, which also empties openWindow. Code that runs after
    // close() may not count on the members.
    setAttribute(Qt::WA_DeleteOnClose);
    // What the list held goes back to the system once the window and its table are gone:
    // the C library keeps freed memory for reuse otherwise, and a big book's texts are tens
    // of megabytes; and what SQLite keeps of the pages the search read.
    connect(this, &QObject::destroyed, [] {
        // The zero timer puts the work off until the destructor has finished and the event loop
        // runs again. Neither lambda captures the window, which is gone by then.
        QTimer::singleShot(0, [] {
            if (ProposalBook* book = TheBookAsItIs())
                book->releaseMemory();
            malloc_trim(0);
        });
    });
    // The main menu waits while the book is open: one road at a time to the forms. The
    // help window, of no form, stays free to use beside it.
    setWindowModality(Qt::WindowModal);
    // Set before anything is measured: the count label, the row height and the column widths below
    // are all computed from font metrics.
    setFont(designFont(QStringLiteral("MS Sans Serif"), 8.25));

    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setClearButtonEnabled(true);
    txtSearch->setPlaceholderText(
        QStringLiteral("Customer, proposal text, telephone, number or price"));
    txtSearch->setToolTip(QStringLiteral(
        "Shows the proposals whose customer or text holds what you type, accents or not, or "
        "whose telephone, number or price it is"));
    auto* searchCaption = new QLabel(QStringLiteral("&Search:"), this);
    searchCaption->setBuddy(txtSearch);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    // Room for its longest text, so that the search box does not move as the count changes.
    lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCount->setMinimumWidth(lblCount->fontMetrics().horizontalAdvance(
        QStringLiteral("100000 of 100000, search stopped")));
    connect(txtSearch, &QLineEdit::textChanged, this,
            [this] { Dispatch::run([this] { txtSearch_Change(); }); });
    // Up, Down, Page Up and Page Down move through the table while the search box keeps
    // the focus for more typing.
    txtSearch->installEventFilter(this);

    table = new QTableView(this);
    table->setObjectName(QStringLiteral("table"));
    table->setAccessibleName(QStringLiteral("Proposals"));
    table->setModel(m_filter);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    // Rows of one height: the view never measures ten thousand rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A row is the height of the window's font plus 6 pixels; a font of 13 pixels gives rows of
    // 19.
    table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    const int digit = fontMetrics().horizontalAdvance(QStringLiteral("0"));
    // Widths in digits, in the order of the model's columns. With a digit 6 pixels wide the first
    // column gets 7 * 6 + 12 = 54 pixels. A column added to the model without a number here would
    // count as 0 digits and come out 12 pixels wide.
    const int columnWidths[ProposalTableModel::ColumnCount] = {7, 11, 24, 13, 12, 15, 12, 40};
    for (int column = 0; column < ProposalTableModel::ColumnCount; ++column)
        header->resizeSection(column, columnWidths[column] * digit + 12);
    // The text takes what room is left: the more of it, the easier to tell proposals apart.
    header->setSectionResizeMode(ProposalTableModel::Text, QHeaderView::Stretch);
    // Turning sorting on sorts at once by whatever the header indicates, so the wanted order is
    // set right after it: highest number first, until restoreLayout finds a remembered one.
    table->setSortingEnabled(true);
    table->sortByColumn(ProposalTableModel::Number, Qt::DescendingOrder);
    connect(table, &QTableView::doubleClicked, this,
            [this] { Dispatch::run([this] { cmdOpen_Click(); }); });
    // The rest of a large book, read while the window waits, counted as it comes.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { showCount(); });
    // The filter reports through this callback that a running search has progressed, and
    // searchWentOn then brings the current row, the count and the buttons up to date.
    m_filter->setSearchWatcher([this] { searchWentOn(); });
    // Must come after setModel, which gives the table a new selection model; a connection made to
    // the earlier one would not hear of row changes. The buttons and the history line follow the
    // current row through this signal, whether mouse, keys or code moved it.
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        enableButtons();
        showHistory();
    });
    lblHistory = new QLabel(this);
    lblHistory->setObjectName(QStringLiteral("lblHistory"));
    lblHistory->setTextFormat(Qt::PlainText);
    // Del deletes the proposal where the table has the focus; in the search box it edits.
    auto* deleteKey =
        new QShortcut(QKeySequence::Delete, table, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, this,
            [this] { Dispatch::run([this] { cmdDelete_Click(); }); });

    // Both builders must run before the rows below are laid out, because those use the buttons,
    // the Show list and the menu bar they create. The table must exist already: buildFollowUp
    // attaches the context menu to it.
    buildButtons();
    buildFollowUp();

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchCaption);
    searchRow->addWidget(txtSearch, 1);
    auto* showCaption = new QLabel(QStringLiteral("Sho&w:"), this);
    showCaption->setBuddy(cboShow);
    searchRow->addWidget(showCaption);
    searchRow->addWidget(cboShow);
    searchRow->addWidget(lblCount);
    auto* buttonRow = new QHBoxLayout;
    for (QPushButton* button : {cmdOpen, cmdReprint, cmdPreview, cmdSavePdf, cmdDelete})
        buttonRow->addWidget(button);
    buttonRow->addStretch(1);
    buttonRow->addWidget(cmdClose);
    auto* followUpRow = new QHBoxLayout;
    for (QPushButton* button : {cmdAccepted, cmdDeclined, cmdReopen, cmdPayments, cmdEmail})
        followUpRow->addWidget(button);
    followUpRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(searchRow);
    layout->addWidget(table, 1);
    layout->addWidget(lblHistory);
    layout->addLayout(buttonRow);
    layout->addLayout(followUpRow);

    // Each call places its second widget right after its first, so the chain comes out right only
    // with the pairs given in this order. A new button needs its own link here.
    setTabOrder(txtSearch, table);
    setTabOrder(table, cmdOpen);
    setTabOrder(cmdOpen, cmdReprint);
    setTabOrder(cmdReprint, cmdPreview);
    setTabOrder(cmdPreview, cmdSavePdf);
    setTabOrder(cmdSavePdf, cmdDelete);
    setTabOrder(cmdDelete, cmdClose);
    setTabOrder(cmdClose, cmdAccepted);
    setTabOrder(cmdAccepted, cmdDeclined);
    setTabOrder(cmdDeclined, cmdReopen);
    setTabOrder(cmdReopen, cmdPayments);
    setTabOrder(cmdPayments, cmdEmail);
    // The Show list last: Tab goes from the search straight to the table (Alt+W reaches it).
    setTabOrder(cmdEmail, cboShow);

    // The size for a first use: the sum of the columns and 40 pixels more in width, 30 rows in
    // height. It comes before restoreLayout, which replaces it with the remembered size if there
    // is one.
    int width = 0;
    for (int column = 0; column < ProposalTableModel::ColumnCount; ++column)
        width += header->sectionSize(column);
    resize(width + 40, 30 * table->verticalHeader()->defaultSectionSize());
    restoreLayout();

    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
            [] { Dispatch::run([] { ShowHelpTopic(QString::number(HelpTopic)); }); });
}

// Puts back what rememberLayout kept. A missing or unusable setting leaves the constructor's value
// in place, so a first start needs no special case.
void ProposalsWindow::restoreLayout() {
    const ProgramSettings settings;
    QHeaderView* header = table->horizontalHeader();
    const QString sortTitle = settings.value(SortColumnSetting).toString();
    for (int column = 0; column < ProposalTableModel::ColumnCount; ++column) {
        // Columns go by their titles, so that a column added later finds its place.
        const QString title = m_model->headerData(column, Qt::Horizontal).toString();
        bool isNumber = false;
        // A setting that is absent or no number leaves isNumber false. The width must also be
        // above zero, or the column would vanish from sight.
        const int width = settings.value(ColumnSetting.arg(title)).toInt(&isNumber);
        if (isNumber && width > 0)
            header->resizeSection(column, width);
        // With no title matching, the sort set in the constructor stands. A kept order other than
        // "ascending" is read as descending.
        if (title == sortTitle)
            table->sortByColumn(column, settings.value(SortOrderSetting).toString() ==
                                                QStringLiteral("ascending")
                                            ? Qt::AscendingOrder
                                            : Qt::DescendingOrder);
    }
    const QSize size = settings.value(SizeSetting).toSize();
    // An absent setting yields an invalid size, and one with a zero side would leave nothing to
    // see; both are passed over.
    if (size.isValid() && !size.isEmpty())
        resize(size);
}

// Called from done, while the table and its header can still be asked. A failure to save is told
// and goes no further, so that it cannot keep the window from closing.
void ProposalsWindow::rememberLayout() {
    try {
        ProgramSettings settings;
        settings.setValue(SizeSetting, size());
        QHeaderView* header = table->horizontalHeader();
        for (int column = 0; column < ProposalTableModel::ColumnCount; ++column)
            settings.setValue(
                ColumnSetting.arg(m_model->headerData(column, Qt::Horizontal).toString()),
                header->sectionSize(column));
        // The sort column is kept by title, as the widths are, and restoreLayout compares it with
        // the titles of the model.
        settings.setValue(SortColumnSetting,
                          m_model->headerData(header->sortIndicatorSection(), Qt::Horizontal));
        settings.setValue(SortOrderSetting, header->sortIndicatorOrder() == Qt::AscendingOrder
                                                ? QStringLiteral("ascending")
                                                : QStringLiteral("descending"));
        settings.save();
    } catch (const RuntimeError& failure) {
        MsgBox(QStringLiteral("The size, the columns and the sort order of the Proposals window "
                              "could not be kept for the next time:\n%1\n\n%2.")
                   .arg(QDir::toNativeSeparators(ProgramSettings::path()), failure.description()),
               BookTitle);
    }
}

// Takes the four movement keys away from the search box and gives them to the table. True means
// the key is used up; all else goes on to the search box as usual.
bool ProposalsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSearch && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool moves = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up ||
                           key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp;
        // Arrow keys of the numeric keypad carry a modifier of their own, which is masked out so
        // that they move too. With Shift, Ctrl or Alt held the key stays with the search box.
        if (moves && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The first Down after a search takes the row it chose; the next ones move on.
            const int row = currentSourceRow();
            // Suppose a search made proposal 812 current, so m_firstMatch is 812. The first Down
            // finds 812 current, sets m_firstMatch to -1 and is used up with the row unmoved. The
            // second Down fails the test for a positive number and reaches the table, which moves
            // to the next row.
            if (key->key() == Qt::Key_Down && m_firstMatch > 0 && row >= 0 &&
                m_model->proposalAt(row).number == m_firstMatch) {
                m_firstMatch = -1; // taken: the search going on leaves it current
                return true;
            }
            // Sent and not posted: the event belongs to the caller and must be handled before this
            // method returns.
            QCoreApplication::sendEvent(table, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Close, Escape and the window's own close button all end here through reject, which makes it the
// one place to save the layout. It has to be saved before the base class hides the window and sets
// its deletion going.
void ProposalsWindow::done(int result) {
    rememberLayout();
    QDialog::done(result);
}

// Shrinks the window to the free area of the screen and, once it is visible, moves it wholly
// inside. It does not enlarge the window, so calling it repeatedly does no harm to a size the user
// chose.
void ProposalsWindow::fitOnScreen() {
    const QWidget* owner = parentWidget();
    // The owner's screen is preferred: a window not yet shown has no place of its own that would
    // tell where it will appear.
    QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // What the title bar and borders add around the contents. resize counts the contents alone, so
    // this is taken off the free area first.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize largest = room.size() - frame;
    if (width() > largest.width() || height() > largest.height())
        resize(size().boundedTo(largest));
    if (isVisible() && !room.contains(frameGeometry())) {
        QRect placed = frameGeometry();
        // QRect::right() is the last pixel inside, hence the + 1. With free pixels 0 to 1365 and a
        // frame 1000 wide, left may be at most 1365 - 1000 + 1 = 366, and the frame then ends on
        // pixel 1365; a window at 500 moves back to 366. The size was bounded above so that the
        // lower limit does not pass the upper one.
        placed.moveLeft(qBound(room.left(), placed.left(), room.right() - placed.width() + 1));
        placed.moveTop(qBound(room.top(), placed.top(), room.bottom() - placed.height() + 1));
        // move places the frame's corner, not that of the contents, so the rectangle worked on
        // here is the frame's.
        move(placed.topLeft());
    }
}

void ProposalsWindow::buildButtons() {
    const auto button = [this](const QString& caption, const QString& name, const QString& tip,
                               void (ProposalsWindow::*handler)()) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(name);
        made->setToolTip(tip);
        // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
        // would then take Enter for itself. Switched off here, Enter stays with cmdOpen.
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this,
                [this, handler] { Dispatch::run([&] { (this->*handler)(); }); });
        return made;
    };
    cmdOpen = button(
        QStringLiteral("&Open"), QStringLiteral("cmdOpen"),
        QStringLiteral("Fills customer entry and the proposal form with this proposal, to print it "
                       "again as a new proposal"),
        &ProposalsWindow::cmdOpen_Click);
    cmdReprint =
        button(QStringLiteral("&Reprint..."), QStringLiteral("cmdReprint"),
               QStringLiteral("Prints the same page again, with a copy label of your choice"),
               &ProposalsWindow::cmdReprint_Click);
    cmdPreview =
        button(QStringLiteral("Pre&view"), QStringLiteral("cmdPreview"),
               QStringLiteral("Shows the page as it prints"), &ProposalsWindow::cmdPreview_Click);
    cmdSavePdf =
        button(QStringLiteral("Save as &PDF..."), QStringLiteral("cmdSavePdf"),
               QStringLiteral("Writes the page to a PDF file"), &ProposalsWindow::cmdSavePdf_Click);
    cmdDelete = button(QStringLiteral("&Delete"), QStringLiteral("cmdDelete"),
                       QStringLiteral("Removes this proposal from the book"),
                       &ProposalsWindow::cmdDelete_Click);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter opens the proposal of the current row, wherever the focus is in the window.
    cmdOpen->setDefault(true);
}

// Makes the Show list, the buttons that follow up a proposal, the table's context menu and the
// menu bar. It leaves the placing of all of them to the constructor.
void ProposalsWindow::buildFollowUp() {
    cboShow = new QComboBox(this);
    cboShow->setObjectName(QStringLiteral("cboShow"));
    cboShow->setAccessibleName(QStringLiteral("Show"));
    // The filter value travels as the item's data, and cboShow_Change reads that and not the
    // position, so entries can be reordered freely. The first one is the choice the window starts
    // with.
    const std::pair<const char*, ShowFilter> choices[] = {
        {"All", ShowFilter::All},
        {"Open", ShowFilter::Open},
        {"Expiring within 7 days", ShowFilter::ExpiringSoon},
        {"Accepted", ShowFilter::Accepted},
        {"Declined", ShowFilter::Declined},
        {"Expired", ShowFilter::Expired}};
    for (const auto& [caption, filter] : choices)
        cboShow->addItem(QString::fromLatin1(caption), int(filter));
    // Connected after the items are in. The first item added to an empty list changes its index
    // from -1 to 0, and cboShow_Change would then run and reach for buttons that are not made yet.
    connect(cboShow, &QComboBox::currentIndexChanged, this,
            [this] { Dispatch::run([this] { cboShow_Change(); }); });

    // Takes a function object where buildButtons takes a member pointer, because three of these
    // buttons share markCurrent and differ in the status they pass.
    const auto button = [this](const QString& caption, const QString& name, const QString& tip,
                               const std::function<void()>& handler) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(name);
        made->setToolTip(tip);
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, [handler] { Dispatch::run(handler); });
        return made;
    };
    cmdAccepted = button(QStringLiteral("Mark &Accepted"), QStringLiteral("cmdAccepted"),
                         QStringLiteral("The customer accepted this proposal today"),
                         [this] { markCurrent(ProposalStatus::Accepted); });
    cmdDeclined = button(QStringLiteral("Mark Dec&lined"), QStringLiteral("cmdDeclined"),
                         QStringLiteral("The customer declined this proposal today"),
                         [this] { markCurrent(ProposalStatus::Declined); });
    // Open to the user is the status Printed in the book: the proposal is out and has no answer.
    cmdReopen = button(QStringLiteral("Mark Ope&n"), QStringLiteral("cmdReopen"),
                       QStringLiteral("This proposal awaits an answer again"),
                       [this] { markCurrent(ProposalStatus::Printed); });
    cmdEmail = button(QStringLiteral("&E-mail..."), QStringLiteral("cmdEmail"),
                      QStringLiteral("Writes the page as a PDF file and starts a message with it "
                                     "in your mail program"),
                      [this] { cmdEmail_Click(); });
    cmdPayments = button(QStringLiteral("Pa&yments..."), QStringLiteral("cmdPayments"),
                         QStringLiteral("The payments of this accepted proposal, and the money "
                                        "received"),
                         [this] { cmdPayments_Click(); });

    table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(table, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showContextMenu(at); });

    menuBar = new QMenuBar(this);
    // Keeps the bar inside this window on desktops that would otherwise move it to a menu bar
    // shared by the whole screen.
    menuBar->setNativeMenuBar(false);
    QMenu* mnuFile = menuBar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction* mnuExport = mnuFile->addAction(QStringLiteral("E&xport..."));
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    connect(mnuExport, &QAction::triggered, this,
            [this] { Dispatch::run([this] { mnuExport_Click(); }); });
    QAction* mnuPaymentsDue = mnuFile->addAction(QStringLiteral("Payments &Due..."));
    mnuPaymentsDue->setObjectName(QStringLiteral("mnuPaymentsDue"));
    connect(mnuPaymentsDue, &QAction::triggered, this,
            [this] { Dispatch::run([this] { mnuPaymentsDue_Click(); }); });
    QAction* mnuBookLocation = mnuFile->addAction(QStringLiteral("Book &Location..."));
    mnuBookLocation->setObjectName(QStringLiteral("mnuBookLocation"));
    connect(mnuBookLocation, &QAction::triggered, this,
            [this] { Dispatch::run([this] { mnuBookLocation_Click(); }); });
    mnuFile->addSeparator();
    QAction* mnuClose = mnuFile->addAction(QStringLiteral("&Close"));
    connect(mnuClose, &QAction::triggered, this, &QDialog::reject);
}

// Show and the search text work together: after a new choice here, selectFirstMatch still looks at
// the number typed in the search box.
void ProposalsWindow::cboShow_Change() {
    // Cleared before the filter changes, for the reason given in txtSearch_Change;
    // selectFirstMatch chooses a row again afterwards.
    table->selectionModel()->clearCurrentIndex();
    m_filter->setShowFilter(ShowFilter(cboShow->currentData().toInt()));
    selectFirstMatch();
    showCount();
    enableButtons();
}

// Writes the new status to the book and then to the row in the list. An exception from the book
// leaves before the list is touched, so the two do not drift apart.
void ProposalsWindow::markCurrent(ProposalStatus status) {
    const int row = currentSourceRow();
    if (row < 0) {
        Beep();
        return;
    }
    const int number = m_model->proposalAt(row).number;
    // The row found above is still good after this call: a book comes back only if the list was
    // not read again, and in the other case the method ends.
    ProposalBook* book = listedBook();
    if (!book)
        return;
    // Asked once, so that the book and the list get the same day even around midnight.
    const QDate today = Today();
    const BookChange marked = book->setStatus(number, status, today);
    // Just the two answers have a day of their own. Marking a proposal open again passes an empty
    // date, which takes the former answer's day out of the list.
    const bool dated = status == ProposalStatus::Accepted || status == ProposalStatus::Declined;
    m_model->setStatusAt(row, status, dated ? today : QDate());
    showCount();
    enableButtons();
    const QString word = status == ProposalStatus::Accepted   ? QStringLiteral("accepted")
                         : status == ProposalStatus::Declined ? QStringLiteral("declined")
                                                              : QStringLiteral("open");
    // The change itself has been made by now; what failed is the copy that follows it. The message
    // therefore begins with what was done, so that nobody does it a second time.
    if (!marked.copyFollowed())
        MsgBox(
            marked.copyFailureMessage(
                QStringLiteral("Proposal %1 is now marked %2 in the book").arg(number).arg(word)),
            BookTitle);
}

void ProposalsWindow::cmdPayments_Click() {
    const std::optional<Proposal> proposal = currentProposal();
    if (!proposal)
        return;
    // The button was enabled by the status in the list, whereas this one has just been loaded from
    // the book, and a colleague may have changed it in between.
    if (proposal->status != ProposalStatus::Accepted) {
        Beep();
        return;
    }
    PaymentsDialog dialog(*proposal, this);
    dialog.exec();
}

// The page goes to the mail program; a proposal that never reached the customer is open
// from now on, and the book records that it went by e-mail.
void ProposalsWindow::cmdEmail_Click() {
    const std::optional<Proposal> proposal = currentProposal();
    // Without a message started there is nothing to record, and the book stays as it was.
    if (!proposal || !SendProposalByEmail(*proposal).started)
        return;
    const QString done =
        QStringLiteral("Proposal %1 is recorded as sent by e-mail").arg(proposal->number);
    // Recorded in the book the proposal came from: another one (the office book reached or
    // lost meanwhile) may hold another proposal under its number.
    ProposalBook* book = listedBook();
    if (!book)
        return;
    BookChange recorded =
        book->recordEvent(proposal->number, {ProposalEvent::Kind::Email, Today(), QString()});
    // Limited to these two statuses: an accepted or declined proposal sent once more must keep its
    // answer.
    if (proposal->status == ProposalStatus::NotPrinted ||
        proposal->status == ProposalStatus::PrintFailed) {
        const BookChange opened = book->setStatus(proposal->number, ProposalStatus::Printed);
        // Two changes, at most one message. A failed copy of the second takes the place of the
        // first result, while a success leaves an earlier failure to be told.
        if (!opened.copyFollowed())
            recorded = opened;
        // Looked up by number, as the list may have been read again while the message was
        // prepared. A proposal no longer listed gives a negative row and needs no change here.
        const int row = m_model->rowOfNumber(proposal->number);
        if (row >= 0)
            m_model->setStatusAt(row, ProposalStatus::Printed);
        enableButtons();
    }
    if (!recorded.copyFollowed())
        MsgBox(recorded.copyFailureMessage(done), BookTitle);
}

void ProposalsWindow::mnuBookLocation_Click() {
    QString now;
    // The dialog must open even if the book does not, since choosing another place may be the
    // cure. The failure is shown in it where the place would stand.
    try {
        now = TheBook().place();
    } catch (const RuntimeError& failure) {
        now = QStringLiteral("not open (%1)").arg(failure.description());
    }
    BookLocationDialog dialog(ConfiguredServer(), now, this);
    // Confirming the same place changes nothing, which spares the settings a write and the user a
    // new reading of the list.
    if (dialog.exec() != QDialog::Accepted || dialog.chosen() == ConfiguredServer())
        return;
    SetConfiguredServer(dialog.chosen());
    reload();
}

// Gives the book in use if it is still the one the list was read from. Null means the user has
// already been told why, either that the book did not open or that it is another one now; callers
// just stop. No number from the list may be used on a book obtained in another way without the
// same check of generations.
ProposalBook* ProposalsWindow::listedBook() {
    ProposalBook* book = nullptr;
    if (!Dispatch::runShowingFailure([&] { book = &TheBook(); }))
        return nullptr;
    if (book->generation() == m_listedGeneration)
        return book;
    // The office book reached again, or found away: the numbers in the list may be the
    // other book's.
    const QString place = book->place();
    reload();
    MsgBox(QStringLiteral("The proposal book in use is now %1. The list has been read again: "
                          "choose the proposal again.")
               .arg(place),
           BookTitle);
    // Null even though the list is fresh: the command was meant for a row of the old list, and the
    // same number may be someone else's proposal in this one.
    return nullptr;
}

// Runs at each full reading. A book without a notifier is left alone, and the comparison with
// m_listeningTo keeps one notifier from being connected twice, which would report its changes
// double.
void ProposalsWindow::listenToOthers(ProposalBook& book) {
    QSqlDriver* notifier = book.changeNotifier();
    if (!notifier || notifier == m_listeningTo)
        return;
    m_listeningTo = notifier;
    if (!m_othersChanged) {
        // A burst of changes (an import, a colleague's busy minute) is read once.
        m_othersChanged = new QTimer(this);
        m_othersChanged->setSingleShot(true);
        m_othersChanged->setInterval(250);
        connect(m_othersChanged, &QTimer::timeout, this, [this] { readOthersChanges(); });
    }
    connect(notifier, &QSqlDriver::notification, this,
            [this](const QString&, QSqlDriver::NotificationSource source, const QVariant& said) {
                // Changes made over this connection are passed over, since the command that made
                // them updates the list itself.
                if (source != QSqlDriver::OtherSource)
                    return;
                const QList<int> numbers = ServerBook::changedNumbers(said.toString());
                // A notice that names no proposals could mean any change, so it is remembered as a
                // demand for a full reload.
                if (numbers.isEmpty())
                    m_othersChangedAnything = true;
                m_othersChangedNumbers += numbers;
                // Starting a running timer begins its wait afresh. Notices at 0, 100 and 200
                // milliseconds lead to one reading at 450, with the numbers of all three.
                m_othersChanged->start();
            });
}

void ProposalsWindow::readOthersChanges() {
    // Both collections are emptied before the reading begins, so what is heard during it gathers
    // for the next round and is not lost.
    const QList<int> numbers = std::exchange(m_othersChangedNumbers, {});
    if (std::exchange(m_othersChangedAnything, false) || !readAgainOnly(numbers))
        reload();
}

// Refreshes just the named proposals, which spares a big book a full reading. False asks the
// caller for a full reload and may come after the filter has taken its part in, which is why that
// answer must not be ignored.
bool ProposalsWindow::readAgainOnly(const QList<int>& numbers) {
    ProposalBook* book = TheBookAsItIs();
    if (!book || book->generation() != m_listedGeneration)
        return false;
    // The number is noted before anything changes: rows can shift as proposals come and go, and
    // the row index alone would then point at another one.
    const int currentRow = currentSourceRow();
    const int currentNumber = currentRow >= 0 ? m_model->proposalAt(currentRow).number : 0;
    try {
        // The filter goes first, and if it declines the model is not asked at all.
        if (!m_filter->proposalsChanged(*book, numbers) || !m_model->readAgain(*book, numbers))
            return false;
    } catch (const RuntimeError&) {
        // Read whole instead, which connects anew or tells what failed.
        return false;
    }
    // The current proposal stays current; one deleted leaves no row current rather than
    // putting its neighbour under the user's keys.
    if (currentNumber > 0 && (currentSourceRow() < 0 ||
                              m_model->proposalAt(currentSourceRow()).number != currentNumber)) {
        makeCurrent(currentNumber);
    } else if (currentNumber == 0) {
        // Reached with no row current beforehand, for instance in a list that was empty until a
        // colleague kept the first proposal.
        selectFirstRowIfNone();
    }
    showCount();
    enableButtons();
    // Needed even if the current row did not move: no signal comes in that case, yet its events
    // may be what changed.
    showHistory();
    return true;
}

void ProposalsWindow::mnuPaymentsDue_Click() {
    PaymentsDueDialog dialog(this);
    dialog.exec();
}

void ProposalsWindow::mnuExport_Click() {
    // Suggests a name with the day in it, such as "Proposals 2027-01-05.csv", so that exports of
    // different days do not replace one another and sort by date.
    const QString proposed =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
            .filePath(QStringLiteral("Proposals %1.csv").arg(Today().toString(Qt::ISODate)));
    const QString path = desktop().chooseSaveFile(QStringLiteral("Export the Proposal Book"),
                                                  proposed, QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    if (App::IsDataFolderFile(path)) {
        MsgBox(QStringLiteral("The proposal book was not exported: %1 is a file of Larkspan's "
                              "data folder, and could replace the program's own files.\n\nChoose "
                              "another folder.")
                   .arg(QDir::toNativeSeparators(path)),
               BookTitle);
        return;
    }
    // Holds a path only if the export also wrote a second file with the saved texts; the closing
    // message mentions that file in just that case.
    std::optional<QString> texts;
    try {
        // Files the user chose: a link there is the user's own.
        texts = BookCsv::writeExport(TheBook(), path, Today());
    } catch (const RuntimeError& failure) {
        MsgBox(
            QStringLiteral("The proposal book could not be exported.\n\n%1").arg(failure.message()),
            BookTitle);
        return;
    }
    QString told = QStringLiteral("The proposal book has been exported to\n%1")
                       .arg(QDir::toNativeSeparators(path));
    if (texts)
        told +=
            QStringLiteral("\n\nIts saved texts are in\n%1").arg(QDir::toNativeSeparators(*texts));
    MsgBox(told, BookTitle);
}

void ProposalsWindow::showContextMenu(const QPoint& at) {
    const QModelIndex index = table->indexAt(at);
    if (!index.isValid())
        return;
    // The row under the mouse is made current first, because the commands act on the current row.
    // The change signal runs at once, so the buttons already have the state for this row when the
    // menu copies it below.
    table->setCurrentIndex(index);
    table->selectRow(index.row());
    QMenu menu(this);
    // The menu mirrors the buttons, text and enabled state included, and a choice clicks the
    // button. The rules for when a command applies thus stay in enableButtons alone.
    for (QPushButton* button : {cmdAccepted, cmdDeclined, cmdReopen, cmdPayments, cmdEmail}) {
        QAction* action = menu.addAction(button->text());
        action->setEnabled(button->isEnabled());
        connect(action, &QAction::triggered, button, &QPushButton::click);
    }
    // The position counts from the table's viewport, below the header, so that is the widget to
    // convert it from.
    menu.exec(table->viewport()->mapToGlobal(at));
}

void ProposalsWindow::reload() {
    // The current proposal stays current, found again by its number: a list read again (a
    // colleague's change heard) must never put another proposal under the user's keys.
    const int currentRow = currentSourceRow();
    const int currentNumber = currentRow >= 0 ? m_model->proposalAt(currentRow).number : 0;
    const int listedGeneration = m_listedGeneration;
    // 0 stands for no book listed. It holds until a book is in hand, so a reading that fails does
    // not leave the old generation vouching for an empty list.
    m_listedGeneration = 0;
    const bool read = Dispatch::runShowingFailure([&] {
        // A connection lost since the last reading (the server restarted) is made anew once.
        UseTheBook([&](ProposalBook& book) {
            const QString notice = book.takeOpeningNotice();
            if (!notice.isEmpty())
                MsgBox(notice, BookTitle);
            // Set before the rows are read, because the model's way to the book, given in the
            // constructor, compares with this value. All of this block may run a second time after
            // a lost connection, so it has to bear repeating.
            m_listedGeneration = book.generation();
            m_model->read(book);
            listenToOthers(book);
            // Said plainly which book the list is: this computer's standing in for the
            // office book holds the office's proposals only as they were.
            setWindowTitle(ConfiguredServer() && !book.isOnServer()
                               ? QStringLiteral("Proposals - this computer's book (the office "
                                                "book cannot be reached)")
                               : QStringLiteral("Proposals"));
        });
    });
    // Rows of a reading that failed are taken away, as they could no longer be matched to a book.
    if (!read)
        m_model->clear();
    // The search done again on what was read; its index made while the window waits.
    Dispatch::runShowingFailure([&] { m_filter->rowsReadAgain(); });
    // The number is looked for again only if the same book was read. If the office book with
    // proposal 120 current gave way to this computer's book, 120 may be another customer there,
    // and the first row is chosen instead.
    if (currentNumber > 0 && m_listedGeneration == listedGeneration && m_listedGeneration != 0) {
        makeCurrent(currentNumber);
    } else {
        selectFirstRowIfNone();
    }
    showCount();
    enableButtons();
}

// Looks the proposal up by number and makes its row current and selected, if the filter shows it.
void ProposalsWindow::makeCurrent(int number) {
    // Gone (deleted meanwhile, or hidden now): no row is current rather than another.
    table->selectionModel()->clearCurrentIndex();
    // Cleared as well as the current index: the selection is what the user sees marked, while the
    // commands go by the current index, and the two must agree.
    table->clearSelection();
    const int row = m_model->rowOfNumber(number);
    // A proposal the filter hides maps to an invalid index, just like one that is not in the
    // model.
    const QModelIndex shown =
        row >= 0 ? m_filter->mapFromSource(m_model->index(row, 0)) : QModelIndex();
    if (shown.isValid()) {
        table->setCurrentIndex(shown);
        table->selectRow(shown.row());
    }
}

void ProposalsWindow::txtSearch_Change() {
    // The first match becomes the current row; without one meanwhile, the table does not
    // look for the next current row at every row the search takes away.
    table->selectionModel()->clearCurrentIndex();
    try {
        m_filter->setSearchText(txtSearch->text());
    } catch (...) {
        // A search that fails must not leave the window without a current row, as the index was
        // cleared above. The exception then goes on to the caller.
        selectFirstRowIfNone();
        enableButtons();
        throw;
    }
    selectFirstMatch();
    showCount();
    enableButtons();
}

// The best guess at what was looked for: the first match.
void ProposalsWindow::selectFirstMatch() {
    // What m_firstMatch can hold: a positive number is the proposal the search offered, 0 means it
    // found none, and -1, set in eventFilter, means the user has taken the offer.
    m_firstMatch = 0;
    if (m_filter->rowCount() == 0)
        return;
    // A proposal's number typed is the proposal looked for, before the others whose name,
    // price or telephone hold those digits; else the first row shown.
    bool isNumber = false;
    // The whole text must be a number: "1250" is looked up as a proposal, "12 Main" is not. A
    // number that is not listed, or is hidden by Show, falls back to the first row.
    const int number = txtSearch->text().trimmed().toInt(&isNumber);
    const int numbered = isNumber && number > 0 ? m_model->rowOfNumber(number) : -1;
    const QModelIndex exact =
        numbered >= 0 ? m_filter->mapFromSource(m_model->index(numbered, 0)) : QModelIndex();
    const QModelIndex chosen = exact.isValid() ? exact : m_filter->index(0, 0);
    table->setCurrentIndex(chosen);
    table->selectRow(chosen.row());
    // The first row shown is brought into view by going to the top, whereas a proposal found by
    // number may lie anywhere in the sorted list.
    if (exact.isValid())
        table->scrollTo(chosen);
    else
        table->scrollToTop();
    const int row = currentSourceRow();
    m_firstMatch = row >= 0 ? m_model->proposalAt(row).number : 0;
}

void ProposalsWindow::searchWentOn() {
    // The first match stays the current row as more is found, unless the user chose
    // another row meanwhile.
    const int row = currentSourceRow();
    // The current row counts as the user's own if it differs from the offer. After a first Down
    // m_firstMatch is -1, which no proposal number equals, so an accepted row counts as chosen
    // too.
    const bool chosen = row >= 0 && m_model->proposalAt(row).number != m_firstMatch;
    // Matches found later can sort above the offered row. If it slid from row 0 to row 3, the
    // offer is made again from the top; if it is still at row 0, there is nothing to do. Having no
    // current row counts as -1 and leads to a choice as well.
    if (!chosen && table->currentIndex().row() != 0)
        selectFirstMatch();
    showCount();
    enableButtons();
}

// With 120 proposals read and 3 shown the label says "3 of 120", and "3 of 120, searching…" while
// the search runs. The total grows as the rest of a large book arrives, since new rows in the
// model call this too.
void ProposalsWindow::showCount() {
    const int shown = m_filter->rowCount();
    const int all = m_model->rowCount();
    QString count;
    if (all == 0)
        count = QStringLiteral("No proposals yet");
    else if (shown == all)
        count = all == 1 ? QStringLiteral("1 proposal") : QStringLiteral("%1 proposals").arg(all);
    else
        count = QStringLiteral("%1 of %2").arg(shown).arg(all);
    switch (m_filter->searchState()) {
    case ProposalFilter::SearchState::Done:
        break;
    case ProposalFilter::SearchState::Searching:
        count += QStringLiteral(", searching\u2026");
        break;
    case ProposalFilter::SearchState::Stopped:
        count += QStringLiteral(", search stopped");
        break;
    }
    lblCount->setText(count);
}

// Leaves an existing current row alone, and does nothing in an empty list.
void ProposalsWindow::selectFirstRowIfNone() {
    if (table->currentIndex().isValid() || m_filter->rowCount() == 0)
        return;
    table->setCurrentIndex(m_filter->index(0, 0));
    table->selectRow(0);
}

void ProposalsWindow::enableButtons() {
    const bool hasRow = table->currentIndex().isValid();
    for (QPushButton* button : {cmdOpen, cmdReprint, cmdPreview, cmdSavePdf, cmdDelete})
        button->setEnabled(hasRow);
    const int row = currentSourceRow();
    // The status without a row is just a filler; hasRow keeps it from enabling anything.
    const ProposalStatus status =
        row >= 0 ? m_model->proposalAt(row).status : ProposalStatus::NotPrinted;
    // A printed proposal offers Accepted and Declined. An accepted one offers Declined, Open and
    // Payments, a declined one Accepted and Open. The mark a proposal already has is not offered
    // again.
    cmdAccepted->setEnabled(hasRow && status != ProposalStatus::Accepted);
    cmdDeclined->setEnabled(hasRow && status != ProposalStatus::Declined);
    cmdReopen->setEnabled(
        hasRow && (status == ProposalStatus::Accepted || status == ProposalStatus::Declined));
    cmdPayments->setEnabled(hasRow && status == ProposalStatus::Accepted);
    cmdEmail->setEnabled(hasRow);
}

// What became of the current proposal after it was made, as the book keeps it: "Reprinted
// as Duplicate on 1/5/2027, as File Copy on 2/1/2027".
void ProposalsWindow::showHistory() {
    const int row = currentSourceRow();
    if (row < 0) {
        lblHistory->clear();
        return;
    }
    QList<ProposalEvent> events;
    QList<ProposalChange> changes;
    // Runs whenever the user moves to another row, so a failure is written in the label; a message
    // box at each row would make the list unusable.
    try {
        ProposalBook& book = TheBook();
        // Not the book of the list: its numbers may be another proposal's.
        if (book.generation() != m_listedGeneration) {
            lblHistory->clear();
            return;
        }
        events = book.events(m_model->proposalAt(row).number);
        changes = book.changes(m_model->proposalAt(row).number);
    } catch (const RuntimeError& failure) {
        lblHistory->setText(
            QStringLiteral("Its reprints could not be read: %1.").arg(failure.description()));
        return;
    }
    // Events are sorted by kind into these lists, and any kind without a list of its own sets
    // waiting. A new kind of event therefore needs a branch here, or it will be told as waiting
    // for the office book.
    QStringList reprints, emails, removed;
    bool waiting = false;
    for (const ProposalEvent& event : events) {
        // An event without a valid date leaves the day empty.
        const QString day = event.date.isValid() ? shortDateText(event.date) : QString();
        if (event.kind == ProposalEvent::Kind::Reprint)
            reprints << QStringLiteral("as %1 on %2").arg(event.detail, day);
        else if (event.kind == ProposalEvent::Kind::Email)
            emails << day;
        else if (event.kind == ProposalEvent::Kind::ReceiptRemoved)
            removed << day;
        else
            waiting = true;
    }
    // The line always starts with the reprints, and the other parts join only if there is
    // something to tell. One reprint and one message give "Reprinted as Duplicate on 1/5/2027;
    // sent by e-mail on 1/6/2027."
    QStringList told{reprints.isEmpty() ? QStringLiteral("Not reprinted")
                                        : QStringLiteral("Reprinted ") + reprints.join(u", ")};
    if (!emails.isEmpty())
        told << QStringLiteral("sent by e-mail on ") + emails.join(u", ");
    if (!removed.isEmpty())
        told << QStringLiteral("money received taken back on ") + removed.join(u", ");
    if (waiting)
        told << QStringLiteral("waiting for the office book");
    // In the office book, who kept it, and who changed it last.
    auto said = [](const ProposalChange& change) {
        // The three values go in together, so a percent sign in a login is not taken for a
        // placeholder. The time is turned to local time before the day is cut out, or a change
        // late in the evening could show a neighbouring day.
        return QStringLiteral("%1 by %2 on %3")
            .arg(change.words(), change.login, shortDateText(change.at.toLocalTime().date()));
    };
    if (!changes.isEmpty())
        told << said(changes.first());
    // With a single change, first and last are the same and it would be told twice.
    if (changes.size() > 1)
        told << QStringLiteral("last ") + said(changes.last());
    lblHistory->setText(told.join(QStringLiteral("; ")) + u'.');
}

// Row of the current proposal in the model, or -1 without one. Sorting and filtering make it
// differ from the row in the table: the top row shown may be row 57 of the model.
int ProposalsWindow::currentSourceRow() const {
    const QModelIndex index = table->currentIndex();
    return index.isValid() ? m_filter->mapToSource(index).row() : -1;
}

// Loads the current proposal whole from the book, as the list may be older than what the book
// holds. An empty result has already been answered with a beep or a message, so callers simply
// return.
std::optional<Proposal> ProposalsWindow::currentProposal() {
    const int row = currentSourceRow();
    if (row < 0) {
        Beep();
        return std::nullopt;
    }
    // The number is taken before listedBook, which may read the list again and so make the row
    // meaningless.
    const int number = m_model->proposalAt(row).number;
    ProposalBook* book = listedBook();
    if (!book)
        return std::nullopt;
    std::optional<Proposal> proposal = book->load(number);
    if (!proposal) {
        MsgBox(QStringLiteral("Proposal %1 is no longer in the book.").arg(number), BookTitle);
        // The list still showed a proposal that is gone, so it is out of date and is read again.
        reload();
    }
    return proposal;
}

void ProposalsWindow::cmdOpen_Click() {
    const std::optional<Proposal> proposal = currentProposal();
    if (!proposal)
        return;
    // A proposal left with Menu stays whole in the hidden form; Open would replace it.
    if (const std::optional<QString> unfinished = Navigate().unfinishedProposalCustomer()) {
        // An unfinished proposal can exist before its customer has a name, hence the question
        // without one.
        const QString question =
            unfinished->isEmpty()
                ? QStringLiteral("Replace the unfinished proposal?")
                : QStringLiteral("Replace the unfinished proposal for %1?").arg(*unfinished);
        if (!AskYesNo(question, QStringLiteral("Open Proposal"), DefaultAnswer::No))
            return;
    }
    // Closing saves the layout and sets the deletion of this window going. What follows uses just
    // the local copy of the proposal and none of the members.
    close();
    Navigate().hideMainMenu();
    Navigate().startProposal(*proposal);
}

void ProposalsWindow::cmdReprint_Click() {
    std::optional<Proposal> proposal = currentProposal();
    if (!proposal)
        return;
    ReprintDialog choice(*proposal, this);
    if (choice.exec() != QDialog::Accepted)
        return;
    // A print that was cancelled or failed leaves no trace in the book, neither a reprint nor a
    // new status.
    const PrintOutcome outcome = PrintProposal(*proposal, Navigate().dialog(), choice.copyLabel());
    if (outcome != PrintOutcome::Printed)
        return;
    // Recorded in the book the proposal came from, as it still is after the dialogs.
    ProposalBook* book = listedBook();
    if (!book)
        return;
    // A proposal that never reached paper has now.
    QString done;
    // Carries a failed copy from the status change down to the one message at the end, which then
    // speaks of both changes.
    QString copyFailure;
    if (proposal->status == ProposalStatus::NotPrinted ||
        proposal->status == ProposalStatus::PrintFailed) {
        const BookChange written = book->setStatus(proposal->number, ProposalStatus::Printed);
        // Found again by number, since the dialogs left time for the list to be read anew.
        const int row = m_model->rowOfNumber(proposal->number);
        if (row >= 0)
            m_model->setStatusAt(row, ProposalStatus::Printed);
        done =
            QStringLiteral("Proposal %1 is now marked printed, and its reprint kept, in the book");
        copyFailure = written.copyFailure;
    }
    // The book keeps every reprint, with its label and its day.
    const BookChange recorded = book->recordEvent(
        proposal->number, {ProposalEvent::Kind::Reprint, Today(), choice.copyLabel()});
    // The current row has not moved, so no signal refreshes the line; the new reprint would not
    // appear in it without this call.
    showHistory();
    if (done.isEmpty())
        done = QStringLiteral("The reprint of proposal %1 has been kept in the book");
    // A failure from the status change is kept; the one from recording the reprint counts only if
    // there was none before.
    if (copyFailure.isEmpty())
        copyFailure = recorded.copyFailure;
    // The copy in Backup failing is told once, for both changes.
    if (!copyFailure.isEmpty())
        MsgBox(BookChange{copyFailure}.copyFailureMessage(done.arg(proposal->number)), BookTitle);
}

void ProposalsWindow::cmdPreview_Click() {
    if (const std::optional<Proposal> proposal = currentProposal())
        PreviewProposal(*proposal);
}

void ProposalsWindow::cmdSavePdf_Click() {
    if (const std::optional<Proposal> proposal = currentProposal())
        SaveProposalAsPdf(*proposal);
}

void ProposalsWindow::cmdDelete_Click() {
    const int row = currentSourceRow();
    if (row < 0) {
        Beep();
        return;
    }
    // A reference into the model, good until the list changes. The number and the name are copied
    // out before the question, because the list may be read again while it is up.
    const ProposalRow& proposal = m_model->proposalAt(row);
    const int number = proposal.number;
    // Line breaks and runs of spaces become single spaces, so the name fits into the sentence. It
    // is put in after the number, so a "%1" inside a name is not replaced.
    QString customer = proposal.customerName().toString().simplified();
    const QString question =
        customer.isEmpty()
            ? QStringLiteral(
                  "Delete proposal %1 from the book?\n\nA deleted proposal cannot be brought back.")
                  .arg(number)
            : QStringLiteral("Delete proposal %1 for %2 from the book?\n\nA deleted proposal "
                             "cannot be brought back.")
                  .arg(number)
                  .arg(customer);
    if (!AskYesNo(question, QStringLiteral("Delete Proposal"), DefaultAnswer::No))
        return;
    ProposalBook* book = listedBook();
    if (!book)
        return;
    // The book goes first: if removing fails with an exception, the row stays in the list.
    const BookChange removed = book->remove(number);
    // Read before the row is taken out, since the table may move its current row as soon as that
    // happens.
    const int filteredRow = table->currentIndex().row();
    // The list may have been read again while the question was up (a colleague's change).
    if (const int rowNow = m_model->rowOfNumber(number); rowNow >= 0)
        m_model->removeProposalAt(rowNow);
    // The focus stays in the table, on the row that took the deleted one's place.
    if (m_filter->rowCount() > 0) {
        // Deleting row 2 of 5 leaves 4 rows and makes row 2 current, the former row 3. Deleting
        // the last, row 4, gives the smaller of 4 and 3, so the new last row is taken.
        const int next = qMin(filteredRow, m_filter->rowCount() - 1);
        table->setCurrentIndex(m_filter->index(next, 0));
        table->selectRow(next);
    }
    showCount();
    enableButtons();
    if (!removed.copyFollowed())
        MsgBox(removed.copyFailureMessage(
                   QStringLiteral("Proposal %1 has been deleted from the book").arg(number)),
               BookTitle);
}
