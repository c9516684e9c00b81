#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// Blocks of at least `size` bytes are taken from the system one by one and handed back as soon as
// they are freed, whatever sizes the program used before. Call once at start, before threads.
void ReturnBlocksFromSizeToSystem(std::size_t size);

// Hands memory the program has freed but the allocator still keeps back to the system.
void ReleaseFreedMemory();

// The physical memory a process occupies now (its resident set), in bytes; none when the
// process cannot be read.
std::optional<std::size_t> ResidentMemory(std::int64_t pid);

}  // namespace platform
