#pragma once
#include <string>
#include <vector>

#include "Draw.h"

// What a file of the set holds.
enum class FileKind { Report, Preview, Document };

// One file of the set: its suffix, what it holds and of which layer
// (kAllLayers for the all-layers document).
struct FileSetEntry {
    const char* Suffix;
    FileKind Kind;
    int Layer;
    bool ThirdLayerOnly; // written only with three layers
};

// The set "Save All Files" writes, in the order of writing.
extern const FileSetEntry kDefaultFileSet[8];

// The files of one save, in the order they are written.
struct FileSetResult {
    bool Ok = true;
    std::string Error;                 // the first failure: file name and reason
    std::vector<std::string> Written;  // full names
    std::vector<std::string> Skipped;  // previews not written (PreviewError says why)
};

// Report, layer previews and documents under savePath + baseName (joined as
// plain text). Each file goes through a temporary file renamed over the
// target, so a failure leaves earlier versions intact; the save stops at the
// first failing file.
FileSetResult SaveFileSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                          const std::string& baseName, bool threeLayers);

// The report as saved: each line followed by CR LF.
bool SaveReport(const std::vector<std::string>& lines, const std::string& fileName, std::string* error);
