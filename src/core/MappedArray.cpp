#include "core/MappedArray.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace detail {

namespace {

size_t pageSize()
{
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

size_t roundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

// The word in brackets of a kernel setting such as "always [madvise] never".
bool settingIsOneOf(const char *path, const char *a, const char *b)
{
    FILE *f = std::fopen(path, "r");
    if (!f)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    if (!read)
        return false;
    const char *open = std::strchr(line, '[');
    const char *close = open ? std::strchr(open, ']') : nullptr;
    if (!close)
        return false;
    const size_t n = static_cast<size_t>(close - open - 1);
    auto is = [&](const char *word) { return std::strlen(word) == n && std::strncmp(open + 1, word, n) == 0; };
    return is(a) || is(b);
}

// Where an array's values live, by the bytes held for it.
enum class Kind { Heap, Pages, HugePages };

// Arrays of at most this many bytes live on the heap: a matrix of empty
// columns (202 of them while no run is loaded) then costs no system call
// per column, which under virtualisation is not cheap either.
constexpr size_t kHeapAtMost = 2048;
// Arrays from this size on take huge pages.
size_t hugeFrom() { return hugePageSize() / 8; }

Kind kindOf(size_t held)
{
    if (held <= kHeapAtMost)
        return Kind::Heap;
    return hugePagesOffered() && held >= hugePageSize() ? Kind::HugePages : Kind::Pages;
}

// A fresh mapping of the given bytes; a huge one starts on a huge-page
// boundary (the kernel gives huge pages only to aligned stretches).
void *mapFresh(size_t bytes, bool huge)
{
    const int prot = PROT_READ | PROT_WRITE;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS;
    void *p = mmap(nullptr, bytes, prot, flags, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    if (!huge)
        return p;
    // Recent kernels place mappings of whole huge pages on a boundary by
    // themselves; otherwise a larger mapping is trimmed to an aligned stretch.
    const size_t align = hugePageSize();
    if (reinterpret_cast<uintptr_t>(p) % align != 0) {
        munmap(p, bytes);
        void *raw = mmap(nullptr, bytes + align, prot, flags, -1, 0);
        if (raw == MAP_FAILED)
            return nullptr;
        const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t aligned = roundUp(start, align);
        if (aligned > start)
            munmap(raw, aligned - start);
        const uintptr_t end = start + bytes + align;
        if (end > aligned + bytes)
            munmap(reinterpret_cast<void *>(aligned + bytes), end - aligned - bytes);
        p = reinterpret_cast<void *>(aligned);
    }
    madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

// Fresh zeroed storage of a kind.
void *allocate(size_t bytes, Kind kind)
{
    if (kind == Kind::Heap)
        return std::calloc(1, bytes);
    return mapFresh(bytes, kind == Kind::HugePages);
}

// Grows a huge mapping keeping its pages: in place where the addresses
// after it are free, else its page tables are moved to the start of a fresh
// aligned mapping, so huge pages stay huge and nothing is copied.
void *growHuge(void *block, size_t bytesNow, size_t bytesWanted)
{
    void *p = mremap(block, bytesNow, bytesWanted, 0);
    if (p != MAP_FAILED)
        return p;
    void *fresh = mapFresh(bytesWanted, true);
    if (!fresh)
        return nullptr;
    p = mremap(block, bytesNow, bytesNow, MREMAP_MAYMOVE | MREMAP_FIXED, fresh);
    if (p == MAP_FAILED) {
        munmap(fresh, bytesWanted);
        return nullptr;
    }
    madvise(p, bytesWanted, MADV_HUGEPAGE);
    return p;
}

// Resizes storage of one kind in place or by moving it whole; what is added
// reads as zero.
void *resizeSameKind(const MappedBlock &block, size_t wanted, Kind kind)
{
    if (kind == Kind::Heap) {
        void *p = std::realloc(block.data, wanted);
        if (p && wanted > block.bytes)
            std::memset(static_cast<char *>(p) + block.bytes, 0, wanted - block.bytes);
        return p;
    }
    if (kind == Kind::HugePages && wanted > block.bytes)
        return growHuge(block.data, block.bytes, wanted);
    // Shrinking, or small pages: the kernel moves the pages if it must.
    void *p = mremap(block.data, block.bytes, wanted, MREMAP_MAYMOVE);
    return p == MAP_FAILED ? nullptr : p;
}

} // namespace

size_t hugePageSize()
{
    static const size_t size = [] {
        size_t bytes = 0;
        if (FILE *f = std::fopen("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", "r")) {
            unsigned long long v = 0;
            if (std::fscanf(f, "%llu", &v) == 1)
                bytes = static_cast<size_t>(v);
            std::fclose(f);
        }
        const size_t page = pageSize();
        return bytes > page && bytes % page == 0 ? bytes : size_t(2) << 20;
    }();
    return size;
}

bool hugePagesOffered()
{
    static const bool offered =
        settingIsOneOf("/sys/kernel/mm/transparent_hugepage/enabled", "always", "madvise");
    return offered;
}

size_t mappedBytes(size_t bytes)
{
    if (bytes == 0)
        return 0;
    if (bytes <= kHeapAtMost)
        return roundUp(bytes, 16);
    if (hugePagesOffered() && bytes >= hugeFrom())
        return roundUp(bytes, hugePageSize());
    return roundUp(bytes, pageSize());
}

bool resizeBlock(MappedBlock &block, size_t bytes, size_t keep)
{
    const size_t wanted = mappedBytes(bytes);
    if (wanted == block.bytes)
        return true;
    if (wanted == 0) {
        releaseBlock(block);
        return true;
    }
    const Kind kind = kindOf(wanted);
    void *p = nullptr;
    if (block.data && kind == kindOf(block.bytes)) {
        p = resizeSameKind(block, wanted, kind);
        if (!p)
            return false;
    } else {
        // From one kind to another (or the first storage): the values kept
        // are at most an eighth of a huge page, copied into fresh storage.
        p = allocate(wanted, kind);
        if (!p)
            return false;
        if (block.data) {
            std::memcpy(p, block.data, keep < wanted ? keep : wanted);
            releaseBlock(block);
        }
    }
    block.data = p;
    block.bytes = wanted;
    return true;
}

void releaseBlock(MappedBlock &block)
{
    if (block.data) {
        if (kindOf(block.bytes) == Kind::Heap)
            std::free(block.data);
        else
            munmap(block.data, block.bytes);
    }
    block = MappedBlock{};
}

} // namespace detail
