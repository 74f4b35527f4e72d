#include "ProposalTextIndex.h"

#include "SearchText.h"

#include <algorithm>
#include <bit>

void NumberSet::insert(int number) {
    if (number < 0)
        return;
    const size_t word = size_t(number) / 64;
    if (word >= m_bits.size())
        m_bits.resize(word + 1);
    m_bits[word] |= uint64_t(1) << (number % 64);
}

void NumberSet::unite(const NumberSet& other) {
    if (other.m_bits.size() > m_bits.size())
        m_bits.resize(other.m_bits.size());
    for (size_t i = 0; i < other.m_bits.size(); ++i)
        m_bits[i] |= other.m_bits[i];
}

void NumberSet::intersect(const NumberSet& other) {
    if (m_bits.size() > other.m_bits.size())
        m_bits.resize(other.m_bits.size());
    for (size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] &= other.m_bits[i];
}

QList<int> NumberSet::numbers() const {
    QList<int> found;
    for (size_t i = 0; i < m_bits.size(); ++i)
        for (uint64_t bits = m_bits[i]; bits != 0; bits &= bits - 1)
            found.append(int(i * 64 + size_t(std::countr_zero(bits))));
    return found;
}

namespace {
// Empties the vector and gives its room back: assigning {} would keep the room.
template <class T> void release(std::vector<T>& vector) {
    std::vector<T>().swap(vector);
}

uint32_t hashOf(QStringView word) {
    // FNV-1a over the UTF-16 units.
    uint32_t hash = 2166136261u;
    for (const QChar c : word) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}
} // namespace

void ProposalTextIndex::growSlots() {
    std::vector<uint32_t> grown(std::max<size_t>(1024, m_slots.size() * 2), 0);
    const size_t mask = grown.size() - 1;
    for (uint32_t id = 0; id < m_words.size(); ++id) {
        size_t at = m_wordHashes[id] & mask;
        while (grown[at] != 0)
            at = (at + 1) & mask;
        grown[at] = id + 1;
    }
    m_slots = std::move(grown);
}

uint32_t ProposalTextIndex::idOf(QStringView word) {
    if ((m_words.size() + 1) * 2 > m_slots.size())
        growSlots();
    const uint32_t hash = hashOf(word);
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    for (; m_slots[at] != 0; at = (at + 1) & mask) {
        const uint32_t id = m_slots[at] - 1;
        if (m_wordHashes[id] == hash && QStringView(m_words[id]) == word)
            return id;
    }
    const auto id = uint32_t(m_words.size());
    m_words.push_back(word.toString());
    m_wordHashes.push_back(hash);
    m_holders.emplace_back();
    m_lastHolder.push_back(-1);
    m_slots[at] = id + 1;
    return id;
}

void ProposalTextIndex::hold(Holders& holders, int number, int highest) {
    if (!holders.bits.empty()) {
        const size_t word = size_t(number) / 64;
        if (word >= holders.bits.size())
            holders.bits.resize(std::max(word + 1, holders.bits.size() * 2));
        holders.bits[word] |= uint64_t(1) << (number % 64);
        return;
    }
    holders.numbers.push_back(number);
    // A word that one proposal in 32 holds takes less room as a bit a number, also while
    // the index is made.
    if (holders.numbers.size() >= 64 && holders.numbers.size() * 32 > size_t(highest)) {
        holders.bits.assign(size_t(highest) / 64 + 1, 0);
        for (const int32_t held : holders.numbers)
            holders.bits[size_t(held) / 64] |= uint64_t(1) << (held % 64);
        release(holders.numbers);
    }
}

void ProposalTextIndex::add(int number, const QList<QStringView>& fields) {
    m_highestNumber = std::max(m_highestNumber, number);
    m_added.insert(number);
    for (const QStringView field : fields)
        forEachFoldedWord(field, [&](QStringView word) {
            const uint32_t id = idOf(word);
            // Each word once a proposal.
            if (m_lastHolder[id] != number) {
                m_lastHolder[id] = number;
                hold(m_holders[id], number, m_highestNumber);
            }
        });
}

void ProposalTextIndex::finish() {
    release(m_slots);
    release(m_wordHashes);
    release(m_lastHolder);
    // A word that one proposal in 32 holds takes less room as a bit a number.
    const size_t bitWords = size_t(m_highestNumber) / 64 + 1;
    for (Holders& holders : m_holders) {
        if (!holders.bits.empty()) {
            holders.bits.resize(bitWords);
            holders.bits.shrink_to_fit();
        } else if (holders.numbers.size() * 32 > size_t(m_highestNumber)) {
            holders.bits.assign(bitWords, 0);
            for (const int32_t number : holders.numbers)
                holders.bits[size_t(number) / 64] |= uint64_t(1) << (number % 64);
            release(holders.numbers);
        } else
            holders.numbers.shrink_to_fit();
    }
}

void ProposalTextIndex::findPart(QStringView part, NumberSet& found) const {
    if (found.m_bits.size() < size_t(m_highestNumber) / 64 + 1)
        found.m_bits.resize(size_t(m_highestNumber) / 64 + 1);
    for (size_t id = 0; id < m_words.size(); ++id) {
        if (!QStringView(m_words[id]).contains(part))
            continue;
        const Holders& holders = m_holders[id];
        // Before finish(), a word's bits may reach beyond the highest number.
        const size_t bitWords = std::min(holders.bits.size(), found.m_bits.size());
        for (size_t i = 0; i < bitWords; ++i)
            found.m_bits[i] |= holders.bits[i];
        for (const int32_t number : holders.numbers)
            found.m_bits[size_t(number) / 64] |= uint64_t(1) << (number % 64);
    }
}

NumberSet ProposalTextIndex::find(QStringView folded) const {
    NumberSet found;
    bool first = true;
    forEachFoldedWord(folded, [&](QStringView part) {
        NumberSet holding;
        findPart(part, holding);
        if (first)
            found = std::move(holding);
        else
            found.intersect(holding);
        first = false;
    });
    if (first) {
        // No word in it at all (a space, a dash): every proposal is worth looking at.
        found = m_added;
    }
    return found;
}
