#pragma once
// Empties a layout a screen is about to refill: every item is taken out, its widgets deleted once
// control is back in the event loop (one of them may be the button whose click asked for the
// rebuild), and nested layouts emptied the same way.
class QLayout;
class QWidget;

namespace korvel {

void clearLayout(QLayout *layout);

// Takes a widget that is being replaced out of the window at once (hidden, no longer a child, so
// it neither paints nor holds space in its layout) and deletes it once control is back in the
// event loop: it may be the button whose click asked for the replacement.
void discardLater(QWidget *widget);

} // namespace korvel
