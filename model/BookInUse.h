#pragma once

#include "ProposalBook.h"
#include "ServerBook.h"

#include <functional>
#include <optional>

// Which proposal book the program uses, in one place that the windows, the forms and the
// command line ask: this computer's book in the data folder, or the office book on the
// server that Larkspan.ini names; while the office book cannot be reached, this computer's
// book standing in, its new proposals waiting, under numbers the office reserved for this
// computer ahead; and their move to the office book once it can be reached again.

// The book of the data folder, opened on first use and again when the data folder or the
// book's place changes; a failure to open it is thrown, and the next call tries again.
//
// Where Larkspan.ini names an office server, the book is the office book on that server.
// While the office book cannot be reached or used (no answer, a refused password, a missing
// database), the book is this computer's, and new proposals are kept in it marked as
// waiting; the first call that reaches the office book again (a minute later at the
// soonest) moves them there under the server's numbers. Either is told once, by the book's
// takeOpeningNotice(). The book in use can change from one call to the next: what holds a
// proposal's number compares generation() first.
ProposalBook& TheBook();
// Runs `use` on TheBook(); when the office book's connection is found lost in the middle
// (the server restarted), once more on the book TheBook() connects anew, before anything is
// told. Any other failure, or a second one, is thrown.
void UseTheBook(const std::function<void(ProposalBook&)>& use);
// The book that kept a proposal (its generation() and path()), as it is after a wait such
// as the printer dialog: that book while it is still in use, or, for the office book whose
// connection was lost meanwhile, the office book connected anew. nullptr when neither (this
// computer's book took over, where the number may be another proposal's). Connecting that
// fails is thrown.
ProposalBook* TheBookOf(int generation, const QString& path);
// The book TheBook() gave last, as it is: nothing opened or connected, nullptr when there is
// none or its connection was found lost.
ProposalBook* TheBookAsItIs();
// Keeps the proposal in TheBook(); when the office book's connection is lost in the middle
// of it, the proposal is kept in this computer's book as waiting instead. Returns the book
// that kept it (and the copy's outcome through `change`).
ProposalBook& KeepInTheBook(Proposal& proposal, BookChange& change);

// The office server that Larkspan.ini names ([Book] Server), if any.
std::optional<ServerBook::ServerAddress> ConfiguredServer();
// Why the Server setting of Larkspan.ini cannot be used, in plain words; empty when there is
// none or it can be. The command line refuses to go on with this computer's book then.
QString ConfiguredServerProblem();
// Names the office server in Larkspan.ini, or none for this computer's book; the book is
// opened anew at the next TheBook(). A failure to write the file is thrown.
void SetConfiguredServer(const std::optional<ServerBook::ServerAddress>& server);
// How long TheBook() waits before it tries an office server that could not be reached
// again (by default a minute, so that every click does not wait for the server).
void SetOfficeRetrySeconds(int seconds);
// How many of the office book's numbers this computer keeps reserved for a time away (20 by
// default; none in tests that count numbers from 1).
void SetOfficeReservedNumbers(int count);
// Closes the book of the data folder: before the program's end (Qt SQL's connections must
// go before Qt SQL does), and in tests before their folder goes. A check ahead going on
// stops.
void closeTheBook();
// While no book is open yet: the quick check of this computer's book and its copy made
// ahead (SqliteBook::checkAhead), so that their first opening need not make it.
void CheckTheBookAhead();
