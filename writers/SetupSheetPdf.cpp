// The setup sheet as a PDF page, drawn with cairo (built where cairo is:
// not in the Windows build, which writes the HTML sheet alone).
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/SafeFile.h"
#include "writers/SetupSheetWriter.h"

namespace grovanta {

namespace {

// Cairo's stream callback; the target is the SafeFileWriter given when the surface is made. A
// failed write becomes an error status, which stays on the surface until WriteSetupSheetPdf reads
// it at the end.
cairo_status_t PutBytes(void* target, const unsigned char* data, unsigned int length)
{
    return static_cast<SafeFileWriter*>(target)->Write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                      : CAIRO_STATUS_WRITE_ERROR;
}

constexpr const char* kFont = "DejaVu Sans";

// Lays the sheet out from the top of a page down, a new page where the
// text runs over.
class Page {
public:
    Page(cairo_surface_t* surface, double width, double height)
        : FCr(cairo_create(surface)), FWidth(width), FHeight(height), FY(kMargin)
    {
    }
    ~Page() { cairo_destroy(FCr); }
    // A copy would hold the same context, and both destructors would destroy it.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    static constexpr double kMargin = 42;
    cairo_t* Cr() const { return FCr; }
    double Width() const { return FWidth - 2 * kMargin; }
    double Y() const { return FY; }
    // No page check here, and a negative step moves back up, which the table's rows need.
    void Down(double by) { FY += by; }

    // Room for `height` more on this page, else a new one.
    void Room(double height)
    {
        // On A4 the last usable point is 841.89 - 42 = 799.89: at 780 a line of 11 fits and a
        // block of 40 goes to a new page. The context keeps its font and colour across the page,
        // so Text can break in the middle of a paragraph.
        if (FY + height <= FHeight - kMargin) return;
        cairo_show_page(FCr);
        FY = kMargin;
    }
    // The text in lines no wider than `width` from x, broken at spaces.
    void Text(const std::string& text, double x, double width, double size, bool bold = false)
    {
        cairo_select_font_face(FCr, kFont, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(FCr, size);
        cairo_set_source_rgb(FCr, 0, 0, 0);
        const double leading = size * 1.3;
        std::string line;
        size_t at = 0;
        auto wide = [&](const std::string& t) {
            cairo_text_extents_t e;
            cairo_text_extents(FCr, t.c_str(), &e);
            return e.x_advance;
        };
        auto put = [&](const std::string& t) {
            Room(leading);
            // Cairo places text by its baseline, while FY is the line's top, hence the size added.
            cairo_move_to(FCr, x, FY + size);
            cairo_show_text(FCr, t.c_str());
            FY += leading;
        };
        // The last word ends at text.size(), so the next start is one past it and ends the loop.
        // An empty text makes one pass with an empty word and draws nothing.
        while (at <= text.size()) {
            size_t space = text.find(' ', at);
            if (space == std::string::npos) space = text.size();
            const std::string word = text.substr(at, space - at);
            const std::string longer = line.empty() ? word : line + " " + word;
            // The line breaks only when it already holds something, so a single word wider than
            // the column stands on a line of its own, unbroken.
            if (!line.empty() && wide(longer) > width) {
                put(line);
                line = word;
            } else {
                line = longer;
            }
            at = space + 1;
        }
        if (!line.empty()) put(line);
    }

private:
    cairo_t* FCr;
    double FWidth, FHeight, FY;
};

void DrawPicture(cairo_t* cr, const RgbImage& picture, double x, double y, double width, double height)
{
    // An empty picture, as on a sheet made without a relief, would also divide by zero in the
    // scale below.
    if (picture.Width <= 0 || picture.Height <= 0) return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.Width, picture.Height);
    // Cairo wants a flush before its pixels are written directly and a mark_dirty after, or it may
    // use stale contents.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int r = 0; r < picture.Height; ++r) {
        // Target rows step by cairo's stride, source rows are packed three bytes a pixel. A pixel
        // is one 32-bit number with red highest: 255, 128, 0 becomes 0x00FF8000.
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(r) * size_t(stride));
        const uint8_t* from = picture.Rgb.data() + size_t(r) * size_t(picture.Width) * 3;
        for (int c = 0; c < picture.Width; ++c)
            row[c] = uint32_t(from[3 * c]) << 16 | uint32_t(from[3 * c + 1]) << 8 | from[3 * c + 2];
    }
    cairo_surface_mark_dirty(image);
    // The smaller ratio keeps the proportions: 900 by 600 pixels in a box 246.6 by 230 take 0.274,
    // so the picture is 246.6 by 164.4.
    const double scale = std::min(width / picture.Width, height / picture.Height);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

// The panel, the keep-out box dashed in red and the origin, y up, fitted in the box.
void DrawPlan(cairo_t* cr, const SetupSheet& s, double x, double y, double width, double height)
{
    // Zero is among the bounds so that the origin is inside the drawing even when it lies off the
    // panel.
    const double x0 = std::min({s.KeepOut[0], s.Panel[0], 0.0}), y0 = std::min({s.KeepOut[1], s.Panel[1], 0.0});
    const double x1 = std::max({s.KeepOut[2], s.Panel[2], 0.0}), y1 = std::max({s.KeepOut[3], s.Panel[3], 0.0});
    // Nine tenths of the fitting scale, with a twentieth of the box as offset, leaves a border
    // around the drawing.
    const double scale = std::min(width / (x1 - x0), height / (y1 - y0)) * 0.9;
    auto px = [&](double v) { return x + (v - x0) * scale + 0.05 * width; };
    // Page y runs down, so the highest y of the plan, y1, lands at the top.
    auto py = [&](double v) { return y + (y1 - v) * scale + 0.05 * height; };
    cairo_save(cr);
    cairo_rectangle(cr, px(s.Panel[0]), py(s.Panel[3]), (s.Panel[2] - s.Panel[0]) * scale,
                    (s.Panel[3] - s.Panel[1]) * scale);
    cairo_set_source_rgb(cr, 0.91, 0.85, 0.75);
    // The path is kept after the fill so that the stroke outlines the same rectangle.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    const double dash = 4;
    cairo_set_dash(cr, &dash, 1, 0);
    cairo_set_source_rgb(cr, 0.8, 0, 0);
    cairo_rectangle(cr, px(s.KeepOut[0]), py(s.KeepOut[3]), (s.KeepOut[2] - s.KeepOut[0]) * scale,
                    (s.KeepOut[3] - s.KeepOut[1]) * scale);
    cairo_stroke(cr);
    // Back to solid lines, else the origin's cross would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_source_rgb(cr, 0, 0, 0.8);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, px(0) - 8, py(0));
    cairo_line_to(cr, px(0) + 8, py(0));
    cairo_move_to(cr, px(0), py(0) - 8);
    cairo_line_to(cr, px(0), py(0) + 8);
    cairo_stroke(cr);
    cairo_select_font_face(cr, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 8);
    cairo_move_to(cr, px(0) + 3, py(0) - 3);
    cairo_show_text(cr, "X0 Y0");
    cairo_restore(cr);
}

} // namespace

