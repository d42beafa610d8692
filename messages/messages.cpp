#include "messages.h"

#include <vector>

#ifdef _WIN32
#include "winapi.h"
#else
#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#endif

namespace headline {
namespace {

constexpr catalogentry table[] = {
#define MESSAGE(name, english, japanese) {#name, english, japanese},
#include "catalog.inc"
#undef MESSAGE
};

constexpr std::size_t tablesize = sizeof table / sizeof table[0];

#ifdef _WIN32
// UTF-8 to the ANSI code page, false where a character has no form there.
bool encodetext(const std::string& utf8, std::string& into) {
    into.clear();
    if (utf8.empty()) return true;
    const int n = static_cast<int>(utf8.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, nullptr, 0);
    if (wide <= 0) return false;
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), n, text.data(), wide);
    BOOL defaulted = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr, 0, nullptr,
                                         &defaulted);
    if (size <= 0 || defaulted) return false;
    into.assign(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), wide, into.data(), size, nullptr, nullptr);
    return true;
}
#else
// The character set of the locale's LC_CTYPE, as the environment names it;
// the program's own locale is left as it was.
std::string localecharset() {
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = now != nullptr ? now : "C";
    std::string charset = std::setlocale(LC_CTYPE, "") != nullptr ? nl_langinfo(CODESET) : "";
    std::setlocale(LC_CTYPE, saved.c_str());
    return charset;
}

// UTF-8 to `charset`, false where a character has no form there.
bool encodetext(const std::string& utf8, const std::string& charset, std::string& into) {
    if (charset == "UTF-8") {
        into = utf8;
        return true;
    }
    iconv_t convert = iconv_open(charset.c_str(), "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    std::string from = utf8;
    into.assign(from.size() * 4 + 4, '\0');
    char* in = from.data();
    std::size_t inleft = from.size();
    char* out = into.data();
    std::size_t outleft = into.size();
    const bool done = iconv(convert, &in, &inleft, &out, &outleft) != static_cast<std::size_t>(-1) && inleft == 0;
    iconv_close(convert);
    into.resize(into.size() - outleft);
    return done;
}
#endif

// A sentence cut at its places, parsed in UTF-8 (whose bytes of a
// character are never ASCII's, unlike a double-byte code page's second
// bytes, which may be { or }), then each piece of text encoded.
struct piece {
    std::string text;
    int place = -1;  // from 0; -1 for text
    bool plural = false;
    std::string one, many;
};

std::vector<piece> parsetext(std::string_view text) {
    std::vector<piece> pieces(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        if (close == std::string_view::npos || close < i + 2 || text[i + 1] < '1' || text[i + 1] > '9' ||
            (close > i + 2 && text[i + 2] != '?')) {
            pieces.back().text += text[i];
            continue;
        }
        piece p;
        p.place = text[i + 1] - '1';
        if (close > i + 2) {
            const std::string_view forms = text.substr(i + 3, close - i - 3);
            const std::size_t bar = forms.find('|');
            p.plural = true;
            p.one = forms.substr(0, bar);
            p.many = bar == std::string_view::npos ? forms : forms.substr(bar + 1);
        }
        pieces.push_back(std::move(p));
        pieces.emplace_back();
        i = close;
    }
    return pieces;
}

std::string fillpieces(const std::vector<piece>& pieces, std::initializer_list<std::string_view> args) {
    std::string filled;
    for (const piece& p : pieces) {
        if (p.place < 0) {
            filled += p.text;
            continue;
        }
        const auto n = static_cast<std::size_t>(p.place);
        const std::string_view arg = n < args.size() ? args.begin()[n] : std::string_view();
        if (!p.plural)
            filled += arg;
        else
            filled += arg == "1" ? p.one : p.many;
    }
    return filled;
}

// The sentences in the language said, each in the output's encoding.
struct saying {
    language said = language::english;
    std::vector<std::vector<piece>> texts;
};

saying sayingof(language wanted) {
    saying s;
    if (wanted == language::japanese) {
#ifndef _WIN32
        const std::string charset = localecharset();
#endif
        bool encoded = true;
        for (const catalogentry& e : table) {
            std::vector<piece> pieces = parsetext(e.japanese);
            for (piece& p : pieces) {
                std::string text;
#ifdef _WIN32
                encoded = encoded && encodetext(p.text, text);
#else
                encoded = encoded && encodetext(p.text, charset, text);
#endif
                p.text = std::move(text);
            }
            if (!encoded) break;
            s.texts.push_back(std::move(pieces));
        }
        if (encoded) {
            s.said = language::japanese;
            return s;
        }
        s.texts.clear();
    }
    for (const catalogentry& e : table) s.texts.push_back(parsetext(e.english));
    return s;
}

saying& current() {
    static saying s = sayingof(userlanguage());
    return s;
}

#ifndef _WIN32
// The first of the variables that is set and not empty.
const char* firstset(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "";
}
#endif

}  // namespace

const catalogentry* catalogbegin() { return table; }
const catalogentry* catalogend() { return table + tablesize; }

language userlanguage() {
#ifdef _WIN32
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? language::japanese : language::english;
#else
    return std::strncmp(firstset({"LC_ALL", "LC_MESSAGES", "LANG"}), "ja", 2) == 0 ? language::japanese
                                                                                   : language::english;
#endif
}

language chooselanguage(language wanted) {
    current() = sayingof(wanted);
    return current().said;
}

language saidlanguage() { return current().said; }

std::string say(msg id, std::initializer_list<std::string_view> args) {
    return fillpieces(current().texts[static_cast<std::size_t>(id)], args);
}

std::string filltext(std::string_view text, std::initializer_list<std::string_view> args) {
    return fillpieces(parsetext(text), args);
}

}  // namespace headline
