#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// Text as a reader compares it when looking something up: without case and without accents,
// so that "muller" finds "Müller" and "JOSE" finds "José". Letters with an accent fold to
// their base letter; a letter that is no base letter with an accent (ß, æ) stays itself.
QString foldedForSearch(QStringView text);

// The words of a text folded for search, each handed to `visit` in turn: every longest run
// of letters and digits (accents dropped, as foldedForSearch drops them). A folded text
// without anything else (isOneWord) is found in a text exactly when it is found in one of
// these words.
void forEachFoldedWord(QStringView text, const std::function<void(QStringView word)>& visit);
bool isOneWord(QStringView folded);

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
