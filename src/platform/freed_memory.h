#pragma once
// The heap keeps what a large structure freed inside its arenas (only their tops go back on their own),
// so a day's list let go would still count as the process's memory. After dropping one, hand whole free
// pages back to the system.

namespace kavro {

void returnFreedMemory();

}  // namespace kavro
