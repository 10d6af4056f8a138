// The window's pictures to hand over: Save Picture and Proof Sheet.
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>

#include "app/CarvedPage.h"
#include "app/FieldControls.h"
#include "app/LatestJob.h"
#include "app/LayerView.h"
#include "app/MainWindow.h"
#include "NumberField/NumberField.h"
#include "app/Pictures.h"
#include "app/ReliefView3D.h"
#include "app/SeedGallery.h"
#include "base/SafeFile.h"
#include "cam/MachiningWarnings.h"
#include "model/Translate.h"

namespace grovanta {

namespace {

// The sizes a picture is offered at, the view's own first.
QStringList SizeChoices(QSize view)
{
    // The view's real size comes first, so the box starts on it. SizeOf reads these texts back, so
    // a change to " x " or to what follows the numbers has to be made there too.
    QStringList sizes = {QString("%1 x %2 (as the view)").arg(view.width()).arg(view.height())};
    for (const QSize s : {QSize(1920, 1080), QSize(2560, 1440), QSize(3840, 2160), QSize(4096, 4096)})
        sizes << QString("%1 x %2").arg(s.width()).arg(s.height());
    return sizes;
}

// Reads back what SizeChoices wrote. The first three words hold the size, so "812 x 640 (as the
// view)" is cut to "812 x 640" and gives 812 by 640. A part that is no number gives 0.
QSize SizeOf(const QString& choice)
{
    const QStringList parts = choice.section(' ', 0, 2).split(" x ");
    return {parts.value(0).toInt(), parts.value(1).toInt()};
}

} // namespace

// SavePicture and SaveProofSheet reach their dialogs only through these three function members,
// which must be set before either runs. They take an empty path or text to mean that the user
// cancelled.
void MainWindow::InstallPictureChoosers()
{
    ChoosePicture = [this](const QString& initial, QSize offered) -> PictureChoice {
        QDialog dialog(this);
        dialog.setWindowTitle("Save Picture");
        auto* form = new QFormLayout(&dialog);
        auto* size = new QComboBox(&dialog);
        size->addItems(SizeChoices(offered));
        form->addRow("Size", size);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        form->addRow(buttons);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        if (dialog.exec() != QDialog::Accepted) return {};
        QString path = QFileDialog::getSaveFileName(this, "Save Picture", initial, "PNG pictures (*.png)");
        // "panel" becomes "panel.png", while "panel.v2" already has the suffix "v2" and stays as
        // typed.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += ".png";
        return {path, SizeOf(size->currentText())};
    };
    ChooseProofSeeds = [this](const QString& offered) {
        bool ok = false;
        const QString seeds = QInputDialog::getText(this, "Proof Sheet",
                                                    "Seeds (such as 200-215 or 200,207,231; \"favourites\" for the "
                                                    "starred ones):",
                                                    QLineEdit::Normal, offered, &ok);
        return ok ? seeds : QString();
    };
    ChooseProofSheet = [this](const QString& initial) {
        QString path = QFileDialog::getSaveFileName(this, "Proof Sheet", initial, "PDF documents (*.pdf)");
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += ".pdf";
        return path;
    };
}

void MainWindow::SavePicture()
{
    const CarvedDesign& shown = FCarved->Shown();
    if (!FShown || !shown.Drawn) {
        Say("Nothing to picture yet: the Carved page shows the pattern once it is drawn and carved");
        return;
    }
    if (const Status usable = CheckMachining(shown.Machining); !usable) {
        Say("No picture: " + QString::fromStdString(usable.Error()));
        return;
    }
    // From here on a null view means the flat carved picture. The one pointer picks the offered
    // size, the name's ending and the way of drawing, so the three stay in step.
    ReliefView3D* view = FCarved->Showing3D() ? FCarved->View3D() : nullptr;
    const QSize offered = view != nullptr ? view->size() : FCarved->View()->size();
    const QString initial = FSavePath + QString::fromStdString(CurrentEntries().BaseName) +
                            (view != nullptr ? "_3D.png" : "_Carved.png");
    const PictureChoice choice = ChoosePicture(initial, offered);
    if (choice.Path.isEmpty()) return;
    // Each side is limited on its own: 300 x 9 becomes 300 x 16, and an unreadable 0 x 0 becomes
    // 16 x 16.
    const QSize size = choice.Size.boundedTo(QSize(kLargestPicture, kLargestPicture)).expandedTo(QSize(16, 16));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QImage picture = view != nullptr ? view->Picture(size)
                                           : CarvedPictureIn(shown, size, FCarved->Material());
    QApplication::restoreOverrideCursor();
    // Encoding into memory first means that a failure there leaves a file already at the path
    // untouched.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    const QString name = QFileInfo(choice.Path).fileName();
    if (picture.isNull() || !picture.save(&png, "PNG")) {
        ReportError("The picture could not be made (not enough memory?); nothing was written.");
        return;
    }
    if (const Status written = WriteWholeFile(QFile::encodeName(choice.Path).toStdString(), png.data().toStdString());
        !written) {
        ReportError(QString::fromStdString(written.Error()));
        return;
    }
    // The picture's own size is told, since a carved picture keeps the panel's proportions and can
    // be smaller than the size chosen.
    Say(QString("Saved the picture \"%1\" (%2 x %3)").arg(name).arg(picture.width()).arg(picture.height()));
}

void MainWindow::SaveProofSheet()
{
    // A copy, which the job below takes along, so entries edited while the sheet is being made do
    // not reach it.
    const Entries e = CurrentEntries();
    if (const Status usable = CheckMachining(MachiningOf(e)); !usable) {
        Say("No proof sheet: " + QString::fromStdString(usable.Error()));
        return;
    }
    // The favourites, or else the gallery's page.
    QString offered = e.Favourites.empty() ? QString() : QString(kFavouriteSeeds);
    if (offered.isEmpty()) {
        // A first seed of 0 counts as no gallery page, and the window's seed is used instead. A
        // page of 16 from 200 offers "200-215", cut off at the seed field's maximum.
        const int first = FGallery->FirstSeed() != 0 ? FGallery->FirstSeed() : FParams.Seed;
        offered = QString("%1-%2").arg(first).arg(std::min(first + FGallery->Count() - 1,
                                                           int(FFields->Number("seed")->maximum())));
    }
    const QString asked = ChooseProofSeeds(offered).trimmed();
    if (asked.isEmpty()) return;
    const ProofSeeds chosen = ProofSeedsOf(asked.toStdString(), e);
    switch (chosen.Why) {
    case ProofSeeds::Fault::None: break;
    case ProofSeeds::Fault::NoFavourites:
        ReportError("No seed is marked a favourite: the stars on the Seeds page mark them.");
        return;
    case ProofSeeds::Fault::NotSeeds:
        ReportError("Seeds for the proof sheet: " + QString::fromStdString(chosen.Error) + ".");
        return;
    case ProofSeeds::Fault::TooMany:
        ReportError(QString("%1 seeds: a proof sheet holds at most %2.").arg(chosen.Seeds.size()).arg(kMostProofSeeds));
        return;
    }
    const std::vector<int>& seeds = chosen.Seeds;
    const QString path = ChooseProofSheet(FSavePath + QString::fromStdString(e.BaseName) + "_Proof.pdf");
    if (path.isEmpty()) return;
    const std::string title = FDesignName.isEmpty() ? std::string("the design") : FDesignName.toStdString();
    const QString name = QFileInfo(path).fileName();
    // Made for the first sheet and then kept, so the progress signal is connected once. Connecting
    // at every request would say each step several times.
    if (FProofSheet == nullptr) {
        FProofSheet = new LatestJob(this);
        connect(FProofSheet, &LatestJob::Progress, this, [this](long long done, long long total) {
            Say(QString("Making the proof sheet: %1 of %2 seeds ...").arg(done).arg(total));
        });
    }
    Say(QString("Making the proof sheet \"%1\" of %2 seeds ...").arg(name).arg(seeds.size()));
    // The work uses its captured copies alone and leaves the window to the function it returns.
    // Whatever else the work comes to need from the window should be read here and captured.
    FProofSheet->Ask(
        [this, e, title, seeds, name, file = QFile::encodeName(path).toStdString()](
            const std::atomic<bool>& stop, const LatestJob::Tell& tell) -> LatestJob::Finish {
            // A false answer makes WriteProofSheet give up with "stopped" before it writes the
            // file.
            const Status written = WriteProofSheet(file, e, title, seeds, [&](int done) {
                tell(done, (long long)seeds.size());
                return !stop.load();
            });
            return [this, written, name, count = seeds.size()](LatestJob::End how) {
                // How the job ended is looked at before its status, because a job stopped for a
                // newer one can carry the failure "stopped", which is no error to report.
                if (how != LatestJob::End::Delivered) {
                    Say("The proof sheet \"" + name + "\" was not written: a newer one was asked for");
                } else if (!written) {
                    ReportError("The proof sheet was not written: " + QString::fromStdString(written.Error()) + ".");
                } else {
                    // The same sum as in WriteProofSheet: the cover and a page for every four
                    // seeds begun, so 5 seeds give 1 + 8 / 4 = 3.
                    Say(QString("Saved the proof sheet \"%1\" (%2 seeds, %3 pages)")
                            .arg(name)
                            .arg(count)
                            .arg(1 + (count + 3) / 4));
                }
            };
        });
}

void MainWindow::WaitForProofSheet()
{
    if (FProofSheet != nullptr) FProofSheet->WaitUntilDone();
}

} // namespace grovanta
