#pragma once
// Marks a text the user reads as a message id of the catalogue (po/en.po) where it is
// written; the page layer looks it up in the user's language when it shows it.
namespace dorvath {

constexpr const char* MessageId(const char* japanese) { return japanese; }

}  // namespace dorvath
