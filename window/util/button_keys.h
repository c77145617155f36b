// The keys that press buttons. A page may give Space a meaning of its own
// wherever the focus is (page 2 plays on it); a button or check box reached
// with Tab must still be pressed by Space, as everywhere else.
#pragma once

class QAbstractButton;
class QKeySequence;
class QWidget;

// For every button and check box under `parent`, Space goes to the control with the focus first.
void LetButtonsTakeSpace(QWidget& parent);

// A key that presses `button` while it is shown and enabled, for a button whose text changes:
// a text's "&x" would change with it, and a new text drops a shortcut set before.
void GiveButtonKey(QAbstractButton& button, const QKeySequence& key);
