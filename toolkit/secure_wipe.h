// Overwrites secrets before their memory is given back.
#pragma once

#include <cstddef>
#include <string>

// Zeroes every byte the string holds, its spare capacity included, then empties it. The writes
// go through a volatile pointer, so the compiler cannot drop them as dead stores.
inline void secureWipe(std::string& secret) {
    secret.resize(secret.capacity()); // within capacity: no reallocation, no copy left behind
    volatile char* bytes = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i)
        bytes[i] = '\0';
    secret.clear();
}
