#include "SearchText.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Characters below this are folded through a table made once; the scripts of Europe, with
// their accented letters and the combining accents, all lie below it.
constexpr char16_t TableEnd = 0x3000;

char16_t foldOnce(char16_t unit) {
    QChar c(unit);
    if (c.isSurrogate())
        return unit;
    // An accented letter is its base letter followed by accents: the base letter stays.
    while (c.decompositionTag() == QChar::Canonical) {
        const QString parts = c.decomposition();
        if (parts.isEmpty() || parts[0].isSurrogate())
            break;
        c = parts[0];
    }
    c = c.toCaseFolded();
    // Letters written with a stroke have no base letter in Unicode's decomposition.
    switch (c.unicode()) {
    case 0x00F8: // ø
        return u'o';
    case 0x0111: // đ
        return u'd';
    case 0x0142: // ł
        return u'l';
    default:
        return c.unicode();
    }
}

const std::array<char16_t, TableEnd>& foldTable() {
    static const std::unique_ptr<std::array<char16_t, TableEnd>> table = [] {
        auto made = std::make_unique<std::array<char16_t, TableEnd>>();
        for (char16_t unit = 0; unit < TableEnd; ++unit)
            (*made)[unit] = foldOnce(unit);
        return made;
    }();
    return *table;
}

inline char16_t fold(const std::array<char16_t, TableEnd>& table, char16_t unit) {
    return unit < TableEnd ? table[unit] : QChar(unit).toCaseFolded().unicode();
}

bool isAccent(char16_t unit) {
    return QChar(unit).category() == QChar::Mark_NonSpacing;
}

// Whether a folded character belongs to a word: letters and digits, and the halves of the
// characters beyond the basic plane (which are letters in the scripts that have them).
bool isWordUnit(char16_t unit) {
    const QChar c(unit);
    return c.isSurrogate() || c.isLetterOrNumber();
}

} // namespace

QString foldedForSearch(QStringView text) {
    const auto& table = foldTable();
    QString folded;
    folded.reserve(text.size());
    for (QChar c : text) {
        // An accent typed on its own, after its letter, is dropped as the letter's own is.
        if (!isAccent(c.unicode()))
            folded += QChar(fold(table, c.unicode()));
    }
    return folded;
}

void forEachFoldedWord(QStringView text, const std::function<void(QStringView word)>& visit) {
    const auto& table = foldTable();
    // Which folded characters below the table's end are word characters, found once.
    static const std::unique_ptr<std::array<bool, TableEnd>> inWords = [] {
        auto made = std::make_unique<std::array<bool, TableEnd>>();
        for (char16_t unit = 0; unit < TableEnd; ++unit)
            (*made)[unit] = isWordUnit(unit);
        return made;
    }();
    char16_t word[256];
    qsizetype length = 0;
    const auto wordEnds = [&] {
        if (length > 0)
            visit(QStringView(word, length));
        length = 0;
    };
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x0300 && isAccent(unit))
            continue;
        const char16_t folded = fold(table, unit);
        if (folded < TableEnd ? (*inWords)[folded] : isWordUnit(folded)) {
            // A word longer than this is handed on in pieces: no one searches for more.
            if (length == qsizetype(std::size(word)))
                wordEnds();
            word[length++] = folded;
        } else
            wordEnds();
    }
    wordEnds();
}

bool isOneWord(QStringView folded) {
    return !folded.isEmpty() && std::all_of(folded.begin(), folded.end(),
                                            [](QChar c) { return isWordUnit(c.unicode()); });
}

FoldedMatcher::FoldedMatcher(QStringView needle) : m_needle(foldedForSearch(needle)) {
    const qsizetype length = m_needle.size();
    for (qsizetype& skip : m_skip)
        skip = length;
    for (qsizetype i = 0; i + 1 < length; ++i)
        m_skip[m_needle[i].unicode() & 0xFF] = length - 1 - i;
}

bool FoldedMatcher::foundIn(QStringView text) const {
    const qsizetype length = m_needle.size();
    if (length == 0)
        return true;
    const auto& table = foldTable();
    const char16_t* needle = reinterpret_cast<const char16_t*>(m_needle.utf16());
    const char16_t* haystack = text.utf16();
    const qsizetype end = text.size();
    // Boyer-Moore-Horspool on the folded characters.
    for (qsizetype at = 0; at + length <= end;) {
        const char16_t last = fold(table, haystack[at + length - 1]);
        if (last == needle[length - 1]) {
            qsizetype i = length - 2;
            while (i >= 0 && fold(table, haystack[at + i]) == needle[i])
                --i;
            if (i < 0)
                return true;
        }
        at += m_skip[last & 0xFF];
    }
    return false;
}
