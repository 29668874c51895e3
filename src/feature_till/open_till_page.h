#pragma once
// The way from selling to opening the till: the shell reconciles the till first; a teller who still
// has none gets the open-till page on the current tab's stack, one whose till turned out to be open
// gets the till-already-open tick (the role shell's toast).

#include <QWidget>

#include <QCoro/QCoroTask>

namespace kavro {

class WidgetRef;

// Completes when the page has been popped, or at once when none was pushed. Nothing is pushed when
// `context` has gone by the time the reconcile answers.
QCoro::Task<> openTillPage(QWidget* context, WidgetRef& ref);

// The open-till page (OpenTillPage, open_till_screen.h).
QWidget* makeOpenTillPage();

}  // namespace kavro
