#pragma once

// A composed proposal put straight into the proposal form's controls, the business
// profile and the working file, as the terms and payment stages leave them.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

class ProgramFixture;

enum class Plan { Down, InFull, Multiple };

struct ProposalSample {
    QStringList customer{"Jane Customer", "12 Elm Street", "Springfield, IL 62701",
                         "(217) 555-0100"};
    QString amount = "$1,500.00";
    QString days = "30";
    Plan plan = Plan::Down;
    // One date and one amount per payment; with Multiple their number is the count.
    QStringList dates{"12/20/2026", "1/15/2027"};
    QStringList amounts{"$500.00", "$1,000.00"};
    // The working file's bytes.
    QByteArray body = "Replace the roof of the garage.\r\n";
    QString businessName = "Ace Roofing Co.";
};
Q_DECLARE_METATYPE(ProposalSample)

// Loads the proposal form and fills it with the sample.
void putOnForm(const ProgramFixture& fixture, const ProposalSample& sample);

// A sample for each plan: the down payment of the sample above, in full, and three
// payments.
ProposalSample sampleFor(Plan plan);
