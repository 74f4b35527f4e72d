/*
 * Lets the user choose between the book file on this computer and an office book on a PostgreSQL
 * server, and test, set up or fill the latter first. What counts as the server is the text of
 * txtAddress, read through serverOfFields(); host, port, database and user are a second way to
 * edit it, kept in step by fieldsChanged() and addressTyped(). Testing, setting up and copying
 * each open a ProposalBook for that one action and report in a message box, without touching the
 * choice. Only accept() sets m_chosen, which is empty for this computer.
 */
#include "BookLocationDialog.h"

#include "Desktop.h"
#include "Dispatch.h"
#include "ProposalBook.h"
#include "RuntimeError.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Book Location");

QString proposalsText(qsizetype count) {
    return count == 1 ? QStringLiteral("1 proposal") : QStringLiteral("%1 proposals").arg(count);
}

} // namespace

// `chosen` is the server to start from, or nullopt for this computer; `now` completes the sentence
// "The book is now ...", so it is passed without a full stop.
BookLocationDialog::BookLocationDialog(const std::optional<ServerBook::ServerAddress>& chosen,
                                       const QString& now, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Title);

    optThisComputer = new QRadioButton(QStringLiteral("Th&is computer (the book file in the data "
                                                      "folder)"),
                                       this);
    optThisComputer->setObjectName(QStringLiteral("optThisComputer"));
    optOfficeServer = new QRadioButton(
        QStringLiteral("Office &server (PostgreSQL), shared by every estimator"), this);
    optOfficeServer->setObjectName(QStringLiteral("optOfficeServer"));

    txtHost = new QLineEdit(this);
    txtHost->setObjectName(QStringLiteral("txtHost"));
    spnPort = new QSpinBox(this);
    spnPort->setObjectName(QStringLiteral("spnPort"));
    spnPort->setRange(1, 65535);
    // PostgreSQL's standard port, which stays in place when no server was chosen before.
    spnPort->setValue(5432);
    txtDatabase = new QLineEdit(this);
    txtDatabase->setObjectName(QStringLiteral("txtDatabase"));
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtAddress = new QLineEdit(this);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->setPlaceholderText(QStringLiteral("postgresql://user@host:port/database"));

    auto* server = new QGroupBox(this);
    auto* fields = new QFormLayout(server);
    // The buddy lets the caption's Alt key move the focus to its field.
    auto addField = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, server);
        label->setBuddy(field);
        fields->addRow(label, field);
    };
    addField(QStringLiteral("&Host:"), txtHost);
    addField(QStringLiteral("&Port:"), spnPort);
    addField(QStringLiteral("&Database:"), txtDatabase);
    addField(QStringLiteral("&User:"), txtUser);
    addField(QStringLiteral("Or the &address:"), txtAddress);
    auto* password = new QLabel(QStringLiteral("Larkspan keeps no password. The server's password "
                                               "is read from ~/.pgpass, or from PGPASSWORD."),
                                server);
    password->setWordWrap(true);
    fields->addRow(password);

    cmdTest = new QPushButton(QStringLiteral("&Test Connection"), server);
    cmdTest->setObjectName(QStringLiteral("cmdTest"));
    cmdCopy = new QPushButton(QStringLiteral("Cop&y This Computer's Book to the Server"), server);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdSetUp = new QPushButton(QStringLiteral("Set Up Office &Book"), server);
    cmdSetUp->setObjectName(QStringLiteral("cmdSetUp"));
    cmdSetUp->setToolTip(QStringLiteral("For the owner of the server's database: makes the office "
                                        "book's tables there, or brings them up to date."));
    auto* serverButtons = new QHBoxLayout;
    serverButtons->addWidget(cmdTest);
    serverButtons->addWidget(cmdSetUp);
    serverButtons->addWidget(cmdCopy);
    serverButtons->addStretch();
    fields->addRow(serverButtons);

    lblNow = new QLabel(QStringLiteral("The book is now %1.").arg(now), this);
    lblNow->setObjectName(QStringLiteral("lblNow"));
    lblNow->setWordWrap(true);
    lblNow->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Goes to this class's own accept(), which can keep the dialog open, while Cancel needs
    // nothing beyond QDialog's reject().
    connect(buttons, &QDialogButtonBox::accepted, this, &BookLocationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNow);
    layout->addWidget(optThisComputer);
    layout->addWidget(optOfficeServer);
    layout->addWidget(server);
    layout->addWidget(buttons);

    // Filled before the signals are connected further down, so no handler rewrites the address in
    // the meantime. addressTyped() is called by hand because setText() does not emit textEdited.
    if (chosen) {
        optOfficeServer->setChecked(true);
        txtAddress->setText(chosen->uri());
        addressTyped();
    } else {
        optThisComputer->setChecked(true);
    }
    // Called once by hand, as the choice above was made before toggled was connected. After that
    // the one button's signal is enough: the two exclude each other, so it toggles whichever of
    // them is clicked.
    enableFields();
    connect(optOfficeServer, &QRadioButton::toggled, this, [this] { enableFields(); });
    for (QLineEdit* field : {txtHost, txtDatabase, txtUser})
        connect(field, &QLineEdit::textEdited, this, [this] { fieldsChanged(); });
    // Unlike textEdited, which comes only from the user's typing, valueChanged also comes from
    // setValue(). This is the path that m_filling has to block.
    connect(spnPort, &QSpinBox::valueChanged, this, [this] { fieldsChanged(); });
    connect(txtAddress, &QLineEdit::textEdited, this, [this] { addressTyped(); });
    connect(cmdTest, &QPushButton::clicked, this,
            [this] { Dispatch::run([this] { testConnection(); }); });
    connect(cmdSetUp, &QPushButton::clicked, this,
            [this] { Dispatch::run([this] { setUpOfficeBook(); }); });
    connect(cmdCopy, &QPushButton::clicked, this,
            [this] { Dispatch::run([this] { copyBookToServer(); }); });
}