bool WriteSetupSheetPdf(const SetupSheet& sheet, SafeFileWriter& out)
{
    // US Letter for an inch design, A4 for a metric one (points).
    const bool inch = sheet.Units == Unit::Inch;
    const double width = inch ? 612 : 595.276, height = inch ? 792 : 841.89;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(PutBytes, &out, width, height);
    cairo_pdf_surface_restrict_to_version(surface, CAIRO_PDF_VERSION_1_5);
    // No creation date: the same job gives the same file.
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, sheet.Title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Grovanta");
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
    {
        // This block ends the Page, and with it the drawing context, before the surface is
        // finished.
        Page page(surface, width, height);
        const double w = page.Width(), m = Page::kMargin;
        page.Text(sheet.Title, m, w, 16, true);
        page.Down(6);
        const double pictures = 230, gap = 18, half = (w - gap) / 2;
        // Both drawings have a fixed height, so their room is taken once, before either reads Y.
        page.Room(pictures);
        DrawPicture(page.Cr(), sheet.Picture, m, page.Y(), half, pictures);
        DrawPlan(page.Cr(), sheet, m + half + gap, page.Y(), half, pictures);
        page.Down(pictures + 8);
        auto sections = [&](const std::vector<SetupSheet::Section>& list) {
            for (const SetupSheet::Section& s : list) {
                // Keeps a heading with its first line: 4 + 10.5 * 1.3 + 8.5 * 1.3 is 28.7, within
                // the 30.
                page.Room(30);
                page.Down(4);
                page.Text(s.Heading, m, w, 10.5, true);
                for (const std::string& line : s.Lines)
                    if (!line.empty()) page.Text(line, m + 10, w - 10, 8.5);
            }
        };
        sections(sheet.Sections);
        page.Room(40);
        page.Down(4);
        page.Text("Run order", m, w, 10.5, true);
        const double columns[] = {0, 0.3, 0.62, 0.8};
        auto row = [&](const std::string (&cells)[4], bool bold) {
            // A line of 8.5 needs 11.05, so the page changes here, before the top is read, and a
            // row of single-line cells stays together.
            page.Room(12);
            const double top = page.Y();
            double lowest = top;
            for (int c = 0; c < 4; ++c) {
                const double next = c == 3 ? 1 : columns[c + 1];
                // Each cell from the row's top; the row as deep as its deepest cell.
                page.Down(top - page.Y());
                // Columns are fractions of the width less the indent, with 6 points kept free
                // before the next: the first on A4 is 0.3 * 501.3 - 6, about 144.
                page.Text(cells[c], m + 10 + columns[c] * (w - 10), (next - columns[c]) * (w - 10) - 6, 8.5, bold);
                lowest = std::max(lowest, page.Y());
            }
            page.Down(lowest - page.Y());
        };
        row({"program", "cuts", "at the feeds", sheet.MachineHeading}, true);
        for (const SetupSheet::Program& p : sheet.Programs) row({p.File, p.Cuts, p.AtFeeds, p.OnMachine}, false);
        sections(sheet.After);
    }
    // Finishing writes out the last page and the file's end through PutBytes, so the status is
    // complete only after it, and must be read before the surface is destroyed.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace grovanta
