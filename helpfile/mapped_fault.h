// A help file mapped into memory can be cut shorter by another program
// while it is shown (a copy over it rewrites the same file in place); the
// pages past its new end then fault with SIGBUS on the next touch.  Rather
// than ending the viewer, the fault is recovered: the memory page is
// replaced by one of zeros, and the text reads on as blanks.
#pragma once

#include <cstddef>

// Records and forgets a mapping of a file's bytes; only a fault inside a
// recorded mapping is recovered.  The first record installs the SIGBUS
// handler (which passes any other fault on to the handler before it).
void noteMappedRange(const void* base, std::size_t bytes);
void forgetMappedRange(const void* base);

// Called from a signal handler (async-signal-safe): 1 when `address` lies
// in a recorded mapping and its memory page now reads as zeros.
int recoverMappedFault(const void* address);

// 1 once any fault was recovered: what a mapping showed may have changed.
int mappedFileChanged();