// Greying the fields out leaves their contents alone, so going to this computer and back loses
// nothing that was typed.
void BookLocationDialog::enableFields() {
    const bool server = optOfficeServer->isChecked();
    for (QWidget* field : std::initializer_list<QWidget*>{txtHost, spnPort, txtDatabase, txtUser,
                                                          txtAddress, cmdTest, cmdSetUp, cmdCopy})
        field->setEnabled(server);
}

// The address follows the four fields, and the four fields follow an address typed whole.
void BookLocationDialog::fieldsChanged() {
    // Set while addressTyped() fills the fields. If the typed address changes the port from 5432
    // to 5433, setValue() calls this method at once, when database and user are still the old
    // ones; without the check, an address made of new and old parts would replace the one being
    // typed.
    if (m_filling)
        return;
    ServerBook::ServerAddress address;
    address.host = txtHost->text().trimmed();
    address.port = spnPort->value();
    address.database = txtDatabase->text().trimmed();
    address.user = txtUser->text().trimmed();
    // Written out even when fields are still empty: whether the address is usable is judged only
    // when serverOfFields() reads it.
    txtAddress->setText(address.uri());
}

void BookLocationDialog::addressTyped() {
    const std::optional<ServerBook::ServerAddress> address =
        ServerBook::ServerAddress::fromUri(txtAddress->text());
    // An address typed halfway does not parse, and the four fields then keep their last values.
    // They can lag behind the address, which is why the actions read txtAddress and not them.
    if (!address)
        return;
    m_filling = true;
    txtHost->setText(address->host);
    spnPort->setValue(address->port);
    txtDatabase->setText(address->database);
    txtUser->setText(address->user);
    m_filling = false;
}

// Reads the address text, not the four fields. With `tell`, a bad address is explained and gets
// the focus before nullopt comes back, so callers just return without a message of their own.
std::optional<ServerBook::ServerAddress> BookLocationDialog::serverOfFields(bool tell) {
    QString problem;
    std::optional<ServerBook::ServerAddress> address =
        ServerBook::ServerAddress::fromUri(txtAddress->text(), &problem);
    if (!address && tell) {
        MsgBox(problem, Title);
        txtAddress->setFocus(Qt::OtherFocusReason);
    }
    return address;
}

void BookLocationDialog::testConnection() {
    const std::optional<ServerBook::ServerAddress> address = serverOfFields(true);
    if (!address)
        return;
    // A test reads and makes nothing: a database without the book yet says so, and who sets
    // it up.
    try {
        ProposalBook office(*address, ProposalBook::Access::ReadOnly);
        // Both values go in with one arg() call. In a chained second call, an escaped slash in the
        // address, %2F, would be taken for the marker %2.
        QString told = QStringLiteral("Larkspan reached the office book on %1. It holds %2.")
                           .arg(address->uri(), proposalsText(office.count()));
        const QString notice = office.takeOpeningNotice();
        if (!notice.isEmpty())
            told += QStringLiteral("\n\n") + notice;
        MsgBox(told, Title);
    } catch (const RuntimeError& failure) {
        // The wording of the failure is part of the test, as the number alone does not single out
        // this case. If the phrase changes where the error is raised, the user gets the plain
        // failure text in place of the advice.
        if (failure.number() == RuntimeError::FileNotFound &&
            failure.description().contains(QLatin1String("no office book yet")))
            MsgBox(QStringLiteral("Larkspan reached the server %1, and there is no office book "
                                  "yet in its database %2. The database's owner sets it up with "
                                  "Set Up Office Book; the other estimators then use it.")
                       .arg(address->uri(), address->database),
                   Title);
        else
            MsgBox(QStringLiteral("%1.\n\n%2").arg(failure.description(), address->uri()), Title);
    }
}

