// Overwrites secrets before their memory is given back.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Zeroes the bytes with one memset. The empty statement after it tells the compiler that the
// memory may still be read, so the zeroing cannot be dropped as a dead store.
inline void secureWipe(char* bytes, std::size_t count) {
    std::memset(bytes, 0, count);
    asm volatile("" : : "r"(bytes) : "memory");
}

// Zeroes every character the string holds, its spare capacity included, then empties it: a
// string of bytes or of UTF-16 units alike.
template <class Char> void secureWipe(std::basic_string<Char>& secret) {
    secret.resize(secret.capacity()); // within capacity: no reallocation, no copy left behind
    secureWipe(reinterpret_cast<char*>(secret.data()), secret.size() * sizeof(Char));
    secret.clear();
}
