/*
 * Converts between brotli streams and plain bytes with the brotli library. Decompression streams
 * through a fixed buffer, so output of any size fits, and compression works in one call into a
 * buffer sized for the worst case.
 */
#include "base/brotli.h"

#include <brotli/decode.h>
#include <brotli/encode.h>

namespace qvx {

bool brotli_decompress(std::string_view compressed, Bytes& out)
{
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return false;
    out.clear();
    const std::uint8_t* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
    std::size_t available_in = compressed.size();
    // Seeded with NEEDS_MORE_OUTPUT so the loop runs at least once. Any other result ends it, so a
    // stream cut short (NEEDS_MORE_INPUT) or damaged (ERROR) leaves the loop and yields false.
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    std::uint8_t buffer[1 << 16];
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::uint8_t* next_out = buffer;
        std::size_t available_out = sizeof buffer;
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                               &next_out, nullptr);
        out.insert(out.end(), buffer, next_out);
    }
    BrotliDecoderDestroyInstance(state);
    return result == BROTLI_DECODER_RESULT_SUCCESS;
}

std::optional<std::string> brotli_compress(std::string_view contents)
{
    std::size_t size = BrotliEncoderMaxCompressedSize(contents.size());
    if (size == 0)
        size = contents.size() + 1024;
    std::string out(size, '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                               contents.size(), reinterpret_cast<const std::uint8_t*>(contents.data()),
                               &size, reinterpret_cast<std::uint8_t*>(out.data())))
        return std::nullopt;
    // The encoder has set size to the bytes it actually wrote.
    out.resize(size);
    return out;
}

}
