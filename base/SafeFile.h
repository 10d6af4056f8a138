#pragma once
#include <cstddef>
#include <string>

// Writes one file through a temporary file in the same folder that is
// renamed over the target only when everything was written, so a failure
// never leaves a truncated file where a good one stood. Errors name the
// target file and give the system's reason.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter(); // abandons an uncommitted file

    bool Open(const std::string& path);
    bool Write(const void* data, size_t size);
    bool Commit();
    void Abandon();
    const std::string& Error() const { return FError; }

private:
    bool Flush();
    bool Fail(const char* what, int err);

    std::string FPath, FTemp, FError;
    int FFd = -1;
    char* FBuf = nullptr;
    size_t FUsed = 0;
};
