#pragma once
// The operator's setup sheet of a job: how to zero, the stock, where the
// clamps may go (drawn on the panel), the tools, the programs in the order
// to run them with their times, the warnings, how to make the job again,
// and a picture of the carved panel. Written as HTML (one file, the
// picture inside it) and, where cairo is built in, as a PDF page.
#include <string>
#include <vector>

#include "cam/ReliefPicture.h"
#include "writers/OutputFormats.h"

namespace grovanta {

struct SetupSheet {
    std::string Title; // "Setup sheet: Door"
    struct Section {
        std::string Heading;
        std::vector<std::string> Lines;
    };
    std::vector<Section> Sections; // before the run order
    // The run order: a row per program.
    struct Program {
        std::string File, Cuts, AtFeeds, OnMachine;
    };
    std::vector<Program> Programs;
    std::string MachineHeading; // the last column's heading
    std::vector<Section> After;   // after the run order
    // The drawing, in the programs' coordinates: the panel, the box the
    // cutter sweeps (keep clamps out), and the origin at 0, 0.
    double Panel[4] = {0, 0, 0, 0};   // x0 y0 x1 y1
    double KeepOut[4] = {0, 0, 0, 0}; // x0 y0 x1 y1
    std::string UnitSymbol;
    RgbImage Picture;  // the carved panel, in the panel's frame
    double PicturePixelsPerUnit = 0;
    Unit Units = Unit::Inch;
    bool Complete = false; // false: the plan was stopped before its programs were timed
};

// The sheet of the file set's job (the plan's programs are streamed for
// their estimates); `stem`: the set's path without its suffixes.
SetupSheet MakeSetupSheet(const WriterInput& in, const std::string& stem);

std::string SetupSheetHtml(const SetupSheet& sheet);

#ifdef GROVANTA_HAVE_CAIRO
// The sheet as PDF (a page, more when the text runs over), with no date
// or other varying data in it: the same job gives the same bytes.
bool WriteSetupSheetPdf(const SetupSheet& sheet, SafeFileWriter& out);
#endif

// The file set's writer of NAME_Setup.html (and NAME_Setup.pdf).
size_t WriteSetupFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

} // namespace grovanta
