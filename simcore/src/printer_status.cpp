#include "printer_status.h"

namespace simcore {

using kavro::PrinterBrand;
using kavro::PrinterProblem;

namespace {

// ESC/POS: DLE EOT n for the printer (1), its offline cause (2) and its paper sensor (4), answered one
// byte each, in that order. Each byte has bits 1 and 4 set and bits 0 and 7 clear.
constexpr char kEscPosRequest[] = {0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x04};
constexpr qsizetype kEscPosAnswer = 3;
bool isEscPosStatusByte(quint8 b) {
  return (b & 0x93) == 0x12;
}
// What an ESC/POS printer may send on its own: its automatic status (four bytes, the first with bit 4 set
// and bits 0, 1 and 7 clear, the others with bits 4 and 7 clear).
constexpr int kEscPosAutomaticStatus = 4;
bool startsEscPosAutomaticStatus(quint8 b) {
  return (b & 0x93) == 0x10;
}
// XON and XOFF, which a printer with software flow control sends between anything else.
bool isFlowControl(quint8 b) {
  return b == 0x11 || b == 0x13;
}

// Star: ESC ACK SOH asks for the automatic status. Its first byte (bit 0 set, bits 4 and 7 clear)
// gives the length in bits 1-3 and 5; the status bytes follow a second header byte.
constexpr char kStarRequest[] = {0x1B, 0x06, 0x01};
constexpr qsizetype kStarShortest = 7;  // through the paper status
std::optional<qsizetype> starLength(quint8 header) {
  if ((header & 0x91) != 0x01) return std::nullopt;
  const qsizetype length = ((header >> 1) & 0x07) | ((header >> 2) & 0x08);
  if (length < kStarShortest) return std::nullopt;
  return length;
}

}  // namespace

QByteArray printerStatusRequest(PrinterBrand brand) {
  if (brand == PrinterBrand::star) return QByteArray(kStarRequest, sizeof kStarRequest);
  return QByteArray(kEscPosRequest, sizeof kEscPosRequest);
}

bool PrinterStatusAnswer::take(const char* data, qsizetype size, qsizetype* used) {
  qsizetype i = 0;
  for (; i < size && !complete() && !foreign_; ++i) {
    const quint8 b = quint8(data[i]);
    if (isFlowControl(b)) continue;
    if (brand_ == PrinterBrand::star) {
      if (bytes_.isEmpty()) {
        const std::optional<qsizetype> length = starLength(b);
        if (!length) {
          foreign_ = true;
          break;
        }
        expected_ = *length;
      }
      bytes_.append(char(b));
    } else if (automaticLeft_ > 0) {
      if (b & 0x90) foreign_ = true;
      --automaticLeft_;
    } else if (startsEscPosAutomaticStatus(b)) {
      automaticLeft_ = kEscPosAutomaticStatus - 1;
    } else if (isEscPosStatusByte(b)) {
      expected_ = kEscPosAnswer;
      bytes_.append(char(b));
    } else {
      foreign_ = true;
    }
  }
  if (used) *used = i;
  return complete();
}

bool PrinterStatusAnswer::complete() const {
  return expected_ > 0 && bytes_.size() >= expected_;
}

std::optional<PrinterProblem> PrinterStatusAnswer::problem() const {
  if (!complete()) return std::nullopt;
  const auto at = [this](int i) { return quint8(bytes_.at(i)); };
  bool paperOut, coverOpen, error, offline;
  if (brand_ == PrinterBrand::star) {
    const quint8 status1 = at(2), status2 = at(3), status4 = at(5);
    paperOut = status4 & 0x08;
    coverOpen = status1 & 0x20;
    error = status2 & 0x6C;  // mechanical, cutter, unrecoverable, head too hot
    offline = status1 & 0x08;
  } else {
    const quint8 printer = at(0), cause = at(1), paper = at(2);
    paperOut = (paper & 0x60) || (cause & 0x20);
    coverOpen = cause & 0x04;
    error = cause & 0x40;
    offline = printer & 0x08;
  }
  if (paperOut) return PrinterProblem::paperOut;
  if (coverOpen) return PrinterProblem::coverOpen;
  if (error) return PrinterProblem::error;
  if (offline) return PrinterProblem::offline;
  return std::nullopt;
}

}  // namespace simcore
