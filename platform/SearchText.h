#pragma once

#include <QString>
#include <QStringView>

// Text as a reader compares it when looking something up: without case and without accents,
// so that "muller" finds "Müller" and "JOSE" finds "José". Letters with an accent fold to
// their base letter; a letter that is no base letter with an accent (ß, æ) stays itself.
QString foldedForSearch(QStringView text);

// Finds a text, folded, in other texts, which it folds as it reads them: nothing is copied,
// so that thousands of texts can be searched at every keystroke.
class FoldedMatcher {
public:
    explicit FoldedMatcher(QStringView needle = {});
    bool isEmpty() const { return m_needle.isEmpty(); }
    bool foundIn(QStringView text) const;

private:
    QString m_needle; // folded
    // How far the search may move on when the folded character at the end of the window
    // (by its low byte) is not where the needle would end.
    qsizetype m_skip[256];
};
