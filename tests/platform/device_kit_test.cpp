// The libraries only the device kit needs come into the process with its first use, not at the start.
#include <gtest/gtest.h>

#include <link.h>

#include <cstdlib>
#include <cstring>

#include "platform/device_kit.h"
#include "platform/vector_animation.h"

namespace kavro {
namespace {

bool mapped(const char* library) {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, size_t, void* wanted) {
               return info->dlpi_name != nullptr && std::strstr(info->dlpi_name, static_cast<const char*>(wanted))
                          ? 1
                          : 0;
             },
             const_cast<char*>(library)) != 0;
}

// Qt Multimedia, Qt Bluetooth and rlottie (ZXing is this test binary's own, for drawing codes).
bool anyKitLibraryMapped() {
  return mapped("libQt6Multimedia.so") || mapped("libQt6Bluetooth.so") || mapped("librlottie.so");
}
bool allKitLibrariesMapped() {
  return mapped("libQt6Multimedia.so") && mapped("libQt6Bluetooth.so") && mapped("librlottie.so");
}

// In a process of its own (a fresh start of this binary), since any earlier test may have used the kit.
TEST(DeviceKitDeathTest, ItsLibrariesComeWithTheFirstAnimation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (device_kit::loaded() || anyKitLibraryMapped()) std::_Exit(1);
        const auto animation = VectorAnimation::fromData(
            R"({"v":"5.5.2","fr":25,"ip":0,"op":50,"w":100,"h":100,"layers":[]})", QStringLiteral("blank"));
        if (animation == nullptr || animation->frameCount() != 50) std::_Exit(2);
        std::_Exit(device_kit::loaded() && allKitLibrariesMapped() ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kavro
