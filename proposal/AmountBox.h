#pragma once

class TextBox;

// The rules of the boxes that take an amount: the proposed amount and the payments.

// Keys: digits, one decimal mark (the locale's, or a point) and the locale's group
// separator (or what stands for it: a space, an apostrophe), as long as the amount stays
// within what the currency type holds. Backspace always passes. Whether the groups stand
// right is told when the box is left.
void FilterAmountKey(TextBox& box, int& keyAscii);

// True when the box is empty or holds an amount; a lone decimal mark becomes 0. Otherwise
// the user is told what to type and the focus goes back into the box.
bool AmountBoxIsReadable(TextBox& box);
