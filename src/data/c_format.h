#pragma once
// printf-style formatting that never looks at the process locale: "%f" always writes
// a ".". Supports %d %i %u %x %X %f %F %e %E %g %G %s %c %% with an optional width, a
// precision and '0' or '-'. A literal format with any other conversion does not compile.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace dorvath {

using FormatArg = std::variant<long long, unsigned long long, double, std::string_view>;

std::string CFormatList(std::string_view fmt, std::initializer_list<FormatArg> args,
                        size_t limit = std::string::npos);

template <typename T>
FormatArg ToFormatArg(const T& v) {
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<double>(v);
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return static_cast<long long>(v);
    else if constexpr (std::is_integral_v<T>)
        return static_cast<unsigned long long>(v);
    else
        return std::string_view(v);
}

// Whether every conversion of `fmt` is one CFormatList writes.
constexpr bool FormatSupported(std::string_view fmt) {
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') continue;
        if (++i < fmt.size() && fmt[i] == '%') continue;
        while (i < fmt.size() && std::string_view("-0123456789.lhz$").find(fmt[i]) != fmt.npos) ++i;
        if (i >= fmt.size() || std::string_view("diuxXfFeEgGsc").find(fmt[i]) == fmt.npos)
            return false;
    }
    return true;
}

// A format written in the source, checked when the program is built.
struct FormatText {
    std::string_view text;
    consteval FormatText(const char* s) : text(s) {
        if (!FormatSupported(text)) throw "CFormat: a conversion it cannot write";
    }
};

template <typename... A>
std::string CFormat(FormatText fmt, const A&... a) {
    return CFormatList(fmt.text, {ToFormatArg(a)...});
}

// A statement formatted into a bounded 4096-byte buffer: at most 4095 characters.
template <typename... A>
std::string SqlFormat(FormatText fmt, const A&... a) {
    return CFormatList(fmt.text, {ToFormatArg(a)...}, 4095);
}

}  // namespace dorvath
