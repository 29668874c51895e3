#pragma once

#include <QString>

namespace kavro {

// The calling thread's stack, one frame per line, for failure texts that must carry one.
QString currentStackTrace();

}  // namespace kavro
