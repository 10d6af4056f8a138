#pragma once
#include <cstddef>
#include <string>

#include "writers/EpsDocument.h"
#include "writers/OutputFormats.h"
#include "cam/PanelOutline.h"
#include "engine/Pattern.h"
#include "base/SafeFile.h"

namespace grovanta {

void WriteRegistrationMark(EpsDocument& doc, long double radius);
void WriteMaterialOutline(EpsDocument& doc, const Pattern& p);

// The document up to its first groove: header, registration mark, unit
// comment and, in the layer 1 and all-layers documents, the material.
void WriteEpsPreamble(EpsDocument& doc, const Pattern& p, int which);

// A shaped door's outline, uncarved areas and texture boundary, each a
// closed path.
void WriteDoorOutlines(EpsDocument& doc, const DoorOnPage& door);

// One groove as a closed path, appended to doc.
void WriteEpsGroove(EpsDocument& doc, const Pattern& p, int layer, const GrooveSpan& g);

// The whole document as text (for tests and tools; saving streams it).
std::string EpsDocumentText(const Pattern& p, int which);

// Writes several documents of the pattern at once, formatting each groove
// once for every document that holds it. targets[i] receives document
// which[i]. When a target fails, it and every later target are dropped
// (their writers abandoned) and the earlier ones are completed. Returns the
// index of the first failed target, or n when all were written (not yet
// committed).
// `door`: a shaped door, whose outlines the layer 1 and all-layers
// documents hold and whose texture keeps the grooves' parts inside it.
size_t WriteEpsDocuments(const Pattern& p, const int* which, SafeFileWriter* const* targets, size_t n,
                         const DoorOnPage* door = nullptr);

// The file set's writer of the EPS documents.
size_t WriteEpsFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

} // namespace grovanta
