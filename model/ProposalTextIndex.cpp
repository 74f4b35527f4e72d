/*
 * Builds a word index over proposals and answers searches with sets of bits. Adding a proposal
 * gives its number a place, turns its words into ids through a hash table, and notes the place
 * under each id. A search scans the distinct words for each part typed, unites the holders of the
 * words that contain it, and intersects the results of the parts. Searching works before and after
 * finish(), but nothing may be added after it, since it frees the tables that adding relies on.
 * Sets share the table of places with the index, which turns their bits back into numbers.
 */
#include "ProposalTextIndex.h"

#include "SearchText.h"

#include <algorithm>
#include <bit>

int32_t NumberPlaces::add(int number) {
    // A number added again keeps its first place, and the falling order is not affected.
    const int32_t known = placeOf(number);
    if (known >= 0)
        return known;
    const auto place = int32_t(m_numbers.size());
    m_falling = m_falling && (m_numbers.empty() || number < m_numbers.back());
    m_numbers.push_back(number);
    m_highest = std::max(m_highest, number);
    if (number >= 0 && size_t(number) < m_direct.size()) {
        m_direct[size_t(number)] = place;
        return place;
    }
    m_places.insert(number, place);
    // Once the numbers are seen to lie close together (at least one in four up to the
    // highest), the table by number takes them all.
    if (m_places.size() >= 1024 && size_t(m_highest) <= 4 * m_numbers.size()) {
        // With 1,024 numbers and a highest of 4,000, the table is made, as 4,000 is within 4 *
        // 1,024. Places already in the table stay, and the new entries start at -1, meaning not
        // added.
        m_direct.resize(size_t(m_highest) + 1, -1);
        for (auto at = m_places.cbegin(); at != m_places.cend(); ++at)
            if (at.key() >= 0 && size_t(at.key()) < m_direct.size())
                m_direct[size_t(at.key())] = at.value();
        // Only after the copy above, or the places would be lost. Emptying the hash also means
        // another 1,024 numbers must gather in it before the table grows again. Negative numbers
        // stay in the hash.
        m_places.removeIf([this](const QHash<int, int32_t>::iterator& at) {
            return at.key() >= 0 && size_t(at.key()) < m_direct.size();
        });
        m_places.squeeze();
    }
    return place;
}

void NumberSet::insert(int number) {
    const int32_t place = m_places ? m_places->placeOf(number) : -1;
    if (place < 0)
        return;
    // Place 130 is bit 2 of word 2.
    const size_t word = size_t(place) / 64;
    if (word >= m_bits.size())
        m_bits.resize(word + 1);
    m_bits[word] |= uint64_t(1) << (place % 64);
}

void NumberSet::unite(const NumberSet& other) {
    // A default-made set has no places of its own and takes those of the other, without which its
    // bits could not be read as numbers.
    if (!m_places)
        m_places = other.m_places;
    if (other.m_bits.size() > m_bits.size())
        m_bits.resize(other.m_bits.size());
    for (size_t i = 0; i < other.m_bits.size(); ++i)
        m_bits[i] |= other.m_bits[i];
}

void NumberSet::intersect(const NumberSet& other) {
    // Words missing from the shorter set count as zeros, so whatever lies beyond its end drops
    // out.
    if (m_bits.size() > other.m_bits.size())
        m_bits.resize(other.m_bits.size());
    for (size_t i = 0; i < m_bits.size(); ++i)
        m_bits[i] &= other.m_bits[i];
}

QList<int> NumberSet::numbers() const {
    QList<int> found;
    if (!m_places)
        return found;
    // Clearing the lowest set bit at each turn visits only the places held: in word 1, bit 3 gives
    // place 67.
    for (size_t i = 0; i < m_bits.size(); ++i)
        for (uint64_t bits = m_bits[i]; bits != 0; bits &= bits - 1)
            found.append(m_places->numberAt(int32_t(i * 64 + size_t(std::countr_zero(bits)))));
    // Added newest first, the places run against the numbers.
    if (m_places->falling())
        std::reverse(found.begin(), found.end());
    else
        std::sort(found.begin(), found.end());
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
    // The size starts at 1,024 and doubles, so it stays a power of two, which the mask needs.
    std::vector<uint32_t> grown(std::max<size_t>(1024, m_slots.size() * 2), 0);
    const size_t mask = grown.size() - 1;
    for (uint32_t id = 0; id < m_words.size(); ++id) {
        // The kept hashes save hashing the words again, and as the words are all different, any
        // free slot will do.
        size_t at = m_wordHashes[id] & mask;
        while (grown[at] != 0)
            at = (at + 1) & mask;
        grown[at] = id + 1;
    }
    m_slots = std::move(grown);
}

