#include "engine/page_text.h"

#include <algorithm>
#include <cctype>

namespace dorvath {
namespace {

bool HasNonAscii(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// `text` with its trimmed middle translated when it holds a non-ASCII letter.
void AppendTranslated(std::string& out, std::string_view text, const TextTranslation& translate) {
    if (!HasNonAscii(text)) {
        out.append(text);
        return;
    }
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    out.append(text.substr(0, first));
    out.append(translate(text.substr(first, last - first + 1)));
    out.append(text.substr(last + 1));
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// One tag, its translatable attributes translated.
void AppendTag(std::string& out, std::string_view tag, const TextTranslation& translate) {
    size_t at = 0;
    while (at < tag.size()) {
        size_t best = std::string_view::npos;
        std::string_view found;
        for (std::string_view name : {" title=\"", " alt=\"", " placeholder=\""}) {
            const size_t p = tag.find(name, at);
            if (p < best) {
                best = p;
                found = name;
            }
        }
        if (best == std::string_view::npos) break;
        const size_t valueStart = best + found.size();
        const size_t valueEnd = tag.find('"', valueStart);
        if (valueEnd == std::string_view::npos) break;
        out.append(tag.substr(at, valueStart - at));
        AppendTranslated(out, tag.substr(valueStart, valueEnd - valueStart), translate);
        at = valueEnd;
    }
    out.append(tag.substr(at));
}

}  // namespace

std::string TranslateHtml(std::string_view html, const TextTranslation& translate) {
    if (!translate) return std::string(html);
    std::string out;
    out.reserve(html.size() + html.size() / 8);
    size_t at = 0;
    while (at < html.size()) {
        const size_t open = html.find('<', at);
        AppendTranslated(out, html.substr(at, open - at), translate);
        if (open == std::string_view::npos) break;
        const size_t close = html.find('>', open);
        if (close == std::string_view::npos) {
            out.append(html.substr(open));
            break;
        }
        const std::string_view tag = html.substr(open, close - open + 1);
        AppendTag(out, tag, translate);
        at = close + 1;
        // What a script or a style sheet holds is not text of the page.
        for (std::string_view raw : {"script", "style"}) {
            if (!StartsWithNoCase(tag.substr(1), raw)) continue;
            const size_t end = html.find(std::string("</") + std::string(raw), at);
            const size_t stop = end == std::string_view::npos ? html.size() : end;
            out.append(html.substr(at, stop - at));
            at = stop;
        }
    }
    return out;
}

std::filesystem::path LocalizedFile(const std::filesystem::path& file,
                                    const std::string& language) {
    if (language.empty()) return file;
    std::filesystem::path translated = file;
    translated.replace_extension("." + language + file.extension().string());
    std::error_code ec;
    return std::filesystem::is_regular_file(translated, ec) ? translated : file;
}

}  // namespace dorvath
