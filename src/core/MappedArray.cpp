#include "core/MappedArray.h"

#include <sys/mman.h>
#include <unistd.h>

namespace detail {

size_t mappedBytes(size_t bytes)
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

void *remapBlock(void *block, size_t bytesNow, size_t bytesWanted)
{
    if (bytesWanted == 0) {
        if (block)
            munmap(block, bytesNow);
        return nullptr;
    }
    void *p = block ? mremap(block, bytesNow, bytesWanted, MREMAP_MAYMOVE)
                    : mmap(nullptr, bytesWanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Long columns fill faster in huge pages (a hint; ignored where the
    // kernel does not offer them).
    if (bytesWanted >= (size_t(2) << 20))
        madvise(p, bytesWanted, MADV_HUGEPAGE);
    return p;
}

} // namespace detail
