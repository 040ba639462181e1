#include "components/SybDataSet/Prefault.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace SybDataSet {

void PrefaultRange(char* P, size_t Size) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    if (Size == 0) return;
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Whole pages: those at either end belong to the same mapping.
    const uintptr_t begin = reinterpret_cast<uintptr_t>(P) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(P) + Size + page - 1) & ~(page - 1);
    // Pages already mapped stay as they are; a kernel without the advice
    // (before 5.14) refuses it.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)P;
    (void)Size;
#endif
}

} // namespace SybDataSet
