/*
 * Makes carved pictures from a design's entries and a seed, and gathers such pictures into a PDF.
 * DrawnForPictures draws the pattern, CarvedDesignOf joins it to the machining, geometry and
 * layout, and CarvedPictureIn carves it at the scale that fits the size asked for. WriteProofSheet
 * takes one seed after another through these three, behind a cover that lists what SettingsOf
 * returns. The functions keep nothing between calls: all they work on comes in as arguments.
 */
#include "app/Pictures.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

#include "base/SafeFile.h"
#include "cam/MachiningWarnings.h"
#include "model/Fields.h"
#include "model/Seeds.h"
#include "model/Translate.h"

namespace grovanta {

// The seed is set after the entries are read, so it replaces the design's own. The stop flag is
// looked at only once the drawing is done: it spares the carving that would follow, not the
// drawing. A caller that passes a flag must expect null.
std::shared_ptr<const DrawResult> DrawnForPictures(const Entries& e, int seed, const std::atomic<bool>* stop)
{
    auto r = std::make_shared<DrawResult>();
    r->Params = ReadParameters(e);
    r->Params.Seed = seed;
    r->Drawn = std::make_unique<Drawing>();
    DrawLayers(*r->Drawn, r->Params, false, nullptr);
    if (stop != nullptr && stop->load()) return nullptr;
    return r;
}

CarvedDesign CarvedDesignOf(const Entries& e, std::shared_ptr<const DrawResult> drawn)
{
    return {std::move(drawn), MachiningOf(e), GeometryOf(e), e.PanelLayout};
}

// Fits the hung page into the size by the smaller of the two ratios. A page of 800 x 400 into 1600
// x 1600 has ratios 2 and 4, so the preview scale is doubled and the picture comes to about 1600 x
// 800. The design must hold a drawing; a null picture means the carving failed or was stopped.
QImage CarvedPictureIn(const CarvedDesign& d, QSize size, ReliefMaterial material, const std::atomic<bool>* stop)
{
    const double preview = d.Drawn->Drawn->Grooves.PreviewPixelsPerUnit;
    const QSize page = HungPage(*d.Drawn);
    const double ppu = preview * std::min(double(size.width()) / page.width(), double(size.height()) / page.height());
    CarvedTop top;
    if (!MakeCarvedTop(top, d, ppu, material, stop)) return QImage();
    return NamedPicture(top, ppu, preview);
}

ProofSeeds ProofSeedsOf(const std::string& asked, const Entries& e)
{
    ProofSeeds out;
    // The word must match exactly; with a space before it, it would be read as a list of seeds.
    if (asked == kFavouriteSeeds) {
        out.Seeds = e.Favourites;
        if (out.Seeds.empty()) out.Why = ProofSeeds::Fault::NoFavourites;
    } else if (const Result<std::vector<int>> list = ParseSeeds(asked); !list) {
        out.Why = ProofSeeds::Fault::NotSeeds;
        out.Error = list.Error();
    } else {
        out.Seeds = list.Value();
    }
    // Applies to favourites and typed lists alike. The seeds are left in the result so that
    // callers can say how many there were. The other two faults leave the list empty, so they are
    // not overwritten here.
    if (out.Seeds.size() > kMostProofSeeds) out.Why = ProofSeeds::Fault::TooMany;
    return out;
}

std::vector<std::pair<std::string, std::string>> SettingsOf(const Entries& e)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const Field& f : kFields) {
        // The seed is skipped because a sheet shows many. A field without an Applies function
        // always applies.
        if (f.Output || std::string_view(f.Key) == "seed" || (f.Applies != nullptr && !f.Applies(e))) continue;
        std::string value;
        switch (f.Kind) {
        case FieldKind::Number: {
            value = (e.*f.Entry).Text;
            const std::string unit = ShortFieldUnit(f, e.Millimetres);
            if (!unit.empty()) value += " " + unit;
            break;
        }
        case FieldKind::Switch: value = e.*f.Flag ? "yes" : "no"; break;
        case FieldKind::Units: value = e.Millimetres ? "millimetres" : "inches"; break;
        case FieldKind::Choice: value = f.ChoiceLabel(f.ChoiceOf(e)); break;
        case FieldKind::Text: value = e.*f.Text; break;
        }
        if (!value.empty()) out.push_back({f.Label, value});
    }
    return out;
}

namespace {

// Draws `text` in the rectangle's first line, elided to its width.
void Line(QPainter& p, const QRectF& r, const QString& text, int flags = Qt::AlignLeft | Qt::AlignTop)
{
    // Cutting the text to the width keeps a long caption out of the cell beside it.
    p.drawText(r, flags, p.fontMetrics().elidedText(text, Qt::ElideRight, int(r.width())));
}

} // namespace

