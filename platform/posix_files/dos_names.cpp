#include "platform/posix_files/dos_names.h"

#include <cctype>
#include <cstring>

namespace dosnames {

namespace {

bool IsNameChar(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    return std::strchr("\"*+,./:;<=>?[\\]|", c) == nullptr;
}

// Splits at the first dot (a DOS name has at most one).
void SplitName(std::string_view name, std::string_view& base, std::string_view& ext) {
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        base = name;
        ext = {};
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
}

// Expands one pattern field to its fixed width the way DOS fills an FCB:
// "*" becomes "?" up to the end of the field, short fields end in blanks.
void ExpandField(std::string_view field, size_t width, char* out) {
    size_t i = 0;
    for (char c : field) {
        if (i == width) break;
        if (c == '*') {
            while (i < width) out[i++] = '?';
            break;
        }
        out[i++] = c;
    }
    while (i < width) out[i++] = ' ';
}

bool MatchField(const char* pattern, const char* name, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        if (pattern[i] == '?') continue;
        if (std::toupper(static_cast<unsigned char>(pattern[i])) != std::toupper(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

}  // namespace

bool IsDosName(std::string_view name) {
    std::string_view base, ext;
    SplitName(name, base, ext);
    if (base.empty() || base.size() > 8) return false;
    if (name.find('.') != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    for (unsigned char c : base)
        if (!IsNameChar(c)) return false;
    for (unsigned char c : ext)
        if (!IsNameChar(c)) return false;
    return true;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
    std::string_view pbase, pext, nbase, next;
    SplitName(pattern, pbase, pext);
    SplitName(name, nbase, next);
    if (nbase.size() > 8 || next.size() > 3) return false;
    char pb[8], pe[3], nb[8], ne[3];
    ExpandField(pbase, 8, pb);
    ExpandField(pext, 3, pe);
    ExpandField(nbase, 8, nb);
    ExpandField(next, 3, ne);
    return MatchField(pb, nb, 8) && MatchField(pe, ne, 3);
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

uint32_t PackTime(time_t t) {
    struct tm local {};
    localtime_r(&t, &local);
    int year = local.tm_year + 1900;
    if (year < 1980) return (0u << 25) | (1u << 21) | (1u << 16);  // 1 January 1980, 00:00:00
    if (year > 2107) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(local.tm_mon + 1) << 5) |
                    static_cast<uint32_t>(local.tm_mday);
    uint32_t time = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
                    static_cast<uint32_t>(local.tm_sec / 2);
    return (date << 16) | time;
}

time_t UnpackTime(uint32_t packed) {
    uint32_t date = packed >> 16, time = packed & 0xFFFF;
    struct tm local {};
    local.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    local.tm_mday = static_cast<int>(date & 0x1F);
    local.tm_hour = static_cast<int>((time >> 11) & 0x1F);
    local.tm_min = static_cast<int>((time >> 5) & 0x3F);
    local.tm_sec = static_cast<int>(time & 0x1F) * 2;
    local.tm_isdst = -1;
    return mktime(&local);
}

}  // namespace dosnames
