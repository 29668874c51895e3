#pragma once
// How long a job sent to a network printer waits on a printer that has stopped taking its bytes, and on
// a printer's answer to its status; and how a job whose bytes went out unconfirmed is told.

#include <chrono>

#include "simcore/export.h"

namespace simcore {

// The start of the failure's detail of a job whose bytes reached the printer without its confirming
// them; the reason follows (one of the printer's own words where it gave them).
inline constexpr char kSentNotConfirmed[] = "sent, not confirmed: ";

class SIMCORE_EXPORT NetworkPrinter {
 public:
  // A job fails once the printer has taken no byte for this long, however long the whole job runs:
  // a slow printer takes a large job a little at a time. 5 s unless set.
  static std::chrono::milliseconds stallTimeout();
  // Tests turn it down; it stays for the process.
  static void setStallTimeout(std::chrono::milliseconds timeout);
  // How long a printer has to answer a status request, before the job and after it: 3 s unless set.
  static std::chrono::milliseconds answerTimeout();
  static void setAnswerTimeout(std::chrono::milliseconds timeout);
};

}  // namespace simcore
