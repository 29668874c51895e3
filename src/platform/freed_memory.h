#pragma once
// What the heap keeps of memory a process freed. A till's day read whole (the Orders tab's list, its
// answer's bytes) is a large transient that grows with the day; left to glibc's defaults, the freed
// middle of the heap would stay the process's and resident memory would climb through the shift.

namespace kavro {

// Blocks of 128 KiB and more mapped on their own and unmapped when freed, at every size of the day.
// glibc raises that threshold after the first such block is freed and takes later ones from the heap;
// fixing it keeps them out. Called once, first thing in the process.
void mapLargeBlocksApart();

// Hands every arena's whole free pages back to the system, after a large list was let go.
void returnFreedMemory();

}  // namespace kavro
