#pragma once
// How long a job sent to a network printer waits on a printer that has stopped taking its bytes.

#include <chrono>

#include "simcore/export.h"

namespace simcore {

class SIMCORE_EXPORT NetworkPrinter {
 public:
  // A job fails once the printer has taken no byte for this long, however long the whole job runs:
  // a slow printer takes a large job a little at a time. 5 s unless set.
  static std::chrono::milliseconds stallTimeout();
  // Tests turn it down; it stays for the process.
  static void setStallTimeout(std::chrono::milliseconds timeout);
};

}  // namespace simcore
