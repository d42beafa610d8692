// The headline text of a loaded list, worked out the plainest way: byte by
// byte, one step of the format at a time, with no speed tricks. The fuzz
// target holds formatlist to it.
#ifndef HEADLINE_FUZZ_REFERENCELIST_H
#define HEADLINE_FUZZ_REFERENCELIST_H

#include <cstddef>
#include <optional>
#include <string>

#include "leadbytes.h"

namespace headline::fuzz {

// The headline line for two fields: U+25A0, first, U+3067, third,
// U+304C U+66F4 U+65B0, CR LF, in Shift_JIS.
std::string referenceline(const std::string& first, const std::string& third);

// The text for a list's bytes (as stored, before the two zero bytes that
// loading adds), or nullopt when it would be longer than `maxlength`.
std::optional<std::string> referencelist(const std::string& content, const leadbyteset& lead, std::size_t maxlength);

}  // namespace headline::fuzz

#endif
