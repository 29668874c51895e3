#pragma once
// The system's font configuration, loaded on a worker thread while the application object starts.
// Otherwise Qt loads it on the UI thread at the first font it registers or resolves, in the way of the
// first frame.

#include <thread>

namespace kavro {

class SystemFontsPreload {
 public:
  SystemFontsPreload();  // starts loading
  ~SystemFontsPreload();
  SystemFontsPreload(const SystemFontsPreload&) = delete;
  SystemFontsPreload& operator=(const SystemFontsPreload&) = delete;

  // Returns once the configuration is loaded. Call it before the first use of fonts, so that the UI
  // thread does not load it a second time meanwhile.
  void wait();

 private:
  std::thread worker_;
};

}  // namespace kavro
