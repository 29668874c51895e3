#include "design_system/text_access.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "design_system/clipped_text.h"
#include "design_system/format.h"
#include "design_system/money.h"

namespace kavro {
namespace {

QString shownText(QWidget* w) {
  if (auto* label = dynamic_cast<KavroClippedText*>(w)) return label->label().text();
  if (auto* money = dynamic_cast<MoneyText*>(w)) return money->text();
  if (auto* money = dynamic_cast<AnimatedMoneyText*>(w)) return MoneyLayout(money->look(), KavroFormat::localeOf(w)).text();
  return {};
}

class TextAccessible : public QAccessibleWidget {
 public:
  explicit TextAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (widget() == nullptr) return {};
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return shownText(widget());
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (w == nullptr) return nullptr;
  if (dynamic_cast<KavroClippedText*>(w) != nullptr || dynamic_cast<MoneyText*>(w) != nullptr ||
      dynamic_cast<AnimatedMoneyText*>(w) != nullptr)
    return new TextAccessible(w);
  return nullptr;
}

}  // namespace

void installTextAccess() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  Q_UNUSED(installed);
}

}  // namespace kavro
