// Feeds arbitrary bytes to the MCP server's request reader.
#include "MCP/HTTPRequest.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype limit = 4096;
    const HTTPRequest::Parse result = HTTPRequest::parse(bytes, limit);
    if (result.kind == HTTPRequest::Parse::Case::done) {
        // A body is never longer than allowed nor than what came.
        if (result.request.body.size() > limit || result.request.body.size() > bytes.size())
            std::abort();
        // A whole request stays whole when more bytes follow it.
        if (!(HTTPRequest::parse(bytes + "extra", limit) == result))
            std::abort();
    }
    if (!(HTTPRequest::parse(bytes, limit) == result))
        std::abort();
    // However the bytes were cut into reads, a decided prefix decides the whole the same way.
    if (!bytes.isEmpty()) {
        const qsizetype cut = qsizetype(data[0]) * bytes.size() / 256;
        const HTTPRequest::Parse prefix = HTTPRequest::parse(bytes.first(cut), limit);
        if (prefix.kind != HTTPRequest::Parse::Case::incomplete && !(prefix == result))
            std::abort();
    }
    return 0;
}
