#pragma once

class TextBox;

// The rules of the boxes that take an amount: the proposed amount and the payments.

// Keys: digits and one decimal mark (the locale's, or a point), as long as the amount
// stays within what the currency type holds. Backspace always passes.
void FilterAmountKey(TextBox& box, int& keyAscii);

// True when the box is empty or holds an amount; a lone decimal mark becomes 0. Otherwise
// the user is told what to type and the focus goes back into the box.
bool AmountBoxIsReadable(TextBox& box);