// Builds the whole PDF in memory and writes it at the very end, so a bad setting, a seed that
// cannot be carved or a stop leaves the file at the path as it was.
Status WriteProofSheet(const std::string& path, const Entries& e, const std::string& title,
                       const std::vector<int>& seeds, const std::function<bool(int)>& progress)
{
    const MachiningSettings machining = MachiningOf(e);
    if (const Status usable = CheckMachining(machining); !usable) return usable;
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    constexpr int kDpi = 300;
    {
        // The writer and the painter live in this inner block, so both are finished with the
        // buffer before its bytes are read.
        QPdfWriter pdf(&bytes);
        pdf.setResolution(kDpi);
        pdf.setPageSize(QPageSize(e.Millimetres ? QPageSize::A4 : QPageSize::Letter));
        pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        pdf.setTitle(QString::fromStdString("Proof sheet: " + title));
        pdf.setCreator("Grovanta");
        QPainter p(&pdf);
        // Measured in dots inside the margins, so the resolution, paper and margins must be set
        // first. A4 is 210 mm wide, less 24 mm of margins: 186 mm, or about 2197 dots at 300 to
        // the inch.
        const QRectF page(0, 0, pdf.width(), pdf.height());
        const int pages = 1 + int((seeds.size() + 3) / 4);
        // Puts the pen back to black but leaves its small font set, so whatever is drawn next must
        // set its own.
        auto footer = [&](int n) {
            QFont f("Sans");
            f.setPointSizeF(8);
            p.setFont(f);
            p.setPen(QColor(90, 90, 90));
            Line(p, QRectF(0, page.height() - 40, page.width(), 40),
                 QString::fromStdString(title) + QString(" - page %1 of %2").arg(n).arg(pages), Qt::AlignRight | Qt::AlignBottom);
            p.setPen(Qt::black);
        };
        // The cover: the design and its settings, in two columns.
        QFont heading("Sans");
        heading.setPointSizeF(18);
        heading.setBold(true);
        p.setFont(heading);
        Line(p, QRectF(0, 0, page.width(), 120), QString::fromStdString("Proof sheet: " + title));
        QFont body("Sans");
        body.setPointSizeF(9.5);
        p.setFont(body);
        std::string list;
        for (size_t k = 0; k < seeds.size(); ++k) list += (k > 0 ? ", " : "") + std::to_string(seeds[k]);
        QRectF seedsBox(0, 130, page.width(), 160);
        p.drawText(seedsBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   QString::fromStdString("Seeds (" + std::to_string(seeds.size()) + "): " + list));
        const auto settings = SettingsOf(e);
        // Measured with the body font just set; the captions under the pictures use this height
        // too.
        const double lineHeight = p.fontMetrics().height() * 1.15, top = 320;
        // At least 1, because it divides below. With 58 to a column, setting 58 starts the second
        // column at its top.
        const int perColumn = int(std::max(1.0, (page.height() - top - 60) / lineHeight));
        const double column = page.width() / 2;
        for (size_t k = 0; k < settings.size(); ++k) {
            const double x = double(int(k) / perColumn) * column, y = top + double(int(k) % perColumn) * lineHeight;
            // A third column would begin at the page's right edge, so the listing ends there.
            if (x >= page.width()) break;
            body.setBold(true);
            p.setFont(body);
            Line(p, QRectF(x, y, column * 0.55, lineHeight), QString::fromStdString(settings[k].first));
            body.setBold(false);
            p.setFont(body);
            Line(p, QRectF(x + column * 0.56, y, column * 0.42, lineHeight), QString::fromStdString(settings[k].second));
        }
        footer(1);
        // The seeds, four to a page, each carved with its caption under it.
        const double gap = 60, captionHeight = 3.4 * lineHeight;
        const QSizeF cell((page.width() - gap) / 2, (page.height() - 60 - gap) / 2);
        const int pictureDpi = 200; // (for the paper, at a fraction of the sheet's resolution)
        for (size_t k = 0; k < seeds.size(); ++k) {
            // Seeds 0 to 3 fall on page 2, the cover being page 1, and seed 4 opens page 3.
            if (k % 4 == 0) {
                pdf.newPage();
                footer(2 + int(k / 4));
            }
            // The fourth seed of a page has k % 4 = 3, which gives column 1 and row 3 / 2 = 1, the
            // bottom right.
            const QPointF at((k % 2) * (cell.width() + gap), ((k % 4) / 2) * (cell.height() + gap));
            const QSizeF room(cell.width(), cell.height() - captionHeight);
            const std::shared_ptr<const DrawResult> drawn = DrawnForPictures(e, seeds[k]);
            const CarvedDesign design = CarvedDesignOf(e, drawn);
            const QSize pixels(int(room.width() * pictureDpi / kDpi), int(room.height() * pictureDpi / kDpi));
            const QImage picture = CarvedPictureIn(design, pixels, ReliefMaterial::Wood);
            if (picture.isNull()) return Status::Failure("the seed " + std::to_string(seeds[k]) + " could not be carved");
            // The picture rarely has the cell's proportions, so it is fitted once more and centred
            // across, with its top on the cell's.
            QSizeF shown = QSizeF(picture.size()).scaled(room, Qt::KeepAspectRatio);
            const QRectF target(at.x() + (room.width() - shown.width()) / 2, at.y(), shown.width(), shown.height());
            p.drawImage(target, picture);
            p.setPen(QPen(QColor(120, 120, 120), 2));
            p.drawRect(target);
            p.setPen(Qt::black);
            // The gap of 0.3 and three lines of text use 3.3 of the 3.4 line heights kept free for
            // the caption.
            double y = target.bottom() + 0.3 * lineHeight;
            body.setBold(true);
            p.setFont(body);
            Line(p, QRectF(at.x(), y, cell.width(), lineHeight), QString("Seed %1").arg(seeds[k]));
            body.setBold(false);
            p.setFont(body);
            y += lineHeight;
            Line(p, QRectF(at.x(), y, cell.width(), lineHeight), HungCaption(design));
            y += lineHeight;
            Line(p, QRectF(at.x(), y, cell.width(), lineHeight),
                 ToolCaption(design.Machining, design.Drawn->Drawn->Grooves.Units));
            // Told the number of seeds finished, from 1 up. A false answer gives up the sheet,
            // even after the last seed.
            if (progress && !progress(int(k) + 1)) return Status::Failure("stopped");
        }
        p.end();
    }
    return WriteWholeFile(path, bytes.data().toStdString());
}

} // namespace grovanta
