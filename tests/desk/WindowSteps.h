#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class ProposalsWindow;

// Steps through the Proposals window as a user takes them.

// File, then Proposals, by their access keys on the main menu; the window, active, or
// nullptr when it did not open.
ProposalsWindow* openProposalsWindow();
// The text of a cell of the window's table, as it is sorted and filtered.
QString cell(int row, int column);
QStringList columnTexts(int column);
// Runs `answer` once on the next modal dialog over the Proposals window, once it is up.
void whenDialogOpens(const std::function<void(QDialog*)>& answer);
// Runs `answer` once on the next modal dialog that `matches`, once it is up.
void whenModalOpens(const std::function<bool(QDialog*)>& matches,
                    const std::function<void(QDialog*)>& answer);
// Stops waiting for the dialogs that never came; every test's cleanup calls it, so that a
// wait cannot answer the next test's dialog.
void stopAnsweringDialogs();
