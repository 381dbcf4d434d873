#pragma once

class QTextEdit;

// Makes the text box a piece of read-only plain text that can be selected and copied, wrapped at
// the box's width (inside a word where a word is wider), scrolling when it is taller than the
// box, with the background below showing through. For outside text that must be read in full.
void makeSelectableText(QTextEdit *text);
