#pragma once
// The core's files are the device owner's alone, whatever the process's umask: folders 0700, files
// 0600. Symbolic links are neither followed nor changed.

#include <QString>

namespace simcore::ownerOnly {

// Creates the file empty when it is missing; narrows it (and an existing one) to its owner. False
// when it could not be made or narrowed.
bool file(const QString& path);
// Makes the folder (its parent must exist) or narrows the one there. False when neither could be done.
bool folder(const QString& path);
// Narrows a file or folder that is there to its owner; nothing when it is missing.
void narrow(const QString& path);

}  // namespace simcore::ownerOnly
