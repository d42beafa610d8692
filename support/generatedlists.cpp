#include "generatedlists.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

namespace headline::bench {
namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

// splitmix64: small, fast and the same on every platform.
class randomsource {
public:
    explicit randomsource(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // In [low, high].
    unsigned between(unsigned low, unsigned high) { return low + static_cast<unsigned>(next() % (high - low + 1)); }

private:
    std::uint64_t state_;
};

void put(std::string& s, unsigned b) { s.push_back(static_cast<char>(b)); }

// A Shift_JIS trail byte: 40-7E or 80-FC, never 09.
unsigned trailbyte(randomsource& r) {
    const unsigned b = r.between(0x40, 0xFB);
    return b < 0x7F ? b : b + 1;
}

// One character of Japanese text, in the mix of a typical page title.
void putcharacter(std::string& s, randomsource& r) {
    const unsigned pick = r.between(0, 99);
    if (pick < 40) {  // kanji, level 1 and 2
        put(s, pick < 32 ? r.between(0x89, 0x97) : r.between(0xE0, 0xE9));
        put(s, trailbyte(r));
    } else if (pick < 75) {  // hiragana: 82 9F-F1
        put(s, 0x82);
        put(s, r.between(0x9F, 0xF1));
    } else if (pick < 93) {  // katakana: 83 40-96, no 7F
        put(s, 0x83);
        const unsigned b = r.between(0x40, 0x95);
        put(s, b < 0x7F ? b : b + 1);
    } else {  // ASCII letters and digits
        put(s, r.between(0, 1) != 0 ? r.between('a', 'z') : r.between('0', '9'));
    }
}

void puttext(std::string& s, randomsource& r, unsigned characters) {
    for (unsigned i = 0; i < characters; ++i) putcharacter(s, r);
}

void putlowercase(std::string& s, randomsource& r, unsigned n) {
    for (unsigned i = 0; i < n; ++i) put(s, r.between('a', 'z'));
}

void putdate(std::string& s, randomsource& r) {
    char date[32];
    std::snprintf(date, sizeof date, "2026/%02u/%02u %02u:%02u", r.between(1, 12), r.between(1, 28), r.between(0, 23),
                  r.between(0, 59));
    s += date;
}

void putrealisticline(std::string& s, randomsource& r) {
    puttext(s, r, r.between(3, 12));
    s += "\thttp://";
    putlowercase(s, r, r.between(4, 12));
    s += ".example.jp/";
    for (unsigned i = r.between(0, 2); i > 0; --i) {
        putlowercase(s, r, r.between(3, 8));
        s += '/';
    }
    s += '\t';
    puttext(s, r, r.between(1, 6));
    s += '\t';
    putdate(s, r);
    s += "\r\n";
}

void putlongfieldsline(std::string& s, randomsource& r) {
    puttext(s, r, r.between(600, 2000));
    s += '\t';
    for (unsigned i = r.between(8 * 1024, 64 * 1024); i > 0; --i) put(s, r.between(0x20, 0x7E));
    s += '\t';
    puttext(s, r, r.between(520, 1500));
    s += '\t';
    putdate(s, r);
    s += "\r\n";
}

}  // namespace

std::vector<listshape> benchlists() {
    return {
        {"realistic-1M", listkind::realistic, 1 * mib},    {"realistic-8M", listkind::realistic, 8 * mib},
        {"blank-8M", listkind::blank, 8 * mib},            {"longfields-8M", listkind::longfields, 8 * mib},
        {"realistic-64M", listkind::realistic, 64 * mib},  {"blank-64M", listkind::blank, 64 * mib},
        {"longfields-64M", listkind::longfields, 64 * mib},
    };
}

std::optional<listshape> namedlist(const std::string& name) {
    const std::pair<const char*, listkind> kinds[] = {
        {"realistic-", listkind::realistic}, {"blank-", listkind::blank}, {"longfields-", listkind::longfields}};
    for (const auto& [prefix, kind] : kinds) {
        const std::string p = prefix;
        if (name.compare(0, p.size(), p) != 0 || name.size() < p.size() + 2) continue;
        const std::size_t unit = name.back() == 'M' ? mib : name.back() == 'K' ? 1024 : 0;
        if (unit == 0) return std::nullopt;
        const std::size_t most = unit == mib ? 4096 : 4096 * 1024;  // 4 GiB
        std::size_t size = 0;
        for (std::size_t i = p.size(); i + 1 < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9' || size > most) return std::nullopt;
            size = size * 10 + static_cast<std::size_t>(name[i] - '0');
        }
        if (size == 0 || size > most) return std::nullopt;
        return listshape{name, kind, size * unit};
    }
    return std::nullopt;
}

std::string makelist(const listshape& shape) {
    if (shape.kind == listkind::blank) return std::string(shape.size, '\n');
    randomsource r(shape.kind == listkind::realistic ? 0x6865616469u : 0x6C6F6E67u);
    std::string list;
    list.reserve(shape.size);
    std::string line;
    for (;;) {
        line.clear();
        if (shape.kind == listkind::realistic)
            putrealisticline(line, r);
        else
            putlongfieldsline(line, r);
        if (line.size() > shape.size - list.size()) break;
        list += line;
    }
    // Fill up to the exact size with a line of plain letters, so that no
    // character is cut in two at the end.
    const std::size_t left = shape.size - list.size();
    if (left >= 3) list.append(left - 2, 'x');
    if (left >= 2) list += '\r';
    if (left >= 1) list += '\n';
    return list;
}

bool writelist(const listshape& shape, const std::string& path) {
    const std::string list = makelist(shape);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    return file && std::fwrite(list.data(), 1, list.size(), file.get()) == list.size() && std::fflush(file.get()) == 0;
}

}  // namespace headline::bench
