#pragma once
// What a receipt printer says of itself: the real-time status request of each command set, which the
// printer answers at once (even mid-job, and while it cannot print), and the reading of its answer.

#include <QByteArray>
#include <QtGlobal>

#include <optional>

#include "core_bridge/generated/api/printing.h"

namespace simcore {

// The bytes that ask a printer speaking `brand` for its status.
QByteArray printerStatusRequest(kavro::PrinterBrand brand);

// The answer to one status request, read from what the printer sends back as it arrives. What a printer
// sends on its own (its automatic status, flow control) is passed over; any other byte is no printer's, and
// nothing it sent is read as a status: a web server's reply on the printer's port is not "out of paper".
class PrinterStatusAnswer {
 public:
  explicit PrinterStatusAnswer(kavro::PrinterBrand brand) : brand_(brand) {}
  // Takes what the printer sent; true once the whole answer is in. With `used`, how many of the bytes it
  // took: those after a whole answer are the next answer's.
  bool take(const char* data, qsizetype size, qsizetype* used = nullptr);
  bool complete() const;
  // Once complete: what keeps the printer from printing, none when it is ready.
  std::optional<kavro::PrinterProblem> problem() const;
  // What came is not a printer's answer (the address or the port is another device's).
  bool foreign() const { return foreign_; }

 private:
  kavro::PrinterBrand brand_;
  QByteArray bytes_;
  qsizetype expected_ = 0;  // the whole answer's length, once known
  int automaticLeft_ = 0;   // bytes still to pass over of the printer's own automatic status
  bool foreign_ = false;
};

}  // namespace simcore
