#pragma once
// How a print ended, small enough for any state that keeps it.

#include <optional>

#include "platform/print_fault.h"

namespace kavro {

// unconfirmed: the job went out and the printer did not confirm it; it may have printed, so a reprint asks
// the person first.
enum class PrintState { idle, printing, printed, failed, noPrinter, unconfirmed };

// How a print ended and, when it failed or went unconfirmed, the printer's reason where it gave one.
struct PrintResult {
  PrintState state = PrintState::idle;
  std::optional<PrintFault> fault;  // failed or unconfirmed only
  PrintResult() = default;
  PrintResult(PrintState state, std::optional<PrintFault> fault = std::nullopt) : state(state), fault(fault) {}
  bool operator==(const PrintResult&) const = default;
  // A failure with a reason is still failed: compare `state`.
  bool operator==(PrintState) const = delete;
};

}  // namespace kavro
