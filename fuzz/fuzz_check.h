#pragma once

// Shared pieces of the fuzz targets: a property check that stops the run
// with the input kept, and a split of the input into fields.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A failed property is a crash to the fuzzer: it keeps the input that caused it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

inline QByteArray bytesOf(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut at NUL bytes into at most `count` fields; missing ones are empty.
inline QList<QByteArray> fields(const uint8_t* data, size_t size, int count) {
    QList<QByteArray> parts;
    QByteArray rest = bytesOf(data, size);
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype cut = rest.indexOf('\0');
        if (cut < 0) {
            break;
        }
        parts << rest.first(cut);
        rest = rest.sliced(cut + 1);
    }
    parts << rest;
    while (parts.size() < count) {
        parts << QByteArray();
    }
    return parts;
}

}  // namespace fuzz
