#pragma once
// The 64-bit FNV-1a hash: the key of a delivery in the records.
#include <cstdint>
#include <string>

namespace chatkernel {

inline uint64_t Fnv1a64(const std::string& text) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

}  // namespace chatkernel
