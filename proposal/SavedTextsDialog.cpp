/*
 * Lists the book's saved texts that match the search box, shows the current one and lets it be
 * inserted, renamed or deleted. The list widget and m_texts are filled side by side, so one row
 * number serves both. Renaming and deleting write to the book first and then read the list afresh
 * from it. Insert changes nothing in the book: it copies the text to m_chosen and accepts the
 * dialog, and the caller reads the copy afterwards.
 */
#include "SavedTextsDialog.h"

#include "BookInUse.h"
#include "Desktop.h"
#include "Dispatch.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Title = QStringLiteral("Saved Texts");
} // namespace

SavedTextsDialog::SavedTextsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(Title);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setClearButtonEnabled(true);
    auto* searchCaption = new QLabel(QStringLiteral("&Search:"), this);
    searchCaption->setBuddy(txtSearch);
    lstTexts = new QListWidget(this);
    lstTexts->setObjectName(QStringLiteral("lstTexts"));
    lstTexts->setAccessibleName(QStringLiteral("Saved texts"));
    txtShown = new QPlainTextEdit(this);
    txtShown->setObjectName(QStringLiteral("txtShown"));
    txtShown->setReadOnly(true);
    txtShown->setAccessibleName(QStringLiteral("The saved text"));
    // Tab passes over the read-only text, while a click still lets the user select and copy from
    // it.
    txtShown->setFocusPolicy(Qt::ClickFocus);

    auto* buttons = new QDialogButtonBox(this);
    cmdInsert = buttons->addButton(QStringLiteral("&Insert"), QDialogButtonBox::AcceptRole);
    cmdInsert->setObjectName(QStringLiteral("cmdInsert"));
    cmdInsert->setDefault(true);
    cmdRename = buttons->addButton(QStringLiteral("Re&name..."), QDialogButtonBox::ActionRole);
    cmdRename->setObjectName(QStringLiteral("cmdRename"));
    cmdDelete = buttons->addButton(QStringLiteral("&Delete"), QDialogButtonBox::ActionRole);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("cmdClose"));
    // The button box's accepted signal is left unconnected: only cmdInsert_Click accepts the
    // dialog, and only with a text in m_chosen.
    connect(cmdInsert, &QPushButton::clicked, this,
            [this] { Dispatch::run([this] { cmdInsert_Click(); }); });
    connect(cmdRename, &QPushButton::clicked, this,
            [this] { Dispatch::run([this] { cmdRename_Click(); }); });
    connect(cmdDelete, &QPushButton::clicked, this,
            [this] { Dispatch::run([this] { cmdDelete_Click(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(lstTexts, &QListWidget::currentRowChanged, this, [this] { showCurrent(); });
    connect(lstTexts, &QListWidget::itemActivated, this,
            [this] { Dispatch::run([this] { cmdInsert_Click(); }); });

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchCaption);
    searchRow->addWidget(txtSearch, 1);
    auto* lists = new QHBoxLayout;
    lists->addWidget(lstTexts, 1);
    lists->addWidget(txtShown, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addLayout(lists, 1);
    layout->addWidget(buttons);
    setTabOrder(txtSearch, lstTexts);
    resize(560, 320);
    // Comes after all widgets are made, since it fills the list and the text box and enables the
    // buttons.
    reload();
    txtSearch->setFocus();
}

void SavedTextsDialog::reload(const QString& keepName) {
    // Taken before anything is cleared, because current() points into m_texts. Without a keepName
    // the row selected now is looked for again, so typing in the search box does not lose it.
    const QString wanted = keepName.isEmpty() && current() ? current()->name : keepName;
    const ProposalSearch search(txtSearch->text());
    // Emptied before the widget: if clearing the list signals a row change, showCurrent finds no
    // text instead of an outdated one.
    m_texts.clear();
    lstTexts->clear();
    for (const ProposalBook::SavedText& text : TheBook().savedTexts()) {
        // The book's search rule, on the text's name and what it says.
        ProposalSummary asFound;
        asFound.customer.name = text.name;
        asFound.body = text.body;
        if (!search.matches(asFound))
            continue;
        // Appended before the row can be selected, since selecting it runs showCurrent, which
        // reads m_texts at that row.
        m_texts.append(text);
        lstTexts->addItem(text.name);
        if (text.name == wanted)
            lstTexts->setCurrentRow(lstTexts->count() - 1);
    }
    if (lstTexts->currentRow() < 0 && lstTexts->count() > 0)
        lstTexts->setCurrentRow(0);
    // Called even when no row change was signalled, as when nothing matches; the text is then
    // blanked and the buttons are disabled.
    showCurrent();
}

// The pointer is good only until the next reload, which refills m_texts.
const ProposalBook::SavedText* SavedTextsDialog::current() const {
    const int row = lstTexts->currentRow();
    return row >= 0 && row < m_texts.size() ? &m_texts[row] : nullptr;
}

void SavedTextsDialog::showCurrent() {
    const ProposalBook::SavedText* text = current();
    txtShown->setPlainText(text ? text->body : QString());
    for (QPushButton* button : {cmdInsert, cmdRename, cmdDelete})
        button->setEnabled(text != nullptr);
}

void SavedTextsDialog::cmdInsert_Click() {
    if (const ProposalBook::SavedText* text = current()) {
        m_chosen = *text;
        accept();
    } else {
        Beep();
    }
}

void SavedTextsDialog::cmdRename_Click() {
    const ProposalBook::SavedText* text = current();
    if (!text)
        return;
    // A copy, because the name is still needed after the input box.
    const QString from = text->name;
    const std::optional<QString> typed =
        desktop().inputBox(QStringLiteral("New name for \"%1\":").arg(from), Title, from);
    // Cancel and a blank answer both end as an empty name. Runs of spaces shrink to one, so "Roof
    // work " becomes "Roof work".
    const QString to = typed ? typed->simplified() : QString();
    if (to.isEmpty() || to == from)
        return;
    const std::optional<BookChange> renamed = TheBook().renameText(from, to);
    if (!renamed) {
        MsgBox(QStringLiteral("A saved text named \"%1\" is there already. Choose another name.")
                   .arg(to),
               Title);
        return;
    }
    // Selects the text under its new name; if the search no longer matches it, the first row is
    // selected.
    reload(to);
    if (!renamed->copyFollowed())
        MsgBox(renamed->copyFailureMessage(
                   QStringLiteral("The text has been renamed \"%1\" in the book").arg(to)),
               Title);
}

void SavedTextsDialog::cmdDelete_Click() {
    const ProposalBook::SavedText* text = current();
    if (!text)
        return;
    // Copied, as reload drops the text that the pointer leads to before the message below uses the
    // name.
    const QString name = text->name;
    if (!AskYesNo(QStringLiteral("Delete the saved text \"%1\"?").arg(name), Title))
        return;
    const BookChange removed = TheBook().removeText(name);
    // The deleted name is no longer found, so the selection falls to the first row left.
    reload();
    if (!removed.copyFollowed())
        MsgBox(removed.copyFailureMessage(
                   QStringLiteral("The text \"%1\" has been deleted from the book").arg(name)),
               Title);
}
