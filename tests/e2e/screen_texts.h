#pragma once
// What a person reads on the screen and what a screen reader says of it, for the end-to-end tests and the
// day's benchmark alike, so the two never read a screen differently.

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "design_system/banners.h"
#include "design_system/cards.h"
#include "design_system/clipped_text.h"
#include "design_system/control_row.h"
#include "design_system/format.h"
#include "design_system/money.h"
#include "design_system/status.h"

namespace kavro::test::hands {

// Text as a person sees it: without the invisible marks that keep numbers in their direction.
inline QString seen(QString text) {
  for (const char16_t mark : {u'\u2066', u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C'})
    text.remove(QChar(mark));
  return text;
}

// Every text painted in `w` and its visible children, in widget order, joined by " | ".
inline QString textsIn(const QWidget* w) {
  QStringList out;
  const auto add = [&](const QWidget* c) {
    if (const auto* l = qobject_cast<const QLabel*>(c)) out << l->text();
    else if (const auto* t = dynamic_cast<const KavroClippedText*>(c)) out << t->label().text();
    else if (const auto* m = dynamic_cast<const MoneyText*>(c)) out << m->text();
    else if (const auto* a = dynamic_cast<const AnimatedMoneyText*>(c))
      out << MoneyLayout(a->transition().look(), KavroFormat::localeOf(a)).text();
    else if (const auto* bar = dynamic_cast<const KavroMoneyBar*>(c))
      out << const_cast<KavroMoneyBar*>(bar)->labelPiece().text()
          << MoneyLayout(bar->amountTransition().look(), KavroFormat::localeOf(bar)).text();
    else if (const auto* b = dynamic_cast<const NoticeBanner*>(c)) out << b->text();
    else if (const auto* s = dynamic_cast<const KavroStatCard*>(c)) out << s->shownValue();
    else if (const auto* e = qobject_cast<const QLineEdit*>(c)) out << e->text();
  };
  if (w == nullptr) return {};
  add(w);
  for (const QWidget* c : w->findChildren<QWidget*>())
    if (c->isVisibleTo(w)) add(c);
  out.removeAll(QString());
  return seen(out.join(QStringLiteral(" | ")));
}

// What a screen reader says of `w`'s visible children (painted rows carry no label of their own), joined by " | ".
inline QString spokenIn(const QWidget* w) {
  QStringList out;
  if (w == nullptr) return {};
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(w)) continue;
    QString name = c->accessibleName();
    // Painted rows speak through their accessible interface.
    if (QAccessibleInterface* read = accessibleInterfaceOf(c); name.isEmpty())
      name = read != nullptr ? read->text(QAccessible::Name) : accessibleLabelOf(c);
    if (!name.isEmpty()) out << name;
  }
  return seen(out.join(QStringLiteral(" | ")));
}

}  // namespace kavro::test::hands
