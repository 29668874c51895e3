/*
 * Keeps chosen children of a host widget above its other children and, if anchored, placed against
 * a target. The overlay is itself a QObject child of the host, which is how it is found again.
 * Entries must be inserted before they can be anchored. From then on the event filter on the host
 * and on each target's parent chain drives restacking and placing.
 */
#include "toolkit/overlay.h"

#include <QChildEvent>
#include <QEvent>
#include <QWidget>

#include <algorithm>

#include "toolkit/failure.h"

namespace kavro {
namespace {

Overlay* overlayOf(const QWidget* host) {
  // Overlay declares no Q_OBJECT, so qobject_cast cannot pick it out and dynamic_cast does.
  for (QObject* child : host->children()) {
    if (auto* overlay = dynamic_cast<Overlay*>(child)) return overlay;
  }
  return nullptr;
}

}  // namespace

Overlay::Overlay(QWidget* host) : QObject(host), host_(host) {
  host->installEventFilter(this);
}

Overlay& Overlay::of(QWidget* host) {
  if (Overlay* existing = overlayOf(host)) return *existing;
  return *new Overlay(host);
}

Overlay* Overlay::existing(const QWidget* host) {
  return overlayOf(host);
}

// The widget must not be null: the fallback reads its window.
Overlay& Overlay::nearest(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (Overlay* overlay = overlayOf(w)) return *overlay;
  }
  return of(widget->window());
}

void Overlay::insert(QWidget* entry, EntryOptions options) {
  if (find(entry)) return;
  // Listed before setParent, because reparenting sends the host a ChildAdded event and follow()
  // restacks for a child that find() does not know.
  entries_.push_back({entry, options, nullptr, nullptr, {}});
  entry->setParent(host_);
  entry->setAttribute(Qt::WA_TransparentForMouseEvents, !options.interactive);
  connect(entry, &QObject::destroyed, this, [this](QObject* gone) { forget(gone); });
  if (options.fill) entry->setGeometry(host_->rect());
  entry->show();
  restack();
}

void Overlay::remove(QWidget* entry) {
  if (!find(entry)) return;
  // Dropped from the list at once, so a second remove() before the deferred deletion does nothing.
  forget(entry);
  entry->hide();
  entry->deleteLater();
}

void Overlay::anchor(QWidget* entry, QWidget* target, Placement placement) {
  Entry* e = find(entry);
  if (!e) return;
  for (auto& w : e->watched) {
    if (w) w->removeEventFilter(this);
  }
  e->watched.clear();
  e->target = target;
  e->place = std::move(placement);
  // A widget gets no Move event when a parent moves, so each parent below the host is watched too.
  // The host has its own filter from the constructor.
  for (QWidget* w = target; w && w != host_; w = w->parentWidget()) {
    w->installEventFilter(this);
    e->watched.emplace_back(w);
  }
  place(*e);
}

QList<QWidget*> Overlay::entries() const {
  QList<QWidget*> out;
  for (const Entry& e : entries_) {
    if (e.widget) out.append(e.widget);
  }
  return out;
}

void Overlay::restack() {
  restacking_ = true;
  // Raised in insertion order, so the entry inserted last ends on top.
  for (Entry& e : entries_) {
    if (e.widget) e.widget->raise();
  }
  restacking_ = false;
}

void Overlay::place(Entry& entry) {
  if (!entry.widget || !entry.target || !entry.place) return;
  // Through global coordinates: the target need not lie inside the host.
  const QRect target(host_->mapFromGlobal(entry.target->mapToGlobal(QPoint(0, 0))), entry.target->size());
  const QSize hint = entry.widget->sizeHint();
  // A hint of 80x20 with a minimum of 100x10 gives 100x20. A widget without a valid hint keeps its
  // current size.
  const QSize size = hint.isValid() ? hint.expandedTo(entry.widget->minimumSize()) : entry.widget->size();
  entry.widget->setGeometry(entry.place(target, host_->size(), size));
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
  // Placing runs the entries' own place functions and size hints.
  runReported("overlay placement", [&] { follow(watched, event); });
  return false;
}

void Overlay::follow(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == host_) {
    if (type == QEvent::Resize) {
      for (Entry& e : entries_) {
        if (e.widget && e.options.fill) e.widget->setGeometry(host_->rect());
        place(e);
      }
    } else if (type == QEvent::ChildAdded && !restacking_) {
      // A child added later would sit above the entries.
      auto* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType() && !find(child)) restack();
    }
    return;
  }
  if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) {
    for (Entry& e : entries_) {
      const bool follows = std::any_of(e.watched.begin(), e.watched.end(),
                                       [&](const QPointer<QWidget>& w) { return w == watched; });
      if (follows) place(e);
    }
  }
}

void Overlay::forget(QObject* widget) {
  // The null test matters on deletion: a QPointer is already cleared when destroyed is emitted, so
  // the address alone would not match.
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.widget == widget || e.widget.isNull(); }),
                 entries_.end());
}

Overlay::Entry* Overlay::find(const QObject* widget) {
  for (Entry& e : entries_) {
    if (e.widget == widget) return &e;
  }
  return nullptr;
}

}  // namespace kavro
