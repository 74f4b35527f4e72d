#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// A set of proposal numbers, one bit a number.
class NumberSet {
public:
    void insert(int number);
    bool contains(int number) const {
        return number >= 0 && size_t(number) / 64 < m_bits.size() &&
               (m_bits[size_t(number) / 64] >> (number % 64)) & 1;
    }
    void unite(const NumberSet& other);
    void intersect(const NumberSet& other);
    // The numbers, rising.
    QList<int> numbers() const;

private:
    friend class ProposalTextIndex;
    std::vector<uint64_t> m_bits;
};

// What the book's proposals say, word by word, for the search as the user types: each
// proposal's customer fields and text cut into words folded for search (forEachFoldedWord),
// and for every word the proposals that hold it. A search looks through the words, not
// through every proposal's text, and nothing of the texts themselves is kept.
class ProposalTextIndex {
public:
    // One proposal's fields, each proposal once, in any order of their numbers.
    void add(int number, const QList<QStringView>& fields);
    // Done adding: the index takes its final, smaller form.
    void finish();

    // Among the proposals added so far, finished or not: those one of whose fields holds
    // `folded` (foldedForSearch), exactly those when it is one word (isOneWord). For a text
    // of several words, the proposals that hold each of them somewhere, a wider set in which
    // the caller looks for the text itself.
    NumberSet find(QStringView folded) const;

private:
    // The proposals with a word that holds `part`.
    void findPart(QStringView part, NumberSet& found) const;

    // A word's proposals: their numbers, or, for a word that many proposals hold, a bit a
    // number.
    struct Holders {
        std::vector<int32_t> numbers;
        std::vector<uint64_t> bits;
    };
    static void hold(Holders& holders, int number, int highest);

    NumberSet m_added; // every proposal added
    std::vector<QString> m_words;
    std::vector<Holders> m_holders;
    // While adding: the words by a hash of their text, open addressing, a word's place in
    // m_words plus one in each slot (0 for none), so that the millions of words a large
    // book holds are looked up without a node each.
    uint32_t idOf(QStringView word);
    void growSlots();
    std::vector<uint32_t> m_slots;
    std::vector<uint32_t> m_wordHashes;
    std::vector<int32_t> m_lastHolder; // the last proposal added that holds each word
    int m_highestNumber = 0;
};
