/*
 * Makes widgets that implement ShownText readable as static text, through an accessibility factory
 * that recognises them by dynamic cast.
 */
#include "design_system/text_access.h"

#include <QAccessible>
#include <QAccessibleWidget>


namespace kavro {
namespace {

QString shownText(QWidget* w) {
  const auto* shown = dynamic_cast<const ShownText*>(w);
  return shown != nullptr ? shown->shownText() : QString();
}

class TextAccessible : public QAccessibleWidget {
 public:
  explicit TextAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (widget() == nullptr) return {};
    // A name set on the widget wins; otherwise the text is fetched at each query, so it follows
    // what is shown.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return shownText(widget());
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (w == nullptr) return nullptr;
  if (dynamic_cast<ShownText*>(w) != nullptr) return new TextAccessible(w);
  // Null lets Qt go on to its other factories.
  return nullptr;
}

}  // namespace

void installTextAccess() {
  // The static's initialiser runs once, so repeated calls install nothing more.
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace kavro
