#pragma once
// This side's count of a core instance: taken with the instance's creation, given back exactly once
// when the last owner lets go (or on release()).

#include <QtGlobal>

#include <kavro/core_abi.h>

#include "core_bridge/language_kept.h"

namespace kavro {

class CoreHandle {
 public:
  CoreHandle(quint64 address, qint32 externalSize, KavroCoreInstanceCountFn release);
  ~CoreHandle();
  CoreHandle(const CoreHandle&) = delete;
  CoreHandle& operator=(const CoreHandle&) = delete;

  // The address every call sends; HandleDisposed once released.
  quint64 address() const;
  // Native memory the core reports for the instance.
  qint32 externalSize() const { return m_externalSize; }
  bool released() const { return m_address == 0; }
  // Gives this side's count back now; later calls fail with HandleDisposed.
  void release();
  // The instance's answers kept per language (texts by key), for every facade over it.
  LanguageKept& perLanguage() { return m_perLanguage; }

 private:
  quint64 m_address;
  qint32 m_externalSize;
  KavroCoreInstanceCountFn m_release;
  LanguageKept m_perLanguage;
};

}  // namespace kavro
