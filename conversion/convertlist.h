// Update-list conversion: turns the update list at a path into headline text.
//
// The list is read whole into memory (readlist) and walked line by line
// (formatlist). For every line the output holds
//   81 A1 (U+25A0 black square), field 0, 82 C5 (U+3067 "de"), field 2,
//   82 AA 8D 58 90 56 (U+304C U+66F4 U+65B0 "ga koushin"), CR LF
// in Shift_JIS, whatever the list's own encoding; list bytes pass unchanged.
//
// Portable: no platform interface is used here. The lead byte set comes in
// as an argument; the plug-in fixes it from the system once, when loaded.
#ifndef HEADLINE_CONVERSION_CONVERTLIST_H
#define HEADLINE_CONVERSION_CONVERTLIST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "leadbytes.h"
#include "listfile.h"

namespace headline {

// Bytes followed by one zero byte that `length` does not count.
struct bytes {
    std::unique_ptr<char[]> data;
    std::size_t length = 0;
};

// The host interface carries lengths as 32-bit signed integers.
inline constexpr std::size_t maxtextlength = 0x7FFFFFFF;

// Each field kept in the output is cut to at most this many bytes.
inline constexpr std::size_t maxfieldlength = 1024;

// Bytes of fixed text in each output line.
inline constexpr std::size_t fixedlinelength = 12;

// Loads the file at `path` as stored, followed by two zero bytes; `length`
// is the file's length. Fails (nullopt) when the file cannot be opened,
// is not a regular file, its length cannot be taken or held in memory, or
// the read comes up short; throws std::bad_alloc when the buffer cannot be
// allocated. The path is released once the open has been tried; the file is
// closed on every path.
std::optional<bytes> readlist(std::string path, const listfileops& ops = stdlistfileops);

// Formats a loaded list (as readlist gives it) into headline text. Consumes
// the list: its buffer is released before return, or on success may hold
// the text, which is written over the lines as they are read. Fails
// when the text would be longer than `maxlength`. Like readlist, it throws
// std::bad_alloc when memory runs out; convertlist turns that into failure.
std::optional<bytes> formatlist(bytes list, const leadbyteset& lead,
                                std::size_t maxlength = maxtextlength);

// readlist then formatlist. Never throws; on failure nothing stays
// allocated and nothing is returned. The path is released either way.
std::optional<bytes> convertlist(std::string path, const leadbyteset& lead,
                                 const listfileops& ops = stdlistfileops) noexcept;

}  // namespace headline

#endif
