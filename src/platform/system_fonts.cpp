/*
 * Runs fontconfig's FcInit on a worker thread, which wait() or the destructor joins, whichever
 * comes first.
 */
#include "platform/system_fonts.h"

#include <fontconfig/fontconfig.h>

namespace kavro {

SystemFontsPreload::SystemFontsPreload() : worker_([] { FcInit(); }) {}

SystemFontsPreload::~SystemFontsPreload() {
  wait();
}

void SystemFontsPreload::wait() {
  if (worker_.joinable()) worker_.join();
}

}  // namespace kavro
