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

// Reads into the buffer from at to its end, growing it as the answers ask (what a read left
// there wiped first: it may be part of a secret); the number of bytes read at at, or nothing
// when the data could not be read or kept growing. read(char* data, std::size_t capacity).
template <class Read>
std::optional<std::size_t> readGrowing(std::string& buffer, std::size_t at, Read read) {
    for (int attempt = 0; attempt < maxReads; ++attempt) {
        const std::size_t room = buffer.size() - at;
        const ReadAnswer answer = read(buffer.data() + at, room);
        if (answer.status == ReadAnswer::done)
            return std::min(answer.size, room);
        if (answer.status == ReadAnswer::failed)
            return std::nullopt;
        // The needed size; growing regardless guards against asking twice with the same size.
        const std::size_t size = std::max(answer.size, room * 2 + 1);
        secureWipe(buffer.data() + at, room);
        buffer.resize(at + size);
    }
    return std::nullopt;
}
