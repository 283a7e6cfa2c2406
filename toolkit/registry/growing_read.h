// Reading data whose size is known only by asking for it, free of any Windows header: a read
// into a buffer either gets the data or answers how large it has become. Data that keeps growing
// between reads is given up after a bounded number of reads.
#pragma once

#include "secure_wipe.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

struct ReadAnswer {
    enum Status { done, moreData, failed } status;
    std::size_t size; // done: the bytes read; moreData: the bytes needed now
};

inline constexpr int maxReads = 8;

// Reads into the buffer, growing it (wiped first: it may hold a secret) as the answers ask; the
// number of bytes read, or nothing when the data could not be read or kept growing.
// read(char* data, std::size_t capacity) -> ReadAnswer.
template <class Read> std::optional<std::size_t> readGrowing(std::string& buffer, Read read) {
    for (int attempt = 0; attempt < maxReads; ++attempt) {
        const ReadAnswer answer = read(buffer.data(), buffer.size());
        if (answer.status == ReadAnswer::done)
            return std::min(answer.size, buffer.size());
        if (answer.status == ReadAnswer::failed)
            return std::nullopt;
        // The needed size; growing regardless guards against asking twice with the same size.
        const std::size_t size = std::max(answer.size, buffer.size() * 2 + 1);
        secureWipe(buffer);
        buffer.resize(size);
    }
    return std::nullopt;
}
