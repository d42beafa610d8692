#include "referencelist.h"

#include <vector>

namespace headline::fuzz {
namespace {

bool islead(const leadbyteset& lead, char c) { return lead.contains(static_cast<unsigned char>(c)); }

// The fields of a line's text, walking characters: a lead byte and the byte
// after it are one character, so that byte is never a TAB that separates.
std::vector<std::string> splitfields(const std::string& line, const leadbyteset& lead) {
    std::vector<std::string> fields;
    std::size_t p = 0;
    for (;;) {
        while (p < line.size() && line[p] == '\t') ++p;
        if (p == line.size()) break;
        if (p + 1 == line.size() && islead(lead, line[p])) break;  // a lone lead byte is no field
        std::string field;
        while (p < line.size()) {
            if (line[p] == '\t') {
                ++p;
                break;
            }
            const bool lead1 = islead(lead, line[p]);
            field += line[p++];
            if (lead1 && p < line.size()) field += line[p++];
        }
        fields.push_back(field);
    }
    return fields;
}

// The first 1024 bytes, or 1023 where the 1024th byte begins a character.
std::string cutfield(const std::string& field, const leadbyteset& lead) {
    if (field.size() <= 1024) return field;
    std::size_t i = 0;
    while (i < 1024) {
        if (!islead(lead, field[i])) {
            ++i;
        } else if (i == 1023) {
            return field.substr(0, 1023);
        } else {
            i += 2;
        }
    }
    return field.substr(0, 1024);
}

}  // namespace

std::string referenceline(const std::string& first, const std::string& third) {
    return "\x81\xA1" + first + "\x82\xC5" + third + "\x82\xAA\x8D\x58\x90\x56\r\n";
}

std::optional<std::string> referencelist(const std::string& content, const leadbyteset& lead, std::size_t maxlength) {
    const std::string list = content + '\0' + '\0';
    std::string text;
    std::size_t cursor = 0;
    while (list[cursor] != '\0') {
        // The line runs to its LF or to the zero byte that ends the list;
        // its text stops at the first CR.
        std::string line;
        bool incr = false;
        while (list[cursor] != '\n' && list[cursor] != '\0') {
            if (list[cursor] == '\r') incr = true;
            if (!incr) line += list[cursor];
            ++cursor;
        }
        if (list[cursor] == '\n') ++cursor;

        const std::vector<std::string> fields = splitfields(line, lead);
        const std::string first = fields.size() > 0 ? cutfield(fields[0], lead) : std::string();
        const std::string third = fields.size() > 2 ? cutfield(fields[2], lead) : std::string();
        text += referenceline(first, third);
    }
    if (text.size() > maxlength) return std::nullopt;
    return text;
}

}  // namespace headline::fuzz
