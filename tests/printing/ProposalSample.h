#pragma once

// A composed proposal as the terms and payment stages leave it, written the way the
// page tests read it, and the Proposal value made from it.

#include "Proposal.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

enum class Plan { Down, InFull, Multiple };

struct ProposalSample {
    // The four lines of the customer block; the third as customer entry joins city,
    // state and zip.
    QStringList customer{"Jane Customer", "12 Elm Street", "Springfield, IL 62701",
                         "(217) 555-0100"};
    QString amount = "$1,500.00";
    QString days = "30";
    Plan plan = Plan::Down;
    // One date and one amount per payment; with Multiple their number is the count.
    QStringList dates{"12/20/2026", "1/15/2027"};
    QStringList amounts{"$500.00", "$1,000.00"};
    // The body as the working file holds it: the body box's text and one line break.
    QByteArray body = "Replace the roof of the garage.\r\n";
    QString businessName = "Ace Roofing Co.";
};
Q_DECLARE_METATYPE(ProposalSample)

// The proposal of the sample, dated today.
Proposal proposalOf(const ProposalSample& sample);

// A sample for each plan: the down payment of the sample above, in full, and three
// payments.
ProposalSample sampleFor(Plan plan);
