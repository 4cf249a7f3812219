/*
 * Turns a batch summary into a warning and shows it. Failures and converted files with warnings
 * are gathered and counted in French sentences. The box lists them by file name, up to eight, and
 * the details list them all with full paths. The box is modeless and deletes itself when closed.
 */
#include "gui/convert/batch_notice.h"

#include <QMessageBox>
#include <QStringList>

#include "core/app/paths.h"
#include "gui/app/app_title.h"

namespace ambrelo::gui {

namespace {

using convert::FileOutcome;

constexpr int kListedInBox = 8;  // the rest is under "Afficher les détails..."

// A name is shown as it is, but control characters (a newline, an escape)
// must not reshape the box: each becomes a replacement mark.
QString shown(const std::string& text)
{
    QString out = QString::fromStdString(text);
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    }
    return out;
}

QString countText(qsizetype n, const char* one, const char* many)
{
    // Singular for 0 or 1, plural above: 3 gives "3 photos n'ont pas pu être converties."
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n > 1 ? many : one);
}

struct Line {
    std::string path;
    std::string why;
};

}  // namespace

std::optional<BatchNotice> batchNoticeOf(const convert::BatchSummary& summary)
{
    std::vector<Line> failed;
    std::vector<Line> warned;
    for (const FileOutcome& file : summary.files) {
        // Only Failed files and Converted files with a warning count; other kinds leave no line.
        if (file.kind == FileOutcome::Kind::Failed) failed.push_back({file.source, file.reason});
        if (file.kind == FileOutcome::Kind::Converted && !file.warning.empty()) {
            warned.push_back({file.source, file.warning});
        }
    }
    if (failed.empty() && warned.empty()) return std::nullopt;

    QStringList sentences;
    if (!failed.empty()) {
        sentences << countText(static_cast<qsizetype>(failed.size()), "photo n'a pas pu être convertie.",
                               "photos n'ont pas pu être converties.");
    }
    if (!warned.empty()) {
        sentences << countText(static_cast<qsizetype>(warned.size()), "copie web a été créée avec un avertissement.",
                               "copies web ont été créées avec un avertissement.");
    }
    BatchNotice notice;
    notice.text = sentences.join(QLatin1Char('\n'));

    QStringList listed;
    QStringList details;
    int count = 0;
    // Failures are listed before warnings, and count runs across both groups.
    for (const auto* group : {&failed, &warned}) {
        for (const Line& line : *group) {
            const QString why = shown(line.why);
            // With 10 lines in all, the first 8 appear in the box by short name and all 10 go into
            // the details. An ellipsis then marks the rest.
            if (count++ < kListedInBox) listed << shown(app::GetFileName(line.path)) + QStringLiteral(" : ") + why;
            details << shown(line.path) + QStringLiteral(" : ") + why;
        }
    }
    if (count > kListedInBox) listed << QStringLiteral("…");
    notice.files = listed.join(QLatin1Char('\n'));
    notice.details = details.join(QLatin1Char('\n'));
    return notice;
}

void showBatchNotice(QWidget* parent, const BatchNotice& notice)
{
    auto* box = new QMessageBox(QMessageBox::Warning, kAppTitle, notice.text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);  // names may hold "<" or "&"
    box->setInformativeText(notice.files);
    box->setDetailedText(notice.details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so the widget keeps working while the box is open.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

}  // namespace ambrelo::gui
