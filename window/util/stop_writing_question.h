// The question a close asked for during a write puts: stop the write, as
// Cancel does, and close; or go on writing. No is the default.
#pragma once

class QWidget;

// True when the user answers Yes.
bool AskToStopWriting(QWidget* parent);
