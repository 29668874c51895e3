#pragma once
// The clear-table prompt over a screen: each new request the hub raises is asked once in the whole
// application, however many screens listen; the answer clears the table or leaves it for later.

#include <QCoro/QCoroTask>

class QWidget;

namespace kavro {

class WidgetRef;
struct PendingTableClear;

// Asks whether to clear the request's table now: yes clears it through the hub, anything else (later,
// or the sheet closed) drops the request and leaves the table.
QCoro::Task<> showTableClearPrompt(QWidget* context, WidgetRef& ref, PendingTableClear request);

// Call once per screen; the listening ends with `ref`. `context` is where the prompt opens.
void listenForTableClear(QWidget* context, WidgetRef& ref);

}  // namespace kavro
