#pragma once
// The one shape of an operation that can fail (reading files, exports, track files,
// settings and watch transfers): a value, or a reason a person can read. A failure may
// carry a value too (the runs imported before a bad one). The caller must look at it;
// pages end a failed one through EndFailedOperation.
#include <string>
#include <utility>

namespace dorvath {

struct NoPayload {};

// A failure that fits any Result: `return Failure{"why"};`.
struct Failure {
    std::string reason;
};

template <class T = NoPayload>
struct [[nodiscard]] Result {
    T value{};
    bool ok = false;
    std::string reason;  // empty on success

    Result() = default;
    Result(Failure failed) : reason(std::move(failed.reason)) {}  // NOLINT: implicit on purpose

    static Result success(T value = {}) { return Result(std::move(value), true, {}); }
    static Result failure(std::string why, T value = {}) {
        return Result(std::move(value), false, std::move(why));
    }
    explicit operator bool() const { return ok; }

    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
    T& operator*() { return value; }
    const T& operator*() const { return value; }

  private:
    Result(T v, bool success, std::string why)
        : value(std::move(v)), ok(success), reason(std::move(why)) {}
};

}  // namespace dorvath

// Passes a failed result up as the caller's own failure:
//   DORVATH_TRY(ReadSomething(path));   or   auto r = Read(path); DORVATH_TRY(r); use(*r);
#define DORVATH_TRY(expr)                                                              \
    do {                                                                               \
        if (auto&& tried_ = (expr); !tried_) return ::dorvath::Failure{tried_.reason}; \
    } while (0)
