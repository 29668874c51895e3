/*
 * Holds an instance address in which zero means released, so the destructor and an explicit
 * release can share one path.
 */
#include "core_bridge/core_handle.h"

#include "core_bridge/bridge_exception.h"

namespace kavro {

CoreHandle::CoreHandle(quint64 address, qint32 externalSize, KavroCoreInstanceCountFn release)
    : m_address(address), m_externalSize(externalSize), m_release(release) {}

CoreHandle::~CoreHandle() {
  release();
}

quint64 CoreHandle::address() const {
  if (m_address == 0) throw HandleDisposed(QStringLiteral("KavroBridgeImpl"));
  return m_address;
}

void CoreHandle::release() {
  if (m_address == 0) return;
  const quint64 address = m_address;
  // Cleared before the callback runs, so a nested or later release finds nothing left to give
  // back.
  m_address = 0;
  if (m_release) m_release(reinterpret_cast<const void*>(static_cast<quintptr>(address)));
}

}  // namespace kavro
