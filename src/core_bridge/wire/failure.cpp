/*
 * Keeps each message also as UTF-8, so the pointer from what() lives as long as the failure.
 */
#include "core_bridge/wire/failure.h"

#include <utility>

namespace kavro {

Failure::Failure(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

}  // namespace kavro
