// The catalog of messages: every sentence in both languages with the same
// places, the places filled, and the language chosen from the user's
// settings and the output's encoding.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "messages.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cstdlib>
#endif

namespace headline {
namespace {

// The places a text names: {N} and {N?one|many} alike.
std::multiset<int> placesof(std::string_view text) {
    std::multiset<int> places;
    for (std::size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == '{' && text[i + 1] >= '1' && text[i + 1] <= '9' && (text[i + 2] == '}' || text[i + 2] == '?'))
            places.insert(text[i + 1] - '0');
    return places;
}

std::set<int> distinct(const std::multiset<int>& places) { return {places.begin(), places.end()}; }

bool plainascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x7E || (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t')) return false;
    return true;
}

// Whether UTF-8 `text` has a form in code page 932, every character of it.
bool in932(std::string_view text) {
#ifdef _WIN32
    const int n = static_cast<int>(text.size());
    const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), n, nullptr, 0);
    if (wide <= 0) return false;
    std::wstring w(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), n, w.data(), wide);
    BOOL defaulted = FALSE;
    const int size = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, w.data(), wide, nullptr, 0, nullptr, &defaulted);
    return size > 0 && !defaulted;
#else
    iconv_t convert = iconv_open("CP932", "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) return false;
    std::string from(text), to(text.size() * 2 + 4, '\0');
    char* in = from.data();
    std::size_t inleft = from.size();
    char* out = to.data();
    std::size_t outleft = to.size();
    const bool done = iconv(convert, &in, &inleft, &out, &outleft) != static_cast<std::size_t>(-1) && inleft == 0;
    iconv_close(convert);
    return done;
#endif
}

TEST(catalog, everymessageinbothlanguages) {
    ASSERT_LT(catalogbegin(), catalogend());
    for (const catalogentry* e = catalogbegin(); e != catalogend(); ++e) {
        SCOPED_TRACE(e->name);
        const std::string_view english = e->english, japanese = e->japanese;
        EXPECT_FALSE(english.empty());
        EXPECT_TRUE(plainascii(english)) << "English is said in every code page";
        EXPECT_FALSE(japanese.empty());
        EXPECT_NE(japanese, english);
        EXPECT_FALSE(plainascii(japanese)) << "no Japanese in it";
        EXPECT_TRUE(in932(japanese)) << "a character that code page 932 lacks";
        const std::set<int> places = distinct(placesof(english));
        EXPECT_EQ(distinct(placesof(japanese)), places);
        int n = 0;
        for (const int place : places) EXPECT_EQ(place, ++n) << "the places are numbered from 1 without a gap";
        EXPECT_EQ(japanese.find('?'), std::string_view::npos) << "Japanese has no plural";
    }
}

struct fillcase {
    const char* text;
    std::initializer_list<std::string_view> args;
    const char* filled;
};

TEST(filltext, fillsplacesandplurals) {
    const fillcase cases[] = {
        {"no places", {}, "no places"},
        {"{2} then {1}", {"a", "b"}, "b then a"},
        {"{1} {1?byte|bytes}", {"1"}, "1 byte"},
        {"{1} {1?byte|bytes}", {"0"}, "0 bytes"},
        {"{1} {1?byte|bytes}", {"11"}, "11 bytes"},
        {"{1} {1?line|lines}, {2} {2?warning|warnings}", {"1", "2"}, "1 line, 2 warnings"},
        {"{1} 行", {"{2}"}, "{2} 行"},  // a filled place is not read again
        {"{x} {0} {1", {"a"}, "{x} {0} {1"},
        {"{3}", {"a"}, ""},
    };
    for (const fillcase& c : cases) EXPECT_EQ(filltext(c.text, c.args), c.filled) << c.text;
}

// Each test leaves the messages in English, as the other tests read them.
class languagechoice : public testing::Test {
protected:
    void TearDown() override { chooselanguage(language::english); }
};

#ifdef _WIN32
TEST_F(languagechoice, japaneseinthecodepagewhereitfits) {
    const bool fits = GetACP() == 932;
    EXPECT_EQ(chooselanguage(language::japanese),
              fits ? language::japanese : language::english);
    EXPECT_EQ(say(msg::nosuchfile), fits ? "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82"
                                           "\xDC\x82\xB9\x82\xF1"
                                         : "no such file");
    EXPECT_EQ(chooselanguage(language::english), language::english);
    EXPECT_EQ(say(msg::nosuchfile), "no such file");
}
#else
// The environment as it was, put back after each test.
class environment {
public:
    environment() {
        for (const char* name : names)
            if (const char* value = std::getenv(name)) saved_[name] = value;
    }
    ~environment() {
        for (const char* name : names) {
            if (saved_.count(name))
                setenv(name, saved_[name].c_str(), 1);
            else
                unsetenv(name);
        }
    }
    void set(std::initializer_list<std::pair<const char*, const char*>> settings) {
        for (const char* name : names) unsetenv(name);
        for (const auto& [name, value] : settings) setenv(name, value, 1);
    }

private:
    static constexpr const char* names[] = {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};
    std::map<std::string, std::string> saved_;
};

struct languagecase {
    std::initializer_list<std::pair<const char*, const char*>> settings;
    headline::language wanted;
    headline::language said;
};

TEST_F(languagechoice, followslcallthenlcmessagesthenlang) {
    const auto en = language::english, ja = language::japanese;
    const languagecase cases[] = {
        {{{"LC_ALL", "ja_JP.UTF-8"}}, ja, ja},
        {{{"LC_ALL", "C"}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, en, en},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_CTYPE", "ja_JP.UTF-8"}}, ja, ja},
        {{{"LC_MESSAGES", "C"}, {"LANG", "ja_JP.UTF-8"}}, en, en},
        {{{"LANG", "ja_JP.UTF-8"}}, ja, ja},
        {{}, en, en},
        // Japanese asked for, but the locale's characters are ASCII's.
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_CTYPE", "C"}}, ja, en},
    };
    environment saved;
    for (const languagecase& c : cases) {
        saved.set(c.settings);
        EXPECT_EQ(userlanguage(), c.wanted);
        EXPECT_EQ(chooselanguage(userlanguage()), c.said);
        EXPECT_EQ(say(msg::nosuchfile), c.said == ja ? "ファイルが見つかりません" : "no such file");
    }
}
#endif

}  // namespace
}  // namespace headline