uint32_t ProposalTextIndex::idOf(QStringView word) {
    // Keeps the table at most half full, so that a probe always meets an empty slot and ends. It
    // must come before the mask is taken, since growing changes the size.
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
    // The id is the word's index in all four vectors, so they must grow together. The text is
    // copied, as the view belongs to the caller.
    m_words.push_back(word.toString());
    m_wordHashes.push_back(hash);
    m_holders.emplace_back();
    m_lastHolder.push_back(-1);
    m_slots[at] = id + 1;
    return id;
}

void ProposalTextIndex::hold(Holders& holders, int32_t place, size_t count) {
    // Bits that are not empty mark the form in use; a word never goes back to a list.
    if (!holders.bits.empty()) {
        const size_t word = size_t(place) / 64;
        if (word >= holders.bits.size())
            holders.bits.resize(std::max(word + 1, holders.bits.size() * 2));
        holders.bits[word] |= uint64_t(1) << (place % 64);
        return;
    }
    holders.places.push_back(place);
    // A word that one proposal in 32 holds takes less room as a bit a place, also while the
    // index is made.
    if (holders.places.size() >= 64 && holders.places.size() * 32 > count) {
        // A listed place costs 32 bits and the other form one bit for every proposal, so they
        // break even at one in 32. With 64 places held, the change comes at up to 2,047 proposals,
        // not at 2,048.
        holders.bits.assign(count / 64 + 1, 0);
        for (const int32_t held : holders.places)
            holders.bits[size_t(held) / 64] |= uint64_t(1) << (held % 64);
        release(holders.places);
    }
}

void ProposalTextIndex::add(int number, const QList<QStringView>& fields) {
    const int32_t place = m_places->add(number);
    const size_t count = m_places->size();
    for (const QStringView field : fields)
        forEachFoldedWord(field, [&](QStringView word) {
            const uint32_t id = idOf(word);
            // Each word once a proposal.
            if (m_lastHolder[id] != place) {
                // One proposal is taken in at a time, so remembering the last place is enough to
                // skip a word repeated within or across its fields.
                m_lastHolder[id] = place;
                hold(m_holders[id], place, count);
            }
        });
}

void ProposalTextIndex::finish() {
    // These three serve only adding; a search needs just the words, their holders and the places.
    release(m_slots);
    release(m_wordHashes);
    release(m_lastHolder);
    // A word that one proposal in 32 holds takes less room as a bit a place.
    const size_t count = m_places->size();
    const size_t bitWords = count / 64 + 1;
    for (Holders& holders : m_holders) {
        if (!holders.bits.empty()) {
            holders.bits.resize(bitWords);
            holders.bits.shrink_to_fit();
        } else if (holders.places.size() * 32 > count) {
            // Lists shorter than 64, which hold() leaves alone, can change here too: 10 places
            // among 200 proposals take 40 bytes as a list and 32 as bits.
            holders.bits.assign(bitWords, 0);
            for (const int32_t place : holders.places)
                holders.bits[size_t(place) / 64] |= uint64_t(1) << (place % 64);
            release(holders.places);
        } else
            holders.places.shrink_to_fit();
    }
}

void ProposalTextIndex::findPart(QStringView part, NumberSet& found) const {
    // Makes room for every place, as the loop over listed places below writes without checking.
    if (found.m_bits.size() < m_places->size() / 64 + 1)
        found.m_bits.resize(m_places->size() / 64 + 1);
    for (size_t id = 0; id < m_words.size(); ++id) {
        // A part matches anywhere inside a word, so "ull" finds "muller".
        if (!QStringView(m_words[id]).contains(part))
            continue;
        const Holders& holders = m_holders[id];
        // Before finish(), a word's bits may reach beyond the last place.
        const size_t bitWords = std::min(holders.bits.size(), found.m_bits.size());
        for (size_t i = 0; i < bitWords; ++i)
            found.m_bits[i] |= holders.bits[i];
        for (const int32_t place : holders.places)
            found.m_bits[size_t(place) / 64] |= uint64_t(1) << (place % 64);
    }
}

NumberSet ProposalTextIndex::find(QStringView folded) const {
    NumberSet found = emptySet();
    bool first = true;
    forEachFoldedWord(folded, [&](QStringView part) {
        NumberSet holding = emptySet();
        findPart(part, holding);
        // The first part's set is taken whole, since intersecting with the empty starting set
        // would leave nothing.
        if (first)
            found = std::move(holding);
        else
            found.intersect(holding);
        first = false;
    });
    if (first) {
        // No word in it at all (a space, a dash): every proposal is worth looking at.
        const size_t count = m_places->size();
        // Only places below the count are set: a bit beyond them would make numbers() read past
        // the last number.
        found.m_bits.assign(count / 64 + 1, 0);
        for (size_t place = 0; place < count; ++place)
            found.m_bits[place / 64] |= uint64_t(1) << (place % 64);
    }
    return found;
}
