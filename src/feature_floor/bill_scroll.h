#pragma once
// The scroll the bill page and its sheets (the table's history, the waiter's void) hold their
// content in.

class QWidget;

namespace kavro::bill {

// `content` in a frameless vertical scroll that shows what lies behind it.
QWidget* scrollOf(QWidget* content);

}  // namespace kavro::bill
