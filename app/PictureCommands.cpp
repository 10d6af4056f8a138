/*
 * Turns command-line arguments into a picture or a proof sheet, written without opening the
 * window. PictureCommandOf and NeedsOpenGL look at the raw arguments, so they can be asked before
 * a QApplication exists. ReadPictureCommand then fills a PictureRequest in two steps: Parse sorts
 * the arguments into texts, and Check turns the texts into numbers. RunPictureCommand passes the
 * request to Render or ProofSheet, which load the design, carve it and write the result. Faults go
 * to stderr and the closing "wrote" line to stdout, so a script can keep them apart.
 */
#include "app/PictureCommands.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QPalette>
#include <cstdio>
#include <cstring>

#include "app/Pictures.h"
#include "app/ReliefScene.h"
#include "base/SafeFile.h"
#include "cam/MachiningWarnings.h"
#include "model/Design.h"
#include "model/Translate.h"
#include "model/Fields.h"
#include "model/Seeds.h"

namespace grovanta {

namespace {

void Say(const QString& s) { std::fprintf(stderr, "grovanta: %s\n", s.toLocal8Bit().constData()); }

} // namespace

// Parse fills the texts and Check the numbers, and what no option sets keeps the default given
// here. The header only declares the type, so callers can hold a request and pass it on but not
// look inside.
struct PictureRequest {
    PictureCommand Command = PictureCommand::Render;
    QString Output, DesignPath, View = "hanging", Light, Size, Material = "wood", Seed, Seeds;
    // As read from the options above.
    QSize Pixels{1920, 1080};
    // -1 means that no light was given. Check sets both or neither, so Render needs to test the
    // azimuth alone.
    double Azimuth = -1, Elevation = -1;
    int SeedNumber = -1; // none: the design's
};

namespace {

using Options = PictureRequest;

// The view's name as typed: "raking-left", "Raking left" and "raking_left" alike.
QString ViewKey(QString s) { return s.toLower().replace('_', ' ').replace('-', ' '); }

// Sorts the arguments, leaving their values unread for Check. An option given twice keeps the
// later value: "--seed 5 --seed 7" leaves "7".
bool Parse(PictureCommand command, const QStringList& args, Options& o)
{
    const QString own = command == PictureCommand::Render ? "--render" : "--proof-sheet";
    // The options this command takes. One that belongs to the other command is missing here and
    // ends as unknown, as "--seeds" does after "--render".
    QStringList values = command == PictureCommand::Render
                             ? QStringList{"--view", "--light", "--size", "--material", "--seed"}
                             : QStringList{"--seeds"};
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // Takes the next argument whatever it looks like and moves the loop past it. So in
        // "--light -5,30" the "-5,30" is a value for Check to refuse, not an unknown option.
        auto value = [&](QString& into) {
            if (i + 1 >= args.size()) {
                Say(a + " needs a value");
                return false;
            }
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == own) ok = value(o.Output);
        else if (a == "--view" && values.contains(a)) ok = value(o.View);
        else if (a == "--light" && values.contains(a)) ok = value(o.Light);
        else if (a == "--size" && values.contains(a)) ok = value(o.Size);
        else if (a == "--material" && values.contains(a)) ok = value(o.Material);
        else if (a == "--seed" && values.contains(a)) ok = value(o.Seed);
        else if (a == "--seeds" && values.contains(a)) ok = value(o.Seeds);
        else if (a.startsWith("-")) {
            Say("unknown option " + a + " for " + own + " (grovanta --help)");
            return false;
        } else if (o.DesignPath.isEmpty()) o.DesignPath = a;
        else {
            Say("one design at a time: " + o.DesignPath + " and " + a);
            return false;
        }
        if (!ok) return false;
    }
    if (command == PictureCommand::ProofSheet && o.Seeds.isEmpty()) {
        Say("--proof-sheet needs --seeds, such as --seeds 200-215 or --seeds favourites");
        return false;
    }
    return true;
}

// Fills the design and a title for it; with no path that is the start design. Warnings from
// loading are said but do not stop the command.
bool LoadEntries(const Options& o, Design& d, QString& title)
{
    if (o.DesignPath.isEmpty()) {
        d = StartDesign(false, '.');
        title = "the start design";
        return true;
    }
    DesignLoad load = LoadDesign(o.DesignPath.toStdString(), '.');
    if (!load) {
        Say(QString::fromStdString(load.Error()));
        return false;
    }
    for (const std::string& w : load.Warnings) Say("warning: " + QString::fromStdString(w));
    d = std::move(load.Result);
    // Only the last ending is dropped, so "panel.v2.txt" gives the title "panel.v2".
    title = QFileInfo(o.DesignPath).completeBaseName();
    return true;
}

int Render(const Options& o)
{
    const QString view = ViewKey(o.View);
    const QSize size = o.Pixels;
    const double azimuth = o.Azimuth, elevation = o.Elevation;
    Design d;
    QString title;
    if (!LoadEntries(o, d, title)) return 1;
    // Seed 0 counts as given, since only a negative number stands for "the design's own".
    const int seed = o.SeedNumber >= 0 ? o.SeedNumber : d.Settings.Seed.IntValue();
    if (const Status usable = CheckMachining(MachiningOf(d.Settings)); !usable) {
        Say("nothing to carve: " + QString::fromStdString(usable.Error()));
        return 1;
    }
    // No stop flag is passed, so DrawnForPictures cannot return null here.
    const CarvedDesign design = CarvedDesignOf(d.Settings, DrawnForPictures(d.Settings, seed));
    const QColor background = QApplication::palette().color(QPalette::Window);
    QImage picture;
    // The carved picture needs no 3D scene and takes no notice of --light. If it comes back null,
    // the test before encoding catches it.
    if (view == "carved") {
        picture = CarvedPictureIn(design, size, o.Material == "grey" ? ReliefMaterial::Grey : ReliefMaterial::Wood);
    } else {
        const std::shared_ptr<const ReliefScene> scene = CarvedScene(design, 2048);
        SceneView v;
        // The order matters: the light is first set across the grooves, then the named view is
        // applied to that, and an explicit --light goes last so that it has the final word.
        v.Azimuth = AcrossTheGrooves(design);
        // Check has refused every other name by now, so the last branch can only be "raking top".
        v = NamedView(view == "hanging" ? "Hanging" : view == "front" ? "Front" : view == "raking left" ? "Raking left" : "Raking top", v);
        if (azimuth >= 0) {
            v.Azimuth = azimuth;
            v.Elevation = elevation;
        }
        v.Grey = o.Material == "grey";
        QString error;
        picture = RenderScene(scene, v, size, background, &error);
        if (picture.isNull()) {
            Say("no picture: " + error);
            return 1;
        }
    }
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&png, "PNG")) {
        Say("the picture could not be made");
        return 1;
    }
    if (const Status written = WriteWholeFile(o.Output.toStdString(), png.data().toStdString()); !written) {
        Say(QString::fromStdString(written.Error()));
        return 1;
    }
    std::printf("wrote %s (%d x %d, seed %d)\n", o.Output.toLocal8Bit().constData(), picture.width(), picture.height(), seed);
    return 0;
}

