#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

// Where each proposal stands in an index: 0, 1, 2 ... in the order they were added. Sets
// of proposals are bits over these places, not over the numbers, so that a book numbered
// 1 and 999,999,999 costs no more than one numbered 1 and 2.
class NumberPlaces {
public:
    // The place of a number; -1 for one not added.
    int32_t placeOf(int number) const {
        if (number >= 0 && size_t(number) < m_direct.size())
            return m_direct[size_t(number)];
        return m_places.value(number, -1);
    }
    int numberAt(int32_t place) const { return m_numbers[size_t(place)]; }
    size_t size() const { return m_numbers.size(); }
    // True while every number came below the one before (newest first, as the window
    // adds them): the places from the last to the first are then the numbers rising.
    bool falling() const { return m_falling; }
    // Its place, a new one for a number not added before.
    int32_t add(int number);

private:
    std::vector<int32_t> m_numbers;
    // A book numbered 1, 2, 3 ... (most numbers below the highest in use) finds a place in
    // a table by number, as fast as a bit test, for the filter asks at every row and key;
    // numbers far from the rest are looked up by hash.
    std::vector<int32_t> m_direct;
    QHash<int, int32_t> m_places;
    int m_highest = 0;
    bool m_falling = true;
};

// A set of an index's proposals, one bit a place (NumberPlaces), asked and filled by number.
class NumberSet {
public:
    NumberSet() = default;
    explicit NumberSet(std::shared_ptr<const NumberPlaces> places) : m_places(std::move(places)) {}
    // A number the index has not taken in is not held.
    void insert(int number);
    bool contains(int number) const {
        if (!m_places)
            return false;
        const int32_t place = m_places->placeOf(number);
        return place >= 0 && size_t(place) / 64 < m_bits.size() &&
               (m_bits[size_t(place) / 64] >> (place % 64)) & 1;
    }
    // Of two sets of one index.
    void unite(const NumberSet& other);
    void intersect(const NumberSet& other);
    // The numbers, rising.
    QList<int> numbers() const;

private:
    friend class ProposalTextIndex;
    std::shared_ptr<const NumberPlaces> m_places;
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

    // An empty set of this index's proposals, to be filled by number.
    NumberSet emptySet() const { return NumberSet(m_places); }

    // Among the proposals added so far, finished or not: those one of whose fields holds
    // `folded` (foldedForSearch), exactly those when it is one word (isOneWord). For a text
    // of several words, the proposals that hold each of them somewhere, a wider set in which
    // the caller looks for the text itself.
    NumberSet find(QStringView folded) const;

private:
    // The proposals with a word that holds `part`.
    void findPart(QStringView part, NumberSet& found) const;

    // A word's proposals: their places, or, for a word that many proposals hold, a bit a
    // place.
    struct Holders {
        std::vector<int32_t> places;
        std::vector<uint64_t> bits;
    };
    static void hold(Holders& holders, int32_t place, size_t count);

    std::shared_ptr<NumberPlaces> m_places = std::make_shared<NumberPlaces>();
    std::vector<QString> m_words;
    std::vector<Holders> m_holders;
    // While adding: the words by a hash of their text, open addressing, a word's place in
    // m_words plus one in each slot (0 for none), so that the millions of words a large
    // book holds are looked up without a node each.
    uint32_t idOf(QStringView word);
    void growSlots();
    std::vector<uint32_t> m_slots;
    std::vector<uint32_t> m_wordHashes;
    std::vector<int32_t> m_lastHolder; // the place of the last proposal that holds each word
};
