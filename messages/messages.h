// What headline and headlineview say, in the user's language: the one
// catalog (catalog.inc), English and Japanese side by side. Japanese is
// said where the user's language is Japanese (on Windows the UI language;
// elsewhere LC_ALL, then LC_MESSAGES, then LANG) and every Japanese
// sentence can be written in the output's encoding: the ANSI code page on
// Windows, the locale's character set elsewhere. Else English.
#ifndef HEADLINE_MESSAGES_MESSAGES_H
#define HEADLINE_MESSAGES_MESSAGES_H

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace headline {

enum class msg {
#define MESSAGE(name, english, japanese) name,
#include "catalog.inc"
#undef MESSAGE
};

enum class language { english, japanese };

struct catalogentry {
    const char* name;
    const char* english;
    const char* japanese;  // UTF-8
};

// The whole catalog, in the order of msg.
const catalogentry* catalogbegin();
const catalogentry* catalogend();

// The language the user's settings ask for.
language userlanguage();

// The language messages are said in from now on: `wanted`, where its
// sentences can all be written in the output's encoding, else English.
language chooselanguage(language wanted);
// The one they are said in; on first use chooselanguage(userlanguage()).
language saidlanguage();

// The sentence `id` in the language said, in the output's encoding, its
// places filled with `args` (bytes as they are: a path or the system's
// text in that encoding already).
std::string say(msg id, std::initializer_list<std::string_view> args = {});

// `text` with its places filled: {N} by the Nth of `args`, {N?one|many}
// by "one" where that one is "1", else by "many". A place past `args`
// stays empty.
std::string filltext(std::string_view text, std::initializer_list<std::string_view> args);

}  // namespace headline

#endif
