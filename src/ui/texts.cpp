#include "ui/texts.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace dorvath {
namespace {

constexpr const char* kDomain = "dorvath";

}  // namespace

Language LanguageFromEnvironment(const EnvironmentReader& getenv) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (!value || !*value) continue;
        std::string_view v(value);
        v = v.substr(0, v.find(':'));  // LANGUAGE may list several: the first counts
        if (v.empty()) continue;
        if (v == "C" || v.rfind("C.", 0) == 0 || v == "POSIX" || v.rfind("ja", 0) == 0)
            return Language::Japanese;
        return Language::English;
    }
    return Language::Japanese;
}

std::optional<Language> ParseLanguage(std::string_view word) {
    if (word == "ja") return Language::Japanese;
    if (word == "en") return Language::English;
    return std::nullopt;
}

std::filesystem::path CatalogueDir(const std::filesystem::path& shipped) {
    std::error_code ec;
    if (std::filesystem::is_directory(shipped / "locale", ec)) return shipped / "locale";
    return shipped.parent_path() / "locale";
}

void UseLanguage(Language language, const std::filesystem::path& localeDir) {
    // gettext reads LANGUAGE first, but not under the plain C locale: C.UTF-8, which every
    // system has, lets it. No "ja" catalogue exists, so Japanese gives the ids themselves.
    if (language == Language::English && !std::setlocale(LC_MESSAGES, "C.UTF-8"))
        std::setlocale(LC_MESSAGES, "C.utf8");
    ::setenv("LANGUAGE", language == Language::English ? "en" : "ja", 1);
    ::bindtextdomain(kDomain, localeDir.c_str());
    ::bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* Tr(const char* japanese) { return ::dgettext(kDomain, japanese); }

const char* TrIn(const char* context, const char* japanese) {
    // pgettext's form: the context and the id joined by EOT.
    std::string key = std::string(context) + '\x04' + japanese;
    const char* found = ::dgettext(kDomain, key.c_str());
    return found == key.c_str() || std::strcmp(found, key.c_str()) == 0 ? japanese : found;
}

}  // namespace dorvath
