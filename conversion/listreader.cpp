// The reading side: the list file opened, its buffer allocated and its
// bytes read, whole or a piece at a time (listreader.h).
#include "listreader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace headline {

std::optional<listfileandbuffer> startlist(bytes path, const textallocator& with, const listfileops& ops) noexcept {
    heldlistfile file(path.data ? ops.open(path.data.get()) : nolistfile, ops);
    path.data.reset();
    if (!file) return std::nullopt;

    liststatus opened;
    if (!ops.status(file.get(), opened)) return std::nullopt;
    if (opened.length > std::numeric_limits<std::size_t>::max() - 2) return std::nullopt;
    const auto size = static_cast<std::size_t>(opened.length);

    bytes list = allocatebuffer(size + 2, with);
    if (!list.data) return std::nullopt;
    list.length = size;
    list.data[size] = 0;
    list.data[size + 1] = 0;
    return listfileandbuffer{std::move(file), opened, std::move(list)};
}

bool unchangedsinceopened(const listfileandbuffer& open, const listfileops& ops) noexcept {
    liststatus now;
    return ops.status(open.file.get(), now) && now == open.opened;
}

bool readintobuffer(listfileandbuffer& open, const listfileops& ops, std::size_t from, std::size_t to) noexcept {
    return ops.read(open.file.get(), open.list.data.get() + from, to - from) == to - from;
}

piecereader::piecereader(listfileandbuffer& open, const listfileops& ops, const textallocator& with, std::size_t piece) noexcept
    : open_(open),
      ops_(ops),
      piece_(piece > 0 ? piece : 1),
      size_(open.list.length),
      list_(reinterpret_cast<byte*>(open.list.data.get())),
      window_{std::unique_ptr<char[], releaser>(nullptr, releaser{&with}), 0} {}

const listview* piecereader::start() noexcept {
    view_ = {.begin = list_, .cursor = list_, .frontier = list_, .offset = 0, .last = false};
    if (size_ <= piece_ || piece_ > (std::numeric_limits<std::size_t>::max() - 2) / 2) return readrestafter(0, list_);
    // The cut line, shorter than a piece, then a piece, then two zero bytes.
    window_ = allocatebuffer(2 * piece_ + 2, *window_.data.get_deleter().from);
    if (!window_.data) return nullptr;
    auto* const window = reinterpret_cast<byte*>(window_.data.get());
    view_ = {.begin = window, .cursor = window, .frontier = window, .offset = 0, .last = false};
    return readnextpiece(window);
}

std::size_t piecereader::placeinlist(const byte* cursor) const noexcept {
    return view_.offset + static_cast<std::size_t>(cursor - view_.begin);
}

const listview* piecereader::readnextpiece(const byte* cursor) noexcept {
    const auto tail = static_cast<std::size_t>(view_.frontier - cursor);
    const std::size_t at = placeinlist(cursor);
    auto* const window = reinterpret_cast<byte*>(window_.data.get());
    if (tail >= piece_ || view_.begin != window) return readrestafter(at, cursor);
    std::memmove(window, cursor, tail);
    const std::size_t n = std::min(piece_, size_ - read_);
    if (ops_.read(open_.file.get(), window + tail, n) != n) return nullptr;
    read_ += n;
    window[tail + n] = 0;  // the frontier's, until the next piece; the list's own at its end
    window[tail + n + 1] = 0;
    view_ = {.begin = window, .cursor = window, .frontier = window + tail + n, .offset = at, .last = read_ == size_};
    return &view_;
}

const listview* piecereader::readrest(const byte* cursor) noexcept { return readrestafter(placeinlist(cursor), cursor); }

// The rest of the list into its own buffer, after the unformatted bytes
// from `cursor` on, which move to their place there; `from` is the
// cursor's place in the list.
const listview* piecereader::readrestafter(std::size_t from, const byte* cursor) noexcept {
    if (view_.begin != list_) {
        std::memcpy(list_ + from, cursor, static_cast<std::size_t>(view_.frontier - cursor));
        // The lead count may read the bytes before a line's start, and
        // counts on a byte that is not a lead byte right before it: in the
        // list's buffer, the list's own LF, or the last byte of the text
        // written over it, an LF too. A place that the text has not reached
        // yet gets one.
        if (from > 0) list_[from - 1] = '\n';
    }
    if (!readintobuffer(open_, ops_, read_, size_)) return nullptr;
    read_ = size_;
    window_.data.reset();
    // The list's own two zero bytes follow its end.
    view_ = {.begin = list_, .cursor = list_ + from, .frontier = list_ + size_, .offset = 0, .last = true};
    return &view_;
}

std::optional<bytes> readlist(bytes path, const textallocator& with, const listfileops& ops) noexcept {
    auto open = startlist(std::move(path), with, ops);
    if (!open || !readintobuffer(*open, ops, 0, open->list.length) || !unchangedsinceopened(*open, ops))
        return std::nullopt;
    return std::move(open->list);  // the file closes on return
}

}  // namespace headline
