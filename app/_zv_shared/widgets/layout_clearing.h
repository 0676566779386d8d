#pragma once
// Empties a layout a screen is about to refill: every item is taken out, its widgets deleted once
// control is back in the event loop (one of them may be the button whose click asked for the
// rebuild), and nested layouts emptied the same way.
class QLayout;

namespace korvel {

void clearLayout(QLayout *layout);

} // namespace korvel
