/*
 * Maps the unread rest of a regular file read-only. When any check fails, the object stays empty
 * so the caller falls back to reading.
 */
#include "mapped_input.h"

#include <cstdint>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

TMappedInput::TMappedInput(int fd, std::size_t smallest) {
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    // Text starts at the descriptor's current offset, so bytes already read are skipped.
    off_t offset = lseek(fd, 0, SEEK_CUR);
    if (offset < 0 || status.st_size <= offset ||
        static_cast<std::uintmax_t>(status.st_size - offset) < smallest)
        return;
    // A mapping starts on a page.
    off_t start = offset - offset % sysconf(_SC_PAGESIZE);
    // Guards against an off_t range wider than std::size_t.
    if (static_cast<std::uintmax_t>(status.st_size - start) >
        std::numeric_limits<std::size_t>::max())
        return;
    auto size = static_cast<std::size_t>(status.st_size - start);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, start);
    if (map == MAP_FAILED)
        return;
    madvise(map, size, MADV_SEQUENTIAL);
    FMap = map;
    FMapSize = size;
    // Skips the bytes between the page start and the offset. With 4096-byte pages and offset 5000,
    // the mapping starts at 4096 and the text starts 904 bytes in.
    FText = std::string_view(static_cast<const char*>(map) + (offset - start),
                             static_cast<std::size_t>(status.st_size - offset));
    FEnd = status.st_size;
}

TMappedInput::~TMappedInput() {
    // FMap is set only after mmap succeeded, so an empty object unmaps nothing.
    if (FMap != nullptr)
        munmap(FMap, FMapSize);
}
