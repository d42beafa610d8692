#include "textrows.h"

#include <cstring>
#include <new>
#include <utility>

namespace headlineview {

void textrows::take(HGLOBAL block, std::size_t length) {
    const auto* text = static_cast<const char*>(GlobalLock(block));
    if (text == nullptr) throw std::bad_alloc();
    std::vector<std::uint32_t> starts;
    std::size_t longest = 0;
    try {
        // A row ends at each LF (the plug-in ends every line with CR LF).
        // memchr passes over a row's bytes far faster than a byte loop.
        const char* at = text;
        const char* const stop = text + length;
        while (at < stop) {
            starts.push_back(static_cast<std::uint32_t>(at - text));
            const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(stop - at));
            const char* next = lf != nullptr ? static_cast<const char*>(lf) + 1 : stop;
            if (static_cast<std::size_t>(next - at) > longest) longest = static_cast<std::size_t>(next - at);
            at = next;
        }
        starts.push_back(static_cast<std::uint32_t>(length));  // where a row after the last would start
    } catch (...) {
        GlobalUnlock(block);
        throw;
    }
    release();
    block_ = block;
    text_ = text;
    length_ = length;
    longest_ = longest;
    starts_ = std::move(starts);
}

void textrows::release() {
    if (block_ != nullptr) {
        GlobalUnlock(block_);
        GlobalFree(block_);
    }
    block_ = nullptr;
    text_ = nullptr;
    length_ = 0;
    longest_ = 0;
    starts_.clear();
    starts_.shrink_to_fit();
}

std::string_view textrows::row(std::size_t i) const {
    if (i >= rows()) return {};
    std::size_t stop = starts_[i + 1];
    if (stop > starts_[i] && text_[stop - 1] == '\n') --stop;
    if (stop > starts_[i] && text_[stop - 1] == '\r') --stop;
    return {text_ + starts_[i], stop - starts_[i]};
}

std::string_view textrows::span(std::size_t first, std::size_t last) const {
    if (first > last || last >= rows()) return {};
    return {text_ + starts_[first], starts_[last + 1] - starts_[first]};
}

}  // namespace headlineview
