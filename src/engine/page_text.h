#pragma once
// Pages in the user's language: the texts of a page (its text between tags and its title,
// alt and placeholder attributes) put through a translation as the page is served, and a
// shipped file's translation beside it ("help/index.en.html" for "help/index.html").
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace dorvath {

// A text of a page in the user's language; the text itself when it has none.
using TextTranslation = std::function<std::string(std::string_view text)>;

// The page with every text that holds a non-ASCII letter translated (blanks around a text
// stay where they are). Scripts and style sheets are left as they are.
std::string TranslateHtml(std::string_view html, const TextTranslation& translate);

// `file` in `language` when its translation lies beside it ("index.en.html" for
// "index.html"), else `file`. An empty language is the file's own.
std::filesystem::path LocalizedFile(const std::filesystem::path& file, const std::string& language);

}  // namespace dorvath
