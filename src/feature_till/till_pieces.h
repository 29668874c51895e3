#pragma once
// What the till's screens share beyond the design system's small views: a till rule's tone as the
// design system draws it, the session's currency and the questions the till's controller asks.

#include <QString>

#include "design_system/view_pieces.h"
#include "records/till_rules.h"

namespace kavro {

struct ShellState;
struct TillViews;

// The tone a till rule gives, as the design system draws it.
KavroTone toneOf(till::Tone tone);

// The signed-in session's currency; empty without a session.
QString shellCurrency(const ShellState& shell);

// The till controller's questions, asked over `owner`.
TillViews tillViewsOver(QWidget* owner);

}  // namespace kavro
