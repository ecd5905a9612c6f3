#include "headless_state.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace headless::internal {

State& Current() {
    static State state;
    return state;
}

// With the C library's converter; tests give well-formed text, so a
// conversion that stops early is not looked for.
std::string Recode(const char* to, const char* from, const char* text, std::size_t size) {
    std::string out(4 * size, '\0');  // either way, at most four bytes out for each byte in
    char* in = const_cast<char*>(text);
    char* at = out.data();
    std::size_t in_left = size, out_left = out.size();
    iconv_t converter = iconv_open(to, from);
    iconv(converter, &in, &in_left, &at, &out_left);
    iconv_close(converter);
    out.resize(out.size() - out_left);
    return out;
}

std::string Utf8Of(std::wstring_view text) {
    return Recode("UTF-8", "WCHAR_T", reinterpret_cast<const char*>(text.data()), text.size() * sizeof(WCHAR));
}

std::wstring WideOf(const std::string& text) {
    const std::string bytes = Recode("WCHAR_T", "UTF-8", text.data(), text.size());
    std::wstring wide(bytes.size() / sizeof(WCHAR), L'\0');
    std::memcpy(wide.data(), bytes.data(), bytes.size());
    return wide;
}

namespace {

const char* CodePageName(UINT code_page) {
    switch (code_page) {
    case 932: return "CP932";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    default: return nullptr;
    }
}

// One character of `code_page` from the front of `bytes`, as iconv reads
// it: true with `wide` and `used` set, false where it reads none.
bool ReadOne(iconv_t converter, std::string_view bytes, WCHAR& wide, std::size_t& used) {
    for (used = 1; used <= 2 && used <= bytes.size(); ++used) {
        char* in = const_cast<char*>(bytes.data());
        std::size_t in_left = used, out_left = sizeof wide;
        char* out = reinterpret_cast<char*>(&wide);
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1) && out_left == 0)
            return true;
        if (errno != EINVAL) return false;  // not a character, nor the start of one
    }
    return false;
}

}  // namespace

bool KnownCodePage(UINT code_page) { return CodePageName(code_page) != nullptr; }

// A byte that starts no character is the code page's default character:
// U+30FB in 932, and in the single-byte pages the character of the byte's
// own value, as their unassigned bytes are.
std::wstring DecodeCodePage(UINT code_page, std::string_view bytes) {
    iconv_t converter = iconv_open("WCHAR_T", CodePageName(code_page));
    std::wstring wide;
    while (!bytes.empty()) {
        WCHAR c;
        std::size_t used;
        if (!ReadOne(converter, bytes, c, used)) {
            c = code_page == 932 ? 0x30FB : static_cast<unsigned char>(bytes[0]);
            used = 1;
        }
        wide.push_back(c);
        bytes.remove_prefix(used);
    }
    iconv_close(converter);
    return wide;
}

// A character the code page has no bytes for is '?', its default.
std::string EncodeCodePage(UINT code_page, std::wstring_view wide) {
    iconv_t converter = iconv_open(CodePageName(code_page), "WCHAR_T");
    std::string bytes;
    for (WCHAR c : wide) {
        char out[4];
        char* in = reinterpret_cast<char*>(&c);
        char* at = out;
        std::size_t in_left = sizeof c, out_left = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &in, &in_left, &at, &out_left) != static_cast<std::size_t>(-1))
            bytes.append(out, at);
        else if (c <= 0xFF && code_page != 932 &&
                 DecodeCodePage(code_page, std::string(1, static_cast<char>(c)))[0] == c)
            bytes.push_back(static_cast<char>(c));
        else
            bytes.push_back('?');
    }
    iconv_close(converter);
    return bytes;
}

}  // namespace headless::internal

// The windows of earlier runs stay allocated, so that no new window takes
// the handle of one a program may still remember, as no system hands out a
// handle again at once.
void headless::Reset() {
    static std::vector<std::unique_ptr<HWND__>> retired;
    auto& windows = internal::Current().windows;
    std::move(windows.begin(), windows.end(), std::back_inserter(retired));
    internal::Current() = internal::State();
}
void headless::SetCodePage(UINT code_page) {
    if (!internal::KnownCodePage(code_page)) {
        std::fprintf(stderr, "headless: code page %u is not modelled\n", code_page);
        std::abort();
    }
    internal::Current().code_page = code_page;
}
const std::vector<std::string>& headless::Calls() { return internal::Current().calls; }
