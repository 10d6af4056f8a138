#pragma once
#include <string>
#include <utility>

namespace grovanta {

// What a call that can fail gives back: success, or the reason it failed,
// as a sentence that names the file or the value. Results that carry more
// (the files a save wrote, a design that was read) extend it.
class [[nodiscard]] Status {
public:
    Status() = default; // success
    static Status Failure(std::string why)
    {
        Status s;
        s.Fail(std::move(why));
        return s;
    }
    bool Ok() const { return !FFailed; }
    explicit operator bool() const { return Ok(); }
    const std::string& Error() const { return FError; }
    void Fail(std::string why)
    {
        FFailed = true;
        FError = std::move(why);
    }

private:
    std::string FError;
    bool FFailed = false;
};

// A Status that carries its product on success:
//   Result<int> r = Parse(text); if (!r) return r; use(r.Value());
template <class T>
class [[nodiscard]] Result : public Status {
public:
    Result(T value) : FValue(std::move(value)) {}
    Result(Status failure) : Status(std::move(failure)) {}
    const T& Value() const { return FValue; }
    T& Value() { return FValue; }

private:
    T FValue{};
};

} // namespace grovanta
