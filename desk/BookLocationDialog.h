#pragma once

#include "ServerBook.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Where the proposal book is kept: in this computer's file, or as the office book on a
// PostgreSQL server that the estimators of a business share. The server is given by host,
// port, database and user, or by one connection address; Larkspan keeps no password (libpq
// reads ~/.pgpass and PGPASSWORD). Test Connection tries the server without choosing it;
// Set Up Office Book makes the book's tables there (the database owner's work, never done by
// using the book);
// Copy This Computer's Book to the Server puts this computer's proposals, their payments
// and the saved texts into the office book in one transaction. OK keeps the choice in
// Larkspan.ini.
class BookLocationDialog : public QDialog {
public:
    // `now`: where the book is now, in plain words.
    BookLocationDialog(const std::optional<ServerBook::ServerAddress>& chosen, const QString& now,
                       QWidget* parent);

    // The choice made: a server, or none for this computer.
    std::optional<ServerBook::ServerAddress> chosen() const { return m_chosen; }

    QRadioButton* optThisComputer = nullptr;
    QRadioButton* optOfficeServer = nullptr;
    QLineEdit* txtHost = nullptr;
    QSpinBox* spnPort = nullptr;
    QLineEdit* txtDatabase = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtAddress = nullptr;
    QPushButton* cmdTest = nullptr;
    QPushButton* cmdSetUp = nullptr;
    QPushButton* cmdCopy = nullptr;
    QLabel* lblNow = nullptr;

private:
    void accept() override;
    void enableFields();
    void fieldsChanged();
    void addressTyped();
    void testConnection();
    void setUpOfficeBook();
    void copyBookToServer();
    // The server of the fields; nothing, with a message said, when they do not make one.
    std::optional<ServerBook::ServerAddress> serverOfFields(bool tell);

    std::optional<ServerBook::ServerAddress> m_chosen;
    bool m_filling = false;
};
