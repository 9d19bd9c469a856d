/*
 * Stands in for the global operator new and delete and, where TARNWICK_COUNT_C_ALLOCATIONS is set,
 * for malloc and its relatives, so that a test can refuse a chosen request. A request first asks
 * NextAllocationFails, which numbers it against g_injection and decides; if it may succeed, it
 * goes on to the underlying allocator. Memory from operator new is also tallied in g_liveBlocks,
 * which Delete lowers again. The tally lies outside g_injection, so arming and disarming leave it
 * alone.
 */
#include "AllocationHooks.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces these sanitizers by macro, Clang through __has_feature. That test is nested
// because a compiler without __has_feature could not parse it in a shared condition.
#define TARNWICK_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define TARNWICK_SANITIZED_HEAP 1
#endif
#endif

// glibc lets a program replace malloc; its own allocator stays reachable under these names.
#if defined(__GLIBC__) && !defined(TARNWICK_SANITIZED_HEAP)
#define TARNWICK_COUNT_C_ALLOCATIONS 1
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}
#endif

namespace {

// The test is single-threaded while armed; nothing here needs to be atomic.
struct Injection {
    // While false, requests take no number and are not refused.
    bool counting = false;
    long count = 0;
    // Numbers start at 1, so 0 matches no request.
    long failAt = 0;
    bool fired = false;
    bool lasting = false;
};

Injection g_injection;
long g_liveBlocks = 0;

// With failAt 3, requests 1 and 2 succeed and 3 fails; 4 succeeds again unless lasting is set, in
// which case 4 and those after it fail too.
bool NextAllocationFails() {
    if (!g_injection.counting) {
        return false;
    }
    ++g_injection.count;
    if (g_injection.count == g_injection.failAt ||
        (g_injection.lasting && g_injection.count > g_injection.failAt)) {
        g_injection.fired = true;
        return true;
    }
    return false;
}

#ifdef TARNWICK_COUNT_C_ALLOCATIONS
// Goes past the replaced malloc: through it, one operator new would take two numbers, and the
// second could be refused on its own.
void* RawAllocate(std::size_t size) {
    return __libc_malloc(size);
}
void* RawAllocateAligned(std::size_t size, std::size_t alignment) {
    return __libc_memalign(alignment, size);
}
void RawFree(void* memory) {
    __libc_free(memory);
}
#else
void* RawAllocate(std::size_t size) {
    return std::malloc(size);
}
void* RawAllocateAligned(std::size_t size, std::size_t alignment) {
    void* memory = nullptr;
    // posix_memalign accepts only powers of two that are multiples of the pointer size, so a
    // smaller alignment is raised: 4 becomes 8 where pointers have 8 bytes. Failure is told by the
    // return value, not by the pointer.
    return posix_memalign(&memory, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0
               ? memory
               : nullptr;
}
void RawFree(void* memory) {
    std::free(memory);
}
#endif

// Counts only memory really obtained, so a request that fails leaves the balance as it was.
// Whether counting is paused plays no part here.
void* Counted(void* memory) {
    if (memory != nullptr) {
        ++g_liveBlocks;
    }
    return memory;
}

void* NewOrNull(std::size_t size) {
    // operator new must return a non-null pointer even for size 0, while malloc(0) may return
    // null, which would look like a failure; hence at least 1 byte.
    return NextAllocationFails() ? nullptr : Counted(RawAllocate(size == 0 ? 1 : size));
}

void* NewAlignedOrNull(std::size_t size, std::align_val_t alignment) {
    return NextAllocationFails() ? nullptr
                                 : Counted(RawAllocateAligned(size == 0 ? 1 : size,
                                                              static_cast<std::size_t>(alignment)));
}

// Serves plain and aligned blocks alike, since free takes both. Deleting null is legal and must
// not lower the balance.
void Delete(void* memory) {
    if (memory != nullptr) {
        --g_liveBlocks;
        RawFree(memory);
    }
}

// Throws at the first refusal without calling a new-handler or trying again, so one request takes
// one number.
void* NewOrThrow(std::size_t size) {
    void* memory = NewOrNull(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void* NewAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    void* memory = NewAlignedOrNull(size, alignment);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

namespace tarnwick::testing {

void ArmAllocationFailure(long failAt, bool lasting) {
    // Replaces the whole state, so the count restarts, an earlier fired is forgotten and counting
    // begins at once.
    g_injection = Injection{true, 0, failAt, false, lasting};
}

void StopFailing() {
    // Keeps count and fired, so a caller can still ask afterwards whether a failure happened.
    g_injection.failAt = 0;
    g_injection.lasting = false;
}

void PauseAllocationCounting() {
    g_injection.counting = false;
}

void ResumeAllocationCounting() {
    g_injection.counting = true;
}

void DisarmAllocationFailure() {
    // Clears fired as well; AllocationFailureFired must be read before this.
    g_injection = Injection{};
}

bool AllocationFailureFired() {
    return g_injection.fired;
}

long LiveBlocks() {
    return g_liveBlocks;
}

bool CountsCAllocations() {
#ifdef TARNWICK_COUNT_C_ALLOCATIONS
    return true;
#else
    return false;
#endif
}

}  // namespace tarnwick::testing

void* operator new(std::size_t size) {
    return NewOrThrow(size);
}
void* operator new[](std::size_t size) {
    return NewOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NewOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return NewOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return NewAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return NewAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAlignedOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewAlignedOrNull(size, alignment);
}

void operator delete(void* memory) noexcept {
    Delete(memory);
}
void operator delete[](void* memory) noexcept {
    Delete(memory);
}
// The size is not needed, as the allocator knows its own blocks.
void operator delete(void* memory, std::size_t) noexcept {
    Delete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    Delete(memory);
}
// The nothrow forms of delete run when a constructor throws after a nothrow new.
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    Delete(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    Delete(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    Delete(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    Delete(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    Delete(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    Delete(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    Delete(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    Delete(memory);
}

#ifdef TARNWICK_COUNT_C_ALLOCATIONS
extern "C" {

// A failed C allocation sets errno as the C library's own does.
static void* Refused() {
    errno = ENOMEM;
    return nullptr;
}

void* malloc(std::size_t size) noexcept {
    return NextAllocationFails() ? Refused() : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    return NextAllocationFails() ? Refused() : __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) noexcept {
    // Shrinking to nothing frees and cannot fail.
    if (memory != nullptr && size == 0) {
        return __libc_realloc(memory, size);
    }
    // A refusal leaves the old block untouched and still owned by the caller, as C requires of a
    // failed realloc.
    return NextAllocationFails() ? Refused() : __libc_realloc(memory, size);
}

// Has to be replaced together with malloc, so that blocks go back to the allocator they came from.
void free(void* memory) noexcept {
    __libc_free(memory);
}

int posix_memalign(void** memory, std::size_t alignment, std::size_t size) noexcept {
    if (NextAllocationFails()) {
        // The error is the return value here, so neither errno nor *memory is touched.
        return ENOMEM;
    }
    *memory = __libc_memalign(alignment, size);
    return *memory == nullptr ? ENOMEM : 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return NextAllocationFails() ? Refused() : __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    return NextAllocationFails() ? Refused() : __libc_memalign(alignment, size);
}

}  // extern "C"
#endif
