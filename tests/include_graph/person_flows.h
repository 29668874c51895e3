#pragma once
// Where a source asks a person and then acts: a function (or a lambda in it) that awaits a sheet, a
// question, a PIN or a page, and after it awaits anything else. Such a flow belongs in a controller,
// which reaches the person through views, so the widget check reads widget files for them.

#include <QString>
#include <QStringList>

namespace kavro::test {

struct PersonFlow {
  // The named function that holds it (a lambda's flow is its function's).
  QString function;
  // The awaited asks and acts, in order, as written ("ask: showKavroConfirm", "act: forceClose").
  QStringList steps;
};

// The flows in a C++ source's text, each function once, in the order they appear.
QList<PersonFlow> personFlowsIn(const QString& text);

// The code alone: comments and the contents of string and character literals blanked, lines kept.
QString codeOnly(const QString& text);

}  // namespace kavro::test