void BookLocationDialog::setUpOfficeBook() {
    const std::optional<ServerBook::ServerAddress> address = serverOfFields(true);
    if (!address)
        return;
    try {
        // Opening the book with Access::SetUp is what sets it up: no other call follows, and the
        // object is only asked for its notice on what happened.
        ProposalBook office(*address, ProposalBook::Access::SetUp);
        MsgBox(office.takeOpeningNotice(), Title);
    } catch (const RuntimeError& failure) {
        // Refused by the server (rather than not reached): making tables is the owner's.
        const QString whose =
            failure.description().contains(QLatin1String("cannot be set up"))
                ? QStringLiteral("\n\nSetting the book up makes tables in the database, which "
                                 "only its owner may do: set it up as the owner (the user who "
                                 "created the database), then choose each estimator's own user.")
                : QString();
        // For other failures `whose` is empty, and the message is just the failure and the
        // address.
        MsgBox(QStringLiteral("%1.%2\n\n%3").arg(failure.description(), whose, address->uri()),
               Title);
    }
}

void BookLocationDialog::copyBookToServer() {
    const std::optional<ServerBook::ServerAddress> address = serverOfFields(true);
    if (!address)
        return;
    if (!AskYesNo(QStringLiteral("Copy every proposal of this computer's book, with its payments "
                                 "received, reprints and e-mails, and every saved text, into the "
                                 "office book on %1?\n\nThis computer's book stays as it is.")
                      .arg(address->uri()),
                  Title))
        return;
    try {
        // This computer's book is opened read-only, which keeps the promise made in the question
        // above. Both books are opened before anything is gathered, so a server that cannot be
        // reached ends the copy here.
        ProposalBook here(ProposalBook::defaultPath(), ProposalBook::defaultBackupPath(),
                          ProposalBook::Access::ReadOnly);
        ProposalBook office(*address);
        QList<ImportedProposal> copying;
        int already = 0;
        for (const ProposalSummary& summary : here.list()) {
            // A proposal that is listed but cannot be loaded is passed over, and counts neither as
            // copied nor as already there.
            std::optional<Proposal> proposal = here.load(summary.number);
            if (!proposal)
                continue;
            // One that is in the office book already (copied before) is not kept twice.
            if (office.numberOfCopy(*proposal) != 0) {
                ++already;
                continue;
            }
            copying.append({*proposal, here.receipts(summary.number), here.events(summary.number)});
        }
        // The numbers are noted before the import, which may write new ones into `copying`.
        // Afterwards the old ones could not be told any more.
        QList<int> wanted;
        for (const ImportedProposal& row : copying)
            wanted << row.proposal.number;
        const QList<ProposalBook::SavedText> texts = here.savedTexts();
        // Proposals and texts go over in a single call. It is made even when `copying` is empty,
        // so saved texts still reach an office book that has all the proposals already.
        const BookChange copied = office.importProposals(copying, texts);
        Q_UNUSED(copied); // the office book has no copy of Larkspan's
        QStringList renumbered;
        // Compares place by place, so `copying` must keep its order through the import. A proposal
        // that was 1041 here and came out as 1203 is told as "1041 is now 1203".
        for (qsizetype i = 0; i < copying.size(); ++i)
            if (copying[i].proposal.number != wanted[i])
                renumbered << QStringLiteral("%1 is now %2")
                                  .arg(wanted[i])
                                  .arg(copying[i].proposal.number);
        QString told = QStringLiteral("%1 copied into the office book on %2, with the saved "
                                      "texts it did not have.")
                           .arg(proposalsText(copying.size()), address->uri());
        if (already > 0)
            told += QStringLiteral(" %1 already there and not copied again.")
                        .arg(already == 1 ? QStringLiteral("1 proposal was")
                                          : QStringLiteral("%1 proposals were").arg(already));
        if (!renumbered.isEmpty())
            told += QStringLiteral("\n\nThe office book had these numbers already, so they were "
                                   "given new ones: %1.")
                        .arg(renumbered.join(QStringLiteral(", ")));
        MsgBox(told, Title);
    } catch (const RuntimeError& failure) {
        // "Nothing was copied" holds only while importProposals() is the one writing step above
        // and leaves nothing behind when it throws. A second writing step, or a call after the
        // import that can throw, would make the message untrue.
        MsgBox(QStringLiteral("This computer's book could not be copied to the server: %1. "
                              "Nothing was copied.\n\n%2")
                   .arg(failure.description(), failure.path()),
               Title);
    }
}

void BookLocationDialog::accept() {
    if (optThisComputer->isChecked()) {
        m_chosen.reset();
    } else {
        m_chosen = serverOfFields(true);
        // Returning without QDialog::accept() keeps the dialog open, with the address in focus for
        // correction. m_chosen is then empty just as it is for this computer, so its value means
        // something only after the dialog was accepted.
        if (!m_chosen)
            return;
    }
    QDialog::accept();
}
