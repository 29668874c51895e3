#pragma once
// The clear-table prompt over a screen: each new request the hub raises is asked once in the whole
// application, however many screens listen; the answer clears the table or leaves it for later.

class QWidget;

namespace kavro {

class WidgetRef;

// Call once per screen; the listening ends with `ref`. `context` is where the prompt opens.
void listenForTableClear(QWidget* context, WidgetRef& ref);

}  // namespace kavro
