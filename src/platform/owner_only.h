#pragma once
// What the application keeps on the device (its data folder, its preferences, crash reports waiting to
// go) is the device owner's alone, whatever the umask: folders 0700, files 0600. What an older build
// left readable by other accounts is narrowed when the application opens it again. Symbolic links are
// left as they are.

#include <QString>

namespace kavro {

// Makes the folder and its missing parents, each made owner-only, and narrows the folder itself.
// False when it cannot be made.
bool makeOwnerOnlyFolder(const QString& folder);
// Creates the file empty and owner-only when it is missing, else narrows it. False when neither worked.
bool makeOwnerOnlyFile(const QString& path);
// Narrows every file directly inside `folder`.
void narrowFilesIn(const QString& folder);

}  // namespace kavro
