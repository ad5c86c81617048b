// A page's texts in the user's language: text between tags and the title, alt and
// placeholder attributes; never what a script or a style sheet holds.
#include "engine/page_text.h"

#include <gtest/gtest.h>

namespace dorvath {
namespace {

TEST(PageText, TextsAndTooltipsAreTranslatedScriptsAndStylesAreNot) {
    const TextTranslation upper = [](std::string_view t) {
        return t == "再生"   ? std::string("Play")
               : t == "記録" ? std::string("Records")
                             : std::string(t);
    };
    EXPECT_EQ(
        TranslateHtml("<div id=\"a\" title=\"再生\">\n  記録 </div><p>ok</p>"
                      "<script>var s = '記録';</script><style>p::after{content:'記録'}</style>"
                      "<b>未知</b>",
                      upper),
        "<div id=\"a\" title=\"Play\">\n  Records </div><p>ok</p>"
        "<script>var s = '記録';</script><style>p::after{content:'記録'}</style>"
        "<b>未知</b>");
    EXPECT_EQ(TranslateHtml("<p>記録", {}), "<p>記録");
    EXPECT_EQ(TranslateHtml("<p title=\"再生", upper), "<p title=\"再生");  // cut short
}

}  // namespace
}  // namespace dorvath
