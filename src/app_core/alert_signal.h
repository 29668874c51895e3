#pragma once
// Alerts the server sends over realtime, handed from the armer to the shell's chrome.

#include <QtGlobal>

#include <optional>

#include "core_bridge/generated/api/realtime.h"
#include "state/provider.h"

namespace kavro {

struct AlertSignal {
  qint64 sequence = 0;
  AlertCommand command;
  bool operator==(const AlertSignal&) const = default;
};

class AlertNotifier : public Notifier<std::optional<AlertSignal>> {
 public:
  std::optional<AlertSignal> build(Ref&) override { return std::nullopt; }
  // Every alert gets the next sequence number (from 1), so equal commands in a row still signal.
  AlertSignal emit(const AlertCommand& command);
};
extern NotifierProvider<AlertNotifier> alertProvider;

}  // namespace kavro
