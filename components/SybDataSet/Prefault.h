// The fresh pages of a result's blocks mapped a piece at a time just ahead of
// the records and text being written into them: one call maps the pages of a
// piece, where writing into unmapped pages takes a fault for each. Private to
// the store.
#pragma once

#include <cstddef>

namespace SybDataSet {

// Bytes mapped ahead at a time: enough to save most of the faults' cost,
// little enough that a block's unused end is not mapped for nothing.
constexpr size_t PrefaultBytes = 64 << 10;

// Asks the system to map the pages that [P, P + Size) touches, writable, now.
// Contents stay as they are; where the system cannot, nothing happens and
// the pages come as they are written.
void PrefaultRange(char* P, size_t Size);

// Writing Size bytes at Next of a block that ends at End and is mapped ahead
// up to Ready: maps the next pieces (up to End) until those bytes are below
// the new Ready, which it returns.
inline char* PrefaultAhead(char* Next, char* Ready, char* End, size_t Size) {
    char* const from = Ready < Next ? Next : Ready;
    char* ready = from;
    while (static_cast<size_t>(ready - Next) < Size && ready < End)
        ready = static_cast<size_t>(End - ready) > PrefaultBytes ? ready + PrefaultBytes : End;
    if (ready > from) PrefaultRange(from, static_cast<size_t>(ready - from));
    return ready;
}

} // namespace SybDataSet
