/*
 * Drives the Proposals window through key events and answers modal dialogs from a timer, since a
 * modal dialog holds up the code that opened it. whenModalOpens starts a poll and lists it;
 * stopAnsweringDialogs deletes those still waiting. cell and columnTexts read
 * ProposalsWindow::current(), so the window has to be open first.
 */
#include "WindowSteps.h"

#include "FormWindow.h"
#include "TestSupport.h"
#include "app/frmStartup.h"
#include "desk/ProposalsWindow.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTableView>
#include <QTimer>

// File, then Proposals, by their access keys on the main menu.
ProposalsWindow* openProposalsWindow() {
    frmStartup.Show();
    activate(&frmStartup.window());
    QTest::keyClick(&frmStartup.window(), Qt::Key_F, Qt::AltModifier);
    auto* fileMenu = frmStartup.window().menuBar()->findChild<QMenu*>(QStringLiteral("mnuFile"));
    if (!fileMenu || !QTest::qWaitFor([&] { return fileMenu->isVisible(); }))
        return nullptr;
    QTest::keyClick(fileMenu, Qt::Key_P);
    ProposalsWindow* window = ProposalsWindow::current();
    if (window && window->isVisible())
        activate(window);
    return window;
}

QString cell(int row, int column) {
    ProposalsWindow* window = ProposalsWindow::current();
    return window->table->model()->index(row, column).data().toString();
}

QStringList columnTexts(int column) {
    QStringList texts;
    ProposalsWindow* window = ProposalsWindow::current();
    for (int row = 0; row < window->table->model()->rowCount(); ++row)
        texts << cell(row, column);
    return texts;
}

void whenDialogOpens(const std::function<void(QDialog*)>& answer) {
    // The Proposals window is itself a QDialog, so it is ruled out here; otherwise the poll could
    // answer it.
    whenModalOpens([](QDialog* dialog) { return dialog != ProposalsWindow::current(); }, answer);
}

namespace {
QList<QPointer<QTimer>>& waitingForDialogs() {
    static QList<QPointer<QTimer>> polls;
    return polls;
}
} // namespace

void stopAnsweringDialogs() {
    // The list is emptied first. A poll that has answered and been deleted is a null QPointer by
    // now, and deleting null does nothing.
    for (const QPointer<QTimer>& poll : std::exchange(waitingForDialogs(), {}))
        delete poll.data();
}

void whenModalOpens(const std::function<bool(QDialog*)>& matches,
                    const std::function<void(QDialog*)>& answer) {
    auto* poll = new QTimer;
    waitingForDialogs() << poll;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, matches, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !matches(dialog))
            return;
        // Stopped before `answer` runs: an answer that waits runs the event loop, and another tick
        // would answer twice. Deleted later, as the poll is still inside its own timeout.
        poll->stop();
        poll->deleteLater();
        activate(dialog);
        answer(dialog);
        // An answer that failed half-way leaves no dialog waiting.
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}
