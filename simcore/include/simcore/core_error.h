#pragma once
// An error of the core, in the seven kinds the front-end tells apart, with the fields each carries in
// wire order. Encodes as the error payload (an i32 tag, then the fields).

#include <QString>

#include "core_bridge/wire/wire_writer.h"
#include "simcore/export.h"

namespace simcore {

struct SIMCORE_EXPORT CoreError {
  enum class Kind : qint32 {
    Offline = 0,
    Unauthenticated,
    Forbidden,
    Validation,
    Server,
    Transient,
    Internal
  };

  Kind kind = Kind::Internal;
  QString first;   // detail, or resource / field / code
  QString second;  // action / detail, where the kind has two texts
  quint16 status = 0;

  static CoreError offline(QString detail) { return {Kind::Offline, std::move(detail), {}, 0}; }
  static CoreError unauthenticated(QString detail) {
    return {Kind::Unauthenticated, std::move(detail), {}, 0};
  }
  static CoreError forbidden(QString resource, QString action) {
    return {Kind::Forbidden, std::move(resource), std::move(action), 0};
  }
  static CoreError validation(QString field, QString detail) {
    return {Kind::Validation, std::move(field), std::move(detail), 0};
  }
  static CoreError server(quint16 status, QString code, QString detail) {
    return {Kind::Server, std::move(code), std::move(detail), status};
  }
  static CoreError transient(QString detail) { return {Kind::Transient, std::move(detail), {}, 0}; }
  static CoreError internal(QString detail) { return {Kind::Internal, std::move(detail), {}, 0}; }

  void encode(kavro::WireWriter& w) const;
  friend bool operator==(const CoreError&, const CoreError&) = default;
};

}  // namespace simcore
