#pragma once
// Keyed children: a column that keeps one child widget per key across rebuilds and makes a new one
// only for a new key, so a field keeps its focus, cursor and text while the screen around it is
// rebuilt, and is made anew (from the state) when its key changes. The key is also the child's object
// name, so tests find it. (CrossFadeSwitcher shows one keyed child at a time with a fade; this keeps
// them all, in order, without animation.)

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>

class QVBoxLayout;

namespace kavro {

struct KeyedChild {
  QString key;
  std::function<QWidget*()> make;  // called only when the key is new
};

class KeyedChildren : public QWidget {
 public:
  explicit KeyedChildren(int spacing = 0, QWidget* parent = nullptr);

  // Shows these children in this order: a key already shown keeps its widget, a new key gets
  // make(), and the widgets of keys no longer listed are deleted.
  void setChildren(const QList<KeyedChild>& children);
  // Made when `key` is new; one child alone.
  QWidget* show(const KeyedChild& child);
  QWidget* childFor(const QString& key) const;
  QStringList keys() const;

 private:
  QVBoxLayout* column_;
  std::map<QString, QWidget*> byKey_;
  QStringList order_;
};

}  // namespace kavro
