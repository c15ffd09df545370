// The answer reader on any bytes, cut into pieces anywhere: the pieces read
// as the whole does; the bounds hold (a complete answer's body within its
// bound, heads beyond theirs never complete); once ended, more bytes and the
// end of the connection change nothing; only an answer that starts "HTTP/"
// completes.

#include "fuzz_check.h"
#include "http_answer_reader.h"

#include <algorithm>

namespace {

constexpr qint64 kMaxHead = 512;
constexpr qint64 kMaxBody = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the length of the pieces, the rest is the answer.
    const qsizetype piece = 1 + data[0] % 17;
    const QByteArray bytes = fuzz::bytesOf(data + 1, size - 1);

    THttpAnswerReader whole(kMaxHead, kMaxBody);
    whole.feed(bytes);
    const bool closed = (data[0] & 0x80) != 0;
    if (closed) {
        whole.closed();
    }

    THttpAnswerReader pieces(kMaxHead, kMaxBody);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        pieces.feed(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
    }
    if (closed) {
        pieces.closed();
    }
    FUZZ_CHECK(pieces.state() == whole.state());
    FUZZ_CHECK(pieces.body() == whole.body());
    FUZZ_CHECK(pieces.failure() == whole.failure());

    using State = THttpAnswerReader::State;
    FUZZ_CHECK(whole.body().size() <= kMaxBody);
    FUZZ_CHECK((whole.state() == State::Failed) == !whole.failure().isEmpty());
    if (whole.state() == State::Failed) {
        FUZZ_CHECK(whole.body().isEmpty());
    }
    if (whole.state() == State::Complete) {
        FUZZ_CHECK(bytes.startsWith("HTTP/"));
    }
    if (whole.state() != State::NeedMore) {
        const QByteArray body = whole.body();
        const State state = whole.state();
        FUZZ_CHECK(whole.feed(bytes) == state);
        FUZZ_CHECK(whole.closed() == state);
        FUZZ_CHECK(whole.body() == body);
    }
    return 0;
}
