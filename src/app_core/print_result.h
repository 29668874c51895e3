#pragma once
// How a print ended, small enough for any state that keeps it.

#include <optional>

#include "platform/print_fault.h"

namespace kavro {

enum class PrintState { idle, printing, printed, failed, noPrinter };

// How a print ended and, when it failed, the printer's reason where it gave one.
struct PrintResult {
  PrintState state = PrintState::idle;
  std::optional<PrintFault> fault;  // failed only
  PrintResult() = default;
  PrintResult(PrintState state, std::optional<PrintFault> fault = std::nullopt) : state(state), fault(fault) {}
  bool operator==(const PrintResult&) const = default;
  // A failure with a reason is still failed: compare `state`.
  bool operator==(PrintState) const = delete;
};

}  // namespace kavro