// The options' values read and checked: 0, or 2 with the fault said.
int Check(Options& o)
{
    // A proof sheet's seeds are not checked here, because "favourites" can only be looked up once
    // the design is loaded. ProofSheet does it.
    if (o.Command != PictureCommand::Render) return 0;
    const QStringList views = {"hanging", "front", "raking left", "raking top", "carved"};
    const QString view = ViewKey(o.View);
    if (!views.contains(view)) {
        Say("--view is one of hanging, front, raking-left, raking-top or carved, not \"" + o.View + "\"");
        return 2;
    }
    QSize size = o.Pixels;
    if (!o.Size.isEmpty()) {
        // "1920X1080" is lowered and split into 1920 and 1080. With "1920" alone there is one
        // part, the height stays 0, and the test below refuses it.
        const QStringList wh = o.Size.toLower().split('x');
        bool okW = false, okH = false;
        const int w = wh.value(0).toInt(&okW), h = wh.size() == 2 ? wh[1].toInt(&okH) : 0;
        if (wh.size() != 2 || !okW || !okH || w < 16 || h < 16 || w > kLargestPicture || h > kLargestPicture) {
            Say(QString("--size is WIDTHxHEIGHT in pixels, each 16 to %1, not \"%2\"").arg(kLargestPicture).arg(o.Size));
            return 2;
        }
        size = QSize(w, h);
    }
    if (o.Material != "wood" && o.Material != "grey") {
        Say("--material is wood or grey, not \"" + o.Material + "\"");
        return 2;
    }
    double azimuth = o.Azimuth, elevation = o.Elevation;
    if (!o.Light.isEmpty()) {
        // "45,30" gives azimuth 45 and elevation 30. A missing part reads as empty text, which
        // fails as a number. 360 is refused because 0 is the same direction.
        const QStringList ae = o.Light.split(',');
        bool okA = false, okE = false;
        azimuth = ae.value(0).toDouble(&okA);
        elevation = ae.value(1).toDouble(&okE);
        if (ae.size() != 2 || !okA || !okE || azimuth < 0 || azimuth >= 360 || elevation < 2 || elevation > 90) {
            Say("--light is AZIMUTH,ELEVATION in degrees (0 to 359 from the right, anticlockwise; 2 to 90 high), not \"" +
                o.Light + "\"");
            return 2;
        }
    }
    if (!o.Seed.isEmpty()) {
        // Reads the same notation as --seeds but wants exactly one: "200-215" is a good list and
        // still refused, with "one seed, not 16".
        const Result<std::vector<int>> seed = ParseSeeds(o.Seed.toStdString());
        if (!seed || seed.Value().size() != 1) {
            Say("--seed: " + (seed ? QString("one seed, not %1").arg(seed.Value().size()) : QString::fromStdString(seed.Error())));
            return 2;
        }
        o.SeedNumber = seed.Value()[0];
    }
    o.Pixels = size;
    o.Azimuth = azimuth;
    o.Elevation = elevation;
    return 0;
}

