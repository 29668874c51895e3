/*
 * Reconciles a vertical column with a list of keyed children: widgets whose key is listed again
 * move from the old map to a new one, whatever stays in the old map is deleted, and the layout is
 * then brought into list order.
 */
#include "toolkit/keyed_children.h"

#include <QVBoxLayout>

namespace kavro {

KeyedChildren::KeyedChildren(int spacing, QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(spacing);
}

void KeyedChildren::setChildren(const QList<KeyedChild>& children) {
  std::map<QString, QWidget*> kept;
  QStringList order;
  for (const KeyedChild& child : children) {
    if (kept.count(child.key)) continue;  // a key shows once
    QWidget* widget = nullptr;
    if (auto it = byKey_.find(child.key); it != byKey_.end()) {
      widget = it->second;
      byKey_.erase(it);
    } else {
      widget = child.make();
      widget->setObjectName(child.key);
    }
    kept.emplace(child.key, widget);
    order << child.key;
  }
  // Only widgets that no listed key claimed are left here; pointers to them from an earlier
  // childFor() are invalid from now on.
  for (auto& [key, widget] : byKey_) delete widget;
  byKey_ = std::move(kept);
  order_ = order;
  for (int i = 0; i < order_.size(); ++i) {
    QWidget* widget = byKey_.at(order_[i]);
    // A new widget has index -1 and is inserted too; one already in place is not touched.
    if (column_->indexOf(widget) != i) {
      column_->removeWidget(widget);
      column_->insertWidget(i, widget);
    }
    widget->show();
  }
}

QWidget* KeyedChildren::show(const KeyedChild& child) {
  setChildren({child});
  return childFor(child.key);
}

QWidget* KeyedChildren::childFor(const QString& key) const {
  auto it = byKey_.find(key);
  return it == byKey_.end() ? nullptr : it->second;
}

QStringList KeyedChildren::keys() const {
  return order_;
}

}  // namespace kavro
