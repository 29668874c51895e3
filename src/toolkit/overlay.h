#pragma once
// A layer above a host widget (a page, a navigator, the window) where entries are inserted at run
// time: flying dots, bubbles anchored to a widget, toasts. Entries are widgets kept above the host's
// other children. The layer itself has no widget, so it takes no input: only interactive entries do,
// and only where they lie; the others let every press through.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <vector>

class QWidget;

namespace kavro {

struct OverlayEntryOptions {
  bool interactive = false;  // takes presses where it lies; otherwise transparent to input
  bool fill = false;         // covers the whole host and follows its size
};

class Overlay : public QObject {
 public:
  using EntryOptions = OverlayEntryOptions;
  // Where an anchored entry goes, from its target's rectangle in host coordinates.
  using Placement = std::function<QRect(const QRect& target, const QSize& host, const QSize& entry)>;

  // The overlay of `host`, made on first use; the host becomes where nearest() stops.
  static Overlay& of(QWidget* host);
  // The overlay of `host` if it has one.
  static Overlay* existing(const QWidget* host);
  // The overlay of the nearest host at or above `widget`, else of its window.
  static Overlay& nearest(QWidget* widget);

  QWidget* host() const { return host_; }

  // Takes `entry` (it becomes the host's child), shows it above everything else in the host. The
  // entry leaves the overlay when it is deleted or removed.
  void insert(QWidget* entry, EntryOptions options = {});
  // Deletes the entry (later, so an entry may remove itself from its own event handler).
  void remove(QWidget* entry);
  // Places `entry` by `place` now and again whenever `target` or one of its parents moves or
  // resizes, or the host resizes.
  void anchor(QWidget* entry, QWidget* target, Placement place);
  QList<QWidget*> entries() const;

  // Puts the entries back on top after the host raised one of its own children.
  void restack();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit Overlay(QWidget* host);
  struct Entry {
    QPointer<QWidget> widget;
    EntryOptions options;
    QPointer<QWidget> target;
    Placement place;
    std::vector<QPointer<QWidget>> watched;  // target and its parents below the host
  };
  void place(Entry& entry);
  // Re-places what follows `watched` after it moved, resized or showed.
  void follow(QObject* watched, QEvent* event);
  void forget(QObject* widget);
  Entry* find(const QObject* widget);

  QWidget* host_;
  std::vector<Entry> entries_;
  bool restacking_ = false;
};

}  // namespace kavro
