#pragma once
// The four looks every gallery renders: both themes in both reading directions.

namespace kavro::test {

struct Look {
  const char* name;
  bool dark;
  bool rtl;
};

inline constexpr Look kLooks[] = {{"light_ltr", false, false},
                                  {"light_rtl", false, true},
                                  {"dark_ltr", true, false},
                                  {"dark_rtl", true, true}};

}  // namespace kavro::test
