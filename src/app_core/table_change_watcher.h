#pragma once
// Keeps the core's table-change stream attached and hands every list of changed data areas on.
// While the stream is down, anything may change unseen: it reports "*" at once and then on a
// fixed poll, and re-attaches with a growing back-off.

#include <QStringList>

#include <functional>
#include <optional>

#include "toolkit/clock.h"
#include "toolkit/stream.h"

namespace kavro {

class TableChangeWatcher {
 public:
  using Subscribe = std::function<Stream<QStringList>()>;
  using OnChange = std::function<void(const QStringList&)>;

  static constexpr Millis initialBackoff{1000};
  static constexpr Millis maxBackoff{30000};
  static constexpr Millis pollInterval{10000};

  TableChangeWatcher(Subscribe subscribe, OnChange onChange);
  ~TableChangeWatcher() { dispose(); }
  TableChangeWatcher(const TableChangeWatcher&) = delete;
  TableChangeWatcher& operator=(const TableChangeWatcher&) = delete;

  // Attaches now, unless attached already or waiting to re-attach.
  void start();
  // For ever: nothing is reported after it and start does nothing.
  void dispose();

  bool attached() const { return subscription_.has_value(); }
  bool reattachPending() const { return reattachTimer_.isActive(); }

 private:
  void attach();
  void detached(quint64 generation);
  void report(const QStringList& tables);

  Subscribe subscribe_;
  OnChange onChange_;
  std::optional<Stream<QStringList>> subscription_;
  quint64 generation_ = 0;  // of the current subscription; events of older ones are dropped
  Timer reattachTimer_;
  Timer pollTimer_;
  std::optional<Millis> backoff_;
  bool disposed_ = false;
};

}  // namespace kavro
