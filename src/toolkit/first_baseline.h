#pragma once

#include <QtGlobal>

class QSize;

namespace kavro {

// A widget that paints a line of text says where its first baseline lies, from its top, at a size, so
// texts in different faces on one line can stand on one baseline.
class FirstBaseline {
 public:
  virtual qreal firstBaseline(const QSize& size) const = 0;

 protected:
  ~FirstBaseline() = default;
};

}  // namespace kavro
