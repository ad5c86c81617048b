// The language the user reads: chosen from the locale variables as Linux programs choose it.
#include "ui/texts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace dorvath {
namespace {

struct Environment {
    std::map<std::string, std::string> vars;
    Language expected;
};

class LanguageChoice : public ::testing::TestWithParam<Environment> {};

TEST_P(LanguageChoice, FollowsTheFirstVariableSet) {
    const Environment& e = GetParam();
    const auto get = [&](const char* name) -> const char* {
        auto it = e.vars.find(name);
        return it == e.vars.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(LanguageFromEnvironment(get), e.expected);
}

constexpr Language kJa = Language::Japanese, kEn = Language::English;
INSTANTIATE_TEST_SUITE_P(
    Variables, LanguageChoice,
    ::testing::Values(Environment{{}, kJa}, Environment{{{"LANG", "C"}}, kJa},
                      Environment{{{"LANG", "C.UTF-8"}}, kJa},
                      Environment{{{"LANG", "POSIX"}}, kJa},
                      Environment{{{"LANG", "ja_JP.UTF-8"}}, kJa},
                      Environment{{{"LANG", "en_US.UTF-8"}}, kEn},
                      Environment{{{"LANG", "de_DE.UTF-8"}}, kEn},
                      Environment{{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, kJa},
                      Environment{{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "en_GB.UTF-8"}}, kEn},
                      Environment{{{"LC_ALL", "C"}, {"LANGUAGE", "en:ja"}}, kEn},
                      Environment{{{"LANGUAGE", ""}, {"LANG", "ja_JP.UTF-8"}}, kJa}));

TEST(LanguageChoice, TheCommandLineWordsAreJaAndEn) {
    EXPECT_EQ(ParseLanguage("ja"), kJa);
    EXPECT_EQ(ParseLanguage("en"), kEn);
    EXPECT_FALSE(ParseLanguage("fr"));
}

}  // namespace
}  // namespace dorvath
