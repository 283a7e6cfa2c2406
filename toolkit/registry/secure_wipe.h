// Overwrites secrets before their memory is given back.
#pragma once

#include <cstddef>
#include <string>

// Zeroes the bytes; the writes go through a volatile pointer, so the compiler cannot drop them.
inline void secureWipe(char* bytes, std::size_t count) {
    volatile char* target = bytes;
    for (std::size_t i = 0; i < count; ++i)
        target[i] = '\0';
}

// Zeroes every byte the string holds, its spare capacity included, then empties it. The writes
// go through a volatile pointer, so the compiler cannot drop them as dead stores.
inline void secureWipe(std::string& secret) {
    secret.resize(secret.capacity()); // within capacity: no reallocation, no copy left behind
    secureWipe(secret.data(), secret.size());
    secret.clear();
}
