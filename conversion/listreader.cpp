#include "listreader.h"

#include <cstdint>
#include <limits>

#include "convertlist.h"

namespace headline {

std::optional<openlist> startlist(bytes path, const textallocator& with, const listfileops& ops) noexcept {
    std::unique_ptr<std::FILE, fileclose> file(path.data ? ops.open(path.data.get()) : nullptr, fileclose{&ops});
    path.data.reset();
    if (!file) return std::nullopt;

    std::uint64_t length = 0;
    if (!ops.length(file.get(), length)) return std::nullopt;
    if (length > std::numeric_limits<std::size_t>::max() - 2) return std::nullopt;
    const auto size = static_cast<std::size_t>(length);

    bytes list = allocatebytes(size + 2, with);
    if (!list.data) return std::nullopt;
    list.length = size;
    list.data[size] = 0;
    list.data[size + 1] = 0;
    return openlist{std::move(file), std::move(list)};
}

bool readpiece(openlist& open, const listfileops& ops, std::size_t from, std::size_t to) noexcept {
    return ops.read(open.file.get(), open.list.data.get() + from, to - from) == to - from;
}

piecereader::piecereader(openlist& open, const listfileops& ops, std::size_t piece) noexcept
    : open_(open),
      ops_(ops),
      piece_(piece > 0 ? piece : 1),
      size_(open.list.length),
      begin_(reinterpret_cast<byte*>(open.list.data.get())) {}

const byte* piecereader::more(bool all) noexcept {
    const std::size_t to = all || size_ - read_ <= piece_ ? size_ : read_ + piece_;
    return readto(to) ? frontier() : nullptr;
}

bool piecereader::readto(std::size_t to) noexcept {
    if (!readpiece(open_, ops_, read_, to)) return false;
    read_ = to;
    begin_[read_] = 0;  // the frontier's, until the next piece; the list's own at its end
    return true;
}

std::optional<bytes> readlist(bytes path, const textallocator& with, const listfileops& ops) noexcept {
    auto open = startlist(std::move(path), with, ops);
    if (!open || !readpiece(*open, ops, 0, open->list.length)) return std::nullopt;
    return std::move(open->list);  // the file closes on return
}

}  // namespace headline