// Returns 2 when the seeds as typed are at fault, and 1 when the design, its favourites or the
// writing fails.
int ProofSheet(const Options& o)
{
    Design d;
    QString title;
    if (!LoadEntries(o, d, title)) return 1;
    // The favourites the design's file keeps, or a list.
    const ProofSeeds seeds = ProofSeedsOf(o.Seeds.toStdString(), d.Settings);
    switch (seeds.Why) {
    case ProofSeeds::Fault::None: break;
    case ProofSeeds::Fault::NoFavourites:
        Say("--seeds favourites: " + (o.DesignPath.isEmpty() ? QString("the start design") : o.DesignPath) +
            " marks no favourites (the Seeds page's stars do)");
        return 1;
    case ProofSeeds::Fault::NotSeeds: Say("--seeds: " + QString::fromStdString(seeds.Error)); return 2;
    case ProofSeeds::Fault::TooMany:
        Say(QString("--seeds: %1 seeds; a proof sheet holds at most %2").arg(seeds.Seeds.size()).arg(kMostProofSeeds));
        return 2;
    }
    // No progress function is passed, so nothing can stop the sheet midway.
    if (const Status written = WriteProofSheet(o.Output.toStdString(), d.Settings, title.toStdString(), seeds.Seeds);
        !written) {
        Say(QString::fromStdString(written.Error()));
        return 1;
    }
    std::printf("wrote %s (%zu seeds)\n", o.Output.toLocal8Bit().constData(), seeds.Seeds.size());
    return 0;
}

} // namespace

std::optional<PictureCommand> PictureCommandOf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--render") == 0) return PictureCommand::Render;
        if (std::strcmp(argv[i], "--proof-sheet") == 0) return PictureCommand::ProofSheet;
    }
    return std::nullopt;
}

// Only Render's 3D views go through RenderScene; "carved" and the proof sheet do not. Without
// --view the answer is true, because the default, "hanging", is a 3D view. The loop ends one short
// so that a trailing "--view" is not read past.
bool NeedsOpenGL(int argc, char** argv)
{
    if (PictureCommandOf(argc, argv) != PictureCommand::Render) return false;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--view") == 0) return ViewKey(argv[i + 1]) != "carved";
    return true;
}

std::shared_ptr<PictureRequest> ReadPictureCommand(PictureCommand command, const QStringList& args)
{
    auto o = std::make_shared<PictureRequest>();
    o->Command = command;
    // Check runs only after Parse has succeeded, since it relies on the texts being filled in.
    if (!Parse(command, args, *o) || Check(*o) != 0) return nullptr;
    return o;
}

int RunPictureCommand(const PictureRequest& request)
{
    return request.Command == PictureCommand::Render ? Render(request) : ProofSheet(request);
}

// The names, limits and defaults are written out by hand, so a change to PictureRequest, Parse or
// Check needs one here as well.
const char* PictureCommandsHelp()
{
    return "  --render FILE.png [DESIGN]   the carved panel as a picture, without the window:\n"
           "      --view NAME              hanging (the start), front, raking-left, raking-top,\n"
           "                               or carved (the Carved page's picture from above)\n"
           "      --light AZ,EL            the light's direction in degrees (0 from the right,\n"
           "                               90 from the top) and height (2 to 90)\n"
           "      --size WxH               in pixels, up to 4096 a side (1920x1080)\n"
           "      --material wood|grey     and --seed N (the design's seed)\n"
           "    It draws with OpenGL: where there is no display, run it under xvfb-run.\n"
           "  --proof-sheet FILE.pdf --seeds LIST [DESIGN]\n"
           "                               a PDF to choose from: a cover with the design's\n"
           "                               settings, then the seeds (200-215, 200,207,...)\n"
           "                               carved, four to a page\n";
}

} // namespace grovanta
