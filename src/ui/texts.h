#pragma once
// The language of what the user reads: the Japanese texts as written, or English from the
// gettext catalogue "dorvath" (po/en.po), whose message ids are the Japanese texts. It
// follows the user's as Linux programs do: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, the first
// one set deciding; Japanese under "ja" and under the C or POSIX locale (or none), English
// under any other; --lang wins. Only the variables are read, so it works where no locale
// but C.UTF-8 is installed.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/c_format.h"
#include "data/message_id.h"

namespace dorvath {

enum class Language { Japanese, English };

using EnvironmentReader = std::function<const char*(const char* name)>;
Language LanguageFromEnvironment(const EnvironmentReader& getenv);
// "ja" or "en" (--lang); none for anything else.
std::optional<Language> ParseLanguage(std::string_view word);

// Where the catalogues lie: beside the program's shipped folders in a build
// (<shipped>/locale), else the system's (<prefix>/share/locale for <prefix>/share/dorvath).
std::filesystem::path CatalogueDir(const std::filesystem::path& shipped);

// Once, at the start, before any text is looked up: English binds the catalogue found in
// `localeDir` (<dir>/en/LC_MESSAGES/dorvath.mo).
void UseLanguage(Language language, const std::filesystem::path& localeDir);

// The text in the language in use; the Japanese text is its own message id.
const char* Tr(const char* japanese);
// The same with a context, where one Japanese text needs two English ones.
const char* TrIn(const char* context, const char* japanese);
// A translated format with its values; a translation may reorder them ("%2$s").
template <typename... A>
std::string TrFormat(const char* format, const A&... a) {
    return CFormatList(Tr(format), {ToFormatArg(a)...});
}

}  // namespace dorvath
