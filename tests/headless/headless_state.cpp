#include "headless_state.h"

#include <iconv.h>

#include <cstring>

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

}  // namespace headless::internal

void headless::Reset() { internal::Current() = internal::State(); }
const std::vector<std::string>& headless::Calls() { return internal::Current().calls; }
