#pragma once

#include "ProposalBook.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The texts kept in the book for reuse: found by name or by what they say, shown, renamed,
// deleted, or chosen to go into the proposal text.
class SavedTextsDialog : public QDialog {
public:
    explicit SavedTextsDialog(QWidget* parent);

    // The text chosen with Insert, once the dialog was accepted.
    std::optional<ProposalBook::SavedText> chosen() const { return m_chosen; }

    QLineEdit* txtSearch = nullptr;
    QListWidget* lstTexts = nullptr;
    QPlainTextEdit* txtShown = nullptr;
    QPushButton* cmdInsert = nullptr;
    QPushButton* cmdRename = nullptr;
    QPushButton* cmdDelete = nullptr;

private:
    void reload(const QString& keepName = {});
    void showCurrent();
    void cmdInsert_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    const ProposalBook::SavedText* current() const;

    QList<ProposalBook::SavedText> m_texts;
    std::optional<ProposalBook::SavedText> m_chosen;
};
