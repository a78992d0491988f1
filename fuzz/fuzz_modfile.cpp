// Any bytes through the choreography codec: it must refuse or build a
// consistent tree, never crash, read out of bounds or leak, and decode the
// same whether the bytes come whole or in pieces, as a reader hands them over.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/modfile.h"

namespace {

struct Outcome {
    ModError error;
    std::string reason, saved;  // saved: the committed tree encoded again
};

// Decodes the file, the header first and then the rest in pieces of `piece`
// bytes (0: whole), commits what was taken to a fresh document and encodes it.
Outcome Decode(const uint8_t* data, size_t size, size_t piece) {
    Outcome o;
    _MOTIONDATA doc{};
    GameInit(&doc);
    ModDecoder decoder;
    if (piece == 0) {
        o.error = ModDecode(data, size, &decoder, &o.reason);
    } else {
        o.error = decoder.Header(data, size < kModRecordsStart ? size : kModRecordsStart, size, &o.reason);
        for (size_t at = kModRecordsStart; o.error == ModError::None && at < decoder.Needed(); at += piece) {
            const size_t n = decoder.Needed() - at < piece ? decoder.Needed() - at : piece;
            o.error = decoder.Feed(data + at, n, &o.reason);
        }
    }
    if (o.error == ModError::None) {
        if (!decoder.Complete()) __builtin_trap();
        ModCommit(&decoder, &doc, nullptr, nullptr);
        if (CountParts(doc.pTop) > kModMaxParts) __builtin_trap();
        o.saved = ModEncode(&doc, doc.pTop);
        // What was accepted saves back to the records it was read from.
        if (o.saved.size() > size) __builtin_trap();
    }
    FreeTree(&doc, nullptr, nullptr);
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Outcome whole = Decode(data, size, 0);
    if (whole.error == ModError::NoMemory) __builtin_trap();  // nothing here is large enough to run out
    // Pieces that cut records anywhere, chosen by the input itself.
    const size_t piece = size > 0 ? 1 + data[size - 1] * 97u : 1;
    const Outcome cut = Decode(data, size, piece);
    if (cut.error != whole.error || cut.reason != whole.reason || cut.saved != whole.saved) __builtin_trap();
    return 0;
}
